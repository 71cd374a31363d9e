// Helpers of the report engine: readable unique component names for the components the system
// creates (pages, bands, groups, variables, labels), two small string tests, the measurement
// units a page setup keeps its lengths in (inches, millimetres, centimetres) with their
// conversion, and the rulers of the design view (a scale in one of those units with a one-pixel
// cross-hair, and a strip holding one vertical ruler beside each band of a report's first page).
#pragma once

#include "platform/forms/ExtCtrls.h"
#include "platform/rtl/Component.h"

#include <QString>
#include <memory>
#include <vector>

namespace ryx {

RYX_ENUM(TJexUnits, unitInches, unitMiliMeters, unitCentiMeters)

// S without its class prefix: a leading "TJEX" (any ASCII case) when S is longer than 4
// characters, else a leading "T"/"t" when S is longer than 1; otherwise S unchanged.
QString JexStripFirst(const QString& S);

// S (stripped with JexStripFirst when StripFirst is set) with every character that may not stand
// at its place in an identifier replaced by "_" (ASCII letters and "_" first, then also digits;
// every other UTF-16 unit is replaced). An empty text stays empty.
QString JexMakeValidIDent(const QString& S, bool StripFirst);

// Sets Component's name to Name; false when Name is blank, not an identifier, or refused by the
// component with EComponentError (a duplicate, for example). Other exceptions pass on.
bool JexSetComponentName(platform::TComponent* Component, const QString& Name);

// How many names JexAutoSetComponentName tries (the base, then base1, base2, ...) before it
// gives up.
constexpr int JexMaxNameAttempts = 100000;

// Names Component after Base (made a valid identifier, see JexMakeValidIDent): the first of
// base, base1, base2, ... that the component accepts. False, with the name unchanged, when Base
// gives no identifier or no name is accepted within JexMaxNameAttempts tries.
bool JexAutoSetComponentName(platform::TComponent* Component, const QString& Base, bool StripFirst);

// How messages name Component: its Name; an unnamed one (made in code) by its class, with its
// owner's name where that has one: "(unnamed TJexExprVar of OrderForm)".
QString JexComponentTitle(const platform::TComponent* Component);

// True when S is empty or consists of blanks (" ") only.
bool JexEmpty(const QString& S);

// S without its trailing blanks (" "); other white space stays.
QString JexRightTrim(const QString& S);

// Converts lengths between the three units (1 inch = 25.4 mm = 2.54 cm). A unit outside the
// three gives 0.
class TJexUnitMaster : public platform::TObject {
  RYX_CLASS(TJexUnitMaster, platform::TObject)
public:
  // Value given in unit from, converted into inches, millimetres or centimetres.
  virtual double ToIn(double Value, TJexUnits from);
  virtual double ToMM(double Value, TJexUnits from);
  virtual double ToCM(double Value, TJexUnits from);
  // Value given in inches, millimetres or centimetres, converted into unit uto.
  virtual double InTo(double Value, TJexUnits uto);
  virtual double MMTo(double Value, TJexUnits uto);
  virtual double CMTo(double Value, TJexUnits uto);
  // Value given in From, converted into UTo.
  static double UnitToUnit(double Value, TJexUnits From, TJexUnits UTo);
};

class TJexGrouppage;

// A scale in inches, millimetres or centimetres along the ruler's width (horizontal) or height
// (vertical), with a movable one-pixel cross-hair. Positions are pixels at PixelsPerInch.
class TJexRuler : public platform::TCustomPanel {
  RYX_CLASS(TJexRuler, platform::TCustomPanel)
public:
  // Lowered inner and raised outer bevel of 1 pixel, its own background, the screen's pixels
  // per inch, inches, cross-hair shown at 0.
  explicit TJexRuler(platform::TComponent* AOwner);
  ~TJexRuler() override;

  bool Vertical() const { return FVertical; }
  void SetVertical(bool Value) { FVertical = Value; }
  int PixelsPerInch() const { return FPixelsPerInch; }
  void SetPixelsPerInch(int Value) { FPixelsPerInch = Value; }
  TJexUnits Units() const { return FUnits; }
  void SetUnits(TJexUnits Value) { FUnits = Value; }
  // The pixel at which the scale's zero lies, relative to the control's edge.
  int StartPixels() const { return FStartPixels; }
  void SetStartPixels(int Value) { FStartPixels = Value; }
  bool ShowCrossHair() const { return FShowCrossHair; }
  void SetShowCrossHair(bool Value) { FShowCrossHair = Value; }
  int CrossHairPosition() const { return FCrossHairPosition; }

  // Moves the cross-hair to Position (along the scale; the horizontal ruler adds StartPixels).
  void UpdateHair(int Position);
  // Form scaling never resizes a ruler.
  void ChangeScale(int M, int D) override;

protected:
  void Paint() override;

private:
  // The one-pixel line of the cross-hair at Position.
  platform::TRect HairRect(int Position) const;

  bool FVertical = false;
  int FPixelsPerInch;
  TJexUnits FUnits = unitInches;
  std::unique_ptr<TJexUnitMaster> FUM;
  int FStartPixels = 0;
  bool FShowCrossHair = true;
  int FCrossHairPosition = 0;
};

// A vertical strip left of a report's first page holding one vertical ruler beside each band.
class TJexRulerContainer : public platform::TCustomPanel {
  RYX_CLASS(TJexRulerContainer, platform::TCustomPanel)
public:
  explicit TJexRulerContainer(platform::TComponent* AOwner);
  ~TJexRulerContainer() override;

  // The first page of the report that is the container's parent; none otherwise.
  TJexGrouppage* GetPage() const;
  // Stands left of the page at its height and keeps one ruler per band beside it.
  void UpdateRulers();
  // Store the value in every ruler (nothing is repainted).
  void SetPixelsPerInchR(int Value);
  void SetUnits(TJexUnits Value);
  // Moves the cross-hair to Position (container coordinates), between rulers when needed.
  void UpdateHair(int Position);
  void ChangeScale(int M, int D) override;
  // A ruler freed from elsewhere leaves the list.
  void Notification(platform::TComponent* AComponent, platform::TOperation Operation) override;

  int RulerCount() const { return static_cast<int>(FRulers.size()); }
  TJexRuler* Rulers(int Index) const { return FRulers.at(static_cast<std::size_t>(Index)); }
  bool ShowCrossHair() const { return FShowCrossHair; }
  int CrossHairPosition() const { return FCrossHairPosition; }

private:
  // The last ruler in list order whose extent holds Position; none when no ruler does.
  TJexRuler* RulerAt(int Position) const;

  // The rulers are components owned by the container; the list does not own them.
  std::vector<TJexRuler*> FRulers;
  bool FShowCrossHair = true;
  int FCrossHairPosition = 0;
};

} // namespace ryx
