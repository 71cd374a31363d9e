// A test fixture that installs a process-wide printer over a scripted backend. Printer names are
// made unique per test, because the printer descriptions (with the defaults taken on first use)
// are kept for the whole process.
#pragma once

#include "platform/printers/Printer.h"
#include "platform/printers/ScriptedPrinter.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace ryx::testing {

class ScriptedPrinterTest : public ::testing::Test {
protected:
  void TearDown() override { platform::SetPrinter(std::move(FPrevious)); }

  // A printer name no other test has used.
  static QString UniqueName(const QString& base) {
    static int counter = 0;
    return QStringLiteral("%1 %2").arg(base).arg(++counter);
  }

  // The office printer of the scripted backend under a fresh name.
  static platform::TScriptedPrinter Office(const QString& base = QStringLiteral("Office")) {
    platform::TScriptedPrinter p;
    p.Name = UniqueName(base);
    p.Caps = platform::TScriptedPrinterBackend::OfficeCapabilities();
    return p;
  }

  // Installs the printers; the first one becomes the default printer unless told otherwise.
  platform::TScriptedPrinterBackend& Install(std::vector<platform::TScriptedPrinter> printers,
                                             bool firstIsDefault = true) {
    auto backend = std::make_unique<platform::TScriptedPrinterBackend>();
    FBackend = backend.get();
    if (firstIsDefault && !printers.empty()) backend->SetDefaultPrinter(printers.front().Name);
    for (auto& p : printers)
      backend->AddPrinter(std::move(p));
    std::vector<std::unique_ptr<platform::TPrinterBackend>> backends;
    backends.push_back(std::move(backend));
    auto previous = platform::SetPrinter(std::make_unique<platform::TPrinter>(std::move(backends)));
    if (!FInstalled) FPrevious = std::move(previous);
    FInstalled = true;
    return *FBackend;
  }

  static platform::TPrinter& Prn() { return *platform::Printer(); }

  platform::TScriptedPrinterBackend* FBackend = nullptr;

private:
  std::unique_ptr<platform::TPrinter> FPrevious;
  bool FInstalled = false;
};

} // namespace ryx::testing
