/*
 * Provides named byte blocks that every copy of the library in the process shares. One registry
 * maps each name, built from a prefix, the process id and an id, to a weak pointer, so a block
 * lives as long as some TSharedBlock holds it. A block's memory starts with a 32-bit header
 * holding its size, followed by the zero-filled data.
 */
#include "exception/base/utils/shared_block.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <mutex>

#include "exception/base/utils/strings.h"

namespace zivovaduv {

namespace {

constexpr std::size_t kHeaderSize = sizeof(std::uint32_t);

struct Registry {
    std::mutex lock;
    std::map<std::string, std::weak_ptr<std::vector<std::uint8_t>>> blocks;
};

Registry& OwnRegistry() {
    static Registry* registry = new Registry;  // outlives every module's finalisation
    return *registry;
}

}  // namespace

}  // namespace zivovaduv

// Every module that carries the library exports its registry; the one the process finds
// first by name (the program's, when it carries the library) serves them all, so the blocks
// are the process's, not each copy's.
extern "C" void* ZivovaDuv_SharedBlockRegistry() {
    return &zivovaduv::OwnRegistry();
}

namespace zivovaduv {

namespace {

Registry& TheRegistry() {
    // dlsym with RTLD_DEFAULT finds the first exported registry entry in the global lookup order;
    // when none is found, this copy's own registry serves. The result is cached, so the lookup
    // runs once.
    static Registry* registry = [] {
        using TEntry = void*();
        auto* entry =
            reinterpret_cast<TEntry*>(dlsym(RTLD_DEFAULT, "ZivovaDuv_SharedBlockRegistry"));
        return static_cast<Registry*>(entry != nullptr ? entry() : ZivovaDuv_SharedBlockRegistry());
    }();
    return *registry;
}

std::shared_ptr<std::vector<std::uint8_t>> NewMemory(std::uint32_t size) {
    auto memory = std::make_shared<std::vector<std::uint8_t>>(kHeaderSize + size, 0);
    std::memcpy(memory->data(), &size, kHeaderSize);
    return memory;
}

}  // namespace

std::uint8_t* TSharedBlock::Data() const {
    return memory_ ? memory_->data() + kHeaderSize : nullptr;
}

std::uint32_t TSharedBlock::Size() const {
    std::uint32_t size = 0;
    if (memory_) {
        std::memcpy(&size, memory_->data(), kHeaderSize);
    }
    return size;
}

std::string SharedBlockName(std::string_view prefix, std::uint32_t id) {
    return std::string(prefix) + IntToHex(static_cast<std::uint32_t>(getpid()), 8) +
           IntToHex(id, 8);
}

TSharedBlock CreateSharedBlock(std::string_view prefix, std::uint32_t id, std::uint32_t size) {
    TSharedBlock block;
    block.name_ = SharedBlockName(prefix, id);
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    // operator[] adds an empty entry for a new name, and lock() on an empty or expired weak
    // pointer gives null. Only then is a block of this Size made; a live block is returned with
    // its own size, whatever Size is asked.
    block.memory_ = registry.blocks[block.name_].lock();
    if (!block.memory_) {
        block.memory_ = NewMemory(size);
        registry.blocks[block.name_] = block.memory_;
    }
    return block;
}

TSharedBlock RecreateSharedBlock(std::string_view prefix, std::uint32_t id, std::uint32_t size) {
    TSharedBlock block;
    block.name_ = SharedBlockName(prefix, id);
    // A new block is always made and replaces the registry entry; holders of the old block keep it
    // until they drop it.
    block.memory_ = NewMemory(size);
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    registry.blocks[block.name_] = block.memory_;
    return block;
}

void FreeSharedBlock(TSharedBlock& block) {
    if (!block.memory_) {
        return;
    }
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    block.memory_.reset();
    // The entry is erased only when no other holder keeps the block alive.
    if (auto found = registry.blocks.find(block.name_);
        found != registry.blocks.end() && found->second.expired()) {
        registry.blocks.erase(found);
    }
    block.name_.clear();
}

std::uint32_t RunningModuleId() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&RunningModuleId), &info) == 0) {
        return 0;
    }
    // The module's load base, cut to 32 bits, serves as its id; 0 when dladdr fails.
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(info.dli_fbase));
}

}  // namespace zivovaduv
