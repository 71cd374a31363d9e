// Tests of the progress meter: the share of the range it shows, its percentage text and the bar
// it paints.
#include "ryxcore/output/RyxMeter.h"

#include "tests/ryxcore/output/ViewerSupport.h"

#include "platform/gdi/RecordingDC.h"
#include "platform/rtl/FormatSettings.h"

namespace ryx {
namespace {

TEST(RyxMeterTest, DefaultsAreThePublishedOnes) {
  platform::TComponentPtr<TRyxMeter> meter(platform::TComponent::Create<TRyxMeter>(nullptr));
  EXPECT_EQ(meter->MeterColor(), platform::clRed);
  EXPECT_EQ(meter->BackGroundColor(), platform::clWhite);
  EXPECT_EQ(meter->BorderStyle(), platform::bsSingle);
  EXPECT_EQ(meter->Style(), msHorizontal);
  EXPECT_EQ(meter->Min(), 0);
  EXPECT_EQ(meter->Max(), 100);
  EXPECT_EQ(meter->Progress(), 0);
  EXPECT_TRUE(meter->ShowText());
}

// Each case expects the share (Progress - Min) / (Max - Min) with one decimal. Progress outside
// the range is held at its nearer end, and an empty or reversed range shows 0.0%. For example,
// 0..3 at 1 is 1 / 3 = 33.3%, 10..20 at 5 shows 0.0%, and 0..100 at 150 shows 100.0%.
TEST(RyxMeterTest, TextFollowsTheShareOfTheRange) {
  platform::TComponentPtr<TRyxMeter> meter(platform::TComponent::Create<TRyxMeter>(nullptr));
  const struct {
    int Min, Max, Progress;
    QString Text;
  } cases[] = {
      {0, 100, 50, "50.0%"}, {0, 100, 0, "0.0%"},   {0, 100, 150, "100.0%"},
      {5, 5, 5, "0.0%"},     {10, 20, 15, "50.0%"}, {0, 3, 1, "33.3%"},
      {10, 20, 5, "0.0%"},   {20, 10, 15, "0.0%"},  {0, 100, 100, "100.0%"},
  };
  // One meter serves every case, so each case sets all three values rather than relying on what
  // the previous case left behind.
  for (const auto& c : cases) {
    meter->SetMin(c.Min);
    meter->SetMax(c.Max);
    meter->SetProgress(c.Progress);
    EXPECT_EQ(meter->PercentText(), c.Text) << c.Min << ".." << c.Max << " at " << c.Progress;
  }
}

// The rectangles filled and the texts drawn when the meter paints.
struct TPainted {
  std::vector<platform::TRect> Fills;
  QStringList Texts;
};

// Paints the meter at the origin onto a recording DC and keeps only two things: the FillRect calls
// that carry at least four arguments, as rectangles, and every non-empty text drawn.
TPainted PaintMeter(TRyxMeter& Meter) {
  platform::TRecordingDC dc;
  Meter.PaintTo(dc, 0, 0);
  TPainted painted;
  for (const platform::TDcRecord& r : dc.DrawRecords()) {
    if (r.Op == QLatin1String("FillRect") && r.Args.size() >= 4)
      painted.Fills.push_back(
          platform::TRect{int(r.Args[0]), int(r.Args[1]), int(r.Args[2]), int(r.Args[3])});
    if (!r.Text.isEmpty()) painted.Texts << r.Text;
  }
  return painted;
}

TEST(RyxMeterTest, BarFillsTheReachedPartInsideTheBorder) {
  platform::TComponentPtr<TRyxMeter> meter(platform::TComponent::Create<TRyxMeter>(nullptr));
  meter->SetBounds(0, 0, 97, 25);
  meter->SetProgress(50);
  TPainted painted = PaintMeter(*meter);
  // Round(97 x 0.5) = Round(48.5) = 48, halves to even.
  ASSERT_FALSE(painted.Fills.empty());
  // The bar is the last fill and sits inside the one-pixel border, so it starts at 1,1. The bottom
  // is 25 - 1 = 24, and the right edge follows from the rounded 48.
  EXPECT_EQ(painted.Fills.back(), (platform::TRect{1, 1, 47, 24}));
  EXPECT_EQ(painted.Texts, QStringList{QStringLiteral("50.0%")});

  meter->SetProgress(0);
  painted = PaintMeter(*meter);
  // At Min there must be no FillRect at all, not even one of zero width.
  EXPECT_TRUE(painted.Fills.empty()) << "no bar at Min";

  meter->SetShowText(false);
  meter->SetProgress(100);
  painted = PaintMeter(*meter);
  ASSERT_FALSE(painted.Fills.empty());
  // At the top of the range the bar reaches the inner edge of the right border, 97 - 1 = 96.
  EXPECT_EQ(painted.Fills.back(), (platform::TRect{1, 1, 96, 24}));
  EXPECT_TRUE(painted.Texts.isEmpty());
}

} // namespace
} // namespace ryx
