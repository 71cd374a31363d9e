// Class descriptors: inheritance tests and name chains.
#include "platform/rtl/Object.h"

#include "platform/rtl/Exceptions.h"

namespace platform {

TClass TObject::StaticClass() {
  // TObject's descriptor ends every chain: its null Parent stops the walks in InheritsFrom and
  // ClassChain, and its null Factory leaves nothing a registry lookup could construct for it.
  static const TClassInfo info{"TObject", nullptr, nullptr};
  return &info;
}

bool TClassInfo::InheritsFrom(TClass other) const {
  for (TClass c = this; c; c = c->Parent)
    if (c == other) return true;
  return false;
}

QStringList TClassInfo::ClassChain() const {
  QStringList chain;
  for (TClass c = this; c; c = c->Parent) chain << c->ClassName();
  return chain;
}

void RaiseInvalidCast() { throw EInvalidCast(QStringLiteral("Invalid class typecast")); }

} // namespace platform
