// TRyxMeter: a progress bar painted on a paint box. The viewer window shows the progress of a
// report being generated with it, the report's print-status window too; applications place it
// on their own forms. A bar of MeterColor fills the part of the box that Progress has reached
// between Min and Max, and the percentage is written in the middle. Sizes are pixels.
#pragma once

#include "platform/forms/ExtCtrls.h"

namespace ryx {

RYX_ENUM(TRyxMeterStyle, msHorizontal)

class TRyxMeter : public platform::TPaintBox {
  RYX_CLASS(TRyxMeter, platform::TPaintBox)
public:
  explicit TRyxMeter(platform::TComponent* AOwner);

  // Every setter repaints the control when the value changes.
  platform::TColor MeterColor() const { return FMeterColor; }
  void SetMeterColor(platform::TColor Value);
  platform::TColor BackGroundColor() const { return FBackGroundColor; }
  void SetBackGroundColor(platform::TColor Value);
  platform::TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(platform::TBorderStyle Value);
  TRyxMeterStyle Style() const { return FStyle; }
  void SetStyle(TRyxMeterStyle Value);
  int Min() const { return FMin; }
  void SetMin(int Value);
  int Max() const { return FMax; }
  void SetMax(int Value);
  int Progress() const { return FProgress; }
  void SetProgress(int Value);
  bool ShowText() const { return FShowText; }
  void SetShowText(bool Value);

  // The share of the range that Progress has reached, 0 to 1: 0 when Progress is at or below
  // Min or the range is empty, 1 at or above Max.
  double Fraction() const;
  // The percentage text: Fraction x 100 with one decimal and the locale's separators ("50.0%").
  QString PercentText() const;

  static void Publish(platform::TPublisher<TRyxMeter>& P);

protected:
  void Paint() override;

private:
  template <class T> void Change(T& Field, T Value);

  platform::TColor FMeterColor = platform::clRed;
  platform::TColor FBackGroundColor = platform::clWhite;
  platform::TBorderStyle FBorderStyle = platform::bsSingle;
  TRyxMeterStyle FStyle = msHorizontal;
  int FMin = 0;
  int FMax = 100;
  int FProgress = 0;
  bool FShowText = true;
};

} // namespace ryx
