#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

namespace velkoran {

// Root of the framework's exception classes. It carries a message the way the framework's
// exceptions do; what() gives the same text in UTF-8 for code that only knows std::exception.
class Exception : public std::exception {
  public:
    explicit Exception(const QString& message);

    const QString& Message() const { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

  private:
    QString message_;
    QByteArray utf8_;
};

// A text that does not convert to the requested number, date or time.
class EConvertError : public Exception {
  public:
    using Exception::Exception;
};

// The silent exception: it abandons the current operation and no one reports it.
class EAbort : public Exception {
  public:
    using Exception::Exception;
};

}  // namespace velkoran
