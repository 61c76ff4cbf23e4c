/*
 * Gives TByteBlock its storage, either an owned vector or a read-only private file mapping. In
 * both cases keeper_ owns that storage for every copy, and bytes_ views the wanted range.
 */
#include "exception/base/debuginfo/byte_block.h"

#include <sys/mman.h>
#include <unistd.h>

namespace zivovaduv {

TByteBlock::TByteBlock(std::vector<std::uint8_t> bytes) {
    auto held = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    // The span is taken from the heap vector before the pointer is moved, and moving a shared_ptr
    // leaves the vector where it is.
    bytes_ = std::span<const std::uint8_t>(*held);
    keeper_ = std::move(held);
}

std::optional<TByteBlock> TByteBlock::MapFile(int descriptor, std::uint64_t offset,
                                              std::uint64_t size) {
    if (size == 0) {
        return TByteBlock();
    }
    // A mapping starts on a page.
    const std::uint64_t page = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    // E.g. page 4096, offset 10000: start 8192, length 1808 + size, and the view begins 1808 bytes
    // into the mapping.
    const std::uint64_t start = offset - offset % page;
    const std::size_t length = static_cast<std::size_t>(offset - start + size);
    void* mapped =
        mmap(nullptr, length, PROT_READ, MAP_PRIVATE, descriptor, static_cast<off_t>(start));
    if (mapped == MAP_FAILED) {
        return std::nullopt;
    }
    TByteBlock block;
    block.keeper_ = std::shared_ptr<const void>(
        mapped, [length](const void* at) { munmap(const_cast<void*>(at), length); });
    block.bytes_ =
        std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(mapped) + (offset - start),
                                      static_cast<std::size_t>(size));
    return block;
}

}  // namespace zivovaduv
