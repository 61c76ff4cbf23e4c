#pragma once

#include <memory>
#include <string>

#include "exception/base/debuginfo/td32_scanner.h"

namespace zivovaduv {

// The TD32 data of a module: the ".tds" file beside the module file. (An ELF module has no
// debug directory that could point at a block inside the image.)
class TELPeBorTD32Image {
  public:
    explicit TELPeBorTD32Image(const std::string& moduleFileName);

    // Data were found and they parsed as TD32 data.
    bool Valid() const { return scanner_ != nullptr; }
    // The lookups; nullptr when not valid.
    const TELTD32InfoScanner* Scanner() const { return scanner_.get(); }

  private:
    std::unique_ptr<TELTD32InfoScanner> scanner_;
};

}  // namespace zivovaduv
