// Loads arbitrary option images. The first two bytes give the data version (little-endian),
// the rest is the image; a broken image may only raise the stream read error.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "exception/base/errors.h"
#include "exception/base/options/module_options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return 0;
    }
    const auto version = static_cast<std::uint16_t>(data[0] | data[1] << 8);
    const std::span<const std::uint8_t> image(data + 2, size - 2);
    zivovaduv::TZivovaDuvModuleOptions options("", false);
    try {
        if (options.LoadFromStream(image, version) > image.size()) {
            std::abort();
        }
    } catch (const zivovaduv::EReadError&) {
        return 0;
    }
    // Whatever loaded must come back whole from its own image.
    std::vector<std::uint8_t> saved;
    options.SaveToStream(saved);
    zivovaduv::TZivovaDuvModuleOptions reloaded("", false);
    if (reloaded.LoadFromStream(saved, zivovaduv::kZivovaDuvDataVersion) != saved.size()) {
        std::abort();
    }
    return 0;
}
