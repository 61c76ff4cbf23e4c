/*
 * Builds a TD32 block for tests. Module, Proc, Data, Symbol and Source only record their input and
 * return the writer so calls can chain. Build then lays out the subsections in a fixed order: each
 * module, one symbols subsection, each source, then names. Two directories follow, and the trailer
 * comes last. Every name passed to any call is appended to names_, and its 1-based position is
 * what the records store.
 */
#include "td32_block_writer.h"

#include "byte_writer.h"

namespace zivovaduv::fixtures {

namespace {

struct TSubsection {
    uint16_t Type;
    std::vector<uint8_t> Bytes;
};

// The place, type and name that end a procedure's record and make a data record.
std::vector<uint8_t> Placed(TByteWriter& body, uint32_t nameIndex, uint32_t offset,
                            uint16_t segment) {
    // This appends after whatever body already holds. A data record gets just these 14 bytes; a
    // procedure gets its six words first, giving 38.
    body.U32(offset);
    body.U16(segment);
    body.U32(0);  // type
    body.U32(nameIndex);
    return body.Bytes();
}

}  // namespace

// The first name gets 1. Names are not merged, so the same name added twice gets two indexes.
uint32_t TTd32BlockWriter::NameIndex(const std::string& name) {
    names_.push_back(name);
    return static_cast<uint32_t>(names_.size());
}

TTd32BlockWriter& TTd32BlockWriter::Module(const std::string& name,
                                           std::vector<TSegment> segments) {
    modules_.push_back({NameIndex(name), std::move(segments)});
    return *this;
}

TTd32BlockWriter& TTd32BlockWriter::Proc(const std::string& name, uint32_t offset, uint32_t length,
                                         uint16_t kind) {
    TByteWriter body;
    body.U32(0);  // parent
    body.U32(0);  // end
    body.U32(0);  // next
    body.U32(length);
    body.U32(0);  // debug start
    body.U32(0);  // debug end
    // Procedures are always placed in segment 1.
    return Symbol(kind, Placed(body, NameIndex(name), offset, 1));
}

TTd32BlockWriter& TTd32BlockWriter::Data(const std::string& name, uint32_t offset, uint16_t segment,
                                         uint16_t kind) {
    TByteWriter body;
    return Symbol(kind, Placed(body, NameIndex(name), offset, segment));
}

TTd32BlockWriter& TTd32BlockWriter::Symbol(uint16_t kind, const std::vector<uint8_t>& body) {
    TByteWriter record;
    // The length counts the kind word and the body but not itself. A 14-byte data body gives 16.
    record.U16(static_cast<uint16_t>(2 + body.size()));
    record.U16(kind);
    record.Append(body);
    symbols_.insert(symbols_.end(), record.Bytes().begin(), record.Bytes().end());
    return *this;
}

TTd32BlockWriter& TTd32BlockWriter::Source(const std::string& name, std::vector<TLines> segments) {
    sources_.push_back({NameIndex(name), std::move(segments)});
    return *this;
}

std::vector<uint8_t> TTd32BlockWriter::Build() const {
    std::vector<TSubsection> first;
    for (const TModule& module : modules_) {
        TByteWriter out;
        out.U16(0);  // overlay
        out.U16(0);  // library
        // The segment count written here must match the number of segment entries appended below.
        out.U16(static_cast<uint16_t>(module.Segments.size()));
        out.U16(0);  // debugging style
        out.U32(module.NameIndex);
        out.U32(0);  // time stamp
        for (int reserved = 0; reserved < 3; ++reserved) {
            out.U32(0);
        }
        for (const TSegment& segment : module.Segments) {
            // Each segment entry is segment 1, a zero word, then the offset and size the test
            // passed.
            out.U16(1);
            out.U16(0);
            out.U32(segment.Offset);
            out.U32(segment.Size);
        }
        first.push_back({0x120, out.Bytes()});
    }

    TByteWriter symbols;
    // The symbol records follow this leading word.
    symbols.U32(1);  // signature word
    symbols.Append(symbols_);
    first.push_back({0x125, symbols.Bytes()});

    for (const TSource& source : sources_) {
        // Header, one file record, then its line tables; offsets from the subsection start.
        const uint32_t fileRecord = 4 + 4;
        // The first table follows the file record's count, name index and one offset per table.
        // For one table that is 8 + 2 + 4 + 4 = 18.
        uint32_t table = fileRecord + 2 + 4 + 4 * static_cast<uint32_t>(source.Segments.size());
        TByteWriter out;
        out.U16(1);
        out.U16(static_cast<uint16_t>(source.Segments.size()));
        out.U32(fileRecord);
        out.U16(static_cast<uint16_t>(source.Segments.size()));
        out.U32(source.NameIndex);
        for (const TLines& lines : source.Segments) {
            out.U32(table);
            // Each table takes 4 header bytes plus 6 per line. Unit1's four lines make 28, so a
            // following table would start at 46.
            table += 4 + 6 * static_cast<uint32_t>(lines.size());
        }
        for (const TLines& lines : source.Segments) {
            out.U16(1);
            out.U16(static_cast<uint16_t>(lines.size()));
            // All code offsets of a table come first, then all its line numbers in the same order.
            for (const auto& [line, offset] : lines) {
                out.U32(offset);
            }
            for (const auto& [line, offset] : lines) {
                out.U16(line);
            }
        }
        first.push_back({0x127, out.Bytes()});
    }

    TByteWriter names;
    names.U32(static_cast<uint32_t>(names_.size()));
    for (const std::string& name : names_) {
        // Each name is a length byte, its characters and a zero byte.
        names.U8(static_cast<uint8_t>(name.size()));
        names.Text(name);
        names.U8(0);
    }
    const std::vector<TSubsection> second = {{0x130, names.Bytes()}};

    TByteWriter block;
    // The directory offset at byte 4 is unknown until the subsections are placed, so it is patched
    // afterwards.
    block.Text("FB09");
    block.U32(0);  // first directory, filled in below
    // Appends each subsection's bytes and returns, for each one, its offset from the block start
    // and its size, which the directory entries need.
    const auto place = [&block](const std::vector<TSubsection>& subsections) {
        std::vector<std::pair<uint32_t, uint32_t>> places;
        for (const TSubsection& subsection : subsections) {
            places.emplace_back(static_cast<uint32_t>(block.Size()),
                                static_cast<uint32_t>(subsection.Bytes.size()));
            block.Append(subsection.Bytes);
        }
        return places;
    };
    const auto firstPlaces = place(first);
    const auto secondPlaces = place(second);
    // A directory has a 16-byte header: header size, entry size 12, count, next directory and a
    // zero. Each 12-byte entry holds type, i + 1, offset and size.
    const auto directory = [&block](const std::vector<TSubsection>& subsections,
                                    const std::vector<std::pair<uint32_t, uint32_t>>& places,
                                    uint32_t next) {
        const auto at = static_cast<uint32_t>(block.Size());
        block.U16(16);
        block.U16(12);
        block.U32(static_cast<uint32_t>(subsections.size()));
        block.U32(next);
        block.U32(0);
        for (size_t i = 0; i < subsections.size(); ++i) {
            block.U16(subsections[i].Type);
            block.U16(static_cast<uint16_t>(i + 1));
            block.U32(places[i].first);
            block.U32(places[i].second);
        }
        return at;
    };
    // The second directory is written first because the first stores its offset as the next link.
    // Its own link is 0, which ends the chain.
    const uint32_t secondDirectory = directory(second, secondPlaces, 0);
    const uint32_t firstDirectory = directory(first, firstPlaces, secondDirectory);
    block.PatchU32(4, firstDirectory);
    block.Text("FB09");
    // The trailer is the signature and then the whole block's size, counting this last word. The
    // scanner tests read the size from the final four bytes and the signature from the four
    // before.
    block.U32(static_cast<uint32_t>(block.Size()) + 4);
    return block.Bytes();
}

}  // namespace zivovaduv::fixtures
