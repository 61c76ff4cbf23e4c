/*
 * Builds lookup tables for code segment 1 from a parsed map and answers address queries from them.
 * The parser handlers fill the tables: segment ranges with their module names, publics,
 * line-number pairs, and source names. Each query finds the segment that contains the address,
 * then takes the nearest entry at or below it, and rejects an entry that lies before the segment's
 * start.
 */
#include "exception/base/debuginfo/map_scanner.h"

#include <algorithm>

#include "exception/base/debuginfo/nearest_entry.h"

namespace zivovaduv {

namespace {

// The code of a module is segment 1 of its map.
constexpr uint32_t kCodeSegment = 1;

}  // namespace

TELMapScanner::TELMapScanner(std::string mapText) : TELAbstractMapParser(std::move(mapText)) {
    // Parse runs in the derived constructor body because, during the base constructor, virtual
    // calls would not reach these handlers.
    Parse();
    // The linker lists publics by value already; sorting keeps the halving search right
    // for a map edited by hand.
    std::stable_sort(publics_.begin(), publics_.end(),
                     [](const TEntry& a, const TEntry& b) { return a.Offset < b.Offset; });
}

void TELMapScanner::SegmentItem(TELMapAddress address, uint32_t length, size_t moduleName) {
    if (address.Segment != kCodeSegment) {
        return;
    }
    // Computed in 64 bits so the end cannot wrap: 0xFFFFFFF0 + 0x20 gives 0x100000010.
    const uint64_t end = uint64_t{address.Offset} + length;
    segments_.push_back({address.Offset, end, moduleName});
    codeSize_ = std::max(codeSize_, end);
}

void TELMapScanner::PublicsByValueItem(TELMapAddress address, size_t name) {
    if (address.Segment == kCodeSegment) {
        publics_.push_back({address.Offset, name});
    }
}

void TELMapScanner::LineNumberUnitItem(size_t sourceName) {
    pendingSourceName_ = sourceName;
}

// Pairs must rise within one segment and stay inside the code, or the halving search over
// the table would give wrong lines; the first pair of the map sets the segment.
void TELMapScanner::LineNumbersItem(uint32_t line, TELMapAddress address) {
    // codeSize_ is already final here, because Parse reads the segments before any line numbers. A
    // rejected pair leaves lastLineNumber_ unchanged: after 0x45C, a pair at 0x450 is counted as
    // an error, and the next pair is still compared with 0x45C.
    if (lastLineNumber_ && (address.Offset < 1 || address.Offset > codeSize_ ||
                            address.Segment != lastLineNumber_->Segment ||
                            address.Offset <= lastLineNumber_->Offset)) {
        ++lineNumberErrors_;
        return;
    }
    lineNumbers_.push_back({address.Offset, line});
    lastLineNumber_ = address;
    // The source name is attached to the first accepted pair. If a header's pairs are all
    // rejected, the next header overwrites the pending name.
    if (pendingSourceName_) {
        sourceNames_.push_back({address.Offset, *pendingSourceName_});
        pendingSourceName_.reset();
    }
}

const TELMapScanner::TSegment* TELMapScanner::SegmentFromAddr(uint32_t va) const {
    // Searches from the last segment listed, so where ranges touch, the later one wins: with
    // 0x0-0x100 and 0x100-0x200, the address 0x100 maps to the second.
    for (auto segment = segments_.rbegin(); segment != segments_.rend(); ++segment) {
        if (segment->Start <= va && va <= segment->End) {
            return &*segment;
        }
    }
    return nullptr;
}

const TELMapScanner::TEntry* TELMapScanner::EntryInUnit(const std::vector<TEntry>& table,
                                                        uint32_t va) const {
    const TSegment* segment = SegmentFromAddr(va);
    const TEntry* entry = NearestEntryAtOrBelow(table, va);
    // With a segment from 0x400, only 0x3F0 in the table, and va 0x410, the entry lies in an
    // earlier unit, so nullptr is returned.
    return segment && entry && entry->Offset >= segment->Start ? entry : nullptr;
}

std::string TELMapScanner::ModuleNameFromAddr(uint32_t va) const {
    const TSegment* segment = SegmentFromAddr(va);
    return segment ? std::string(NameAt(segment->ModuleName)) : std::string();
}

TELProcAtAddr TELMapScanner::ProcNameFromAddr(uint32_t va) const {
    const TEntry* entry = EntryInUnit(publics_, va);
    // Public 0x124 and va 0x130 give the public's name with distance 0xC.
    return entry ? TELProcAtAddr{std::string(NameAt(entry->Value)), va - entry->Offset}
                 : TELProcAtAddr{};
}

TELLineAtAddr TELMapScanner::LineNumberFromAddr(uint32_t va) const {
    const TEntry* entry = EntryInUnit(lineNumbers_, va);
    return entry ? TELLineAtAddr{static_cast<uint32_t>(entry->Value), va - entry->Offset}
                 : TELLineAtAddr{};
}

std::string TELMapScanner::SourceNameFromAddr(uint32_t va) const {
    const TEntry* entry = EntryInUnit(sourceNames_, va);
    return entry ? std::string(NameAt(entry->Value)) : std::string();
}

}  // namespace zivovaduv
