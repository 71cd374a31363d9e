// Helpers of the graphics tests: a GUI application for fonts and image readers, fixed text
// metrics, and the folder where pictures for a person to look at are written.
#pragma once

#include "platform/gdi/FixedFontService.h"

#include <QDir>
#include <QGuiApplication>
#include <QString>
#include <memory>
#include <ostream>

// Readable QString values in test failures.
inline void PrintTo(const QString& Text, std::ostream* Out) {
  *Out << '"' << Text.toStdString() << '"';
}

namespace graphicstest {

inline void EnsureGuiApplication() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "GraphicsTest";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication app(argc, argv);
}

// Installs the fixed-metrics font service (every character advances half its em height; ascent
// 80 %, descent 20 %) for the life of the object.
class TFixedFonts {
public:
  TFixedFonts() : FPrevious(platform::SetFontService(platform::CreateFixedFontService(50))) {}
  ~TFixedFonts() { platform::SetFontService(std::move(FPrevious)); }

private:
  std::unique_ptr<platform::TFontService> FPrevious;
};

inline QString OutputDir() {
  const QString dir = qEnvironmentVariable("RYX_TEST_OUTPUT_DIR", QDir::currentPath());
  QDir().mkpath(dir);
  return dir;
}

} // namespace graphicstest
