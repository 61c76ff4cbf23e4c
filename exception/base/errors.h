#pragma once

#include <exception>
#include <string>
#include <utility>

namespace zivovaduv {

// Root of every exception the library raises. The message is 8-bit text, like the rest of
// the library's strings; other modules compare these classes by name, so keep names stable.
class Exception : public std::exception {
  public:
    explicit Exception(std::string message) : message_(std::move(message)) {}

    const std::string& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

  private:
    std::string message_;
};

// A silent exception: it ends an operation without anything being reported.
class EAbort : public Exception {
  public:
    using Exception::Exception;
};

// A value cannot be converted or assigned.
class EConvertError : public Exception {
  public:
    using Exception::Exception;
};

// A stream holds fewer bytes than its layout needs.
class EReadError : public Exception {
  public:
    using Exception::Exception;
};

// A rule the library relies on does not hold (an assertion of the framework).
class EAssertionFailed : public Exception {
  public:
    using Exception::Exception;
};

// Base of the library's own failures (sockets, mail, web, debug information ...).
class EZivovaDuvError : public Exception {
  public:
    using Exception::Exception;
};

}  // namespace zivovaduv
