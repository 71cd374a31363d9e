// Text entry controls on QLineEdit / QPlainTextEdit.
#include "platform/forms/Edits.h"

#include "platform/forms/ExtCtrls.h"
#include "platform/forms/FormsBridge.h"
#include "platform/forms/StdPublish.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/MaskText.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <algorithm>

namespace platform {

namespace {

// Pixels between an edit's border and its text.
constexpr int TextMargin = 4;

// Passes the editor widget's keys to the control's key handling first (WM_KEYDOWN, WM_CHAR):
// a key the control consumed does not reach the editor. Focus arriving selects everything when
// the control asks for it.
// The control's handlers may free it: the filter then lets the key go (the editor widget itself
// is deleted later, see GuardedEntry).
class TEditorFilter : public QObject {
public:
  TEditorFilter(TWinControl* Control, QObject* Parent) : QObject(Parent), FControl(Control) {}

protected:
  // A FocusIn event still reaches the editor after AutoSelect has selected all the text.
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() == QEvent::FocusIn) {
      GuardedEntry([&] {
        if (auto* edit = dynamic_cast<TCustomEdit*>(FControl.Get()); edit && edit->AutoSelect())
          edit->SelectAll();
      });
      return QObject::eventFilter(Watched, Event);
    }
    if (Event->type() != QEvent::KeyPress || !FControl.Get())
      return QObject::eventFilter(Watched, Event);
    auto* key = static_cast<QKeyEvent*>(Event);
    // A key with no virtual key (vk 0) skips WM_KEYDOWN and is offered only as characters.
    const std::uint16_t vk = QtKeyToVirtualKey(key->key());
    const auto shift =
        static_cast<std::intptr_t>(QtModifiersToShift(key->modifiers(), Qt::NoButton).Mask());
    bool consumed = false;
    const bool completed = GuardedEntry([&] {
      // A nonzero Perform result means the control consumed the key, and the filter then swallows
      // it.
      if (vk != 0 && FControl->Perform(WM_KEYDOWN, vk, shift) != 0) {
        consumed = true;
        return;
      }
      // Each character of the key's text goes out as WM_CHAR. Control characters below 32, among
      // them Return, Escape and Tab, are not sent.
      for (QChar ch : key->text()) {
        if (ch == QChar(u'\r') || ch == QChar(u'\x1b') || ch == QChar(u'\t') || ch.unicode() < 32)
          continue;
        // Checked again for each character because an earlier WM_CHAR handler may have freed the
        // control.
        if (!FControl.Get()) return;
        if (FControl->Perform(WM_CHAR, ch.unicode(), shift) != 0) {
          consumed = true;
          return;
        }
      }
    });
    // A key whose handler failed or freed the control does not reach the editor either.
    return consumed || !completed || !FControl.Get();
  }

private:
  TComponentRef<TWinControl> FControl;
};

QString ApplyCase(const QString& Text, TEditCharCase Case) {
  switch (Case) {
  case ecUpperCase:
    return Text.toUpper();
  case ecLowerCase:
    return Text.toLower();
  default:
    return Text;
  }
}

// The sunken white box of an edit or memo with its lines of text.
void PaintTextBox(TWinControl& Control, TDeviceContext& Dc, const QStringList& Lines,
                  TAlignment Alignment) {
  // Fills the client area with the control's colour, then draws one line per text height starting
  // at y 2. Drawing stops at the first line that would start at or below the client bottom.
  // Disabled controls draw grey text.
  TCanvas canvas(&Dc);
  const TRect client = Control.ClientRect();
  canvas.Brush()->SetColor(Control.Color());
  canvas.Brush()->SetStyle(bsSolid);
  canvas.FillRect(client);
  canvas.SetFont(Control.Font());
  if (!Control.Enabled()) canvas.Font()->SetColor(clGrayText);
  canvas.Brush()->SetStyle(bsClear);
  // "Wg" gives a height that covers both ascenders and descenders.
  const int lineHeight = canvas.TextHeight(QStringLiteral("Wg"));
  TTextFormat format{tfSingleLine, tfNoPrefix, tfExpandTabs};
  format.Include(Alignment == taCenter ? tfCenter : Alignment == taRightJustify ? tfRight : tfLeft);
  int y = 2;
  for (const QString& line : Lines) {
    if (y >= client.Bottom) break;
    // The text rectangle is inset by the margin less one pixel. With client.Right 117, text runs
    // from x 3 to 114.
    TRect r = Rect(TextMargin - 1, y, client.Right - TextMargin + 1, y + lineHeight);
    canvas.TextRect(r, line, format);
    y += lineHeight;
  }
  // The canvas lets go of Dc before the edge is drawn on Dc directly.
  canvas.SetHandle(nullptr);
  DrawClientEdge(Dc, Control.Width(), Control.Height());
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TCustomEdit

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner) {
  FControlStyle = {csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  SetBounds(0, 0, 121, 21);
  SetTabStop(true);
  SetParentColor(false);
  SetColor(clWindow);
}

// This is null before the widget exists. Setters then only store their field, and WidgetCreated
// pushes the fields into the new editor.
QLineEdit* TCustomEdit::Editor() const {
  return HandleAllocated() ? static_cast<QLineEdit*>(const_cast<TCustomEdit*>(this)->Handle())
                           : nullptr;
}

void TCustomEdit::SetMaxLength(int Value) {
  FMaxLength = std::max(Value, 0);
  // A MaxLength of 0 means no limit; it is given to QLineEdit as 32767.
  if (QLineEdit* e = Editor()) e->setMaxLength(FMaxLength > 0 ? FMaxLength : 32767);
}

void TCustomEdit::SetReadOnly(bool Value) {
  FReadOnly = Value;
  if (QLineEdit* e = Editor()) e->setReadOnly(Value);
}

void TCustomEdit::SetCharCase(TEditCharCase Value) {
  if (FCharCase == Value) return;
  FCharCase = Value;
  // Existing text is recased at once. For example, ecUpperCase turns "abc" into "ABC"; SetText
  // runs only when the text actually changes.
  const QString text = ApplyCase(TControl::GetText(), Value);
  if (text != TControl::GetText()) TControl::SetText(text);
}

int TCustomEdit::SelStart() const {
  if (QLineEdit* e = Editor())
    return e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
  return FSelStart;
}

int TCustomEdit::SelLength() const {
  if (QLineEdit* e = Editor()) return e->hasSelectedText() ? e->selectionLength() : 0;
  return FSelLength;
}

void TCustomEdit::SetSelStart(int Value) {
  // Clamped to the text length: with text "abc", 10 gives 3 and -1 gives 0.
  FSelStart = std::clamp(Value, 0, static_cast<int>(DisplayText().size()));
  FSelLength = 0;
  if (QLineEdit* e = Editor()) e->setCursorPosition(FSelStart);
}

void TCustomEdit::SetSelLength(int Value) {
  const int start = SelStart();
  FSelStart = start;
  // The length is clamped to what remains after the start. With "hello" and start 2, a Value of 10
  // gives 3.
  FSelLength = std::clamp(Value, 0, static_cast<int>(DisplayText().size()) - start);
  if (QLineEdit* e = Editor()) e->setSelection(start, FSelLength);
}

QString TCustomEdit::SelText() const {
  return DisplayText().mid(SelStart(), SelLength());
}

void TCustomEdit::SelectAll() {
  FSelStart = 0;
  FSelLength = static_cast<int>(DisplayText().size());
  if (QLineEdit* e = Editor()) e->selectAll();
}

void TCustomEdit::ClearSelection() {
  // Read-only edits and empty selections are left alone. After the removal the cursor sits at the
  // old start.
  if (FReadOnly) return;
  const int start = SelStart();
  const int length = SelLength();
  if (length == 0) return;
  QString text = DisplayText();
  text.remove(start, length);
  TControl::SetText(text);
  SetSelStart(start);
}

void TCustomEdit::Change() {
  OnChange(this);
}

QWidget* TCustomEdit::CreateWidget(QWidget* ParentWidget) {
  auto* editor = new QLineEdit(ParentWidget);
  editor->setFocusPolicy(TabStop() ? Qt::StrongFocus : Qt::ClickFocus);
  editor->installEventFilter(new TEditorFilter(this, editor));
  TComponentRef<TCustomEdit> self(this);
  // textEdited fires only for user edits, not for setText, so PushToEditor does not come back
  // here. The ref lets a freed edit be skipped.
  QObject::connect(editor, &QLineEdit::textEdited, editor, [self](const QString& text) {
    GuardedEntry([&] {
      if (self.Get()) self->EditorEdited(text);
    });
  });
  return editor;
}

void TCustomEdit::WidgetCreated() {
  QLineEdit* e = Editor();
  e->setMaxLength(FMaxLength > 0 ? FMaxLength : 32767);
  e->setReadOnly(FReadOnly);
  // Stored properties and the cursor position go into the new editor.
  PushToEditor(FSelStart);
}

// FPushing blocks re-entry from the editor's signals. The text is set only when it differs, so an
// unchanged editor keeps its state. A negative Cursor keeps the old position, clamped to the new
// length: cursor 8 with a 5-character text gives 5.
void TCustomEdit::PushToEditor(int Cursor) {
  QLineEdit* e = Editor();
  if (!e || FPushing) return;
  FPushing = true;
  const int keep = e->cursorPosition();
  if (e->text() != DisplayText()) e->setText(DisplayText());
  e->setCursorPosition(Cursor >= 0 ? Cursor : std::min(keep, int(DisplayText().size())));
  FPushing = false;
}

void TCustomEdit::EditorEdited(const QString& Text) {
  if (FPushing) return;
  const QString cased = ApplyCase(Text, FCharCase);
  FModified = true;
  // The cursor is read before SetText, whose handlers may change the editor or free the edit.
  const int cursor = Editor()->cursorPosition();
  TComponentRef<TCustomEdit> self(this);
  TControl::SetText(cased); // OnChange may free the edit
  // The editor needs the text back only when casing rewrote it. For example, with ecUpperCase,
  // typed "ab" becomes "AB" and the cursor stays at 2.
  if (self.Get() && cased != Text) PushToEditor(cursor);
}

void TCustomEdit::PaintWindow(TDeviceContext& Dc) {
  PaintTextBox(*this, Dc, QStringList{DisplayText()}, taLeftJustify);
}

void TCustomEdit::Messages(TMessageMap<TCustomEdit>& M) {
  M.On(CM_TEXTCHANGED, &TCustomEdit::CMTextChanged);
}

void TCustomEdit::CMTextChanged(TMessage&) {
  // The stored selection is clamped to the new text and collapsed. The editor is then synced and
  // repainted, and OnChange fires.
  FSelStart = std::min(FSelStart, static_cast<int>(DisplayText().size()));
  FSelLength = 0;
  PushToEditor();
  Invalidate();
  Change();
}

void TEdit::Publish(TPublisher<TEdit>& P) {
  P.Property("AutoSelect", &TCustomEdit::AutoSelect, &TCustomEdit::SetAutoSelect).Default(true);
  P.Property("CharCase", &TCustomEdit::CharCase, &TCustomEdit::SetCharCase).Default(ecNormal);
  P.Property("MaxLength", &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength).Default(0);
  P.Property("ReadOnly", &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly).Default(false);
  P.Property("Text", &TControl::Text, &TControl::SetText);
  PublishWinControlBasics(P, true);
  P.Event("OnChange", &TCustomEdit::OnChange);
}

// ---------------------------------------------------------------------------------------------
// Edit masks

std::vector<TMaskPosition> ParseEditMask(const QString& EditMask) {
  // Only the part of the mask before the field separator is parsed. "!" is ignored, ">" sets upper
  // case, "<" sets lower case and "<>" resets case. A backslash makes the next character a
  // literal, and ":" and "/" become the locale's separators. For example, "!>LL-00" gives 5
  // positions: L, L (upper case), "-", 0, 0.
  std::vector<TMaskPosition> positions;
  const qsizetype end = MaskGetFldSeparator(EditMask);
  const QString mask = end < 0 ? EditMask : EditMask.left(end);
  const TFormatSettings& settings = DefaultFormatSettings();
  int charCase = 0;
  for (qsizetype i = 0; i < mask.size(); ++i) {
    const QChar c = mask[i];
    TMaskPosition p;
    switch (c.unicode()) {
    case u'!':
      continue;
    case u'>':
      charCase = 1;
      continue;
    case u'<':
      if (i + 1 < mask.size() && mask[i + 1] == QLatin1Char('>')) {
        charCase = 0;
        ++i;
      } else {
        charCase = 2;
      }
      continue;
    case u'\\':
      if (i + 1 < mask.size()) p.Char = mask[++i];
      break;
    case u'L':
    case u'l':
    case u'A':
    case u'a':
    case u'C':
    case u'c':
    case u'0':
    case u'9':
    case u'#':
      p.Literal = false;
      p.Char = c;
      p.CharCase = charCase;
      // Upper-case L, A, C and the digit 0 are required positions; l, a, c, 9 and # are optional.
      p.Required = c == QLatin1Char('L') || c == QLatin1Char('A') || c == QLatin1Char('C') ||
                   c == QLatin1Char('0');
      break;
    case u':':
      p.Char = settings.TimeSeparator;
      break;
    case u'/':
      p.Char = settings.DateSeparator;
      break;
    case u'_':
      p.Char = QLatin1Char(' ');
      break;
    default:
      p.Char = c;
      break;
    }
    positions.push_back(p);
  }
  return positions;
}

bool MaskCharAccepts(QChar MaskChar, QChar C) {
  switch (MaskChar.toLatin1()) {
  case 'L':
  case 'l':
    return C.isLetter();
  case 'A':
  case 'a':
    return C.isLetterOrNumber();
  case '0':
  case '9':
    return C.isDigit();
  case '#':
    return C.isDigit() || C == QLatin1Char('+') || C == QLatin1Char('-');
  default:
    // C, c and any other character accept every non-null character.
    return !C.isNull();
  }
}

QChar TMaskEdit::Blank() const {
  return MaskGetMaskBlank(FEditMask);
}

QString TMaskEdit::EmptyText() const {
  QString text;
  for (const TMaskPosition& p : FPositions)
    text += p.Literal ? p.Char : Blank();
  return text;
}

void TMaskEdit::SetEditMask(const QString& Value) {
  // The value is read through the old mask before it is replaced, so the unmasked value carries
  // over into the new mask.
  const QString value = GetText();
  FEditMask = Value;
  FPositions = ParseEditMask(Value);
  SetText(value);
}

void TMaskEdit::SetEditText(const QString& Value) {
  if (!IsMasked()) {
    TControl::SetText(Value);
    return;
  }
  // Keep the mask's literals; take the characters the positions accept.
  QString text = EmptyText();
  // Input beyond the mask is dropped, and rejected characters leave their position blank. For
  // example, with mask "00-00", the input "1x-34" keeps 1, 3 and 4 and leaves position 1 blank.
  for (std::size_t i = 0; i < FPositions.size() && i < std::size_t(Value.size()); ++i) {
    const QChar c = Value[qsizetype(i)];
    if (!FPositions[i].Literal && (c == Blank() || MaskCharAccepts(FPositions[i].Char, c)))
      text[qsizetype(i)] = c;
  }
  TControl::SetText(text);
}

QString TMaskEdit::GetText() const {
  if (!IsMasked()) return TControl::GetText();
  const QString edit = TControl::GetText();
  // With mask "00-00" and positions 0, 1 and 3 filled with 1, 2 and 3: without saved literals this
  // gives "123". With saved literals it gives "12-3 ", each blank becoming a space.
  const bool saveLiterals = MaskGetMaskSave(FEditMask);
  QString text;
  for (std::size_t i = 0; i < FPositions.size(); ++i) {
    const QChar c = edit[qsizetype(i)];
    if (FPositions[i].Literal) {
      if (saveLiterals) text += c;
    } else if (c != Blank()) {
      text += c;
    } else if (saveLiterals) {
      text += QLatin1Char(' ');
    }
  }
  return text;
}

void TMaskEdit::SetText(const QString& Value) {
  if (!IsMasked()) {
    TControl::SetText(Value);
    return;
  }
  // FormatMaskText shows the value through the mask; positions it leaves unfilled are blanks.
  const QString shaped = FormatMaskText(FEditMask, Value);
  QString text = EmptyText();
  for (std::size_t i = 0; i < FPositions.size() && i < std::size_t(shaped.size()); ++i)
    if (!FPositions[i].Literal && shaped[qsizetype(i)] != QLatin1Char(' '))
      text[qsizetype(i)] = shaped[qsizetype(i)];
  TControl::SetText(text);
}

bool TMaskEdit::IsComplete() const {
  const QString edit = TControl::GetText();
  for (std::size_t i = 0; i < FPositions.size(); ++i)
    if (FPositions[i].Required && edit[qsizetype(i)] == Blank()) return false;
  return true;
}

int TMaskEdit::Cursor() const {
  return SelStart();
}

void TMaskEdit::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  const TComponentRef<TMaskEdit> self(this);
  TCustomEdit::KeyDown(Key, Shift); // OnKeyDown may free the edit
  if (!self.Get()) {
    Key = 0;
    return;
  }
  if (!IsMasked() || ReadOnly() || (Key != VK_BACK && Key != VK_DELETE)) return;
  QString text = TControl::GetText();
  int pos = Cursor();
  // Backspace moves left past literals and Delete moves right past them. For example, with "00-00"
  // and the cursor at 3, Backspace skips the "-" and blanks position 1, leaving the cursor at 1.
  if (Key == VK_BACK) {
    do
      --pos;
    while (pos >= 0 && FPositions[std::size_t(pos)].Literal);
  } else {
    while (pos < int(FPositions.size()) && FPositions[std::size_t(pos)].Literal)
      ++pos;
  }
  // The key is zeroed before the range check, so even at either end the editor never deletes a
  // character itself and the text keeps the mask's length.
  Key = 0;
  if (pos < 0 || pos >= int(FPositions.size())) return;
  text[pos] = Blank();
  FSelStart = pos;
  TControl::SetText(text);
  PushToEditor(pos);
}

void TMaskEdit::KeyPress(QChar& Key) {
  const TComponentRef<TMaskEdit> self(this);
  TCustomEdit::KeyPress(Key); // OnKeyPress may free the edit
  if (!self.Get()) {
    Key = QChar();
    return;
  }
  if (!IsMasked() || Key.isNull() || Key.unicode() < 32) return;
  const QChar typed = Key;
  // The key is cleared even when it is rejected or the edit is read-only, so the editor never
  // inserts characters itself.
  Key = QChar();
  if (ReadOnly()) return;
  int pos = Cursor();
  // Typing skips forward over literals. For example, with "00-00" and the cursor on the "-" at 2,
  // typing "5" fills position 3 and moves the cursor to 4.
  while (pos < int(FPositions.size()) && FPositions[std::size_t(pos)].Literal)
    ++pos;
  if (pos >= int(FPositions.size())) return;
  const TMaskPosition& p = FPositions[std::size_t(pos)];
  if (!MaskCharAccepts(p.Char, typed)) return;
  QString text = TControl::GetText();
  text[pos] = p.CharCase == 1 ? typed.toUpper() : p.CharCase == 2 ? typed.toLower() : typed;
  int next = pos + 1;
  while (next < int(FPositions.size()) && FPositions[std::size_t(next)].Literal)
    ++next;
  FSelStart = next;
  SetModified(true);
  TControl::SetText(text);
  PushToEditor(next);
}

void TMaskEdit::EditorEdited(const QString& Text) {
  // Pasted or otherwise changed text is reshaped through the mask.
  if (!IsMasked()) {
    TCustomEdit::EditorEdited(Text);
    return;
  }
  // Pasted text is refitted position by position, and the editor is then reset to the reshaped
  // text.
  SetEditText(Text);
  PushToEditor();
}

void TMaskEdit::Publish(TPublisher<TMaskEdit>& P) {
  P.Property("AutoSelect", &TCustomEdit::AutoSelect, &TCustomEdit::SetAutoSelect).Default(true);
  P.Property("CharCase", &TCustomEdit::CharCase, &TCustomEdit::SetCharCase).Default(ecNormal);
  P.Property("EditMask", &TMaskEdit::EditMask, &TMaskEdit::SetEditMask);
  P.Property("MaxLength", &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength).Default(0);
  P.Property("ReadOnly", &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly).Default(false);
  P.Property("Text", &TControl::Text, &TControl::SetText);
  PublishWinControlBasics(P, true);
  P.Event("OnChange", &TCustomEdit::OnChange);
}

// ---------------------------------------------------------------------------------------------
// TMemo

TMemo::TMemo(TComponent* AOwner) : TWinControl(AOwner), FLines(std::make_unique<TStringList>()) {
  FControlStyle = {csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  SetBounds(0, 0, 185, 89);
  SetTabStop(true);
  SetParentColor(false);
  SetColor(clWindow);
  // Any change to Lines, from code or from the editor, reaches LinesChanged.
  FLines->OnChange = [this](TObject*) { LinesChanged(); };
}

TMemo::~TMemo() {
  // The callback is cleared before FLines is destroyed, so it no longer reaches this memo.
  FLines->OnChange = nullptr;
}

QPlainTextEdit* TMemo::Editor() const {
  return HandleAllocated() ? static_cast<QPlainTextEdit*>(const_cast<TMemo*>(this)->Handle())
                           : nullptr;
}

QString TMemo::GetText() const {
  return FLines->Text();
}

void TMemo::SetText(const QString& Value) {
  FLines->SetText(Value);
}

void TMemo::LinesChanged() {
  // FSyncing is set when the change came from the editor. The editor is then not rewritten, but
  // the memo still repaints and fires OnChange.
  if (!FSyncing) {
    if (QPlainTextEdit* e = Editor()) {
      FSyncing = true;
      e->setPlainText(FLines->ToStringList().join(QLatin1Char('\n')));
      FSyncing = false;
    }
  }
  Invalidate();
  OnChange(this);
}

void TMemo::SetWordWrap(bool Value) {
  FWordWrap = Value;
  ApplyOptions();
}

void TMemo::SetScrollBars(TScrollStyle Value) {
  FScrollBars = Value;
  ApplyOptions();
}

void TMemo::SetReadOnly(bool Value) {
  FReadOnly = Value;
  ApplyOptions();
}

void TMemo::SetAlignment(TAlignment Value) {
  FAlignment = Value;
  Invalidate();
}

void TMemo::SetBorderStyle(TBorderStyle Value) {
  FBorderStyle = Value;
  ApplyOptions();
}

void TMemo::SelectAll() {
  if (QPlainTextEdit* e = Editor()) e->selectAll();
}

// Setters store their field and call this. Without a widget it only repaints; WidgetCreated
// applies the stored options later.
void TMemo::ApplyOptions() {
  Invalidate();
  QPlainTextEdit* e = Editor();
  if (!e) return;
  e->setReadOnly(FReadOnly);
  e->setFrameShape(FBorderStyle == bsNone ? QFrame::NoFrame : QFrame::StyledPanel);
  e->setLineWrapMode(FWordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  const bool h = FScrollBars == ssHorizontal || FScrollBars == ssBoth;
  const bool v = FScrollBars == ssVertical || FScrollBars == ssBoth;
  e->setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  e->setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

QWidget* TMemo::CreateWidget(QWidget* ParentWidget) {
  auto* editor = new QPlainTextEdit(ParentWidget);
  editor->setFocusPolicy(TabStop() ? Qt::StrongFocus : Qt::ClickFocus);
  editor->installEventFilter(new TEditorFilter(this, editor));
  TComponentRef<TMemo> self(this);
  QObject::connect(editor, &QPlainTextEdit::textChanged, editor, [self, editor] {
    if (!self.Get() || self->FSyncing) return;
    GuardedEntry([&] { self->EditorChanged(editor); });
  });
  return editor;
}

void TMemo::EditorChanged(QPlainTextEdit* Editor) {
  QString text = Editor->toPlainText();
  // Text over MaxLength is cut back in the editor, with the cursor at the end. For example,
  // MaxLength 5 turns "hello!" into "hello". FSyncing keeps the textChanged this causes from
  // coming back here.
  if (FMaxLength > 0 && text.size() > FMaxLength) {
    text.truncate(FMaxLength);
    FSyncing = true;
    Editor->setPlainText(text);
    Editor->moveCursor(QTextCursor::End);
    FSyncing = false;
  }
  // Lines' OnChange runs the memo's OnChange, which may throw or free the memo.
  TComponentRef<TMemo> self(this);
  // FSyncing during SetText stops LinesChanged from writing the same text back into the editor.
  // The flag is reset only if the memo still exists.
  FSyncing = true;
  try {
    FLines->SetText(text);
  } catch (...) {
    if (self.Get()) FSyncing = false;
    throw;
  }
  if (self.Get()) FSyncing = false;
}

void TMemo::WidgetCreated() {
  FSyncing = true;
  // FSyncing keeps the textChanged fired by the first setPlainText from going back into Lines.
  Editor()->setPlainText(FLines->ToStringList().join(QLatin1Char('\n')));
  FSyncing = false;
  ApplyOptions();
}

void TMemo::Messages(TMessageMap<TMemo>& M) {
  M.On(WM_GETDLGCODE, &TMemo::WMGetDlgCode);
}

void TMemo::WMGetDlgCode(TMessage& Message) {
  // Arrows and characters always go to the memo. Return is claimed only while WantReturns is set.
  Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
  if (Message.WParam == VK_RETURN && FWantReturns) Message.Result |= DLGC_WANTALLKEYS;
}

void TMemo::PaintWindow(TDeviceContext& Dc) {
  PaintTextBox(*this, Dc, FLines->ToStringList(), FAlignment);
}

void TMemo::Publish(TPublisher<TMemo>& P) {
  P.Property("Alignment", &TMemo::Alignment, &TMemo::SetAlignment).Default(taLeftJustify);
  P.Property("Lines", &TMemo::Lines, &TMemo::SetLines);
  P.Property("MaxLength", &TMemo::MaxLength, &TMemo::SetMaxLength).Default(0);
  P.Property("ReadOnly", &TMemo::ReadOnly, &TMemo::SetReadOnly).Default(false);
  P.Property("ScrollBars", &TMemo::ScrollBars, &TMemo::SetScrollBars).Default(ssNone);
  P.Property("WantReturns", &TMemo::WantReturns, &TMemo::SetWantReturns).Default(true);
  P.Property("WordWrap", &TMemo::WordWrap, &TMemo::SetWordWrap).Default(true);
  PublishWinControlBasics(P, true);
  P.Event("OnChange", &TMemo::OnChange);
}

namespace {

// Form files name these classes.
[[maybe_unused]] const bool ClassesRegistered =
    (RegisterClasses({TEdit::StaticClass(), TMaskEdit::StaticClass(), TMemo::StaticClass()}), true);

} // namespace

} // namespace platform
