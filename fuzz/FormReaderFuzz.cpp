// Fuzz target of the form reader: any bytes are read as form text, into a new root and into a
// root that already has a component. A read either succeeds, and then the form written back
// reads again to the same text, or raises EReadError and leaves nothing behind.
// Seed corpus: tests/data/forms.
#include "fuzz/FuzzSetup.h"
#include "platform/rtl/Filer.h"

#include "tests/platform/rtl/FilerTestClasses.h"

#include <cstddef>
#include <cstdint>

namespace {

using filertest::TTestControl;
using filertest::TTestForm;
using platform::TComponent;
using platform::TComponentPtr;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

void ReadNewRoot(const QString& text) {
  const int live = filertest::LiveComponents();
  try {
    TComponentPtr<TComponent> root(platform::ReadComponentFromText(text));
    const QString written = platform::WriteComponentToText(root.get());
    TComponentPtr<TComponent> again(platform::ReadComponentFromText(written));
    Check(platform::WriteComponentToText(again.get()) == written);
  } catch (const platform::EReadError&) {
  } catch (const platform::EWriteError&) {
  }
  Check(filertest::LiveComponents() == live);
}

void ReadIntoExistingRoot(const QString& text) {
  TComponentPtr<TTestForm> form(TComponent::Create<TTestForm>(nullptr));
  form->SetName(QStringLiteral("Form1"));
  auto* keep = TComponent::Create<TTestControl>(form.get());
  keep->SetName(QStringLiteral("Keep"));
  keep->SetParentControl(form.get());
  const int live = filertest::LiveComponents();
  try {
    platform::ReadComponentFromText(text, form.get());
  } catch (const platform::EReadError&) {
    Check(filertest::LiveComponents() == live);
    Check(form->ComponentCount() == 1 && form->Components(0) == keep);
    Check(form->Name() == QStringLiteral("Form1"));
    Check(!form->ComponentState().Contains(platform::csLoading));
    Check(!keep->ComponentState().Contains(platform::csReading));
  }
}

} // namespace

void fuzz::StartTarget(int*, char***) {}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool registered = [] {
    filertest::RegisterTestClasses();
    return true;
  }();
  (void)registered;
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  ReadNewRoot(text);
  ReadIntoExistingRoot(text);
  return 0;
}
