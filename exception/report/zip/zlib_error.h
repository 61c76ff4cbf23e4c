#pragma once

#include <stdexcept>
#include <string>

namespace zivovaduv {

// Raised for a failed zlib call. There is no common exception base in the capture library yet,
// so this derives from the standard one.
class EZLibError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// zlib's own text for a result code: "data error", "need dictionary", ...; an empty text for
// codes zlib does not define.
std::string ZLibErrorText(int code);

// Returns a non-negative code unchanged; a negative one raises EZLibError with its text.
int ZCheck(int code);

}  // namespace zivovaduv
