#include "exception/base/debuginfo/td32_parser.h"

#include <set>

#include "exception/base/debuginfo/byte_reader.h"

namespace zivovaduv {

namespace {

constexpr size_t kMinimumBlockSize = 9;
constexpr size_t kSignatureSize = 4;
constexpr std::string_view kSignatures[] = {"FB09", "FB0A"};

constexpr uint16_t kModuleSubsection = 0x120;
constexpr uint16_t kAlignSymbolsSubsection = 0x125;
constexpr uint16_t kSourceModuleSubsection = 0x127;
constexpr uint16_t kNamesSubsection = 0x130;

constexpr uint16_t kConstantSymbol = 0x003;
constexpr uint16_t kUdtSymbol = 0x004;
constexpr uint16_t kObjNameSymbol = 0x009;
constexpr uint16_t kLDataSymbol = 0x201;
constexpr uint16_t kGDataSymbol = 0x202;
constexpr uint16_t kPublicSymbol = 0x203;
constexpr uint16_t kLocalProcSymbol = 0x204;
constexpr uint16_t kGlobalProcSymbol = 0x205;
constexpr uint16_t kWithSymbol = 0x208;
constexpr uint16_t kLabelSymbol = 0x209;
constexpr uint16_t kVftPathSymbol = 0x20B;

constexpr uint16_t kMinimumDirectoryHeaderSize = 16;
constexpr uint16_t kMinimumDirectoryEntrySize = 12;

std::string_view SignatureAt(std::span<const uint8_t> data, uint64_t position) {
    return TByteReader(data).Seek(position).Text(kSignatureSize);
}

bool IsDataSymbol(uint16_t kind) {
    return kind == kLDataSymbol || kind == kGDataSymbol || kind == kPublicSymbol;
}

bool IsSymbolRead(uint16_t kind) {
    switch (kind) {
        case kConstantSymbol:
        case kUdtSymbol:
        case kObjNameSymbol:
        case kLDataSymbol:
        case kGDataSymbol:
        case kPublicSymbol:
        case kLocalProcSymbol:
        case kGlobalProcSymbol:
        case kWithSymbol:
        case kLabelSymbol:
        case kVftPathSymbol:
            return true;
        default:
            return false;
    }
}

bool IsSignature(std::string_view text) {
    for (std::string_view signature : kSignatures) {
        if (text == signature) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool TELSymbolInfo::IsProc() const {
    return Kind == kLocalProcSymbol || Kind == kGlobalProcSymbol;
}

bool IsValidTD32Block(std::span<const uint8_t> data) {
    if (data.size() < kMinimumBlockSize) {
        return false;
    }
    const std::string_view signature = SignatureAt(data, 0);
    const uint32_t blockSize = TByteReader(data).Seek(data.size() - 4).U32();
    return IsSignature(signature) && SignatureAt(data, data.size() - 8) == signature &&
           blockSize <= data.size() && SignatureAt(data, data.size() - blockSize) == signature;
}

TELTD32InfoParser::TELTD32InfoParser(std::span<const uint8_t> data) {
    validData_ = IsValidTD32Block(data) && ParseDirectories(data);
    if (!validData_) {
        names_.clear();
        modules_.clear();
        sourceModules_.clear();
        symbols_.clear();
    }
}

std::string_view TELTD32InfoParser::Name(uint32_t index) const {
    return index >= 1 && index <= names_.size() ? std::string_view(names_[index - 1])
                                                : std::string_view();
}

// Real directories, entries and subsections never overlap, so their sizes add up to at
// most the block's size; damaged data that points at the same bytes again and again is
// refused once they do not, which keeps the work linear in the block's size.
bool TELTD32InfoParser::ParseDirectories(std::span<const uint8_t> data) {
    std::set<uint32_t> visited;
    uint64_t entriesLeft = data.size() / kMinimumDirectoryEntrySize;
    uint64_t subsectionBytesLeft = data.size();
    uint32_t directory = TByteReader(data).Seek(kSignatureSize).U32();
    while (directory != 0) {
        if (!visited.insert(directory).second) {
            return false;
        }
        TByteReader header(data);
        header.Seek(directory);
        const uint16_t headerSize = header.U16();
        const uint16_t entrySize = header.U16();
        const uint32_t entryCount = header.U32();
        const uint32_t next = header.U32();
        if (!header.Ok() || headerSize < kMinimumDirectoryHeaderSize ||
            entrySize < kMinimumDirectoryEntrySize ||
            uint64_t{directory} + headerSize + uint64_t{entryCount} * entrySize > data.size() ||
            entryCount > entriesLeft) {
            return false;
        }
        entriesLeft -= entryCount;
        for (uint32_t index = 0; index < entryCount; ++index) {
            TByteReader entry(data);
            entry.Seek(uint64_t{directory} + headerSize + uint64_t{index} * entrySize);
            const uint16_t type = entry.U16();
            entry.U16();  // module index: the subsections carry what the lookups need
            const uint32_t offset = entry.U32();
            const uint32_t size = entry.U32();
            if (!entry.Ok() || uint64_t{offset} + size > data.size() ||
                size > subsectionBytesLeft) {
                return false;
            }
            subsectionBytesLeft -= size;
            if (!ParseSubsection(type, data.subspan(offset, size))) {
                return false;
            }
        }
        directory = next;
    }
    return true;
}

bool TELTD32InfoParser::ParseSubsection(uint16_t type, std::span<const uint8_t> subsection) {
    switch (type) {
        case kModuleSubsection:
            return ParseModule(subsection);
        case kAlignSymbolsSubsection:
            return ParseAlignSymbols(subsection);
        case kSourceModuleSubsection:
            return ParseSourceModule(subsection);
        case kNamesSubsection:
            return ParseNames(subsection);
        default:
            return true;
    }
}

// Overlay number, library index, segment count, debugging style (16 bits each), name
// index, time stamp, three reserved words (32 bits each), then the segments.
bool TELTD32InfoParser::ParseModule(std::span<const uint8_t> subsection) {
    TByteReader reader(subsection);
    reader.Skip(4);
    const uint16_t segmentCount = reader.U16();
    reader.Skip(2);
    TELModuleInfo module;
    module.NameIndex = reader.U32();
    reader.Skip(16);
    for (uint16_t index = 0; index < segmentCount && reader.Ok(); ++index) {
        TELSegmentInfo segment;
        segment.Segment = reader.U16();
        segment.Flags = reader.U16();
        segment.Offset = reader.U32();
        segment.Size = reader.U32();
        module.Segments.push_back(segment);
    }
    if (!reader.Ok()) {
        return false;
    }
    modules_.push_back(std::move(module));
    return true;
}

// A signature word, then records of a 16-bit length (not counting itself) and 16-bit kind.
// A procedure record holds parent, end and next pointers, length, debug start and end,
// offset (32 bits each), segment (16 bits), type index and name index (32 bits each); data
// and public records are read with their offset, segment and name index at the same places.
bool TELTD32InfoParser::ParseAlignSymbols(std::span<const uint8_t> subsection) {
    TByteReader reader(subsection);
    reader.Skip(4);
    while (reader.Ok() && reader.Position() < subsection.size()) {
        const size_t start = reader.Position();
        const uint16_t length = reader.U16();
        const uint16_t kind = reader.U16();
        const uint64_t end = uint64_t{start} + 2 + length;
        if (!reader.Ok() || length < 2 || end > subsection.size()) {
            return false;
        }
        if (IsSymbolRead(kind)) {
            TELSymbolInfo symbol;
            symbol.Kind = kind;
            if (symbol.IsProc() || IsDataSymbol(kind)) {
                // A procedure's record puts its links, length and debug range before the
                // place, type and name that a data or public record begins with.
                TByteReader record(subsection.subspan(start + 4, end - start - 4));
                if (symbol.IsProc()) {
                    record.Skip(12);
                    symbol.Length = record.U32();
                    record.Skip(8);
                }
                symbol.Offset = record.U32();
                const uint16_t segment = record.U16();
                record.Skip(4);
                symbol.NameIndex = record.U32();
                if (!record.Ok()) {
                    return false;
                }
                if (!symbol.IsProc()) {
                    symbol.Segment = segment;
                }
            }
            symbols_.push_back(symbol);
        }
        reader.Seek(end);
    }
    return reader.Ok();
}

// File count and segment count (16 bits each), then the offset of each file's record.
// A file record: segment count (16 bits), name index, and the offset of each segment's line
// table. A line table: segment and pair count (16 bits each), the offsets (32 bits each),
// then the line numbers (16 bits each). Offsets count from the subsection start.
//
// Records may be pointed at more than once by damaged data; since every segment reference
// takes 4 bytes and every line 6 bytes of the subsection, more than that is refused, which
// keeps the work linear in the subsection's size.
bool TELTD32InfoParser::ParseSourceModule(std::span<const uint8_t> subsection) {
    uint64_t segmentsLeft = subsection.size() / 4;
    uint64_t linesLeft = subsection.size() / 6;
    TByteReader reader(subsection);
    const uint16_t fileCount = reader.U16();
    reader.Skip(2);
    for (uint16_t file = 0; file < fileCount; ++file) {
        const uint32_t fileOffset = reader.U32();
        TByteReader record(subsection);
        record.Seek(fileOffset);
        const uint16_t segmentCount = record.U16();
        TELSourceModuleInfo source;
        source.NameIndex = record.U32();
        if (!reader.Ok() || !record.Ok() || segmentCount > segmentsLeft) {
            return false;
        }
        segmentsLeft -= segmentCount;
        for (uint16_t segment = 0; segment < segmentCount; ++segment) {
            TByteReader table(subsection);
            table.Seek(record.U32()).Skip(2);
            const uint16_t pairCount = table.U16();
            TByteReader lines(subsection);
            lines.Seek(table.Position() + uint64_t{pairCount} * 4);
            if (!record.Ok() || !table.Ok() || pairCount > linesLeft) {
                return false;
            }
            linesLeft -= pairCount;
            for (uint16_t pair = 0; pair < pairCount; ++pair) {
                TELLineInfo line;
                line.Offset = table.U32();
                line.LineNo = lines.U16();
                source.Lines.push_back(line);
            }
            if (!table.Ok() || !lines.Ok()) {
                return false;
            }
        }
        if (segmentCount > 0) {
            sourceModules_.push_back(std::move(source));
        }
    }
    return reader.Ok();
}

// A count, then per name a length byte, the characters and a terminating zero.
bool TELTD32InfoParser::ParseNames(std::span<const uint8_t> subsection) {
    TByteReader reader(subsection);
    const uint32_t count = reader.U32();
    for (uint32_t index = 0; index < count && reader.Ok(); ++index) {
        const uint8_t length = reader.U8();
        names_.emplace_back(reader.Text(length));
        reader.Skip(1);
    }
    return reader.Ok();
}

}  // namespace zivovaduv
