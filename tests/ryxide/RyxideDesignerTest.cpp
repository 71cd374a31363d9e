// The package in the designer program's window, offscreen: a report dropped from the
// "RyxReporter" palette page gets its page, bands and overlay; the overlay's buttons answer the
// mouse on the form surface (minimise and restore, Band Manager), and the Band Manager of a grouped
// report; an image label's picture loaded, refused and cleared through the Picture Editor and kept
// in the form. Screenshots of the window are written next to the test program.
#include "DesignerWindowFixture.h"

#include "platform/designer/DesignRegistry.h"
#include "platform/forms/Forms.h"
#include "platform/forms/UiServices.h"
#include "platform/rtl/Application.h"
#include "ryxcore/report/JexRep.h"
#include "ryxide/JEXREG.h"
#include "ryxide/Jexrepds.h"
#include "ryxide/PAGEMAN.h"
#include "tests/support/EventLoop.h"

#include "apps/ryxdesign/PictureEditor.h"
#include "platform/forms/StdCtrls.h"
#include "platform/graphics/Picture.h"
#include "ryxcore/report/JexCtrlKinds.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidgetItem>
#include <gtest/gtest.h>

namespace {

using namespace platform;
using namespace ryxdesign;

struct RyxideDesignerTest : ryxidetest::TDesignerWindowFixture {
  void Screenshot(const QString& Name) { TDesignerWindowFixture::Screenshot(Window.get(), Name); }
  // A new form with a report dropped on it, its page and main bands made.
  ryx::TJexReport* NewReport() {
    Window->NewModule(TForm::StaticClass());
    DropFromPalette(QStringLiteral("TJexReport"), 8, 8);
    auto* report = Find<ryx::TJexReport>(QStringLiteral("JexReport1"));
    if (report)
      looptest::RunEventLoopUntil(
          [report] { return report->Page() && report->Page()->Detail() != nullptr; });
    return report;
  }
};

TEST_F(RyxideDesignerTest, ADroppedReportCarriesItsOverlayAndAnswersItsButtons) {
  Window->NewModule(TForm::StaticClass());
  QToolButton* button = Window->PaletteButton(QStringLiteral("TJexReport"));
  ASSERT_NE(button, nullptr);
  QTest::mouseClick(button, Qt::LeftButton);
  QTest::mouseClick(Window->CurrentSurface(), Qt::LeftButton, {}, At(8, 8));
  auto* report = dynamic_cast<ryx::TJexReport*>(
      Window->CurrentDesigner()->GetRoot()->FindComponent(QStringLiteral("JexReport1")));
  ASSERT_NE(report, nullptr);
  // The page and its main bands come from posted messages: the program's event loop delivers
  // them, with nothing pumped by hand.
  ASSERT_TRUE(looptest::RunEventLoopUntil(
      [report] { return report->Page() && report->Page()->Detail() != nullptr; }));
  EXPECT_EQ(report->Page()->Bands().size(), 5u);
  auto* design = dynamic_cast<ryx::TJexReportDesign*>(report->RepDesign());
  ASSERT_NE(design, nullptr);
  Screenshot(QStringLiteral("ryxide-report-overlay.png"));

  // The buttons are no part of the design: they take the mouse themselves.
  const int left = report->Left();
  const int top = report->Top();
  Click(left + 17, top + 17);
  EXPECT_TRUE(report->Minimized());
  EXPECT_EQ(design->MinMaxButton()->Caption(), "Max");
  Click(left + 17, top + 17);
  EXPECT_FALSE(report->Minimized());

  Click(left + 87, top + 17);
  auto* manager = dynamic_cast<ryx::TJexPageManager*>(report->Page()->PageManager());
  ASSERT_NE(manager, nullptr);
  EXPECT_TRUE(manager->Visible());

  // A grouped report in the Band Manager.
  manager->GroupAddClick(nullptr);
  manager->GroupAddClick(nullptr);
  manager->BandList()->SetItemIndex(
      manager->BandList()->Items()->IndexOfObject(report->Page()->Detail()));
  manager->AddSubBand(false);
  manager->UpdateLists();
  EXPECT_EQ(manager->GroupList()->Count(), 2);
  QCoreApplication::processEvents();
  const QString file =
      QCoreApplication::applicationDirPath() + QStringLiteral("/ryxide-band-manager.png");
  EXPECT_TRUE(manager->Handle()->grab().save(file)) << file.toStdString();
  Screenshot(QStringLiteral("ryxide-grouped-report.png"));
}

// Answers the Picture Editor: clicks the buttons named, one after another, leaves a picture of
// the editor as Screenshot (when given) beside the test program, then OK.
std::function<int(TCustomForm&)> PictureEditorClicks(QStringList Buttons, QString Screenshot = {}) {
  return [Buttons, Screenshot](TCustomForm& f) {
    EXPECT_EQ(f.Name(), "PictureEditor");
    for (const QString& name : Buttons)
      dynamic_cast<TButton*>(f.FindComponent(name))->Click();
    if (!Screenshot.isEmpty())
      ryxidetest::TDesignerWindowFixture::Screenshot(f.Handle(), Screenshot);
    return mrOk;
  };
}

TEST_F(RyxideDesignerTest, AnImageLabelsPictureIsLoadedShownClearedAndKeptInTheForm) {
  QTemporaryDir dir;
  const QString png = dir.filePath(QStringLiteral("logo.png"));
  QImage logo(40, 20, QImage::Format_RGB32);
  logo.fill(Qt::red);
  ASSERT_TRUE(logo.save(png));
  const QString notAPicture = dir.filePath(QStringLiteral("notes.png"));
  QFile text(notAPicture);
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("plain words, no picture");
  text.close();

  ryx::TJexReport* report = NewReport();
  ASSERT_NE(report, nullptr);
  auto* label = dynamic_cast<ryx::TJexImageLabel*>(Designer()->CreateComponent(
      ryx::TJexImageLabel::StaticClass(), report->Page()->Detail(), 10, 2, 80, 40));
  ASSERT_NE(label, nullptr);
  Designer()->SelectComponent(label);
  EXPECT_EQ(Window->Inspector()->Row(QStringLiteral("Picture"))->text(1), "(None)");

  // Loaded from a PNG file through the editor's file dialog, then OK.
  Script->ExpectShowModal(PictureEditorClicks({QStringLiteral("LoadButton")},
                                              QStringLiteral("ryxide-picture-editor.png")));
  Script->ExpectFileDialog([&](TFileDialogRequest& r) {
    EXPECT_EQ(r.Filter, PictureFileFilter);
    r.FileName = png;
    return true;
  });
  Window->Inspector()->EditRowDialog(QStringLiteral("Picture"));
  EXPECT_EQ(label->Picture()->Width(), 40);
  EXPECT_EQ(label->Picture()->Height(), 20);
  EXPECT_TRUE(Designer()->IsModified());
  EXPECT_EQ(Window->Inspector()->Row(QStringLiteral("Picture"))->text(1), "(TPngImage)");
  const QString form = Designer()->FormText();
  EXPECT_TRUE(form.contains(QStringLiteral("Picture.Data = {"))) << form.toStdString();
  Screenshot(QStringLiteral("ryxide-image-label-picture.png"));

  // Read back, the form holds the same picture.
  TFormDesigner* saved = Window->Session().OpenText(QString(form).replace(
      QStringLiteral("object Form1: TForm"), QStringLiteral("object Form2: TForm")));
  auto* again = dynamic_cast<ryx::TJexImageLabel*>(saved->GetRoot()->FindComponent(label->Name()));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->Picture()->Width(), 40);
  Window->Session().Close(saved);

  // A file that is not a picture is refused by name and the picture stays; Cancel keeps it too.
  Script->ExpectShowModal([](TCustomForm& f) {
    dynamic_cast<TButton*>(f.FindComponent(QStringLiteral("LoadButton")))->Click();
    return mrCancel;
  });
  Script->ExpectFileDialog([&](TFileDialogRequest& r) {
    r.FileName = notAPicture;
    return true;
  });
  Script->ExpectException(
      notAPicture +
      QStringLiteral(": Picture: unknown format (first bytes 70 6c 61 69 6e 20 77 6f)"));
  Window->Inspector()->EditRowDialog(QStringLiteral("Picture"));
  EXPECT_EQ(label->Picture()->Width(), 40);

  // Cleared.
  Script->ExpectShowModal(PictureEditorClicks({QStringLiteral("ClearButton")}));
  Window->Inspector()->EditRowDialog(QStringLiteral("Picture"));
  EXPECT_EQ(label->Picture()->Graphic(), nullptr);
  EXPECT_EQ(Window->Inspector()->Row(QStringLiteral("Picture"))->text(1), "(None)");
  EXPECT_FALSE(Designer()->FormText().contains(QStringLiteral("Picture.Data")));
}

TEST_F(RyxideDesignerTest, ASelectedBandsHandlesStayOnItsReportAndGoWithMin) {
  ryx::TJexReport* report = NewReport();
  ASSERT_NE(report, nullptr);
  ryx::TJexBand* detail = report->Page()->Detail();
  Designer()->SelectComponent(detail);
  const TRect reportRect = Designer()->DesignRect(report);
  const TRect bandRect = Designer()->DesignRect(detail);
  ASSERT_GT(bandRect.Right, reportRect.Right) << "the band reaches past the report's edge";
  const TRect area = Designer()->VisibleArea(detail);
  EXPECT_FALSE(area.IsEmpty());
  EXPECT_GE(area.Left, reportRect.Left);
  EXPECT_LE(area.Right, reportRect.Right);
  EXPECT_LE(area.Bottom, reportRect.Bottom);
  // The right-hand handles lie beyond the report: none is drawn or taken there.
  const auto handles = TFormDesigner::GrabHandles(bandRect);
  EXPECT_EQ(Designer()->GrabHandleAt(TPoint{handles[2].Left + 1, handles[2].Top + 1}), -1);
  EXPECT_EQ(Designer()->GrabHandleAt(TPoint{handles[0].Left + 3, handles[0].Top + 3}), 0);
  Screenshot(QStringLiteral("ryxide-band-handles.png"));

  // Min folds the report to its buttons: the band is hidden, and so are its handles.
  Click(report->Left() + 17, report->Top() + 17);
  ASSERT_TRUE(report->Minimized());
  EXPECT_TRUE(Designer()->VisibleArea(detail).IsEmpty());
  Screenshot(QStringLiteral("ryxide-band-handles-min.png"));
}

} // namespace
