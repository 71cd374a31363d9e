// The progress meter (see RyxMeter.h).
#include "ryxcore/output/RyxMeter.h"

#include "platform/forms/StdPublish.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Numbers.h"

namespace ryx {

using platform::TColor;

TRyxMeter::TRyxMeter(platform::TComponent* AOwner) : TPaintBox(AOwner) {}

// Assigns and invalidates only when the value differs, so setting the same value again causes no
// repaint; every setter below goes through here.
template <class T> void TRyxMeter::Change(T& Field, T Value) {
  if (Field == Value) return;
  Field = Value;
  Invalidate();
}

void TRyxMeter::SetMeterColor(TColor Value) {
  Change(FMeterColor, Value);
}
void TRyxMeter::SetBackGroundColor(TColor Value) {
  Change(FBackGroundColor, Value);
}
void TRyxMeter::SetBorderStyle(platform::TBorderStyle Value) {
  Change(FBorderStyle, Value);
}
void TRyxMeter::SetStyle(TRyxMeterStyle Value) {
  Change(FStyle, Value);
}
// Min and Max are not checked against each other: when Min >= Max, Fraction answers 0 and the text
// reads 0.0%.
void TRyxMeter::SetMin(int Value) {
  Change(FMin, Value);
}
void TRyxMeter::SetMax(int Value) {
  Change(FMax, Value);
}
void TRyxMeter::SetProgress(int Value) {
  Change(FProgress, Value);
}
void TRyxMeter::SetShowText(bool Value) {
  Change(FShowText, Value);
}

double TRyxMeter::Fraction() const {
  // Example: Min 0, Max 200, Progress 50 gives 50 / 200 = 0.25; Progress 250 gives 1 and Progress
  // 0 gives 0.
  if (FMin >= FProgress || FMin >= FMax) return 0;
  if (FProgress >= FMax) return 1;
  return double(FProgress - FMin) / double(FMax - FMin);
}

QString TRyxMeter::PercentText() const {
  // Fraction 0.25 gives 25, written with one decimal and a percent sign as 25.0%.
  return platform::FloatToStrF(Fraction() * 100, platform::ffNumber, 3, 1) + QLatin1Char('%');
}

void TRyxMeter::Paint() {
  TPaintBox::Paint();
  platform::TCanvas& canvas = *Canvas();
  // Computed once so that the bar and the text show the same value.
  const double f = Fraction();
  canvas.SetFont(Font());
  canvas.Brush()->SetStyle(platform::bsSolid);
  canvas.Brush()->SetColor(FBackGroundColor);
  // With a single border, Rectangle outlines the box with the pen and fills it with the background
  // brush; otherwise the client area is only filled.
  if (FBorderStyle == platform::bsSingle)
    canvas.Rectangle(0, 0, Width(), Height());
  else
    canvas.FillRect(ClientRect());
  if (FMin < FProgress && FStyle == msHorizontal) {
    canvas.Brush()->SetColor(FMeterColor);
    // The bar stays one pixel inside the border: Width 200 and f 0.25 give a right edge of
    // Round(50) - 1 = 49.
    canvas.FillRect(platform::TRect{1, 1, int(platform::Round(Width() * f)) - 1, Height() - 1});
  }
  if (FShowText) {
    canvas.Handle()->SetTextAlign(platform::TA_CENTER);
    // A clear brush keeps the bar and the background visible behind the text.
    canvas.Brush()->SetStyle(platform::bsClear);
    // A negative font height (a point size) centres the text cell.
    canvas.TextOut(Width() / 2, (Height() + Font()->Height()) / 2, PercentText());
  }
}

void TRyxMeter::Publish(platform::TPublisher<TRyxMeter>& P) {
  P.Property("MeterColor", &TRyxMeter::MeterColor, &TRyxMeter::SetMeterColor)
      .Default(platform::clRed)
      .Idents(platform::ColorIdents());
  P.Property("BackGroundColor", &TRyxMeter::BackGroundColor, &TRyxMeter::SetBackGroundColor)
      .Default(platform::clWhite)
      .Idents(platform::ColorIdents());
  P.Property("BorderStyle", &TRyxMeter::BorderStyle, &TRyxMeter::SetBorderStyle)
      .Default(platform::bsSingle);
  P.Property("Style", &TRyxMeter::Style, &TRyxMeter::SetStyle).Default(msHorizontal);
  P.Property("Min", &TRyxMeter::Min, &TRyxMeter::SetMin).Default(0);
  P.Property("Max", &TRyxMeter::Max, &TRyxMeter::SetMax).Default(100);
  P.Property("Progress", &TRyxMeter::Progress, &TRyxMeter::SetProgress).Default(0);
  P.Property("ShowText", &TRyxMeter::ShowText, &TRyxMeter::SetShowText).Default(true);
}

} // namespace ryx
