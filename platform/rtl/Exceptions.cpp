// Message storage of the exception classes and the two raising helpers.
#include "platform/rtl/Exceptions.h"

namespace platform {

const char* Exception::what() const noexcept {
  if (FWhat.isEmpty()) FWhat = FMessage.toUtf8();
  return FWhat.constData();
}

void Abort() { throw EAbort(); }

void AbstractError() { throw EAbstractError(QStringLiteral("Abstract Error")); }

} // namespace platform
