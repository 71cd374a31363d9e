// The design rulers: the scale a ruler paints in each unit, its cross-hair, and the container
// that keeps one vertical ruler beside each band of a report's first page.
#include "ryxcore/report/JexRep.h"
#include "ryxcore/report/JexUtil.h"

#include "platform/forms/Forms.h"
#include "platform/gdi/RecordingDC.h"

#include <gtest/gtest.h>

namespace {

using namespace platform;
using namespace ryx;

struct TScale {
  QStringList Labels;   // "text@x,y"
  int Ticks = 0;        // tick lines drawn
  QStringList HalfEnds; // "x,y" ends of the half ticks of the first major
};

// What a ruler of the given settings paints.
TScale PaintRuler(bool Vertical, int Width, int Height, TJexUnits Units, int StartPixels) {
  TComponentPtr<TJexRuler> ruler(TComponent::Create<TJexRuler>(nullptr));
  ruler->SetVertical(Vertical);
  ruler->SetPixelsPerInch(96);
  ruler->SetUnits(Units);
  ruler->SetStartPixels(StartPixels);
  ruler->SetShowCrossHair(false);
  ruler->SetBounds(0, 0, Width, Height);
  TRecordingDC dc;
  ruler->PaintTo(dc, 0, 0);
  TScale scale;
  TPoint pos;
  for (const TDcRecord& r : dc.Records()) {
    if (r.Op == QLatin1String("MoveToEx") && r.Args.size() >= 2)
      pos = {int(r.Args[0]), int(r.Args[1])};
    if (r.Op == QLatin1String("TextOutW") || r.Op == QLatin1String("ExtTextOutW"))
      scale.Labels << QStringLiteral("%1@%2,%3").arg(r.Text).arg(r.Args[0]).arg(r.Args[1]);
    // Ticks start at the bottom (horizontal) or right (vertical) edge.
    if (r.Op == QLatin1String("LineTo") && (Vertical ? pos.X == Width : pos.Y == Height)) {
      ++scale.Ticks;
      scale.HalfEnds << QStringLiteral("%1,%2").arg(r.Args[0]).arg(r.Args[1]);
    }
  }
  return scale;
}

TEST(JexRulerTest, AnInchRulerDrawsMajorsLabelsAndEighths) {
  const TScale s = PaintRuler(false, 400, 20, unitInches, 0);
  EXPECT_EQ(s.Labels, QStringList({"0@3,2", "1@99,2", "2@195,2", "3@291,2", "4@387,2"}));
  EXPECT_EQ(s.Ticks, 5 * 9);
  // Major 0: full tick at 0, half tick at 48 (up to height div 2), short ticks up to 15.
  EXPECT_EQ(s.HalfEnds.mid(0, 5), QStringList({"0,0", "12,15", "24,15", "36,15", "48,10"}));
}

TEST(JexRulerTest, AMillimetreRulerLabelsEveryTenMillimetresInSixSteps) {
  const TScale s = PaintRuler(false, 200, 20, unitMiliMeters, 0);
  // A major every 10 mm = 37.795 px at 96 ppi: 200 / 37.795 rounds to 5.
  EXPECT_EQ(s.Labels,
            QStringList({"0@3,2", "10@41,2", "20@79,2", "30@116,2", "40@154,2", "50@192,2"}));
  EXPECT_EQ(s.Ticks, 6 * 7);
  EXPECT_EQ(s.HalfEnds.at(3), QStringLiteral("19,10")); // 37.795 x 3 / 6 rounded
}

TEST(JexRulerTest, AScrolledRulerCoversTheScrolledAwayPart) {
  const TScale s = PaintRuler(false, 400, 20, unitInches, -200);
  ASSERT_EQ(s.Labels.size(), 7); // (400 + 200) / 96 = 6.25
  EXPECT_EQ(s.Labels.first(), QStringLiteral("0@-197,2"));
  EXPECT_EQ(s.Labels.last(), QStringLiteral("6@379,2"));
}

TEST(JexRulerTest, AVerticalRulerRunsDownItsHeight) {
  const TScale s = PaintRuler(true, 20, 200, unitCentiMeters, 0);
  // 1 cm = 37.8 px: 200 / 37.8 rounds to 5.
  ASSERT_EQ(s.Labels.size(), 6);
  EXPECT_EQ(s.Labels.at(1), QStringLiteral("1@4,41"));
  EXPECT_EQ(s.Ticks, 6 * 7);
  EXPECT_EQ(s.HalfEnds.at(3), QStringLiteral("10,19"));
}

TEST(JexRulerTest, TheCrossHairMovesAndIsPaintedWhenShown) {
  TComponentPtr<TJexRuler> ruler(TComponent::Create<TJexRuler>(nullptr));
  ruler->SetBounds(0, 0, 300, 20);
  ruler->SetStartPixels(10);
  ruler->UpdateHair(50);
  EXPECT_EQ(ruler->CrossHairPosition(), 50);
  TRecordingDC dc;
  ruler->PaintTo(dc, 0, 0);
  bool hair = false;
  for (const TDcRecord& r : dc.DrawRecords())
    if (r.Op == QLatin1String("FillRect") && r.Args.size() >= 4 && r.Args[0] == 60 &&
        r.Args[2] == 61 && r.Args[1] == 0 && r.Args[3] == 20)
      hair = true;
  EXPECT_TRUE(hair);
}

TEST(JexRulerTest, FormScalingNeverResizesARuler) {
  TComponentPtr<TJexRuler> ruler(TComponent::Create<TJexRuler>(nullptr));
  ruler->SetBounds(5, 6, 300, 20);
  ruler->ScaleBy(2, 1);
  EXPECT_EQ(ruler->BoundsRect(), Bounds(5, 6, 300, 20));
}

// A report whose first page has three bands, and a container beside it.
class JexRulerContainerTest : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterJexRepClasses();
    FReport = TComponent::Create<TJexReport>(FOwner.get());
    FReport->SetBounds(0, 0, 600, 400);
    FPage = TComponent::Create<TJexGrouppage>(FOwner.get());
    FPage->SetParent(FReport);
    FPage->SetBorderStyle(bsNone);
    for (const int top : {0, 50, 100}) {
      auto* band = TComponent::Create<TJexBand>(FOwner.get());
      band->SetParent(FPage);
      band->SetBounds(0, top, 500, 40);
      FBands.push_back(band);
    }
    FContainer = TComponent::Create<TJexRulerContainer>(FOwner.get());
    FContainer->SetParent(FReport);
    FContainer->SetBounds(0, 0, 20, 10);
  }

  // The bands as the page lists them (its own order).
  const std::vector<TJexBand*>& PageBands() const { return FPage->Bands(); }

  TComponentPtr<TComponent> FOwner{new TComponent()};
  TJexReport* FReport = nullptr;
  TJexGrouppage* FPage = nullptr;
  std::vector<TJexBand*> FBands;
  TJexRulerContainer* FContainer = nullptr;
};

TEST_F(JexRulerContainerTest, OneRulerBesideEachBandCutAtTheBottom) {
  EXPECT_EQ(FContainer->GetPage(), FPage);
  const int height = FPage->Height();
  FBands[2]->SetBounds(0, height - 15, 500, 40);
  FContainer->UpdateRulers();
  EXPECT_EQ(FContainer->BoundsRect(), Bounds(FPage->Left() - 20, FPage->Top(), 20, height));
  ASSERT_EQ(FContainer->RulerCount(), static_cast<int>(PageBands().size()));
  for (int i = 0; i < FContainer->RulerCount(); ++i) {
    TJexRuler* ruler = FContainer->Rulers(i);
    const TJexBand* band = PageBands()[static_cast<std::size_t>(i)];
    EXPECT_TRUE(ruler->Vertical());
    EXPECT_EQ(ruler->Top(), band->Top());
    EXPECT_EQ(ruler->Width(), 20);
    EXPECT_EQ(ruler->Owner(), FContainer);
    if (band->Top() == height - 15)
      EXPECT_EQ(ruler->Height(), 14); // ends one pixel above the container's bottom
    else
      EXPECT_EQ(ruler->Height(), 40);
    EXPECT_TRUE(ruler->Visible());
  }

  // A band moved below the container gets a hidden ruler; a removed band takes its ruler away.
  FBands[2]->SetBounds(0, height + 10, 500, 40);
  FContainer->UpdateRulers();
  bool hidden = false;
  for (int i = 0; i < FContainer->RulerCount(); ++i)
    if (!FContainer->Rulers(i)->Visible()) hidden = true;
  EXPECT_TRUE(hidden);
  FBands[1]->Free();
  FContainer->UpdateRulers();
  EXPECT_EQ(FContainer->RulerCount(), static_cast<int>(PageBands().size()));
}

TEST_F(JexRulerContainerTest, TheCrossHairMovesBetweenRulers) {
  FContainer->UpdateRulers();
  TJexRuler* first = nullptr;
  TJexRuler* second = nullptr;
  for (int i = 0; i < FContainer->RulerCount(); ++i) {
    if (FContainer->Rulers(i)->Top() == 0) first = FContainer->Rulers(i);
    if (FContainer->Rulers(i)->Top() == 50) second = FContainer->Rulers(i);
  }
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);

  FContainer->UpdateHair(10);
  EXPECT_TRUE(first->ShowCrossHair());
  EXPECT_EQ(first->CrossHairPosition(), 10);
  FContainer->UpdateHair(30);
  EXPECT_TRUE(first->ShowCrossHair());
  EXPECT_EQ(first->CrossHairPosition(), 30);
  // Into the gap between the rulers: the first switches off, none shows.
  FContainer->UpdateHair(45);
  EXPECT_FALSE(first->ShowCrossHair());
  EXPECT_EQ(first->CrossHairPosition(), -1);
  FContainer->UpdateHair(60);
  EXPECT_TRUE(second->ShowCrossHair());
  EXPECT_EQ(second->CrossHairPosition(), 10);
  EXPECT_EQ(FContainer->CrossHairPosition(), 60);
}

TEST_F(JexRulerContainerTest, UnitsAndResolutionReachEveryRuler) {
  FContainer->UpdateRulers();
  FContainer->SetUnits(unitCentiMeters);
  FContainer->SetPixelsPerInchR(120);
  for (int i = 0; i < FContainer->RulerCount(); ++i) {
    EXPECT_EQ(FContainer->Rulers(i)->Units(), unitCentiMeters);
    EXPECT_EQ(FContainer->Rulers(i)->PixelsPerInch(), 120);
  }
}

TEST(JexRulerContainerAloneTest, WithoutAReportThereIsNothingToFollow) {
  TComponentPtr<TJexRulerContainer> container(TComponent::Create<TJexRulerContainer>(nullptr));
  EXPECT_EQ(container->GetPage(), nullptr);
  container->UpdateRulers();
  EXPECT_EQ(container->RulerCount(), 0);
}

} // namespace
