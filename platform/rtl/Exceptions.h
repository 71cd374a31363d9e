// The exception classes of the runtime library. Every failure the system reports is an exception
// carrying a message text; EAbort is the silent one that unwinds without being shown.
#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

namespace platform {

class Exception : public std::exception {
public:
  explicit Exception(QString message) : FMessage(std::move(message)) {}
  ~Exception() override = default;

  const QString& Message() const noexcept { return FMessage; }
  void SetMessage(const QString& message) {
    FMessage = message;
    FWhat.clear();
  }
  // UTF-8 copy of the message for std::exception users (gtest, terminate handlers).
  const char* what() const noexcept override;

private:
  QString FMessage;
  mutable QByteArray FWhat;
};

// Declares an exception class with the message constructor of its base.
#define RYX_DECLARE_EXCEPTION(Name, Base)                                                          \
  class Name : public Base {                                                                       \
  public:                                                                                          \
    using Base::Base;                                                                              \
  };

// EAbort unwinds silently: exception handlers of the application never show it.
class EAbort : public Exception {
public:
  EAbort() : Exception(QStringLiteral("Operation aborted")) {}
  using Exception::Exception;
};

RYX_DECLARE_EXCEPTION(EAbstractError, Exception)
RYX_DECLARE_EXCEPTION(EConvertError, Exception)
RYX_DECLARE_EXCEPTION(EComponentError, Exception)
RYX_DECLARE_EXCEPTION(EListError, Exception)
RYX_DECLARE_EXCEPTION(EPropertyError, Exception)
RYX_DECLARE_EXCEPTION(EInvalidCast, Exception)
RYX_DECLARE_EXCEPTION(EInvalidOperation, Exception)
RYX_DECLARE_EXCEPTION(ERangeError, Exception)
RYX_DECLARE_EXCEPTION(EOutOfMemory, Exception)
RYX_DECLARE_EXCEPTION(EPrinter, Exception)
RYX_DECLARE_EXCEPTION(EStreamError, Exception)
RYX_DECLARE_EXCEPTION(EFCreateError, EStreamError)
RYX_DECLARE_EXCEPTION(EFOpenError, EStreamError)
RYX_DECLARE_EXCEPTION(EFilerError, EStreamError)
RYX_DECLARE_EXCEPTION(EReadError, EFilerError)
RYX_DECLARE_EXCEPTION(EWriteError, EFilerError)
RYX_DECLARE_EXCEPTION(EClassNotFound, EFilerError)

// Raises EAbort: the framework's silent way to leave an operation.
[[noreturn]] void Abort();

// Raises EAbstractError with the framework's text; called by operations a class leaves out.
[[noreturn]] void AbstractError();

} // namespace platform
