// Helpers of the report engine: readable unique component names for the components the system
// creates (pages, bands, groups, variables, labels), two small string tests, and the measurement
// units a page setup keeps its lengths in (inches, millimetres, centimetres) with their
// conversion.
#pragma once

#include "platform/rtl/Component.h"

#include <QString>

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

} // namespace ryx
