// Tests of the preview control: pages, zoom and the page box's size, painting through the
// off-screen bitmap (compared with the page played straight onto an image), scrolling, the
// paint boxes' events and printing ranges on the scripted printer.
#include "ryxcore/output/RyxPrev.h"

#include "tests/ryxcore/output/ScriptedPrinterFixture.h"
#include "tests/ryxcore/output/ViewerSupport.h"

#include "ryxcore/output/RyxFileFiler.h"
#include "ryxcore/output/RyxFilePrinter.h"

#include "platform/gdi/RecordingDC.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/Streams.h"

#include <QTemporaryDir>

namespace ryx {
namespace {

using viewer_test::MakeFile;

class RyxPreviewTest : public testing::ScriptedPrinterTest {
protected:
  void SetUp() override {
    Install({Office()});
    ASSERT_EQ(platform::ScreenPixelsPerInch(), 96);
    FPreview.reset(platform::TComponent::Create<TRyxPreview>(nullptr));
    FPreview->SetBorderStyle(platform::bsNone);
    FPreview->SetBounds(0, 0, 600, 400);
  }

  TRyxPreview& P() { return *FPreview; }

  // The pages printed, by what they show.
  QStringList Printed() const {
    QStringList pages;
    for (const auto& job : FBackend->Jobs())
      for (const platform::TRecordedPage& page : job->Pages)
        for (const platform::TDcRecord& r : page.DC->DrawRecords())
          if (!r.Text.isEmpty()) pages << r.Text;
    return pages;
  }

  platform::TComponentPtr<TRyxPreview> FPreview;
  QTemporaryDir FDir;
};

TEST_F(RyxPreviewTest, PagesOutsideTheFileAreRefusedAndLoadingShowsPageOne) {
  EXPECT_EQ(P().PageCount(), 0);
  P().SetPage(1);
  EXPECT_EQ(P().Page(), 1) << "no file: nothing changes";
  P().LoadFromRyxFile(MakeFile(12));
  for (int refused : {0, 13, 1}) {
    P().SetPage(refused);
    EXPECT_EQ(P().Page(), 1) << refused;
  }
  P().LastPage();
  EXPECT_EQ(P().Page(), 12);
  P().PriorPage();
  EXPECT_EQ(P().Page(), 11);
  P().NextPage();
  P().NextPage();
  EXPECT_EQ(P().Page(), 12);

  // Loading shows page 1 again, also a file of the same pages.
  auto again = MakeFile(12);
  platform::TMemoryStream bytes;
  again->SaveToStream(bytes);
  bytes.SetPosition(0);
  P().LoadFromStream(bytes);
  EXPECT_EQ(P().Page(), 1);
  EXPECT_EQ(P().PageCount(), 12);
  EXPECT_EQ(P().PaintBox()->Width(), 816);
  EXPECT_EQ(P().PaintBox()->Height(), 1056);
}

TEST_F(RyxPreviewTest, AFileWithoutPagesShowsPageZeroAndPaintsOnlyTheBackground) {
  P().LoadFromRyxFile(std::make_unique<TRyxRyxFile>());
  EXPECT_EQ(P().Page(), 0);
  EXPECT_EQ(P().PageCount(), 0);
  P().SetZoom(25);
  const QImage image = viewer_test::Paint(P());
  // 8.5 x 11 inches at 25 %: 204 x 264 pixels of white, button face around.
  EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::white));
  EXPECT_EQ(image.pixelColor(203, 263), QColor(Qt::white));
  const QColor face = QColor::fromRgb(platform::ColorToRGB(platform::clBtnFace) & 0xFF,
                                      (platform::ColorToRGB(platform::clBtnFace) >> 8) & 0xFF,
                                      (platform::ColorToRGB(platform::clBtnFace) >> 16) & 0xFF);
  EXPECT_EQ(image.pixelColor(204, 10), face);
  EXPECT_EQ(image.pixelColor(10, 264), face);
  EXPECT_EQ(image.pixelColor(599, 399), face);
}

TEST_F(RyxPreviewTest, ZoomSizesThePageBoxAndFitsTheControl) {
  P().LoadFromRyxFile(MakeFile(2));
  P().SetZoom(50);
  EXPECT_EQ(P().PaintBox()->Width(), 408);
  EXPECT_EQ(P().PaintBox()->Height(), 528);
  EXPECT_EQ(P().RyxFile()->HorzScale(), 50);
  EXPECT_EQ(P().VertScrollBar()->Range(), 528);

  const struct {
    TRyxZoom Choice;
    int Zoom;
  } cases[] = {
      {rz200, 200},
      {rz150, 150},
      {rz75, 75},
      {rz10, 10},
      // Round(600 x 100 / (96 x 8.5)) - 2 = 72; Round(40000 / 1056) - 2 = 36.
      {rzWidth, 72},
      {rzHeight, 36},
      // A wide control shows the whole page by its height.
      {rzPage, 36},
      {rz100, 100},
  };
  for (const auto& c : cases) {
    P().SetRyxZoom(c.Choice);
    EXPECT_EQ(P().Zoom(), c.Zoom) << int(c.Choice);
    EXPECT_EQ(P().RyxZoom(), c.Choice);
  }
  // A tall control fits the width; a fitted choice follows the control's size.
  P().SetRyxZoom(rzPage);
  P().SetBounds(0, 0, 300, 900);
  // Round(30000 / 816) - 2.
  EXPECT_EQ(P().Zoom(), 35);
  // A paper without size leaves the zoom as it is, and a fit is never below 1 %.
  P().RyxPrinterSetup().SetPaperSize(platform::DMPAPER_USER);
  P().RyxPrinterSetup().SetWidth(0);
  P().RyxPrinterSetup().SetLength(0);
  const int before = P().Zoom();
  for (TRyxZoom fit : {rzWidth, rzHeight, rzPage}) {
    P().SetRyxZoom(fit);
    EXPECT_EQ(P().Zoom(), before);
  }
  P().RyxPrinterSetup().SetWidth(8.5);
  P().SetBounds(0, 0, 0, 0);
  P().SetRyxZoom(rzWidth);
  EXPECT_EQ(P().Zoom(), 1);
}

// The page box has the size of the file's paper as the printer and "ryx convert" take it, also
// when the page settings carry the paper code alone (as pages recorded with a printer do): a
// standard paper by its code, a user-defined one by its stored size, turned for landscape.
TEST_F(RyxPreviewTest, ThePageBoxHasTheSizeOfTheFilesPaper) {
  struct TCase {
    const char* Name;
    int PaperSize;
    int Orientation;
    double Width; // inches, a user-defined paper only
    double Length;
    int BoxWidth; // pixels at 96 per inch, zoom 100
    int BoxHeight;
  };
  constexpr TCase Cases[] = {
      {"Letter", platform::DMPAPER_LETTER, 1, 0, 0, 816, 1056},
      // 210 x 297 mm.
      {"A4", platform::DMPAPER_A4, 1, 0, 0, 794, 1123},
      {"A4 landscape", platform::DMPAPER_A4, 2, 0, 0, 1123, 794},
      {"Legal", platform::DMPAPER_LEGAL, 1, 0, 0, 816, 1344},
      {"custom 5 x 7 inches", platform::DMPAPER_USER, 1, 5, 7, 480, 672},
      {"custom 5 x 7 inches in landscape", platform::DMPAPER_USER, 2, 5, 7, 672, 480},
  };
  for (const TCase& c : Cases) {
    SCOPED_TRACE(c.Name);
    TRyxOutput output;
    output.SetDestination(rdRyxFile);
    TRyxPrinterSetup& ps = output.RyxPrinterSetup();
    ps.SetPaperSize(c.PaperSize);
    ps.SetOrientation(c.Orientation);
    if (c.Width > 0) {
      ps.SetWidth(c.Width);
      ps.SetLength(c.Length);
    }
    output.BeginDoc();
    output.RyxCanvas().Rectangle(10, 10, 20, 20);
    output.EndDoc();
    std::unique_ptr<TRyxRyxFile> file = output.ReleaseRyxFile();
    // A page file read from disk: its page settings are all there is.
    const QString path = viewer_test::SaveFile(*file, FDir.path(), QStringLiteral("paper.ryx"));
    platform::TComponentPtr<TRyxPreview> preview(
        platform::TComponent::Create<TRyxPreview>(nullptr));
    preview->SetBounds(0, 0, 600, 400);
    preview->LoadFromFile(path);
    preview->SetZoom(100);
    EXPECT_EQ(preview->PaintBox()->Width(), c.BoxWidth);
    EXPECT_EQ(preview->PaintBox()->Height(), c.BoxHeight);
    // The page that fits the control's width is the paper's width.
    preview->SetRyxZoom(rzWidth);
    EXPECT_EQ(preview->Zoom(), int(platform::Round(600 * 100.0 / c.BoxWidth)) - 2);
  }
}

// The page played straight onto an image at the screen's resolution and Zoom percent.
QImage PlayedPage(TRyxRyxFile& File, int Page, int Zoom) {
  QImage image(int(816 * Zoom / 100), int(1056 * Zoom / 100), QImage::Format_RGB32);
  image.fill(Qt::white);
  File.SetHorzScale(Zoom);
  File.SetVertScale(Zoom);
  auto dc = platform::TPainterDC::ForImage(&image);
  File.PlayPage(dc.get(), Page);
  return image;
}

TEST_F(RyxPreviewTest, PaintsTheVisiblePartOfThePageAsThePlayerDrawsIt) {
  P().LoadFromRyxFile(MakeFile(3));
  P().SetPage(2);
  for (int zoom : {100, 150}) {
    P().SetZoom(zoom);
    for (int scrollY : {0, 300}) {
      P().VertScrollBar()->SetPosition(scrollY);
      const QImage shown = viewer_test::Paint(P());
      const QImage expected = PlayedPage(*P().RyxFile(), 2, zoom)
                                  .copy(0, scrollY, P().ClientWidth(), P().ClientHeight());
      const QImage visible = shown.copy(0, 0, P().ClientWidth(), P().ClientHeight());
      EXPECT_EQ(visible.convertToFormat(QImage::Format_RGB32), expected)
          << "zoom " << zoom << ", scrolled " << scrollY;
    }
  }
}

TEST_F(RyxPreviewTest, ScrollMessagesMoveThePageAndFireTheScrollEvents) {
  P().LoadFromRyxFile(MakeFile(1));
  int vertical = 0, horizontal = 0;
  P().OnVertScroll = [&](platform::TObject*) { ++vertical; };
  P().OnHorzScroll = [&](platform::TObject*) { ++horizontal; };
  P().VertScrollBar()->SetIncrement(24);
  P().Perform(platform::WM_VSCROLL, platform::SB_LINEDOWN);
  P().Perform(platform::WM_HSCROLL, platform::SB_LINERIGHT);
  EXPECT_EQ(P().VertScrollBar()->Position(), 24);
  EXPECT_EQ(P().PaintBox()->Top(), -24);
  EXPECT_EQ(vertical, 1);
  EXPECT_EQ(horizontal, 1);
  EXPECT_EQ(P().Perform(platform::WM_GETDLGCODE), platform::DLGC_WANTARROWS);
}

TEST_F(RyxPreviewTest, ClicksAndMouseOnThePageAreThePreviews) {
  P().LoadFromRyxFile(MakeFile(1));
  QStringList events;
  P().OnClick = [&](platform::TObject* s) { events << (s == &P() ? "click" : "wrong sender"); };
  P().OnDblClick = [&](platform::TObject*) { events << "double"; };
  P().OnMouseDown = [&](platform::TObject*, platform::TMouseButton, platform::TShiftState, int x,
                        int y) { events << QStringLiteral("down %1,%2").arg(x).arg(y); };
  P().PaintBox()->Click();
  P().PaintBox2()->DblClick();
  P().PaintBox()->MouseDown(platform::mbLeft, {}, 5, 7);
  EXPECT_EQ(events, (QStringList{"click", "double", "down 5,7"}));
}

TEST_F(RyxPreviewTest, PrintsRangesAndRefusesASecondRunWhileOneIsGoing) {
  P().LoadFromRyxFile(MakeFile(5));
  P().SendPagesToPrinter(0, 0);
  EXPECT_EQ(Printed(), (QStringList{"Page 1", "Page 2", "Page 3", "Page 4", "Page 5"}));
  Install({Office()});
  P().SendPagesToPrinter(3, 0);
  EXPECT_EQ(Printed(), (QStringList{"Page 3", "Page 4", "Page 5"}));

  Install({Office()});
  P().SetPage(2);
  int statuses = 0;
  QString refusal;
  P().PrintStatus = [&](platform::TObject*) {
    ++statuses;
    EXPECT_NE(P().RyxPrinter(), nullptr);
    EXPECT_TRUE(P().Printing());
    try {
      P().SendPageToPrinter();
    } catch (const platform::Exception& e) {
      refusal = e.Message();
    }
  };
  P().SendPageToPrinter();
  EXPECT_EQ(Printed(), QStringList{"Page 2"});
  EXPECT_EQ(statuses, 3) << "before the job, the page, after the job";
  EXPECT_EQ(refusal, QStringLiteral("Printing in progress."));
  EXPECT_FALSE(P().Printing());
  EXPECT_EQ(P().RyxPrinter(), nullptr);
  EXPECT_FALSE(bool(P().PrintStatus)) << "the status callback lasts one run";
}

TEST_F(RyxPreviewTest, PrintingWithoutAFileEndsTheRunSoTheNextOneMayStart) {
  P().PrintStatus = [](platform::TObject*) {};
  P().SendPagesToPrinter(0, 0);
  EXPECT_FALSE(P().Printing());
  EXPECT_TRUE(FBackend->Jobs().empty());
  P().LoadFromRyxFile(MakeFile(1));
  EXPECT_NO_THROW(P().SendPagesToPrinter(0, 0));
  EXPECT_EQ(Printed(), QStringList{"Page 1"});
}

} // namespace
} // namespace ryx
