// Helpers of the viewer tests: page files made for a test (each page shows its number in a
// frame), the scripted answers to every question the viewer asks, images of controls and the
// screenshots written next to the test program for a person to look at.
#pragma once

#include "ryxcore/output/RyxFile.h"
#include "ryxcore/output/RyxOut.h"
#include "ryxcore/output/RyxSetup.h"

#include "platform/forms/Controls.h"
#include "platform/forms/FormsBridge.h"
#include "platform/forms/ScriptedUiServices.h"
#include "platform/gdi/PainterDC.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/printers/DeviceMode.h"
#include "platform/rtl/Application.h"
#include "platform/rtl/Messages.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QStringList>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

inline void PrintTo(const QString& Text, std::ostream* Os) {
  *Os << '"' << Text.toStdString() << '"';
}

namespace viewer_test {

// Letter paper, 8.5 x 11 inches.
constexpr double LetterWidth = 8.5;
constexpr double LetterLength = 11.0;

// Options of a made page file.
struct TFileOptions {
  int Pages = 3;
  QString Description;
  int Copies = 1;
  bool Collate = true;
  // Leave the document open (a file still being recorded).
  bool Finish = true;
  // Letter (1) by default; 0 with no size.
  int PaperSize = platform::DMPAPER_LETTER;
  int PixelsPerInch = 96;
};

// A page file whose page n shows "Page n" in a framed box at one inch from the top left.
inline std::unique_ptr<ryx::TRyxRyxFile> MakeFile(const TFileOptions& O = {}) {
  ryx::TRyxOutput output;
  output.SetDestination(ryx::rdRyxFile);
  output.SetDescription(O.Description);
  output.SetPixelsPerInchX(O.PixelsPerInch);
  output.SetPixelsPerInchY(O.PixelsPerInch);
  ryx::TRyxPrinterSetup& ps = output.RyxPrinterSetup();
  ps.SetCopies(O.Copies);
  ps.SetCollatedCopies(O.Collate);
  ps.SetPaperSize(O.PaperSize);
  ps.SetOrientation(platform::DMORIENT_PORTRAIT);
  for (int page = 1; page <= O.Pages; ++page) {
    if (page == 1)
      output.BeginDoc();
    else
      output.NewPage();
    ryx::TRyxCanvas& c = output.RyxCanvas();
    const int inch = O.PixelsPerInch;
    c.Rectangle(inch, inch, inch * 4, inch * 2);
    c.Textout(inch + inch / 8, inch + inch / 4, QStringLiteral("Page %1").arg(page));
  }
  if (O.Finish) output.EndDoc();
  return output.ReleaseRyxFile();
}

// A Letter-sized file of Pages pages at 96 pixels per inch, finished unless told.
inline std::unique_ptr<ryx::TRyxRyxFile> MakeFile(int Pages, bool Finish = true) {
  TFileOptions o;
  o.Pages = Pages;
  o.Finish = Finish;
  return MakeFile(o);
}

// Writes File to a page file in Dir and answers its name.
inline QString SaveFile(ryx::TRyxRyxFile& File, const QString& Dir, const QString& Name) {
  const QString path = QDir(Dir).filePath(Name);
  File.SaveToFile(path);
  return path;
}

// Scripted answers for the test's life; a question not scripted fails the test.
class TScriptedUi {
public:
  TScriptedUi() {
    auto services = std::make_unique<platform::TScriptedUiServices>();
    FServices = services.get();
    FPrevious = platform::SetUiServices(std::move(services));
  }
  ~TScriptedUi() {
    EXPECT_EQ(FServices->Failures(), QStringList()) << "questions nobody expected";
    EXPECT_EQ(FServices->Pending(), 0) << "answers never asked for";
    platform::SetUiServices(std::move(FPrevious));
  }
  TScriptedUi(const TScriptedUi&) = delete;
  TScriptedUi& operator=(const TScriptedUi&) = delete;
  platform::TScriptedUiServices* operator->() const { return FServices; }
  platform::TScriptedUiServices& operator*() const { return *FServices; }

private:
  platform::TScriptedUiServices* FServices = nullptr;
  std::unique_ptr<platform::IUiServices> FPrevious;
};

// The control painted on an image of its size (widgets not needed).
inline QImage Paint(platform::TControl& Control) {
  QImage image(Control.Width(), Control.Height(), QImage::Format_RGB32);
  image.fill(Qt::magenta);
  {
    auto dc = platform::TPainterDC::ForImage(&image);
    Control.PaintTo(*dc, 0, 0);
  }
  return image;
}

// Saves a screenshot next to the test program ("<name>.png") for a person to look at.
inline void SaveScreenshot(const QImage& Image, const QString& Name) {
  const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(Name + ".png");
  EXPECT_TRUE(Image.save(path, "PNG")) << path.toStdString();
}

// Delivers posted messages and lets Qt run.
inline void Pump() {
  platform::DeliverPostedMessages();
  QCoreApplication::processEvents();
}

} // namespace viewer_test
