/*
 * Serializes the queued units, sources, routines and lines into JCL debug data for the scanner
 * tests. Build encodes each table as pairs of deltas from the previous entry and ends it with
 * 0x7FFFFFFF. While doing so it appends each name to one shared name area, so the tables must be
 * encoded in order, because later name offsets depend on what earlier tables added. It then writes
 * the header with the four table offsets and the name-area offset, appends the tables and names,
 * pads to a multiple of 4 and, if asked, patches in a checksum.
 */
#include "jcl_data_writer.h"

#include <algorithm>
#include <string_view>

#include "byte_writer.h"

namespace zivovaduv::fixtures {

namespace {

constexpr std::string_view kPackedCodes =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_";

// Seven bits per byte, low bits first, with the high bit set on every byte but the last. For
// example, 300 becomes 0xAC 0x02.
void VarUInt(std::vector<uint8_t>& out, uint32_t value) {
    while (value >= 0x80) {
        out.push_back(static_cast<uint8_t>(value | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<uint8_t>(value));
}

// A name is packable only if it is non-empty and uses only the table's characters. Rejecting a
// leading digit keeps the first code at 11 or more, so the first packed byte never equals the
// markers 1 or 2.
bool Packable(std::string_view name) {
    return !name.empty() && !(name[0] >= '0' && name[0] <= '9') &&
           std::all_of(name.begin(), name.end(),
                       [](char c) { return kPackedCodes.find(c) != std::string_view::npos; });
}

std::vector<uint8_t> EncodeName(std::string_view name) {
    std::vector<uint8_t> out;
    const bool at = name.starts_with('@');
    // Scrambled form: marker 1, then each byte XORed with 0xAA, then 0. A byte equal to 0xAA is
    // kept as it is, because its XOR would be 0, the terminator.
    if (!Packable(at ? name.substr(1) : name)) {
        out.push_back(1);
        for (char c : name) {
            const auto byte = static_cast<uint8_t>(c);
            out.push_back(byte == 0xAA ? 0xAA : byte ^ 0xAA);
        }
        out.push_back(0);
        return out;
    }
    // Marker 2 records a leading '@', which the code table cannot hold.
    if (at) {
        out.push_back(2);
        name.remove_prefix(1);
    }
    std::vector<unsigned> codes;
    for (char c : name) {
        // Codes are 1-based so that 0 can end the name. For example, 'A' is at index 10, so its
        // code is 11.
        codes.push_back(static_cast<unsigned>(kPackedCodes.find(c)) + 1);
    }
    codes.push_back(0);
    // Six bits per code, least significant first, rounded up to whole bytes. For example, "Run"
    // plus its terminator is 4 codes, which is 24 bits or 3 bytes.
    std::vector<uint8_t> packed((codes.size() * 6 + 7) / 8, 0);
    for (size_t i = 0; i < codes.size(); ++i) {
        for (unsigned bit = 0; bit < 6; ++bit) {
            if (codes[i] & (1u << bit)) {
                const size_t at_bit = i * 6 + bit;
                packed[at_bit / 8] |= static_cast<uint8_t>(1u << (at_bit % 8));
            }
        }
    }
    out.insert(out.end(), packed.begin(), packed.end());
    return out;
}

}  // namespace

TJclDataWriter& TJclDataWriter::Unit(uint32_t address, const std::string& name) {
    units_.push_back({address, name, 0});
    return *this;
}

TJclDataWriter& TJclDataWriter::Source(uint32_t address, const std::string& name) {
    sources_.push_back({address, name, 0});
    return *this;
}

TJclDataWriter& TJclDataWriter::Routine(uint32_t address, const std::string& name) {
    routines_.push_back({address, name, 0});
    return *this;
}

TJclDataWriter& TJclDataWriter::Line(uint32_t address, uint32_t line) {
    lines_.push_back({address, "", line});
    return *this;
}

std::vector<uint8_t> TJclDataWriter::Build(bool checksum) const {
    std::vector<uint8_t> nameArea;
    // Encodes a table; names go to the name area, their 1-based offsets into the values.
    const auto table = [&nameArea](const std::vector<TEntry>& entries, bool names,
                                   bool thirdValue) {
        std::vector<uint8_t> out;
        uint32_t address = 0;
        uint32_t value = 0;
        for (const TEntry& entry : entries) {
            uint32_t next = entry.Line;
            if (names) {
                // The offset is stored plus one, so no entry gets 0.
                next = static_cast<uint32_t>(nameArea.size()) + 1;
                const std::vector<uint8_t> encoded = EncodeName(entry.Name);
                nameArea.insert(nameArea.end(), encoded.begin(), encoded.end());
            }
            // Address deltas assume entries were added in ascending address order. A smaller line
            // wraps: 24 after 27 gives 0xFFFFFFFD, which is written as five bytes.
            VarUInt(out, entry.Address - address);
            VarUInt(out, next - value);
            if (thirdValue) {
                // Routines carry a third value, always 0 here.
                VarUInt(out, 0);
            }
            address = entry.Address;
            value = next;
        }
        VarUInt(out, 0x7FFFFFFF);
        return out;
    };
    const std::vector<std::vector<uint8_t>> tables = {
        table(units_, true, false), table(sources_, true, false), table(routines_, true, true),
        table(lines_, false, false)};

    TByteWriter data;
    data.Text("JDBG");
    data.U8(1);
    // Tables begin right after the 34-byte header: 4 signature bytes, 1 version byte, five 4-byte
    // offsets, two 4-byte words and 1 flag byte.
    uint32_t position = 34;
    for (const auto& encoded : tables) {
        data.U32(position);
        position += static_cast<uint32_t>(encoded.size());
    }
    data.U32(position);  // name area
    data.U32(0);
    data.U32(0);  // checksum, filled in below
    data.U8(checksum ? 1 : 0);
    for (const auto& encoded : tables) {
        data.Append(encoded);
    }
    data.Append(nameArea);
    // The checksum sums whole 4-byte words, and the scanner rejects lengths that are not a
    // multiple of 4.
    while (data.Size() % 4 != 0) {
        data.U8(0);
    }
    if (checksum) {
        // The rotation in the check undoes itself when the stored value is the plain sum of
        // the words with the checksum field zero.
        uint32_t sum = 0;
        for (size_t i = 0; i < data.Size(); i += 4) {
            const auto& bytes = data.Bytes();
            sum += bytes[i] | bytes[i + 1] << 8 | bytes[i + 2] << 16 |
                   static_cast<uint32_t>(bytes[i + 3]) << 24;
        }
        // The checksum field sits at offset 29, after the signature, the version, the five offsets
        // and one zero word.
        data.PatchU32(29, sum);
    }
    return data.Bytes();
}

}  // namespace zivovaduv::fixtures
