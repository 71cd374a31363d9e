// The labels of a report band: the label base TJexLabel (the print protocol a band drives, the
// label rectangle, text anchoring, background, rotation, clipping, borders, one RTF cell per
// label, and the rule that keeps a label font's pixel height whatever resolution the report runs
// at), the border routine JexDrawBorder shared with bands and the page border, and the text
// labels: TJexTVLabel (a caption, fixed lines or a report variable, printed as one line or as a
// memo that wraps, stretches and splits into chunks across bands and pages) with its published
// kinds TJexvarlabel and TJexTextLabel.
//
// All positions and sizes are pixels at the label's resolution (the report's pixels per inch);
// RTF tab stops are twips (1440 an inch).
#pragma once

#include "ryxcore/output/RyxTypes.h"
#include "ryxcore/report/JexRep.h"

#include "platform/forms/Controls.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Properties.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

namespace platform {
class TBrush;
class TPen;
class TStrings;
class TFiler;
class TWriter;
} // namespace platform

namespace ryx {

class TJexFormat;
class TJexRootFormat;
class TRyxMemo;

RYX_ENUM(TJexClipTypes, ctDefault, ctClip, ctNoClip)
RYX_ENUM(TJexVerticalAlign, laTop, laMiddle, laBottom, laCenterVert)
RYX_ENUM(TJexHorizontalAlign, laLeft, laCenter, laRight)

// Text angle in degrees (declared range 0..360).
using TJexRotateFont = std::uint16_t;
// Memo line spacing in percent of the font height (declared range 25..300).
using TJexWrapHeightPercent = std::uint16_t;
inline constexpr int JexWrapHeightPercentMin = 25;
inline constexpr int JexWrapHeightPercentMax = 300;

class TJexLabel;
class TJexTextLabel;

// (lb, var Result): may the label print now. Result starts false.
using TJexLabelPrintWhenEvent = platform::TEvent<TJexLabel*, bool&>;
// (lb): before and after each printed chunk.
using TJexLabelPrintEvent = platform::TEvent<TJexLabel*>;

// Windows text-align values the labels pass to the canvas.
inline constexpr std::uint16_t JexTA_TOP = 0;
inline constexpr std::uint16_t JexTA_RIGHT = 2;
inline constexpr std::uint16_t JexTA_CENTER = 6;
inline constexpr std::uint16_t JexTA_BOTTOM = 8;
inline constexpr std::uint16_t JexTA_BASELINE = 24;

// The message a caption label posts when it is written to a stream; its band rewrites the
// clipboard then (see JexModifyLabelClipboard).
inline constexpr unsigned WM_JEXMODIFYLABEL = platform::WM_USER + 13;

// The canvas a label prints on: the page's output canvas, or, when the page has no output (an
// RTF run makes none), a canvas that draws nowhere, so that measuring and advancing still work.
class TJexPageCanvas {
public:
  explicit TJexPageCanvas(const TJexPage* Page);
  ~TJexPageCanvas();
  TJexPageCanvas(const TJexPageCanvas&) = delete;
  TJexPageCanvas& operator=(const TJexPageCanvas&) = delete;
  TRyxCanvas& operator*() const { return *FCanvas; }

private:
  std::unique_ptr<TRyxCanvas> FNowhere;
  TRyxCanvas* FCanvas = nullptr;
};

// The text a label shows at design time in place of a variable it does not have.
inline constexpr const char* JexFillInVariable = "Fill in variable.";
// The name of a label's variable, or JexFillInVariable without one.
QString JexVariableName(const platform::TComponent* Variable);

// Copies every setting of Source's display format into Dest (the labels' DataFormat setters).
void JexAssignFormat(TJexRootFormat& Dest, const TJexRootFormat& Source);

// Draws the border of a label, band or page border into R (left, top, right, bottom; the right
// and bottom edges are drawn on). All lines are filled one-pixel rectangles. While Painting (at
// design time) a label without a single border shows a black outline (dotted; solid silver for
// btSmall) so that it stays visible.
void JexDrawBorder(TRyxCanvas& RyxCanvas, const platform::TRect& R, TJexBorderType BorderType,
                   bool Painting);

// Rewrites Text, a copied form, so that the caption label LabelName pastes as a variable label:
// every line "object <LabelName>: TJexTextLabel" (the name matched whole, ignoring case; leading
// blanks and an "inherited" or "inline" keyword are kept) becomes "object <LabelName>:
// TJexvarlabel". Answers whether a line changed.
bool JexRewriteCopiedTextLabel(QString& Text, const QString& LabelName);
// Reads the clipboard's text and, when JexRewriteCopiedTextLabel changes it for LabelName, sets
// it again. The band's handler of WM_JEXMODIFYLABEL calls it with the label's name.
void JexModifyLabelClipboard(const QString& LabelName);

// The base of every printable item on a band. At run time its band drives it through StartPrint,
// SpendHeight, PrintHeight / Print (and PrintTab / PrintRtf for RTF output); at design time it
// paints itself with its own print code through a TRyxCanvas bound to its device context.
class TJexLabel : public platform::TGraphicControl {
  RYX_CLASS(TJexLabel, platform::TGraphicControl)
public:
  // Transparent, ctDefault, laBottom, laLeft, RtfPrint, Row 0, margin 2, 65 x 17 pixels.
  explicit TJexLabel(platform::TComponent* AOwner);
  ~TJexLabel() override;

  // ----- properties -------------------------------------------------------------------------

  // The absence of the opaque control style.
  bool Transparent() const;
  void SetTransparent(bool Value);
  void SetAutoSize(bool Value) override;
  TJexClipTypes ClipType() const { return FClipType; }
  void SetClipType(TJexClipTypes Value);
  TJexVerticalAlign AlignVertical() const { return FVerticalAlign; }
  void SetAlignVertical(TJexVerticalAlign Value);
  TJexHorizontalAlign AlignHorizontal() const { return FHorizontalAlign; }
  void SetAlignHorizontal(TJexHorizontalAlign Value);
  TJexBorderType BorderType() const { return FBorderType; }
  virtual void SetBorderType(TJexBorderType Value);
  // Copy the given object into the label's own.
  platform::TBrush* Brush() const { return FBrush.get(); }
  void SetBrush(platform::TBrush* Value);
  platform::TPen* Pen() const { return FPen.get(); }
  void SetPen(platform::TPen* Value);
  // Kept with the label; not used for drawing.
  platform::TPen* BorderPen() const { return FBorderPen.get(); }
  void SetBorderPen(platform::TPen* Value);
  bool WrapText() const { return FWrapText; }
  // Turning wrap on turns Stretch on too, except while the form is loading.
  virtual void SetWrapText(bool Value);
  bool Stretch() const { return FStretch; }
  virtual void SetStretch(bool Value);
  TJexRotateFont RotateFont() const { return FRotateFont; }
  virtual void SetRotateFont(TJexRotateFont Value);
  TRyxShadePercent Shade() const { return FShade; }
  // A shade other than spNone makes the label opaque.
  virtual void SetShade(TRyxShadePercent Value);
  // Inner margin between the label's edge and its content, pixels.
  int BorderMargin() const { return FBorderMargin; }
  void SetBorderMargin(int Value);
  // Row of the band's RTF line group this label writes in (0 = first).
  int Row() const { return FRow; }
  void SetRow(int Value) { FRow = Value; }
  bool RtfPrint() const { return FRtfPrint; }
  void SetRtfPrint(bool Value) { FRtfPrint = Value; }

  TJexLabelPrintWhenEvent LabelPrintWhen;
  TJexLabelPrintEvent OnBeforePrint;
  TJexLabelPrintEvent OnAfterPrint;

  // ----- read-only state --------------------------------------------------------------------

  // The page that holds the label: the parent when it is a page, the band's page, else none.
  TJexPage* Page() const { return getpage(); }
  TJexPage* getpage() const;
  // The band the label sits on; none without one.
  TJexBand* Band() const;
  // Whether text is clipped to the label's rectangle (ClipType, or the page's ClipLabels).
  bool ClipRect() const;
  // The canvas text-align flags of AlignVertical and AlignHorizontal.
  std::uint16_t AlignFlags() const;
  // A reference point inside the label, band coordinates.
  int XPos() const { return GetXPos(); }
  int YPos() const { return GetYPos(); }
  int GetXPos() const;
  int GetYPos() const;
  QString DataNow() { return GetDataNow(); }
  QString DisplayText() { return GetDisplayText(); }
  bool PrintOk() { return GetPrintOk(); }
  // False when EndPrint is set; else LabelPrintWhen's answer (an exception in it counts false).
  bool GetPrintOk();
  // The label's resolution: its band's (the report's pixels per inch), else the screen's.
  int PixelsPerInch() const { return GetPPI(); }
  int GetPPI() const;
  bool EndPrint() const { return FEndPrint; }
  void SetEndPrint(bool Value) { FEndPrint = Value; }
  bool FirstTime() const { return FFirstTime; }
  void SetFirstTime(bool Value) { FFirstTime = Value; }
  // True only while the label paints itself at design time.
  bool Painting() const { return FPainting; }

  // ----- the print protocol (virtual, in slot order) ----------------------------------------

  // The text to print; base: GetDisplayText.
  virtual QString GetDataNow();
  // Base: the caption.
  virtual QString GetDisplayText();
  // Repaints the label (change notification of Brush, Pen and BorderPen).
  virtual void LabelChanged(platform::TObject* Sender);
  // Prints the label at its place on oPage's output without splitting.
  virtual void Print(TJexPage* oPage, int Space);
  // Before the band prints: EndPrint := not GetPrintOk.
  virtual void StartPrint();
  // Prints the next chunk; answers the height used from the band's top. Space is the height
  // left on the page below the band's top, Taking the height the band has taken so far.
  virtual int PrintHeight(TJexPage* oPage, int Space, int Taking);
  // The height from the band's top that printing now would take.
  virtual int SpendHeight(TJexPage* oPage, int Space);
  // Writes this label's cell of RTF row PrintRow.
  virtual void PrintRtf(TJexPage* oPage, TJexRtfFile* rtf, int PrintRow);
  // Defines this label's tab stop of RTF row PrintRow.
  virtual void PrintTab(TJexPage* oPage, TJexRtfFile* rtf, int PrintRow);
  // The last RTF row of its band that the label writes on: its Row.
  virtual int RtfLastRow();
  // Draws the label into Rect (left, top, right, bottom) on RyxCanvas.
  virtual void PrintLabel(TRyxCanvas& RyxCanvas, const platform::TRect& Rect, int Space);

  // ----- control --------------------------------------------------------------------------

  // A parent that is not a band is refused with EAbort; with a band the label registers there.
  void SetParent(platform::TWinControl* AParent) override;
  // At run time: keeps the font's pixel height at the label's resolution.
  void Loaded() override;

  // The text anchor point inside R (see AlignVertical / AlignHorizontal).
  void AnchorPoint(const platform::TRect& R, int& X, int& Y) const;
  // The background of R: nothing for a transparent label, the shade or the colour otherwise;
  // the canvas brush is clear afterwards. Every kind's drawing starts with it.
  void InitPrint(TRyxCanvas& RyxCanvas, const platform::TRect& R);
  // Selects the font, the alignment flags and the angle, and writes Text at the anchor of R,
  // clipped to R by the clipping rule.
  void DrawText(TRyxCanvas& RyxCanvas, const platform::TRect& R, const QString& Text);
  // The RTF tab stop of a single-line cell: at Left, the middle or the right edge (page
  // resolution), with the label's alignment.
  void DefineCellTab(TJexRtfFile* rtf);
  // The RTF cell text: a tab in the font without underline, then Text in Font.
  void WriteCell(TJexRtfFile* rtf, const QString& Text);
  // The single-line RTF cell of row PrintRow: when the label may print and stands on that row,
  // OnBeforePrint, WriteCell with Text (asked after the event), OnAfterPrint, and the label is
  // finished. A label left out of RTF output is finished at once.
  void PrintCell(TJexRtfFile* rtf, int PrintRow, const std::function<QString()>& Text);

  static void Publish(platform::TPublisher<TJexLabel>& P);

protected:
  void Paint() override;
  // Fires the events, passing an exception to the application's handler.
  void DoBeforePrint();
  void DoAfterPrint();
  // Stores Value in Field and repaints, when it differs (the setters of the kinds' settings).
  template <class T> void SetChanged(T& Field, const T& Value) {
    if (Field == Value) return;
    Field = Value;
    Invalidate();
  }
  // The start of a band print for kinds that split into chunks: clears EndPrint; a label that
  // may not print, or that takes no part in the RTF output being made, is finished at once
  // (false); otherwise FirstTime is set (true).
  bool StartChunks();
  // Design-time automatic size (AutoSize on, not while reading, page not printing).
  void AdjustBounds();
  // Defines "AutoSize" read as a Boolean and dropped (older form files).
  void DefineDroppedAutoSize(platform::TFiler& Filer);

  // The working copy of Brush while printing.
  platform::TBrush* BrushSet() const { return FBrushSet.get(); }

private:
  static void Messages(platform::TMessageMap<TJexLabel>& M);
  void CMTextChanged(platform::TMessage& Message);
  void CMFontChanged(platform::TMessage& Message);
  void CMDesignHitTest(platform::TMessage& Message);
  void ObjectChanged(platform::TObject* Sender) { LabelChanged(Sender); }

  TJexClipTypes FClipType = ctDefault;
  TJexVerticalAlign FVerticalAlign = laBottom;
  TJexHorizontalAlign FHorizontalAlign = laLeft;
  bool FEndPrint = false;
  bool FFirstTime = false;
  bool FWrapText = false;
  bool FStretch = false;
  TJexBorderType FBorderType = btNone;
  std::unique_ptr<platform::TBrush> FBrush;
  std::unique_ptr<platform::TBrush> FBrushSet;
  std::unique_ptr<platform::TPen> FPen;
  std::unique_ptr<platform::TPen> FBorderPen;
  int FRow = 0;
  bool FRtfPrint = true;
  TJexRotateFont FRotateFont = 0;
  TRyxShadePercent FShade = spNone;
  bool FPainting = false;
  int FBorderMargin = 2;
  // The band the label registered with (unregistered when the label leaves it).
  platform::TComponentRef<platform::TComponent> FRegisteredBand;
};

// Publishes, in this order, the appearance most label kinds share: Color, Font, ParentColor,
// ParentFont, Transparent (True), ClipType (ctDefault) and AlignVertical (laBottom).
template <class T> void PublishLabelAppearance(platform::TPublisher<T>& P) {
  using platform::TControl;
  P.Property("Color", &TControl::Color, &TControl::SetColor)
      .Stored(&TControl::IsColorStored)
      .Idents(platform::ColorIdents());
  P.Property("Font", &TControl::Font, &TControl::SetFont).Stored(&TControl::IsFontStored);
  P.Property("ParentColor", &TControl::ParentColor, &TControl::SetParentColor).Default(true);
  P.Property("ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(true);
  P.Property("Transparent", &TJexLabel::Transparent, &TJexLabel::SetTransparent).Default(true);
  P.Property("ClipType", &TJexLabel::ClipType, &TJexLabel::SetClipType).Default(ctDefault);
  P.Property("AlignVertical", &TJexLabel::AlignVertical, &TJexLabel::SetAlignVertical)
      .Default(laBottom);
}

// Prints text: a caption, fixed lines or a report variable formatted by DataFormat, as one line
// or as a memo (word-wrapped by its own TRyxMemo, growing downwards and splitting into chunks).
class TJexTVLabel : public TJexLabel {
  RYX_CLASS(TJexTVLabel, TJexLabel)
public:
  explicit TJexTVLabel(platform::TComponent* AOwner);
  ~TJexTVLabel() override;

  TJexVar* Variable() const { return FVariable.Get(); }
  void SetVariable(TJexVar* Value);
  // Index of the next memo line to print.
  int DataRow() const { return FDataRow; }
  void SetDataRow(int Value) { FDataRow = Value; }
  // Any 16-bit value is stored; the memo gets it limited to 25..300.
  TJexWrapHeightPercent WrapHeightPercent() const { return FWrapHeightPercent; }
  void SetWrapHeightPercent(TJexWrapHeightPercent Value);
  TRyxMemo* RyxMemo() const { return FRyxMemo.get(); }
  bool JustifyMemo() const { return FJustifyMemo; }
  void SetJustifyMemo(bool Value);
  TJexFormat* DataFormat() const { return FDataFormat.get(); }
  void SetDataFormat(TJexFormat* Value);
  bool SuppressRepeats() const { return FSuppressRepeats; }
  void SetSuppressRepeats(bool Value) { FSuppressRepeats = Value; }
  platform::TStrings* Lines() const;
  // Copies Value and repaints.
  void SetLines(platform::TStrings* Value);
  bool SuppressBlankLines() const { return FSuppressBlankLines; }
  void SetSuppressBlankLines(bool Value) { FSuppressBlankLines = Value; }
  bool SuppressWhiteSpace() const { return FSuppressWhiteSpace; }
  void SetSuppressWhiteSpace(bool Value) { FSuppressWhiteSpace = Value; }
  // With a database variable, print the field's display text instead of the formatted value.
  bool UseDisplayText() const { return FUseDisplayText; }
  void SetUseDisplayText(bool Value) { FUseDisplayText = Value; }

  QString GetDataNow() override;
  QString GetDisplayText() override;
  void Print(TJexPage* oPage, int Space) override;
  void StartPrint() override;
  int PrintHeight(TJexPage* oPage, int Space, int Taking) override;
  int SpendHeight(TJexPage* oPage, int Space) override;
  void PrintRtf(TJexPage* oPage, TJexRtfFile* rtf, int PrintRow) override;
  void PrintTab(TJexPage* oPage, TJexRtfFile* rtf, int PrintRow) override;
  // A memo writes one line a row from its Row on.
  int RtfLastRow() override;
  void PrintLabel(TRyxCanvas& RyxCanvas, const platform::TRect& Rect, int Space) override;
  // Lays the memo out again from the current text (variable, caption, lines or display text).
  virtual void UpdateMemo();

  // Whether the label prints as a memo (memo and blob variables, or WrapText).
  bool IsMemo() const;
  // Prints the next memo chunk into Rect (its left and top are where the chunk starts);
  // answers the height used.
  int PrintMemo(TRyxCanvas& RyxCanvas, const platform::TRect& Rect, int Space);
  // The height from the band's top that the next memo chunk would take.
  int SpendMemo(TJexPage* oPage, int Space);
  // UpdateMemo for the first chunk; a continuation keeps the first chunk's layout.
  void UpdateMemoForChunk();

  static void Publish(platform::TPublisher<TJexTVLabel>& P);

protected:
  void Paint() override;
  void DefineProperties(platform::TFiler& Filer) override;
  // The field's display text when the variable is a database variable printed with
  // UseDisplayText (IsDBText set); otherwise empty with IsDBText cleared.
  QString DBDisplayText(bool& IsDBText) const;

private:
  platform::TComponentRef<TJexVar> FVariable;
  int FDataRow = 0;
  TJexWrapHeightPercent FWrapHeightPercent = 100;
  std::unique_ptr<TRyxMemo> FRyxMemo;
  bool FJustifyMemo = false;
  std::unique_ptr<TJexFormat> FDataFormat;
  bool FSuppressRepeats = false;
  std::unique_ptr<platform::TStrings> FLines;
  bool FSuppressBlankLines = false;
  bool FSuppressWhiteSpace = false;
  bool FUseDisplayText = false;
};

// The variable label of the palette.
class TJexvarlabel : public TJexTVLabel {
  RYX_CLASS(TJexvarlabel, TJexTVLabel)
public:
  explicit TJexvarlabel(platform::TComponent* AOwner) : TJexTVLabel(AOwner) {}
  static void Publish(platform::TPublisher<TJexvarlabel>& P);
};

// The caption label. Written to a stream (a copy in the designer), it has its band rewrite the
// clipboard so that it pastes as a variable label.
class TJexTextLabel : public TJexTVLabel {
  RYX_CLASS(TJexTextLabel, TJexTVLabel)
public:
  explicit TJexTextLabel(platform::TComponent* AOwner) : TJexTVLabel(AOwner) {}
  void WriteState(platform::TWriter& Writer) override;
  static void Publish(platform::TPublisher<TJexTextLabel>& P);

private:
  static void Messages(platform::TMessageMap<TJexTextLabel>& M);
  // The label's own copy of the message, delivered from the queue only while the label lives;
  // it then sends WM_JEXMODIFYLABEL to its band.
  void WMModifyLabel(platform::TMessage& Message);
};

// Registers the label classes with the class registry so form files can name them.
void RegisterJexCtrlClasses();

} // namespace ryx
