// Building blocks of the design reports (the Overview and the variable list), which are reports
// built in code from the runtime labels: labels placed on a band at a position, fixed texts,
// variable texts and check boxes in the reports' fonts. Positions and sizes in px.
#pragma once

#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/TypeInfo.h"
#include "ryxcore/report/JexCtrl.h"
#include "ryxcore/report/JexCtrlKinds.h"
#include "ryxcore/report/JexRep.h"
#include "ryxcore/report/JexVar.h"

#include <QString>

namespace ryx::designreport {

using platform::TColor;
using platform::TComponent;
using platform::TFontStyles;

inline const TFontStyles Bold{platform::fsBold};
inline const TFontStyles BoldItalic{platform::fsBold, platform::fsItalic};
inline const TFontStyles Italic{platform::fsItalic};
inline const TFontStyles Underlined{platform::fsUnderline};
inline constexpr const char* ArialFont = "Arial";

template <class E> QString EnumText(E Value) {
  return platform::TypeInfo<E>()->NameOf(Value);
}

// The font of a label: Arial at a pixel height.
inline void SetLabelFont(TJexLabel* Label, int PixelHeight, TFontStyles Style, TColor Color) {
  platform::TFont* font = Label->Font();
  font->SetName(QString::fromLatin1(ArialFont));
  font->SetHeight(-PixelHeight);
  font->SetStyle(Style);
  font->SetColor(Color);
}

// The font of a band, which the labels that keep their parent's font take: 11-pixel Arial.
inline void SetBandFont(TJexBand* Band) {
  Band->Font()->SetName(QString::fromLatin1(ArialFont));
  Band->Font()->SetHeight(-11);
}

template <class L>
L* PlaceLabel(TComponent* Owner, TJexBand* Band, int Left, int Top, int Width, int Height) {
  auto* label = TComponent::Create<L>(Owner);
  label->SetParent(Band);
  label->SetBounds(Left, Top, Width, Height);
  return label;
}

// A fixed text: 11-pixel Arial bold unless told otherwise.
inline TJexTextLabel* FixedText(TComponent* Owner, TJexBand* Band, const QString& Text, int Left,
                                int Top, int Width, TJexHorizontalAlign Align = laRight,
                                int PixelHeight = 11, TFontStyles Style = Bold, int Height = 16) {
  auto* label = PlaceLabel<TJexTextLabel>(Owner, Band, Left, Top, Width, Height);
  label->SetCaption(Text);
  label->SetAlignHorizontal(Align);
  SetLabelFont(label, PixelHeight, Style, platform::clBlack);
  return label;
}

// A value: the text of a variable, 11-pixel Arial.
inline TJexvarlabel* VarText(TComponent* Owner, TJexBand* Band, TJexVar* Variable, int Left,
                             int Top, int Width, TJexHorizontalAlign Align = laLeft,
                             int Height = 16) {
  auto* label = PlaceLabel<TJexvarlabel>(Owner, Band, Left, Top, Width, Height);
  label->SetVariable(Variable);
  label->SetAlignHorizontal(Align);
  SetLabelFont(label, 11, TFontStyles{}, platform::clBlack);
  return label;
}

inline TJexCheckLabel* Check(TComponent* Owner, TJexBand* Band, TJexVar* Variable, int Left,
                             int Top) {
  auto* label = PlaceLabel<TJexCheckLabel>(Owner, Band, Left, Top, 12, 12);
  label->SetVariable(Variable);
  label->SetCheckStyle(csCheck);
  label->SetBorderType(btSmall);
  return label;
}

// A report on Form (no prompt unless asked), with its group page: white, Letter, portrait,
// inches.
inline TJexGrouppage* NewReport(platform::TForm* Form, TJexReport*& Report) {
  Report = TComponent::Create<TJexReport>(Form);
  Report->SetName(QStringLiteral("Report1"));
  Report->SetParent(Form);
  auto* page = TComponent::Create<TJexGrouppage>(Form);
  page->SetName(QStringLiteral("ReportPage"));
  page->SetParent(Report);
  page->SetColor(platform::clWhite);
  TJexPageSetup* setup = page->PageSetup();
  setup->SetUnits(unitInches);
  setup->SetOrientation(poPortrait);
  setup->SetSize(psLetter);
  setup->SetWidth(8.5);
  setup->SetHeight(11);
  return page;
}

inline TJexLevel* NewLevel(TComponent* Owner, TJexPage* Page, const QString& Name, bool IsHeader) {
  auto* level = TComponent::Create<TJexLevel>(Owner);
  level->SetName(Name);
  level->SetParent(Page);
  level->SetIsHeader(IsHeader);
  return level;
}

// A white band of kind B named Name (its display name too), with a level of its own; attached to
// Parent when given.
template <class B>
B* NewBand(TComponent* Owner, TJexPage* Page, const QString& Name, int Height, TJexBand* Parent,
           bool HeaderLevel = false) {
  auto* band = TComponent::Create<B>(Owner);
  band->SetName(Name);
  band->SetBandName(Name);
  band->SetParent(Page);
  band->SetHeight(Height);
  band->SetColor(platform::clWhite);
  band->SetUpdatelevel(NewLevel(Owner, Page, Name + QStringLiteral("Level"), HeaderLevel));
  if (Parent) band->SetBand(Parent);
  return band;
}

// An expression variable whose value the report's events set directly, on Level.
inline TJexExprVar* NewValueVar(TComponent* Owner, TJexPage* Page, TJexLevel* Level,
                                const QString& Name, TJexDataTypes Type) {
  auto* v = TComponent::Create<TJexExprVar>(Owner);
  v->SetName(Name);
  v->SetParent(Page);
  v->SetDataType(Type);
  v->SetUpdateLevel(Level);
  return v;
}

// The hidden report header band and the page header band of a design report, with the page
// number (counted on the page header's level) and the run's date and time.
struct TReportHead {
  TJexBand* Head = nullptr;
  TJexBand* PageHead = nullptr;
  TJexPageVar* PageNumber = nullptr;
  TJexDateTimeVar* Now = nullptr;
};

inline TReportHead NewReportHead(TComponent* Owner, TJexPage* Page, int PageHeadHeight) {
  TReportHead h;
  h.Head = NewBand<TJexBand>(Owner, Page, QStringLiteral("ReportHeaderBand"), 5, nullptr, true);
  h.Head->SetVisible(false);
  Page->SetHead(h.Head);
  h.PageHead = NewBand<TJexBand>(Owner, Page, QStringLiteral("PageHeaderBand"), PageHeadHeight,
                                 nullptr, true);
  Page->SetPageHead(h.PageHead);
  h.PageNumber = TComponent::Create<TJexPageVar>(Owner);
  h.PageNumber->SetName(QStringLiteral("PageNumber"));
  h.PageNumber->SetParent(Page);
  h.PageNumber->SetUpdateLevel(h.PageHead->Updatelevel());
  h.Now = TComponent::Create<TJexDateTimeVar>(Owner);
  h.Now->SetName(QStringLiteral("RunDateTime"));
  h.Now->SetParent(Page);
  h.Now->SetUpdateLevel(h.Head->Updatelevel());
  return h;
}

// The logo at the left of a page header: a red rounded frame (57 x 78 px) holding the name and
// Side turned to read upwards, in red, SideHeight px high.
inline void AddLogo(TComponent* Owner, TJexBand* Band, const QString& Side, int SideHeight) {
  auto* frame = PlaceLabel<TJexShape>(Owner, Band, 0, 1, 57, 78);
  frame->SetShapeType(sstRoundRect);
  frame->Pen()->SetColor(platform::clRed);
  frame->Pen()->SetWidth(2);
  frame->Brush()->SetStyle(platform::bsClear);
  FixedText(Owner, Band, QStringLiteral("RYX"), 4, 4, 49, laCenter, 18, BoldItalic, 22)
      ->Font()
      ->SetColor(platform::clRed);
  TJexTextLabel* side = FixedText(Owner, Band, Side, 14, 28, 30, laLeft, SideHeight, Bold, 48);
  side->Font()->SetColor(platform::clRed);
  side->SetRotateFont(90);
  side->SetAlignVertical(laBottom);
}

} // namespace ryx::designreport
