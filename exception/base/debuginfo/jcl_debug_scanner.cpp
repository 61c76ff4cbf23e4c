/*
 * Reads JCL debug data: checks the header and optional checksum, decodes the four delta-encoded
 * tables once into sorted offset/value arrays, and answers lookups by the nearest entry at or
 * below a code offset. Name offsets are turned into text from the name area. The constructor does
 * all the decoding, so the lookups only search arrays and decode names; when the header check
 * fails, the tables stay empty.
 */
#include "exception/base/debuginfo/jcl_debug_scanner.h"

#include <bit>
#include <optional>
#include <string_view>

#include "exception/base/debuginfo/byte_reader.h"
#include "exception/base/debuginfo/nearest_entry.h"

namespace zivovaduv {

namespace {

constexpr std::string_view kSignature = "JDBG";
constexpr uint8_t kVersion = 1;
constexpr size_t kHeaderSize = 34;
constexpr size_t kUnitsPosition = 5;
constexpr size_t kSourceNamesPosition = 9;
constexpr size_t kRoutinesPosition = 13;
constexpr size_t kLinesPosition = 17;
constexpr size_t kNameAreaPosition = 21;
constexpr size_t kChecksumPosition = 29;
constexpr size_t kChecksumPresentPosition = 33;
constexpr uint32_t kEndOfTable = 0x7FFFFFFF;
constexpr size_t kMaxNameLength = 255;

// A fresh reader per call, so a position too near the end simply gives 0.
uint32_t U32At(std::span<const uint8_t> data, size_t position) {
    return TByteReader(data).Seek(position).U32();
}

// Five bytes hold 32 bits; a fifth byte that still says "more follows" means damaged data.
std::optional<uint32_t> ReadVarUInt(TByteReader& reader) {
    // E.g. bytes 0x96 0x01: 0x16 from the first, then 1 shifted by 7, giving 150.
    uint32_t value = 0;
    for (unsigned shift = 0; shift < 35; shift += 7) {
        const uint8_t byte = reader.U8();
        if (!reader.Ok()) {
            return std::nullopt;
        }
        value |= static_cast<uint32_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) {
            return value;
        }
    }
    return std::nullopt;
}

template <typename Entry>
std::vector<Entry> ReadTable(std::span<const uint8_t> data, uint32_t position,
                             unsigned valuesPerEntry) {
    std::vector<Entry> table;
    TByteReader reader(data);
    reader.Seek(position);
    uint32_t address = 0;
    uint32_t value = 0;
    // Addresses and values are running sums of the deltas, e.g. entries (10, 5) and (6, 2) give
    // {10, 5} and {16, 7}. Any values beyond the second are read only to stay in step.
    while (reader.Ok()) {
        const std::optional<uint32_t> addressDelta = ReadVarUInt(reader);
        if (!addressDelta || *addressDelta == kEndOfTable) {
            break;
        }
        const std::optional<uint32_t> valueDelta = ReadVarUInt(reader);
        bool complete = valueDelta.has_value();
        for (unsigned extra = 2; extra < valuesPerEntry && complete; ++extra) {
            complete = ReadVarUInt(reader).has_value();
        }
        // A table ends quietly, keeping what was read, when an entry is cut short or its address
        // would wrap past 32 bits.
        if (!complete || address + *addressDelta < address) {
            break;
        }
        address += *addressDelta;
        value += *valueDelta;
        table.push_back({address, value});
    }
    return table;
}

// 6-bit codes, low bits first: 0 ends, then "0"-"9", "A"-"Z", "a"-"z" and "_".
void AppendPackedName(std::span<const uint8_t> data, size_t start, std::string& name) {
    static constexpr std::string_view kCodes =
        "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_";
    // Each code takes 6 bits that may straddle two bytes, so two bytes are joined before shifting;
    // at bit 6 the code is the top 2 bits of one byte and the low 4 of the next. Code 1 gives '0'
    // and code 11 gives 'A'. Names stop at 255 characters.
    for (size_t bit = 0; name.size() < kMaxNameLength; bit += 6) {
        const size_t byte = start + bit / 8;
        if (byte >= data.size()) {
            return;
        }
        unsigned bits = data[byte];
        if (byte + 1 < data.size()) {
            bits |= static_cast<unsigned>(data[byte + 1]) << 8;
        }
        const unsigned code = (bits >> (bit % 8)) & 0x3F;
        // A code reaching past the last byte would read missing high bits, so it ends the name.
        if (code == 0 || (bit % 8 > 2 && byte + 1 >= data.size())) {
            return;
        }
        name += kCodes[code - 1];
    }
}

}  // namespace

bool IsValidJclDebugData(std::span<const uint8_t> data) {
    if (data.size() <= kHeaderSize || data.size() % 4 != 0 ||
        std::string_view(reinterpret_cast<const char*>(data.data()), kSignature.size()) !=
            kSignature ||
        data[kSignature.size()] != kVersion) {
        return false;
    }
    if (data[kChecksumPresentPosition] == 0) {
        return true;
    }
    const uint32_t stored = U32At(data, kChecksumPosition);
    // The sum starts at the stored value negated; after rotating right by 8 bits it must equal the
    // stored value, e.g. 0x12345678 rotated gives 0x78123456.
    uint32_t sum = 0u - stored;
    for (size_t position = 0; position < data.size(); position += 4) {
        sum += U32At(data, position);
    }
    return std::rotr(sum, 8) == stored;
}

TELBinDebugScanner::TELBinDebugScanner(std::vector<uint8_t> data) : data_(std::move(data)) {
    validFormat_ = IsValidJclDebugData(data_);
    if (!validFormat_) {
        return;
    }
    units_ = ReadTable<TEntry>(data_, U32At(data_, kUnitsPosition), 2);
    sourceNames_ = ReadTable<TEntry>(data_, U32At(data_, kSourceNamesPosition), 2);
    routines_ = ReadTable<TEntry>(data_, U32At(data_, kRoutinesPosition), 3);
    lines_ = ReadTable<TEntry>(data_, U32At(data_, kLinesPosition), 2);
    nameArea_ = U32At(data_, kNameAreaPosition);
}

std::string TELBinDebugScanner::NameAt(uint32_t nameOffset) const {
    // Name offsets count from 1, so 0 means no name. The type byte at the offset picks the
    // encoding, and in the default case that byte is itself the first packed byte.
    const uint64_t position = uint64_t{nameArea_} + nameOffset - 1;
    if (nameOffset == 0 || position >= data_.size()) {
        return {};
    }
    const size_t start = static_cast<size_t>(position);
    std::string name;
    switch (data_[start]) {
        case 1:
            // Plain text with every byte but 0xAA scrambled by 0xAA, ended by a zero.
            for (size_t i = start + 1; i < data_.size() && data_[i] != 0; ++i) {
                name += static_cast<char>(data_[i] == 0xAA ? 0xAA : data_[i] ^ 0xAA);
            }
            break;
        case 2:
            name.push_back('@');
            AppendPackedName(data_, start + 1, name);
            break;
        default:
            AppendPackedName(data_, start, name);
            break;
    }
    return name;
}

const TELBinDebugScanner::TEntry* TELBinDebugScanner::EntryInUnit(const std::vector<TEntry>& table,
                                                                  uint32_t va) const {
    // E.g. a unit at 0x100 and routines at 0x80 and 0x200: offset 0x150 finds the routine at 0x80,
    // which belongs to an earlier unit, so the result is none.
    const TEntry* unit = NearestEntryAtOrBelow(units_, va);
    const TEntry* entry = NearestEntryAtOrBelow(table, va);
    return unit && entry && entry->Offset >= unit->Offset ? entry : nullptr;
}

std::string TELBinDebugScanner::ModuleNameFromAddr(uint32_t va) const {
    const TEntry* unit = NearestEntryAtOrBelow(units_, va);
    return unit ? NameAt(unit->Value) : std::string();
}

TELProcAtAddr TELBinDebugScanner::ProcNameFromAddr(uint32_t va) const {
    const TEntry* routine = EntryInUnit(routines_, va);
    return routine ? TELProcAtAddr{NameAt(routine->Value), va - routine->Offset} : TELProcAtAddr{};
}

TELLineAtAddr TELBinDebugScanner::LineNumberFromAddr(uint32_t va) const {
    const TEntry* line = EntryInUnit(lines_, va);
    return line ? TELLineAtAddr{line->Value, va - line->Offset} : TELLineAtAddr{};
}

std::string TELBinDebugScanner::SourceNameFromAddr(uint32_t va) const {
    const TEntry* source = EntryInUnit(sourceNames_, va);
    return source ? NameAt(source->Value) : std::string();
}

}  // namespace zivovaduv
