// Component naming, string tests and unit conversion of the report engine.
#include "ryxcore/report/JexUtil.h"

#include "ryxcore/report/JexRep.h"

#include "platform/forms/Forms.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/Strings.h"

#include <cstdlib>

namespace ryx {

namespace {

// There are 25.4 millimetres and 2.54 centimetres to an inch, and 10 millimetres to a centimetre.
constexpr double MMPerInch = 25.4;
constexpr double CMPerInch = 2.54;
constexpr double MMPerCM = 10.0;

// Only ASCII letters and the underscore count, so an accented letter is treated as invalid and
// gets replaced.
bool IsIdentStart(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_';
}

bool IsIdentChar(QChar c) {
  const char16_t u = c.unicode();
  return IsIdentStart(c) || (u >= '0' && u <= '9');
}

} // namespace

// The four-letter prefix is matched ignoring case and is stripped only when more follows it. For
// example "TJexBand" gives "Band", "TLabel" gives "Label", "TJEX" gives "JEX", and "T" stays "T".
QString JexStripFirst(const QString& S) {
  if (S.size() > 4 && platform::SameText(S.left(4), QStringLiteral("TJEX"))) return S.mid(4);
  if (S.size() > 1 && (S[0] == QLatin1Char('T') || S[0] == QLatin1Char('t'))) return S.mid(1);
  return S;
}

// Each character that is not allowed becomes '_' and the length is kept. For example "TMy Label"
// is stripped to "My Label", which gives "My_Label", and "1st" gives "_st". An empty string stays
// empty.
QString JexMakeValidIDent(const QString& S, bool StripFirst) {
  QString result = StripFirst ? JexStripFirst(S) : S;
  for (qsizetype i = 0; i < result.size(); ++i) {
    const bool allowed = i == 0 ? IsIdentStart(result[i]) : IsIdentChar(result[i]);
    if (!allowed) result[i] = QLatin1Char('_');
  }
  return result;
}

// Fails without calling SetName when Name is blank or not a valid identifier. It also returns
// false when SetName raises EComponentError; any other exception passes through.
bool JexSetComponentName(platform::TComponent* Component, const QString& Name) {
  if (JexEmpty(Name) || !platform::IsValidIdent(Name)) return false;
  try {
    Component->SetName(Name);
  } catch (const platform::EComponentError&) {
    return false;
  }
  return true;
}

// Tries the cleaned name, then the name with a suffix from 1 to JexMaxNameAttempts-1. For example,
// Base "TJexLabel" tries "Label", then "Label1", "Label2" and so on. An empty Base gives an empty
// name and fails at once; a Base of blanks becomes underscores and is tried.
bool JexAutoSetComponentName(platform::TComponent* Component, const QString& Base,
                             bool StripFirst) {
  const QString name = JexMakeValidIDent(Base, StripFirst);
  if (!platform::IsValidIdent(name) || JexEmpty(name)) return false;
  if (JexSetComponentName(Component, name)) return true;
  for (int suffix = 1; suffix < JexMaxNameAttempts; ++suffix)
    if (JexSetComponentName(Component, name + QString::number(suffix))) return true;
  return false;
}

// Falls back to the class name and, when the owner is named, adds that name too, e.g. "(unnamed
// TJexLabel of Form1)".
QString JexComponentTitle(const platform::TComponent* Component) {
  if (!Component->Name().isEmpty()) return Component->Name();
  const platform::TComponent* owner = Component->Owner();
  if (owner && !owner->Name().isEmpty())
    return QStringLiteral("(unnamed %1 of %2)").arg(Component->ClassName(), owner->Name());
  return QStringLiteral("(unnamed %1)").arg(Component->ClassName());
}

// Only the space character counts as blank, so a tab makes the string non-empty; an empty string
// counts as blank.
bool JexEmpty(const QString& S) {
  for (QChar c : S)
    if (c != QLatin1Char(' ')) return false;
  return true;
}

// Trims trailing spaces only; tabs and leading spaces stay.
QString JexRightTrim(const QString& S) {
  qsizetype end = S.size();
  while (end > 0 && S[end - 1] == QLatin1Char(' '))
    --end;
  return S.left(end);
}

// Divides by the size of an inch in the source unit, e.g. 25.4 mm gives 1. A value outside the
// enumeration gives 0.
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

// Works the opposite way to ToIn, e.g. 2 inches gives 50.8 mm or 5.08 cm.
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

// Chooses the conversion by the source unit, e.g. From centimetres with 2.54 gives CMTo(2.54,
// inches) = 1.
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

// ---------------------------------------------------------------------------------------------
// TJexRuler

namespace {

// Subdivisions of one major step of the scale.
int Subdivisions(TJexUnits Units) {
  // Inches are split into eighths and metric steps into six. The final 5 applies only to a value
  // outside the enumeration.
  switch (Units) {
  case unitInches:
    return 8;
  case unitMiliMeters:
  case unitCentiMeters:
    return 6;
  }
  return 5;
}

// A panel with a lowered inner and a raised outer bevel, one pixel each.
void SetRulerBevels(platform::TCustomPanel& Panel) {
  Panel.SetBevelInner(platform::bvLowered);
  Panel.SetBevelOuter(platform::bvRaised);
  Panel.SetBevelWidth(1);
  Panel.SetParentBackground(false);
}

} // namespace

// The pixels per inch are taken from the screen once, at creation; the container changes them
// later through SetPixelsPerInch.
TJexRuler::TJexRuler(platform::TComponent* AOwner)
    : platform::TCustomPanel(AOwner), FPixelsPerInch(platform::Screen()->PixelsPerInch()),
      FUM(std::make_unique<TJexUnitMaster>()) {
  SetRulerBevels(*this);
}

TJexRuler::~TJexRuler() = default;

// Scaling requests are ignored, so a scale change leaves the ruler's size and pixels per inch as
// they are.
void TJexRuler::ChangeScale(int M, int D) {
  (void)M;
  (void)D;
}

void TJexRuler::Paint() {
  platform::TCustomPanel::Paint();
  // Gives the pixels in one major step. At 96 pixels per inch, inches give 96 px and centimetres
  // give 96/2.54 ≈ 37.8 px.
  double step = FPixelsPerInch / FUM->InTo(1, FUnits);
  // Millimetre steps are widened tenfold and labelled 0, 10, 20 and so on: 96/25.4 × 10 ≈ 37.8 px
  // a label.
  const int labelFactor = FUnits == unitMiliMeters ? 10 : 1;
  step *= labelFactor;
  // A zero, negative or NaN step, such as from 0 pixels per inch, draws no scale and no
  // cross-hair.
  if (!(step > 0)) return;
  const int subdivisions = Subdivisions(FUnits);
  platform::TCanvas& canvas = *Canvas();
  canvas.Pen()->SetWidth(1);
  canvas.Pen()->SetColor(platform::clBlack);
  canvas.Pen()->SetStyle(platform::psSolid);
  canvas.Font()->SetName(QStringLiteral("Arial"));
  canvas.Font()->SetSize(7);
  canvas.Brush()->SetStyle(platform::bsClear);
  const int length = FVertical ? Height() + FStartPixels : Width() + std::abs(FStartPixels);
  // The count of major steps is rounded, e.g. a width of 400 px at a 96 px step gives 4.17, which
  // becomes 4, so labels 0 to 4 are drawn.
  const auto majors = platform::Round(length / step);
  for (std::int64_t k = 0; k <= majors; ++k) {
    // Each label sits 3 px past its major tick.
    const int at = static_cast<int>(platform::Round(k * step + 3 + FStartPixels));
    const QString text = QString::number(k * labelFactor);
    if (FVertical)
      canvas.TextOut(4, at, text);
    else
      canvas.TextOut(at, 2, text);
    // The tick at i = 0 spans the whole ruler and the middle tick (i = 4 of 8) spans half; the
    // others span a quarter. The tick at i = subdivisions falls where the next major tick is
    // drawn.
    for (int i = 0; i <= subdivisions; ++i) {
      const int tick =
          static_cast<int>(platform::Round(k * step + FStartPixels + step * i / subdivisions));
      if (FVertical) {
        const int x = i == 0 ? 0 : i == subdivisions / 2 ? Width() / 2 : Width() - Width() / 4;
        canvas.MoveTo(Width(), tick);
        canvas.LineTo(x, tick);
      } else {
        const int y = i == 0 ? 0 : i == subdivisions / 2 ? Height() / 2 : Height() - Height() / 4;
        canvas.MoveTo(tick, Height());
        canvas.LineTo(tick, y);
      }
    }
  }
  // The cross-hair is part of the picture, so a repaint keeps it.
  if (FShowCrossHair) {
    canvas.Brush()->SetColor(platform::clWhite);
    canvas.Brush()->SetStyle(platform::bsSolid);
    canvas.FillRect(HairRect(FCrossHairPosition));
  }
}

platform::TRect TJexRuler::HairRect(int Position) const {
  // The line is one pixel thick. A horizontal line is shifted by FStartPixels; a vertical line
  // uses Position as given.
  if (FVertical) return platform::Bounds(0, Position, Width(), 1);
  return platform::Bounds(Position + FStartPixels, 0, 1, Height());
}

void TJexRuler::UpdateHair(int Position) {
  // The invalidation lets the next paint remove the old line. That paint reads the position stored
  // after it, so the line then repaints at the new place.
  if (Position != FCrossHairPosition) {
    Invalidate();
    FCrossHairPosition = Position;
  }
  // Drawn at once on the canvas so the line follows the mouse before any repaint.
  if (FShowCrossHair) {
    platform::TCanvas& canvas = *Canvas();
    canvas.Brush()->SetColor(platform::clWhite);
    canvas.Brush()->SetStyle(platform::bsSolid);
    canvas.FillRect(HairRect(Position));
  }
}

// ---------------------------------------------------------------------------------------------
// TJexRulerContainer

TJexRulerContainer::TJexRulerContainer(platform::TComponent* AOwner)
    : platform::TCustomPanel(AOwner) {
  SetRulerBevels(*this);
}

TJexRulerContainer::~TJexRulerContainer() = default;

void TJexRulerContainer::ChangeScale(int M, int D) {
  (void)M;
  (void)D;
}

void TJexRulerContainer::Notification(platform::TComponent* AComponent,
                                      platform::TOperation Operation) {
  platform::TCustomPanel::Notification(AComponent, Operation);
  // A ruler being removed leaves FRulers, so the list never keeps a pointer to it.
  if (Operation == platform::opRemove)
    std::erase_if(FRulers, [AComponent](const TJexRuler* r) { return r == AComponent; });
}

TJexGrouppage* TJexRulerContainer::GetPage() const {
  // Only a parent that is a TJexReport counts. Its first page is used, and only when that page is
  // a TJexGrouppage.
  const auto* report = dynamic_cast<const TJexReport*>(Parent());
  if (!report || report->Pages().empty()) return nullptr;
  return dynamic_cast<TJexGrouppage*>(report->Pages().front());
}

void TJexRulerContainer::UpdateRulers() {
  TJexGrouppage* page = GetPage();
  if (!page) return;
  // The container stands just left of the page, with the page's top and height.
  SetBounds(page->Left() - Width(), page->Top(), Width(), page->Height());
  const std::vector<TJexBand*>& bands = page->Bands();
  // One ruler is kept for each band, in band order; extra rulers are dropped from the end.
  while (FRulers.size() < bands.size()) {
    auto* ruler = platform::TComponent::Create<TJexRuler>(this);
    ruler->SetParent(this);
    FRulers.push_back(ruler);
  }
  while (FRulers.size() > bands.size()) {
    TJexRuler* ruler = FRulers.back();
    FRulers.pop_back();
    // The ruler is unparented before it is freed, so the container no longer draws it.
    ruler->SetParent(nullptr);
    ruler->Free();
  }
  // A bordered page shifts its bands 2 px down, and the rulers follow.
  const int border = page->BorderStyle() != platform::bsNone ? 2 : 0;
  for (std::size_t i = 0; i < FRulers.size(); ++i) {
    TJexRuler* ruler = FRulers[i];
    const TJexBand* band = bands[i];
    ruler->SetVertical(true);
    const int top = band->Top() + border;
    int height = band->Height();
    // A ruler starting at or below the bottom is hidden. One that reaches the bottom is cut to end
    // 1 px above it, e.g. a container height of 300 with a band at 250 and height 80 gives height
    // 49.
    if (top < Height()) {
      if (top + height >= Height()) height = Height() - 1 - top;
      ruler->SetVisible(true);
    } else {
      ruler->SetVisible(false);
    }
    ruler->SetBounds(0, top, Width(), height);
    ruler->Invalidate();
  }
}

void TJexRulerContainer::SetPixelsPerInchR(int Value) {
  for (TJexRuler* ruler : FRulers)
    ruler->SetPixelsPerInch(Value);
}

void TJexRulerContainer::SetUnits(TJexUnits Value) {
  for (TJexRuler* ruler : FRulers)
    ruler->SetUnits(Value);
}

TJexRuler* TJexRulerContainer::RulerAt(int Position) const {
  TJexRuler* found = nullptr;
  for (TJexRuler* ruler : FRulers)
    if (ruler->Top() <= Position && ruler->Top() + ruler->Height() >= Position) found = ruler;
  return found;
}

void TJexRulerContainer::UpdateHair(int Position) {
  TJexRuler* old = RulerAt(FCrossHairPosition);
  TJexRuler* now = RulerAt(Position);
  // The ruler that had the line clears it with -1 only when the line has moved to another ruler or
  // off all of them.
  if (old && old != now) {
    old->SetShowCrossHair(false);
    old->UpdateHair(-1);
  }
  if (now) {
    now->SetShowCrossHair(true);
    // The ruler gets a position relative to its own top, e.g. Position 130 on a ruler at 100 gives
    // 30.
    now->UpdateHair(Position - now->Top());
  }
  FCrossHairPosition = Position;
}

} // namespace ryx
