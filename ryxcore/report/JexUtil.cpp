// Component naming, string tests and unit conversion of the report engine.
#include "ryxcore/report/JexUtil.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"

namespace ryx {

namespace {

constexpr double MMPerInch = 25.4;
constexpr double CMPerInch = 2.54;
constexpr double MMPerCM = 10.0;

bool IsIdentStart(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_';
}

bool IsIdentChar(QChar c) {
  const char16_t u = c.unicode();
  return IsIdentStart(c) || (u >= '0' && u <= '9');
}

} // namespace

QString JexStripFirst(const QString& S) {
  if (S.size() > 4 && platform::SameText(S.left(4), QStringLiteral("TJEX"))) return S.mid(4);
  if (S.size() > 1 && (S[0] == QLatin1Char('T') || S[0] == QLatin1Char('t'))) return S.mid(1);
  return S;
}

QString JexMakeValidIDent(const QString& S, bool StripFirst) {
  QString result = StripFirst ? JexStripFirst(S) : S;
  for (qsizetype i = 0; i < result.size(); ++i) {
    const bool allowed = i == 0 ? IsIdentStart(result[i]) : IsIdentChar(result[i]);
    if (!allowed) result[i] = QLatin1Char('_');
  }
  return result;
}

bool JexSetComponentName(platform::TComponent* Component, const QString& Name) {
  if (JexEmpty(Name) || !platform::IsValidIdent(Name)) return false;
  try {
    Component->SetName(Name);
  } catch (const platform::EComponentError&) {
    return false;
  }
  return true;
}

bool JexAutoSetComponentName(platform::TComponent* Component, const QString& Base,
                             bool StripFirst) {
  const QString name = JexMakeValidIDent(Base, StripFirst);
  if (!platform::IsValidIdent(name) || JexEmpty(name)) return false;
  if (JexSetComponentName(Component, name)) return true;
  for (int suffix = 1; suffix < JexMaxNameAttempts; ++suffix)
    if (JexSetComponentName(Component, name + QString::number(suffix))) return true;
  return false;
}

bool JexEmpty(const QString& S) {
  for (QChar c : S)
    if (c != QLatin1Char(' ')) return false;
  return true;
}

QString JexRightTrim(const QString& S) {
  qsizetype end = S.size();
  while (end > 0 && S[end - 1] == QLatin1Char(' '))
    --end;
  return S.left(end);
}

double TJexUnitMaster::ToIn(double Value, TJexUnits from) {
  switch (from) {
  case unitInches:
    return Value;
  case unitMiliMeters:
    return Value / MMPerInch;
  case unitCentiMeters:
    return Value / CMPerInch;
  }
  return 0;
}

double TJexUnitMaster::ToMM(double Value, TJexUnits from) {
  switch (from) {
  case unitInches:
    return Value * MMPerInch;
  case unitMiliMeters:
    return Value;
  case unitCentiMeters:
    return Value * MMPerCM;
  }
  return 0;
}

double TJexUnitMaster::ToCM(double Value, TJexUnits from) {
  switch (from) {
  case unitInches:
    return Value * CMPerInch;
  case unitMiliMeters:
    return Value / MMPerCM;
  case unitCentiMeters:
    return Value;
  }
  return 0;
}

double TJexUnitMaster::InTo(double Value, TJexUnits uto) {
  switch (uto) {
  case unitInches:
    return Value;
  case unitMiliMeters:
    return Value * MMPerInch;
  case unitCentiMeters:
    return Value * CMPerInch;
  }
  return 0;
}

double TJexUnitMaster::MMTo(double Value, TJexUnits uto) {
  switch (uto) {
  case unitInches:
    return Value / MMPerInch;
  case unitMiliMeters:
    return Value;
  case unitCentiMeters:
    return Value / MMPerCM;
  }
  return 0;
}

double TJexUnitMaster::CMTo(double Value, TJexUnits uto) {
  switch (uto) {
  case unitInches:
    return Value / CMPerInch;
  case unitMiliMeters:
    return Value * MMPerCM;
  case unitCentiMeters:
    return Value;
  }
  return 0;
}

double TJexUnitMaster::UnitToUnit(double Value, TJexUnits From, TJexUnits UTo) {
  TJexUnitMaster master;
  switch (From) {
  case unitInches:
    return master.InTo(Value, UTo);
  case unitMiliMeters:
    return master.MMTo(Value, UTo);
  case unitCentiMeters:
    return master.CMTo(Value, UTo);
  }
  return 0;
}

} // namespace ryx
