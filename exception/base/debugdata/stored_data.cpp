/*
 * Reads a module's stored-data block. Parse checks the header, copies out the small fields and
 * entries, notes where the options image and debug data sit, and sets the name key. ParseDebugData
 * records the offset of each record area without reading any records. Lookup binary-searches the
 * ranges for an address, fills in the routine and line, and walks the inlining chain outward, with
 * NameAt deciphering names on demand.
 */
#include "exception/base/debugdata/stored_data.h"

#include <cstring>

#include "exception/base/crypto/base64.h"
#include "exception/base/debugdata/stored_data_format.h"
#include "exception/base/debuginfo/byte_reader.h"

namespace zivovaduv {

namespace {

template <typename T>
T Get(std::span<const std::uint8_t> bytes, std::size_t at) {
    T value;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

// The last of `count` records of `size` bytes from `start` whose leading address is at or
// below `address`; none when every record lies above it.
std::optional<std::uint32_t> LastAtOrBelow(std::span<const std::uint8_t> bytes, std::size_t start,
                                           std::uint32_t count, std::size_t size,
                                           std::uint64_t address) {
    std::uint32_t low = 0;
    std::uint32_t high = count;
    // An upper-bound search over records sorted by their leading u64: low ends as the count of
    // records at or below the address. With starts 10, 20, 30 and address 25, low ends at 2 and
    // the result is record 1; with address 5, low ends at 0 and there is none.
    while (low < high) {
        const std::uint32_t middle = low + (high - low) / 2;
        if (Get<std::uint64_t>(bytes, start + middle * size) <= address) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low == 0 ? std::nullopt : std::optional(low - 1);
}

}  // namespace

std::optional<std::uint8_t> StoredLeakOptions(std::span<const std::uint8_t> block) {
    TByteReader reader(block);
    const bool signature = IsStoredDataSignature(reader.U32());
    const std::uint16_t version = NormalizeDataVersion(reader.U16());
    reader.Skip(sizeof(std::uint64_t));
    const std::uint8_t options = reader.U8();
    // One check after all the reads covers a failed read as well as a wrong signature or an old
    // version.
    if (!reader.Ok() || !signature || version < kStoredDataMinVersion) {
        return std::nullopt;
    }
    return options;
}

std::optional<TStoredDebugData> TStoredDebugData::Parse(TByteBlock block) {
    TStoredDebugData data;
    data.block_ = std::move(block);
    TByteReader reader(data.block_.Bytes());
    if (!IsStoredDataSignature(reader.U32())) {
        return std::nullopt;
    }
    data.version_ = NormalizeDataVersion(reader.U16());
    const std::uint64_t linkTime = reader.U64();
    // The eight bytes are the bit pattern of the double link time, as the writer stores it.
    std::memcpy(&data.linkTime_, &linkTime, sizeof linkTime);
    data.leakOptions_ = reader.U8();
    data.takeMainOptions_ = reader.U8() != 0;
    const std::uint32_t tableSize = reader.U32();
    const std::size_t tableEnd = reader.Position() + tableSize;
    // Each entry takes nine bytes; a remainder shorter than that is passed over by the Seek to the
    // table end.
    while (reader.Ok() && reader.Position() + 9 <= tableEnd) {
        TStoredEntry entry;
        entry.Index = reader.U8();
        entry.Address = reader.U32();
        entry.Value = reader.U32();
        data.entries_.push_back(entry);
    }
    reader.Seek(tableEnd);
    data.optionsSize_ = reader.U32();
    data.optionsStart_ = reader.Position();
    // Only the position and size of the options image are kept, and OptionsImage returns a view of
    // it later.
    reader.Skip(data.optionsSize_);
    data.namesEnciphered_ = reader.U8() != 0;
    data.passPhrase_ = std::string(reader.Text(reader.U8()));
    const std::uint32_t debugSize = reader.U32();
    const std::size_t debugStart = reader.Position();
    reader.Skip(debugSize);
    // The debug data must be present in full and match their own counts before the block is
    // accepted.
    if (!reader.Ok() || data.version_ < kStoredDataMinVersion ||
        !data.ParseDebugData(debugStart, debugSize)) {
        return std::nullopt;
    }
    // The key is set only once the whole block and its debug-data layout are accepted.
    TEASetKey(data.key_, data.passPhrase_);
    return data;
}

bool TStoredDebugData::ParseDebugData(std::size_t start, std::size_t size) {
    TByteReader reader(block_.Bytes().subspan(start, size));
    unitCount_ = reader.U32();
    routineCount_ = reader.U32();
    rangeCount_ = reader.U32();
    lineCount_ = reader.U32();
    namesSize_ = reader.U32();
    units_ = start + reader.Position();
    // Record areas follow one another in the order units, routines, ranges, lines, names, and
    // counts are widened to 64 bits before they are multiplied.
    routines_ = units_ + std::uint64_t{unitCount_} * kUnitRecordSize;
    ranges_ = routines_ + std::uint64_t{routineCount_} * kRoutineRecordSize;
    lines_ = ranges_ + std::uint64_t{rangeCount_} * kRangeRecordSize;
    names_ = lines_ + std::uint64_t{lineCount_} * kLineRecordSize;
    // The areas must fill the debug data exactly: with one record of each kind and a 10-byte name
    // area, the 20-byte header puts units at 20, routines at 24, ranges at 60, lines at 76 and
    // names at 92, so the size must be 102.
    return reader.Ok() && names_ + namesSize_ == start + size;
}

std::span<const std::uint8_t> TStoredDebugData::OptionsImage() const {
    return block_.Bytes().subspan(optionsStart_, optionsSize_);
}

std::string TStoredDebugData::NameAt(std::uint32_t offset) const {
    std::string name;
    std::size_t at = offset;
    // Pieces are read until a length byte below 128 ends the name; a piece that runs past the name
    // area stops reading and keeps what was read so far.
    while (at < namesSize_) {
        const std::uint8_t length = block_.Bytes()[names_ + at];
        const std::size_t piece = length % 128;
        if (at + 1 + piece > namesSize_) {
            break;
        }
        const std::uint8_t* text = block_.Bytes().data() + names_ + at + 1;
        if (namesEnciphered_) {
            std::string plain(piece, '\0');
            TEADecryptBuffer(key_, text, plain.data(), piece);
            name += plain;
        } else if (piece > 0) {
            // Without the pass phrase, the enciphered bytes are shown as "?" followed by their
            // Base64 text, at most 255 characters per piece.
            name += ("?" + Base64EncodeBuffer(text, piece)).substr(0, 255);
        }
        if (length < 128) {
            break;
        }
        at += 1 + piece;
    }
    return name;
}

std::string TStoredDebugData::UnitName(std::uint32_t unit) const {
    return unit < unitCount_
               ? NameAt(Get<std::uint32_t>(block_.Bytes(), units_ + unit * kUnitRecordSize))
               : std::string();
}

TStoredLocation TStoredDebugData::RoutineAt(std::uint32_t routine, std::uint32_t& unit) const {
    const std::size_t routineAt = routines_ + std::size_t{routine} * kRoutineRecordSize;
    TStoredLocation location;
    location.RoutineStart = Get<std::uint64_t>(block_.Bytes(), routineAt);
    location.ClassName = NameAt(Get<std::uint32_t>(block_.Bytes(), routineAt + 8));
    location.ProcName = NameAt(Get<std::uint32_t>(block_.Bytes(), routineAt + 12));
    location.FirstLine = Get<std::uint32_t>(block_.Bytes(), routineAt + 16);
    unit = Get<std::uint32_t>(block_.Bytes(), routineAt + 20);
    return location;
}

std::optional<TStoredLocation> TStoredDebugData::Lookup(std::uint64_t address) const {
    const auto range =
        LastAtOrBelow(block_.Bytes(), ranges_, rangeCount_, kRangeRecordSize, address);
    if (!range) {
        return std::nullopt;
    }
    const std::size_t rangeAt = ranges_ + *range * kRangeRecordSize;
    const std::uint64_t rangeStart = Get<std::uint64_t>(block_.Bytes(), rangeAt);
    std::uint32_t routine = Get<std::uint32_t>(block_.Bytes(), rangeAt + 12);
    // The nearest range may start at or below the address yet end before it: with start 0x1000 and
    // size 0x20, address 0x1010 is inside, but 0x1030 gives none.
    if (address - rangeStart >= Get<std::uint32_t>(block_.Bytes(), rangeAt + 8) ||
        routine >= routineCount_) {
        return std::nullopt;
    }
    std::uint32_t unit = 0;
    TStoredLocation location = RoutineAt(routine, unit);
    if (const auto row =
            LastAtOrBelow(block_.Bytes(), lines_, lineCount_, kLineRecordSize, address)) {
        const std::size_t rowAt = lines_ + *row * kLineRecordSize;
        location.Line = Get<std::uint32_t>(block_.Bytes(), rowAt + 8);
        if (location.Line != 0) {
            unit = Get<std::uint32_t>(block_.Bytes(), rowAt + 12);
        }
    }
    location.UnitName = UnitName(unit);
    // Each step goes to a routine further out; damaged data that loop are cut after as many
    // steps as there are routines.
    for (std::uint32_t step = 0; step < routineCount_; ++step) {
        const std::size_t routineAt = routines_ + std::size_t{routine} * kRoutineRecordSize;
        const std::uint32_t caller = Get<std::uint32_t>(block_.Bytes(), routineAt + 24);
        // Caller values are an index plus one, so 0 ends the chain, and a value above the routine
        // count also ends it.
        if (caller == 0 || caller > routineCount_) {
            break;
        }
        routine = caller - 1;
        TStoredLocation outer = RoutineAt(routine, unit);
        // The call line and unit come from the inner routine's record; when that unit has no name,
        // the outer routine's own unit is used.
        outer.Line = Get<std::uint32_t>(block_.Bytes(), routineAt + 28);
        outer.UnitName = UnitName(Get<std::uint32_t>(block_.Bytes(), routineAt + 32));
        if (outer.UnitName.empty()) {
            outer.UnitName = UnitName(unit);
        }
        location.InlinedInto.push_back(std::move(outer));
    }
    return location;
}

}  // namespace zivovaduv
