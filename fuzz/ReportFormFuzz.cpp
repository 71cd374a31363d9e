// Fuzz target of report forms: any bytes are read as a form's text into a new form with every
// report class known to the reader. A read either succeeds, and then the form written back reads
// again to the same text, or raises the reader's error; it never crashes.
// Seed corpus: examples/ (the example report forms) and tests/data/forms.
#include "fuzz/FuzzSetup.h"
#include "ryxcore/report/JexRep.h"

#include "platform/forms/Forms.h"
#include "platform/rtl/Filer.h"

#include <cstddef>
#include <cstdint>

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

} // namespace

void fuzz::StartTarget(int*, char***) {}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool registered = [] {
    ryx::RegisterJexRepClasses();
    return true;
  }();
  (void)registered;
  const QString text =
      QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  using platform::TComponent;
  using platform::TComponentPtr;
  try {
    TComponentPtr<platform::TForm> form(TComponent::Create<platform::TForm>(nullptr));
    platform::ReadComponentFromText(text, form.get());
    const QString written = platform::WriteComponentToText(form.get());
    form.reset();
    TComponentPtr<platform::TForm> again(TComponent::Create<platform::TForm>(nullptr));
    platform::ReadComponentFromText(written, again.get());
    Check(platform::WriteComponentToText(again.get()) == written);
  } catch (const platform::EReadError&) {
  } catch (const platform::EWriteError&) {
  } catch (const platform::EAbort&) {
  }
  return 0;
}
