// The package in the designer program's window, offscreen: a report dropped from the
// "RyxReporter" palette page gets its page, bands and overlay; the overlay's buttons answer the
// mouse on the form surface (minimise and restore, Band Manager), and the Band Manager of a grouped
// report. Screenshots of the window are
// written next to the test program.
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

#include <QCoreApplication>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using namespace platform;
using namespace ryxdesign;

struct RyxideDesignerTest : ryxidetest::TDesignerWindowFixture {
  void Screenshot(const QString& Name) { TDesignerWindowFixture::Screenshot(Window.get(), Name); }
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

} // namespace
