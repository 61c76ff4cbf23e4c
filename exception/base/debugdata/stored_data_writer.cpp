/*
 * Builds a stored-data block in the layout that stored_data.cpp reads. DebugData writes the unit,
 * routine, range and line records while TNameArea collects and enciphers each distinct name. It
 * then puts the counts and the name-area size in front. BuildStoredDataBlock wraps that in the
 * header, options image and pass phrase, writing every number little-endian one byte at a time.
 */
#include "exception/base/debugdata/stored_data_writer.h"

#include <cstring>
#include <stdexcept>
#include <unordered_map>

#include "exception/base/crypto/tea.h"
#include "exception/base/debugdata/stored_data_format.h"

namespace zivovaduv {

namespace {

class TBlockBytes {
  public:
    std::vector<std::uint8_t> Bytes;

    void U8(std::uint8_t value) { Bytes.push_back(value); }
    void U16(std::uint16_t value) { Put(value, 2); }
    void U32(std::uint32_t value) { Put(value, 4); }
    void U64(std::uint64_t value) { Put(value, 8); }
    void Append(const std::vector<std::uint8_t>& bytes) {
        Bytes.insert(Bytes.end(), bytes.begin(), bytes.end());
    }

  private:
    // Writes the low width bytes of value, lowest first, whatever the host byte order.
    void Put(std::uint64_t value, unsigned width) {
        for (unsigned i = 0; i < width; ++i) {
            Bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        }
    }
};

// The name area: each distinct name once, enciphered piece by piece.
class TNameArea {
  public:
    explicit TNameArea(const std::string& passPhrase) {
        TEASetKey(key_, passPhrase);
        // Add returns 0 for an empty name, and this zero length byte makes offset 0 read back as
        // an empty name.
        bytes_.push_back(0);  // offset 0 is the empty name
    }

    std::uint32_t Add(const std::string& name) {
        if (name.empty()) {
            return 0;
        }
        const auto found = offsets_.find(name);
        // A name seen before returns its first offset, so each name is stored only once.
        if (found != offsets_.end()) {
            return found->second;
        }
        const auto offset = static_cast<std::uint32_t>(bytes_.size());
        constexpr std::size_t kPiece = 127;
        // Names are cut into pieces of at most 127 bytes, each led by its length plus 128 when
        // more follows: a 128-byte name becomes a length byte of 255 with 127 bytes, then a length
        // byte of 1 with 1 byte.
        for (std::size_t at = 0; at < name.size(); at += kPiece) {
            const std::size_t length = std::min(kPiece, name.size() - at);
            const bool continues = at + length < name.size();
            bytes_.push_back(static_cast<std::uint8_t>(length + (continues ? 128 : 0)));
            const std::size_t start = bytes_.size();
            bytes_.resize(start + length);
            // Each piece is enciphered separately from the initial vector, so the reader can
            // decipher one piece at a time.
            TEAEncryptBuffer(key_, name.data() + at, bytes_.data() + start, length);
        }
        offsets_.emplace(name, offset);
        return offset;
    }

    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

  private:
    TEAKey key_;
    std::vector<std::uint8_t> bytes_;
    std::unordered_map<std::string, std::uint32_t> offsets_;
};

std::uint32_t Count(std::size_t size) {
    // Each count and size goes into a u32 field, so a larger value stops the build.
    if (size > UINT32_MAX) {
        throw std::length_error("debug data too large");
    }
    return static_cast<std::uint32_t>(size);
}

std::vector<std::uint8_t> DebugData(const TStoredDebugModel& model, const std::string& phrase) {
    TNameArea names(phrase);
    TBlockBytes records;
    // The records are written apart from the header because the name-area size is known only after
    // every name has been added.
    for (const std::string& unit : model.Units) {
        records.U32(names.Add(unit));
    }
    for (const TStoredRoutine& routine : model.Routines) {
        records.U64(routine.Start);
        records.U32(names.Add(routine.ClassName));
        records.U32(names.Add(routine.ProcName));
        records.U32(routine.FirstLine);
        records.U32(routine.Unit);
        // A caller index is stored plus one so that 0 can mean the routine was not inlined.
        records.U32(routine.Caller ? *routine.Caller + 1 : 0);
        records.U32(routine.CallLine);
        records.U32(routine.CallUnit);
    }
    for (const TStoredRange& range : model.Ranges) {
        records.U64(range.Start);
        records.U32(range.Size);
        records.U32(range.Routine);
    }
    for (const TStoredLine& line : model.Lines) {
        records.U64(line.Address);
        records.U32(line.Line);
        records.U32(line.Unit);
    }
    TBlockBytes data;
    data.U32(Count(model.Units.size()));
    data.U32(Count(model.Routines.size()));
    data.U32(Count(model.Ranges.size()));
    data.U32(Count(model.Lines.size()));
    data.U32(Count(names.Bytes().size()));
    data.Append(records.Bytes);
    data.Append(names.Bytes());
    return data.Bytes;
}

}  // namespace

std::vector<std::uint8_t> BuildStoredDataBlock(const TStoredDebugModel& model,
                                               const TStoredBlockSettings& settings) {
    TBlockBytes block;
    block.U32(kStoredDataSignature);
    block.U16(settings.DataVersion);
    std::uint64_t linkTime = 0;
    // The double's bit pattern is written as a u64.
    std::memcpy(&linkTime, &settings.LinkTime, sizeof linkTime);
    block.U64(linkTime);
    block.U8(settings.LeakOptions);
    block.U8(0);   // take the main module's options
    block.U32(0);  // entry table
    block.U32(Count(settings.OptionsImage.size()));
    block.Append(settings.OptionsImage);
    if (settings.PassPhrase.size() > 255) {
        throw std::length_error("pass phrase longer than 255 characters");
    }
    const bool store = settings.StorePassPhrase;
    block.U8(store ? 1 : 0);
    // When the phrase is not stored, only a zero length byte follows, yet the names are still
    // enciphered with the full phrase below.
    const std::string stored = store ? settings.PassPhrase : std::string();
    block.U8(static_cast<std::uint8_t>(stored.size()));
    block.Append(std::vector<std::uint8_t>(stored.begin(), stored.end()));
    const std::vector<std::uint8_t> data = DebugData(model, settings.PassPhrase);
    block.U32(Count(data.size()));
    block.Append(data);
    return block.Bytes;
}

}  // namespace zivovaduv
