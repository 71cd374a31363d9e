// The FAST Label Utility in the designer program's window, offscreen: a variable dragged with the
// mouse from the utility's list onto a band of the report on the form surface becomes a label
// there.
#include "DesignerWindowFixture.h"

#include "platform/designer/DesignRegistry.h"
#include "platform/forms/Forms.h"
#include "platform/forms/UiServices.h"
#include "platform/rtl/Application.h"
#include "ryxcore/report/JexCtrl.h"
#include "ryxcore/report/JexRep.h"
#include "ryxcore/report/JexVar.h"
#include "ryxide/JEXREG.h"
#include "ryxide/Jexrepds.h"
#include "ryxide/RyxDrop.h"

#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using namespace platform;
using namespace ryxdesign;

using RyxDropDesignerTest = ryxidetest::TDesignerWindowFixture;

TEST_F(RyxDropDesignerTest, AVariableDraggedOntoABandBecomesALabel) {
  Window->NewModule(TForm::StaticClass());
  DropFromPalette(QStringLiteral("TJexReport"), 8, 8);
  TComponent* root = Window->CurrentDesigner()->GetRoot();
  auto* report = dynamic_cast<ryx::TJexReport*>(root->FindComponent(QStringLiteral("JexReport1")));
  ASSERT_NE(report, nullptr);
  ryx::TJexPage* page = report->Page();
  auto* amount = TComponent::Create<ryx::TJexExprVar>(root);
  amount->SetName(QStringLiteral("Amount"));
  amount->SetParent(page);

  Click(report->Left() + 157, report->Top() + 17); // "Fast"
  auto* design = dynamic_cast<ryx::TJexReportDesign*>(report->RepDesign());
  ryx::TRyxDropLabels* fast = design->DropForm();
  ASSERT_NE(fast, nullptr);
  ASSERT_TRUE(fast->Visible());
  fast->SetLeft(1200); // clear of the designer window
  QCoreApplication::processEvents();
  TListBox* list = fast->SList();
  const int row = list->Items()->IndexOf(QStringLiteral("Amount"));
  ASSERT_GE(row, 0);

  ryx::TJexBand* detail = page->Detail();
  // The drop point (20, 3) on the band: the designed form knows where the surface shows it.
  const TPoint onScreen = detail->ClientToScreen(TPoint{20, 3});
  const QPoint global(onScreen.X, onScreen.Y);
  QWidget* w = list->Handle();
  const QRect item = QRect(list->ItemRect(row).Left, list->ItemRect(row).Top, 10, 10);
  QTest::mousePress(w, Qt::LeftButton, {}, item.center());
  QTest::mouseMove(w, item.center() + QPoint(20, 20));
  QTest::mouseMove(w, w->mapFromGlobal(global));
  QTest::mouseRelease(w, Qt::LeftButton, {}, w->mapFromGlobal(global));
  Application()->ProcessMessages();

  ASSERT_EQ(fast->VarLabelList().size(), 1u);
  auto* label = dynamic_cast<ryx::TJexvarlabel*>(fast->VarLabelList()[0].Get());
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->Parent(), detail);
  EXPECT_EQ(label->Variable(), amount);
  EXPECT_EQ(label->Left(), 20);
  EXPECT_EQ(label->Top(), 3);
}

} // namespace
