/*
 * Loads the ".tds" file beside a module and keeps its TD32 scanner only when the data parse as
 * valid; a missing, unreadable or invalid file leaves the image invalid.
 */
#include "exception/base/debuginfo/td32_image.h"

#include "exception/base/debuginfo/module_files.h"

namespace zivovaduv {

TELPeBorTD32Image::TELPeBorTD32Image(const std::string& moduleFileName) {
    const auto data = ReadFileBytes(SiblingFileName(moduleFileName, ".tds"));
    if (!data) {
        return;
    }
    auto scanner = std::make_unique<TELTD32InfoScanner>(*data);
    if (scanner->ValidData()) {
        scanner_ = std::move(scanner);
    }
}

}  // namespace zivovaduv
