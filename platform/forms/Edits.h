// Text entry controls: TEdit (one line), TMaskEdit (one line shaped by an edit mask) and TMemo
// (several lines, kept in Lines).
//
// The text lives in the control; a Qt editor widget (QLineEdit, QPlainTextEdit) shows and edits
// it once the control is shown, and what the user types comes back into the control. Every
// change of the text, typed or set in code, fires OnChange. Keys typed into the widget pass the
// control's key events (OnKeyDown, OnKeyPress, the form's KeyPreview) first; a handler that
// clears the key keeps it from the editor.
#pragma once

#include "platform/forms/Controls.h"
#include "platform/rtl/Lists.h"

#include <memory>
#include <vector>

class QLineEdit;
class QPlainTextEdit;

namespace platform {

RYX_ENUM(TEditCharCase, ecNormal, ecUpperCase, ecLowerCase)
RYX_ENUM(TScrollStyle, ssNone, ssHorizontal, ssVertical, ssBoth)

// What the one-line edits share.
class TCustomEdit : public TWinControl {
  RYX_CLASS(TCustomEdit, TWinControl)
public:
  explicit TCustomEdit(TComponent* AOwner);

  // The most characters the user may type (0: no limit). Text set in code is not cut.
  int MaxLength() const { return FMaxLength; }
  void SetMaxLength(int Value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  TEditCharCase CharCase() const { return FCharCase; }
  // Converts the current text too.
  void SetCharCase(TEditCharCase Value);
  bool AutoSelect() const { return FAutoSelect; }
  void SetAutoSelect(bool Value) { FAutoSelect = Value; }

  // The selection, in UTF-16 units of the shown text.
  int SelStart() const;
  void SetSelStart(int Value);
  int SelLength() const;
  void SetSelLength(int Value);
  QString SelText() const;
  void SelectAll();
  void ClearSelection();
  void Clear() { SetText(QString()); }
  bool Modified() const { return FModified; }
  void SetModified(bool Value) { FModified = Value; }

  TNotifyEvent OnChange;

protected:
  // Fires OnChange.
  virtual void Change();
  // The text the widget shows (the edit mask's text for a masked edit).
  virtual QString DisplayText() const { return TControl::GetText(); }
  QWidget* CreateWidget(QWidget* ParentWidget) override;
  void WidgetCreated() override;
  void PaintWindow(TDeviceContext& Dc) override;
  QLineEdit* Editor() const;
  // The user changed the widget's text.
  virtual void EditorEdited(const QString& Text);
  // Shows DisplayText in the widget with the caret at Cursor (-1: keep it).
  void PushToEditor(int Cursor = -1);

  int FSelStart = 0;
  int FSelLength = 0;

private:
  static void Messages(TMessageMap<TCustomEdit>& M);
  void CMTextChanged(TMessage& Message);

  int FMaxLength = 0;
  bool FReadOnly = false;
  bool FModified = false;
  bool FAutoSelect = true;
  bool FPushing = false;
  TEditCharCase FCharCase = ecNormal;
};

class TEdit : public TCustomEdit {
  RYX_CLASS(TEdit, TCustomEdit)
public:
  explicit TEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}
  static void Publish(TPublisher<TEdit>& P);
};

// One position of an edit mask's text.
struct TMaskPosition {
  bool Literal = true;
  QChar Char;       // the literal, or the mask character (L l A a C c 0 9 #) of an input
  int CharCase = 0; // input: 0 as typed, 1 upper case, 2 lower case
  bool Required = false;
};

// Positions of the mask proper (an empty mask gives none).
std::vector<TMaskPosition> ParseEditMask(const QString& EditMask);
// Whether C may be typed at an input position of mask character MaskChar.
bool MaskCharAccepts(QChar MaskChar, QChar C);

// An edit whose text follows EditMask (the rules of platform/rtl/MaskText.h): EditText is what
// the control shows, literals in place and the mask's blank character where nothing was typed;
// Text is the value: EditText with blanks as spaces when the mask saves its literals, otherwise
// only the typed characters. Typing fills the input positions one after the other, skipping the
// literals; characters the mask does not accept at that position are refused. Backspace and
// Delete blank a position.
class TMaskEdit : public TCustomEdit {
  RYX_CLASS(TMaskEdit, TCustomEdit)
public:
  explicit TMaskEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}

  QString EditMask() const { return FEditMask; }
  // Reshapes the current value through the new mask.
  void SetEditMask(const QString& Value);
  bool IsMasked() const { return !FPositions.empty(); }
  QString EditText() const { return TControl::GetText(); }
  void SetEditText(const QString& Value);
  // Text goes through the mask (FormatMaskText) when one is set.
  QString GetText() const override;
  void SetText(const QString& Value) override;
  // True when every required position is filled.
  bool IsComplete() const;

  static void Publish(TPublisher<TMaskEdit>& P);

protected:
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
  void KeyPress(QChar& Key) override;
  void EditorEdited(const QString& Text) override;

private:
  int Cursor() const;
  QChar Blank() const;
  // The empty edit text of the mask.
  QString EmptyText() const;

  QString FEditMask;
  std::vector<TMaskPosition> FPositions;
};

// Several lines of text. Lines is the text (changing Lines changes what is shown);
// Text is Lines joined with line breaks.
class TMemo : public TWinControl {
  RYX_CLASS(TMemo, TWinControl)
public:
  explicit TMemo(TComponent* AOwner);
  ~TMemo() override;

  TStrings* Lines() const { return FLines.get(); }
  void SetLines(TStrings* Value) { FLines->Assign(*Value); }
  QString GetText() const override;
  void SetText(const QString& Value) override;
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  TScrollStyle ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle Value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  int MaxLength() const { return FMaxLength; }
  void SetMaxLength(int Value) { FMaxLength = Value; }
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  // bsSingle: a sunken frame around the text; bsNone: none.
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  // Return starts a new line (true) or goes to the form's default button (false); Escape always
  // goes to the form.
  bool WantReturns() const { return FWantReturns; }
  void SetWantReturns(bool Value) { FWantReturns = Value; }
  void Clear() { FLines->Clear(); }
  void SelectAll();

  TNotifyEvent OnChange;

  static void Publish(TPublisher<TMemo>& P);

protected:
  QWidget* CreateWidget(QWidget* ParentWidget) override;
  void WidgetCreated() override;
  void PaintWindow(TDeviceContext& Dc) override;

private:
  static void Messages(TMessageMap<TMemo>& M);
  // WParam: the key being asked about.
  void WMGetDlgCode(TMessage& Message);
  QPlainTextEdit* Editor() const;
  // The editor's text changed: it becomes the lines (within MaxLength).
  void EditorChanged(QPlainTextEdit* Editor);
  void LinesChanged();
  void ApplyOptions();

  std::unique_ptr<TStringList> FLines;
  bool FWordWrap = true;
  TScrollStyle FScrollBars = ssNone;
  bool FReadOnly = false;
  int FMaxLength = 0;
  TAlignment FAlignment = taLeftJustify;
  TBorderStyle FBorderStyle = bsSingle;
  bool FWantReturns = true;
  bool FSyncing = false;
};

} // namespace platform
