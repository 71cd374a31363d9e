// TControl, TWinControl, TGraphicControl, TCustomControl, the control canvas and the drag
// manager.
#include "platform/forms/Controls.h"

#include "platform/forms/ExtCtrls.h"
#include "platform/forms/Forms.h"
#include "platform/forms/FormsBridge.h"
#include "platform/forms/StdCtrls.h"
#include "platform/gdi/FontService.h"
#include "platform/rtl/Application.h"
#include "platform/rtl/Numbers.h"

#include <QCoreApplication>
#include <QFont>
#include <QWidget>
#include <algorithm>
#include <array>
#include <cstdlib>

namespace platform {

namespace {

// The mouse must move this far (pixels) before a non-immediate drag starts.
constexpr int DefaultDragThreshold = 5;

// Mouse messages form the contiguous range WM_MOUSEFIRST..WM_MOUSELAST; WndProc uses this test to
// route them to the designer and the drag manager.
bool IsMouseMessage(unsigned Msg) {
  return Msg >= WM_MOUSEFIRST && Msg <= WM_MOUSELAST;
}
bool IsKeyMessage(unsigned Msg) {
  return Msg >= WM_KEYFIRST && Msg <= WM_KEYLAST;
}

// Controls take part in alignment while visible, and at design time unless they ask not to.
bool AlignsVisible(const TControl* C) {
  // The same test decides which children PaintTo and PaintControls draw.
  return C->Visible() || (C->IsDesigning() && !C->ControlStyle().Contains(csNoDesignVisible));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Drag manager: one drag at a time, fed by the source control's mouse messages.

class TDragManager {
public:
  // A function-local static: one drag state for the whole process, shared by every control and
  // created on first use.
  static TDragManager& Instance() {
    static TDragManager manager;
    return manager;
  }

  // A drag is active from Begin until Finish or Abandon clears FSource, whether or not the mouse
  // has passed the threshold yet.
  bool Active() const { return FSource.Get() != nullptr; }
  bool Dragging(const TControl* Control) const { return Active() && FSource.Get() == Control; }
  // The mouse has gone past the threshold (or the drag began at once).
  bool Started() const { return Active() && FStarted; }
  TControl* Source() const { return FSource.Get(); }

  void Begin(TControl* Source, bool Immediate, int Threshold, TPoint ScreenPos) {
    // A second Begin while any drag is active is ignored, so one drag runs at a time.
    if (Active()) return;
    TDragObject* object = nullptr;
    // The source's OnStartDrag may hand back its own drag object through the reference.
    Source->DoStartDrag(object);
    // The manager owns, and later deletes, only the object it creates itself; an object supplied
    // by OnStartDrag is never deleted here.
    FOwnsObject = object == nullptr;
    if (!object) object = new TDragControlObject(Source);
    FObject = object;
    FSource = Source;
    FStartPos = ScreenPos;
    // A negative threshold selects the default, so BeginDrag(false, -1) needs a 5 pixel move
    // before the drag starts.
    FThreshold = Threshold < 0 ? DefaultDragThreshold : Threshold;
    FStarted = false;
    FTarget = nullptr;
    FAccepted = false;
    // An immediate drag skips the threshold and at once sends dmDragEnter to the control under the
    // point.
    if (Immediate) Start(ScreenPos);
  }

  // The mouse moved (screen coordinates) while the source holds it.
  void MouseMoved(TPoint ScreenPos) {
    if (!Active()) return;
    if (!FStarted) {
      // Either axis reaching the threshold starts the drag: with a press at (100,100) and
      // threshold 5, a move to (104,103) stays pending while (105,100) starts it. The starting
      // move goes through Start, which already does the DragTo.
      if (std::abs(ScreenPos.X - FStartPos.X) >= FThreshold ||
          std::abs(ScreenPos.Y - FStartPos.Y) >= FThreshold)
        Start(ScreenPos);
      return;
    }
    DragTo(ScreenPos);
  }

  // The button was released (Drop) or the drag is called off.
  void Finish(bool Drop, TPoint ScreenPos) {
    if (!Active()) return;
    TControl* source = FSource.Get();
    TDragObject* object = FObject;
    const bool started = FStarted;
    // A final DragTo at the release point updates the target and its acceptance before the drop is
    // decided.
    if (started && Drop) DragTo(ScreenPos);
    TControl* target = FTarget.Get();
    // A drop counts only for a started drag released with Drop over a target whose latest enter or
    // move answer was an accept.
    const bool accepted = started && Drop && target && FAccepted;
    object->FDropped = accepted;
    object->FCancelling = !accepted;
    // The point handed to Finished is in the target's client coordinates, or stays in screen
    // coordinates when no control is under it.
    TPoint local = target ? target->ScreenToClient(ScreenPos) : ScreenPos;
    // The manager's state is cleared before any handler runs, so a handler that frees the source
    // or calls BeginDrag finds no drag active.
    FSource = nullptr;
    FTarget = nullptr;
    FObject = nullptr;
    const bool owns = FOwnsObject;
    // The guard deletes an owned drag object on every way out of Finish, including the early
    // return for a click and an exception from a target or source handler.
    struct TRelease {
      TDragObject* Object;
      bool Owns;
      ~TRelease() {
        if (Owns) delete Object;
      }
    } release{object, owns};
    if (!started) return; // a click, not a drag
    if (target) {
      // The target hears dmDragDrop for an accepted drop and dmDragLeave otherwise, so each
      // dmDragEnter it got is closed by one of the two.
      TDragRec rec{ScreenPos, object, target, false};
      target->Perform(CM_DRAG, accepted ? dmDragDrop : dmDragLeave,
                      reinterpret_cast<std::intptr_t>(&rec));
    }
    // TDragControlObject forwards this to the source's OnEndDrag; the target is passed only for an
    // accepted drop.
    if (source) object->Finished(accepted ? target : nullptr, local.X, local.Y, accepted);
  }

  // The source goes away mid-drag: the target hears the drag leave, the source hears nothing.
  void Abandon() {
    // The leave is sent at the last position the drag reached, not at the cursor. Unlike Finish,
    // no Finished call reaches the source.
    TDragObject* object = FObject;
    if (TControl* target = FTarget.Get()) {
      TDragRec rec{object->FDragPos, object, target, false};
      target->Perform(CM_DRAG, dmDragLeave, reinterpret_cast<std::intptr_t>(&rec));
    }
    FSource = nullptr;
    FTarget = nullptr;
    FObject = nullptr;
    if (FOwnsObject) delete object;
  }

private:
  void Start(TPoint ScreenPos) {
    FStarted = true;
    DragTo(ScreenPos);
  }

  // When the control under the point changes, the old target gets dmDragLeave and the new one
  // dmDragEnter; otherwise the same target gets dmDragMove. FAccepted keeps only the latest
  // answer, and moving over no control clears it.
  void DragTo(TPoint ScreenPos) {
    FObject->FDragPos = ScreenPos;
    TControl* target = FindDragTarget(ScreenPos);
    TControl* old = FTarget.Get();
    if (target != old) {
      if (old) SendDrag(old, dmDragLeave, ScreenPos);
      FTarget = target;
      FObject->FDragTarget = target;
      FAccepted = target && SendDrag(target, dmDragEnter, ScreenPos);
    } else if (target) {
      FAccepted = SendDrag(target, dmDragMove, ScreenPos);
    }
  }

  // A target accepts by leaving a non-zero result; TControl::DoDragMsg sets that result from
  // DragOver's Accept.
  bool SendDrag(TControl* Target, TDragMessage Kind, TPoint ScreenPos) {
    TDragRec rec{ScreenPos, FObject, Target, false};
    return Target->Perform(CM_DRAG, Kind, reinterpret_cast<std::intptr_t>(&rec)) != 0;
  }

  // The control under a screen point: the topmost showing form containing it (or a form shown
  // inside another window, which comes after the showing ones), then down through its children.
  static TControl* FindDragTarget(TPoint ScreenPos) {
    TScreen* screen = Screen();
    // First pass: showing top-level forms, the last one in Screen's list first. Second pass:
    // top-level forms with a screen placement. Forms with a parent are skipped in both passes.
    for (const bool placed : {false, true}) {
      for (int i = screen->FormCount() - 1; i >= 0; --i) {
        TCustomForm* form = screen->Forms(i);
        if (form->Parent() || (placed ? !form->HasScreenPlacement() : !form->Showing())) continue;
        if (TControl* target = TargetIn(form, ScreenPos)) return target;
      }
    }
    return nullptr;
  }

  // The deepest control of Form under a screen point; null when the point is outside it.
  static TControl* TargetIn(TCustomForm* Form, TPoint ScreenPos) {
    const TPoint p = Form->ScreenToClient(ScreenPos);
    // A point outside the form's client area yields null, so the search goes on with the next
    // form.
    if (p.X < 0 || p.Y < 0 || p.X >= Form->ClientWidth() || p.Y >= Form->ClientHeight())
      return nullptr;
    TWinControl* at = Form;
    for (;;) {
      const TPoint local = at->ScreenToClient(ScreenPos);
      // Disabled children are passed over and the topmost hit child wins; the descent goes on into
      // a windowed child, and a graphic child ends it.
      TControl* child = at->ControlAtPos(local, false, true);
      if (!child) return at;
      auto* win = dynamic_cast<TWinControl*>(child);
      if (!win) return child;
      at = win;
    }
  }

  // Held as TComponentRef, which WMMouseButton relies on to read null once the component is freed.
  TComponentRef<TControl> FSource;
  TComponentRef<TControl> FTarget;
  // The current drag object, valid only while a drag is active; Finish and Abandon delete it only
  // when FOwnsObject is set.
  TDragObject* FObject = nullptr;
  bool FOwnsObject = false;
  bool FStarted = false;
  bool FAccepted = false;
  int FThreshold = DefaultDragThreshold;
  // Screen point of the press, against which the threshold is measured.
  TPoint FStartPos;
};

// The base object ignores the end of a drag; TDragControlObject overrides this to report to its
// control.
void TDragObject::Finished(TObject*, int, int, bool) {}

TObject* TDragControlObject::SourceObject() {
  return FControl;
}

void TDragControlObject::Finished(TObject* Target, int X, int Y, bool) {
  // With no control recorded, the end of the drag goes unreported.
  if (FControl) FControl->DoEndDrag(Target, X, Y);
}

// ---------------------------------------------------------------------------------------------
// TControl

TControl::TControl(TComponent* AOwner) : FFont(std::make_unique<TFont>()) {
  (void)AOwner;
  // Registration itself runs once, however many controls are built, because RegisterFormsClasses
  // guards it with a static.
  RegisterFormsClasses();
  // Every control starts with mouse capture, click events, double clicks and a caption that
  // follows its Name (see SetName).
  FControlStyle = {csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  // Any change of the font object comes back through FontChanged, which also ends font
  // inheritance.
  FFont->OnChange = TNotifyEvent(this, &TControl::FontChanged);
}

TControl::~TControl() {
  // Done by Destroying already unless the control was deleted directly.
  auto& drag = TDragManager::Instance();
  if (drag.Dragging(this)) drag.Abandon();
  // This also removes a graphic control whose parent was being destroyed, since Destroying left it
  // in the parent's list.
  if (FParent) FParent->RemoveControl(this);
}

void TControl::Destroying() {
  TComponent::Destroying();
  auto& drag = TDragManager::Instance();
  if (drag.Dragging(this)) drag.Abandon();
  // A graphic control of a parent that is being freed as well leaves it when it is deleted (the
  // parent's list is then shortened from its end, not from its front for every control).
  const bool parentGoes = FParent && FParent->ComponentState().Contains(csDestroying);
  if (FParent && !(parentGoes && !dynamic_cast<TWinControl*>(this))) FParent->RemoveControl(this);
}

int TControl::CheckedExtent(const char* Name, int Value) {
  // Any value outside -MaxExtent..MaxExtent throws EPropertyError before anything is changed; Name
  // is used only in the message, and valid values come back unchanged.
  if (Value < -MaxExtent || Value > MaxExtent)
    throw EPropertyError(QStringLiteral("%1 = %2 is out of range (%3 to %4 pixels)")
                             .arg(QLatin1String(Name))
                             .arg(Value)
                             .arg(-MaxExtent)
                             .arg(MaxExtent));
  return Value;
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // A negative width or height becomes 0; bounds equal to the current ones change nothing, so
  // there is no repaint, Resize or realignment.
  AWidth = std::max(AWidth, 0);
  AHeight = std::max(AHeight, 0);
  if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
  const bool moved = ALeft != FLeft || ATop != FTop;
  const bool sized = AWidth != FWidth || AHeight != FHeight;
  // Invalidating before and after the change repaints both the old area and the new one.
  Invalidate();
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth;
  FHeight = AHeight;
  // Runs with the new values already stored; TWinControl's override moves its widget and sends
  // WM_MOVE and WM_SIZE from there.
  BoundsChanged(moved, sized);
  Invalidate();
  // Lets the parent place aligned siblings again; for a child without Align while no alignment is
  // pending, AlignsOnly makes this a no-op.
  RequestAlign();
}

void TControl::BoundsChanged(bool, bool Sized) {
  // Only a change of size fires Resize; moving alone does not.
  if (Sized) Resize();
}

TRect TControl::ClientRect() const {
  // A graphic control's client area is its whole bounds; TWinControl subtracts its border inset.
  return Rect(0, 0, FWidth, FHeight);
}

void TControl::SetClientWidth(int Value) {
  // The client width becomes an outer width by keeping the border difference: Width 100 with
  // ClientWidth 96 and Value 50 gives Width 54.
  SetWidth(FWidth - ClientWidth() + CheckedExtent("ClientWidth", Value));
}
void TControl::SetClientHeight(int Value) {
  SetHeight(FHeight - ClientHeight() + CheckedExtent("ClientHeight", Value));
}

TPoint TControl::ClientOrigin() const {
  // Positions are summed up the parent chain; each windowed parent's own ClientOrigin adds its
  // border inset.
  if (!FParent) return TPoint{FLeft, FTop};
  const TPoint p = FParent->ClientOrigin();
  return TPoint{p.X + FLeft, p.Y + FTop};
}

TPoint TControl::ClientToScreen(TPoint P) const {
  const TPoint o = ClientOrigin();
  return TPoint{P.X + o.X, P.Y + o.Y};
}

TPoint TControl::ScreenToClient(TPoint P) const {
  const TPoint o = ClientOrigin();
  return TPoint{P.X - o.X, P.Y - o.Y};
}

void TControl::SetParent(TWinControl* AParent) {
  if (FParent == AParent) return;
  // Walking up from the new parent refuses this control or any of its descendants as parent, which
  // would make a cycle.
  for (const TControl* p = AParent; p; p = p->FParent)
    if (p == this)
      throw EInvalidOperation(QStringLiteral("A control cannot have itself as its parent"));
  // Removal must come first: InsertControl throws for a control that still has a parent.
  if (FParent) FParent->RemoveControl(this);
  if (AParent) AParent->InsertControl(this);
}

void TControl::SetVisible(bool Value) {
  if (FVisible == Value) return;
  VisibleChanging();
  if (!FVisible || !Value) Invalidate();
  FVisible = Value;
  // WParam carries the new state; TWinControl then shows or hides its widget, creating it when the
  // parent already has one.
  Perform(CM_VISIBLECHANGED, Value ? 1 : 0);
  Invalidate();
  RequestAlign();
}

bool TControl::Showing() const {
  // The whole chain must be visible and parented, so by this rule a control without a parent is
  // never showing.
  return FVisible && FParent && FParent->Showing();
}

void TControl::SetEnabled(bool Value) {
  if (FEnabled == Value) return;
  FEnabled = Value;
  // TWinControl enables or disables its widget in response to this notification.
  Perform(CM_ENABLEDCHANGED);
  Invalidate();
}

void TControl::SetText(const QString& Value) {
  if (FText == Value) return;
  FText = Value;
  // The base handler only repaints; other handlers of CM_TEXTCHANGED may react to the new caption.
  Perform(CM_TEXTCHANGED);
}

void TControl::SetParentFont(bool Value) {
  if (FParentFont == Value) return;
  FParentFont = Value;
  // While reading from a stream the parent's font is not taken yet; InsertControl or Loaded
  // applies it later.
  if (Value && FParent && !ComponentState().Contains(csReading)) Perform(CM_PARENTFONTCHANGED);
}

void TControl::FontChanged(TObject*) {
  // Any font change not made by CMParentFontChanged ends inheritance of the parent font.
  if (!FSettingParentFont) FParentFont = false;
  Perform(CM_FONTCHANGED);
}

void TControl::SetColor(TColor Value) {
  // Setting a colour, even the current one, ends inheritance of the parent's colour;
  // CMParentColorChanged sets FParentColor back after calling this.
  if (FColor == Value) {
    FParentColor = false;
    return;
  }
  FColor = Value;
  FParentColor = false;
  Perform(CM_COLORCHANGED);
}

void TControl::SetParentColor(bool Value) {
  if (FParentColor == Value) return;
  FParentColor = Value;
  if (Value && FParent && !ComponentState().Contains(csReading)) Perform(CM_PARENTCOLORCHANGED);
}

void TControl::SetAlign(TAlign Value) {
  if (FAlign == Value) return;
  const TAlign old = FAlign;
  FAlign = Value;
  // Both directions realign: a change from alTop to alNone still realigns, so the remaining
  // controls fill the freed space.
  if (FParent && (old != alNone || Value != alNone)) FParent->AlignControl(this);
}

void TControl::SetAutoSize(bool Value) {
  // Only stores the flag; nothing is resized here.
  FAutoSize = Value;
}

void TControl::SetHint(const QString& Value) {
  FHint = Value;
  ApplyHint();
}

void TControl::SetShowHint(bool Value) {
  // An explicit setting ends inheritance even when the value stays the same.
  FParentShowHint = false;
  if (FShowHint == Value) return;
  FShowHint = Value;
  Perform(CM_SHOWHINTCHANGED);
}

void TControl::SetParentShowHint(bool Value) {
  if (FParentShowHint == Value) return;
  FParentShowHint = Value;
  // Turning inheritance on takes the parent's setting at once.
  if (Value && FParent) Perform(CM_PARENTSHOWHINTCHANGED);
}

void TControl::ApplyHint() {
  // Only a windowed control that has a widget gets a tooltip; with ShowHint off the tooltip is
  // emptied, while FHint keeps its text.
  if (auto* win = dynamic_cast<TWinControl*>(this); win && win->HandleAllocated())
    win->Handle()->setToolTip(FShowHint ? FHint : QString());
}

void TControl::ApplyFont() {
  auto* win = dynamic_cast<TWinControl*>(this);
  if (!win || !win->HandleAllocated()) return;
  // Applies only to windowed controls with a widget; graphic controls keep the font for their own
  // painting.
  QFont font(ResolveFaceName(FFont->Name()));
  // A negative height is the characters' em height, a positive one the cell height (px).
  const int height = FFont->Height();
  // Height -12 gives 12 px; Height 16 gives 16 * 7 / 8 = 14 px; a height of 0 still yields 1 px.
  font.setPixelSize(std::max(1, height < 0 ? -height : height * 7 / 8));
  const TFontStyles style = FFont->Style();
  font.setBold(style.Contains(fsBold));
  font.setItalic(style.Contains(fsItalic));
  font.setUnderline(style.Contains(fsUnderline));
  font.setStrikeOut(style.Contains(fsStrikeOut));
  win->Handle()->setFont(font);
}

void TControl::SetCursor(TCursor Value) {
  if (FCursor == Value) return;
  FCursor = Value;
  ApplyCursor();
  Perform(CM_CURSORCHANGED);
}

void TControl::ApplyCursor() {
  if (auto* win = dynamic_cast<TWinControl*>(this); win && win->HandleAllocated()) {
    // crDefault unsets the widget's own cursor, so Qt shows the parent widget's cursor.
    if (FCursor == crDefault)
      win->Handle()->unsetCursor();
    else
      win->Handle()->setCursor(CursorShape(FCursor));
  }
}

// A graphic control has no widget and paints on its parent's, offset by its position plus the
// parent's border inset. There is no widget before the parent has one, so Invalidate then does
// nothing.
QWidget* TControl::PaintWidget(TPoint& Offset) const {
  if (!FParent || !FParent->HandleAllocated()) return nullptr;
  const int inset = FParent->BorderInset();
  Offset = TPoint{FLeft + inset, FTop + inset};
  return FParent->FWidget;
}

void TControl::Invalidate() {
  TPoint offset;
  // Only the control's own rectangle of the parent widget is scheduled for repaint.
  if (QWidget* w = PaintWidget(offset)) w->update(offset.X, offset.Y, FWidth, FHeight);
}

void TControl::Update() {
  // Repaints the parent's widget at once, which includes this control's pending area.
  if (FParent) FParent->Update();
}

void TControl::Repaint() {
  Invalidate();
  Update();
}

void TControl::BringToFront() {
  // Clamped to the last index: the end of the list is painted last and found first by
  // ControlAtPos.
  SetZOrderPosition(std::numeric_limits<int>::max());
}
void TControl::SendToBack() {
  SetZOrderPosition(0);
}

void TControl::SetZOrderPosition(int Position) {
  if (!FParent) return;
  auto& list = FParent->FControls;
  auto it = std::find(list.begin(), list.end(), this);
  const int count = static_cast<int>(list.size());
  // With 3 controls, INT_MAX becomes index 2 and -5 becomes 0.
  Position = std::clamp(Position, 0, count - 1);
  if (it - list.begin() == Position) return;
  list.erase(it);
  list.insert(list.begin() + Position, this);
  if (auto* win = dynamic_cast<TWinControl*>(this); win && win->HandleAllocated()) {
    // Qt stacks siblings by their own order: restack every windowed sibling in list order.
    for (TControl* c : list)
      if (auto* w = dynamic_cast<TWinControl*>(c); w && w->HandleAllocated()) w->FWidget->raise();
  }
  Invalidate();
}

void TControl::ChangeScale(int M, int D) {
  if (M == D) return;
  // Edges are scaled rather than sizes, so controls sharing an edge stay touching after rounding;
  // Left 10 and Width 20 at 3/2 give Left 15 and Width 30.
  SetBounds(MulDiv(FLeft, M, D), MulDiv(FTop, M, D),
            MulDiv(FLeft + FWidth, M, D) - MulDiv(FLeft, M, D),
            MulDiv(FTop + FHeight, M, D) - MulDiv(FTop, M, D));
  // Only a font of its own is scaled; an inherited font follows the parent's.
  if (!FParentFont) FFont->SetSize(MulDiv(FFont->Size(), M, D));
}

void TControl::Click() {
  OnClick(this);
}
void TControl::DblClick() {
  OnDblClick(this);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  OnMouseDown(this, Button, Shift, X, Y);
}
void TControl::MouseMove(TShiftState Shift, int X, int Y) {
  OnMouseMove(this, Shift, X, Y);
}
void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  OnMouseUp(this, Button, Shift, X, Y);
}

void TControl::Resize() {
  // Suppressed while the component is loading, so OnResize does not fire for sizes read from a
  // stream.
  if (ComponentState().Contains(csLoading)) return;
  OnResize(this);
}

void TControl::RequestAlign() {
  if (FParent) FParent->AlignControl(this);
}

void TControl::BeginDrag(bool Immediate, int Threshold) {
  // Ignored at design time; the drag starts at the cursor position WndProc recorded from this
  // control's latest mouse message.
  if (IsDesigning()) return;
  TDragManager::Instance().Begin(this, Immediate, Threshold, Screen()->CursorPos());
}

void TControl::EndDrag(bool Drop) {
  auto& drag = TDragManager::Instance();
  // Only the control that is the drag source can end the drag.
  if (drag.Dragging(this)) drag.Finish(Drop, Screen()->CursorPos());
}

bool TControl::Dragging() const {
  return TDragManager::Instance().Dragging(this);
}

void TControl::DoStartDrag(TDragObject*& DragObject) {
  OnStartDrag(this, DragObject);
}

void TControl::DoEndDrag(TObject* Target, int X, int Y) {
  OnEndDrag(this, Target, X, Y);
}

void TControl::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) {
  // Without OnDragOver a control refuses every drag; with a handler, Accept starts true and the
  // handler may clear it.
  Accept = false;
  if (OnDragOver) {
    Accept = true;
    OnDragOver(this, Source, X, Y, State, Accept);
  }
}

void TControl::DragDrop(TObject* Source, int X, int Y) {
  OnDragDrop(this, Source, X, Y);
}

std::intptr_t TControl::Perform(unsigned Msg, std::intptr_t WParam, std::intptr_t LParam) {
  // Handled synchronously through WndProc; the result starts at 0 unless a handler sets it.
  TMessage message{Msg, WParam, LParam, 0};
  WndProc(message);
  return message.Result;
}

void TControl::Dispatch(TMessage& Message) {
  // Goes through WndProc, so designer routing, drag handling and mouse state apply to dispatched
  // messages as well.
  WndProc(Message);
}

void TControl::WndProc(TMessage& Message) {
  // At design time the form's designer sees mouse and key messages first and may consume them.
  if (IsDesigning() && (IsMouseMessage(Message.Msg) || IsKeyMessage(Message.Msg))) {
    TCustomForm* form = GetParentForm(this);
    if (form && form->Designer() && form->Designer()->IsDesignMsg(this, Message)) return;
  }
  if (IsMouseMessage(Message.Msg)) {
    // Mouse points arrive in client coordinates; the screen position is recorded as the cursor for
    // BeginDrag and EndDrag.
    const TPoint screenPos = ClientToScreen(LParamToPoint(Message.LParam));
    Screen()->SetCursorPos(screenPos);
    auto& drag = TDragManager::Instance();
    // While this control is the drag source, mouse moves feed the drag and never reach MouseMove;
    // a left release finishes the drag.
    if (drag.Dragging(this)) {
      if (Message.Msg == WM_MOUSEMOVE) {
        drag.MouseMoved(screenPos);
        return;
      }
      if (Message.Msg == WM_LBUTTONUP) {
        const bool dragged = drag.Started();
        drag.Finish(true, screenPos);
        // A press and release that never became a drag is a click: the release goes on.
        if (dragged) {
          FControlState.Exclude(csLButtonDown);
          return;
        }
      }
    }
    // Without csDoubleClicks, a double click arrives as a plain press; this relies on each
    // button's double-click message lying the same distance after its button-down message.
    if (!FControlStyle.Contains(csDoubleClicks)) {
      if (Message.Msg == WM_LBUTTONDBLCLK || Message.Msg == WM_RBUTTONDBLCLK ||
          Message.Msg == WM_MBUTTONDBLCLK)
        Message.Msg -= WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
    }
    switch (Message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // With dmAutomatic, a left press that PressStartsAutoDrag accepts starts an immediate drag
      // and is consumed, so neither csLButtonDown nor MouseDown follows.
      if (FDragMode == dmAutomatic && !IsDesigning() && PressStartsAutoDrag()) {
        TDragManager::Instance().Begin(this, true, -1, screenPos);
        return;
      }
      FControlState.Include(csLButtonDown);
      break;
    case WM_LBUTTONUP:
      FControlState.Exclude(csLButtonDown);
      break;
    default:
      break;
    }
  }
  // The message map (see Messages) picks the handler for the message.
  TComponent::Dispatch(Message);
}

void TControl::Messages(TMessageMap<TControl>& M) {
  for (unsigned msg : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, WM_RBUTTONUP,
                       WM_RBUTTONDBLCLK, WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK})
    M.On(msg, &TControl::WMMouseButton);
  M.On(WM_MOUSEMOVE, &TControl::WMMouseMove);
  M.On(CM_PARENTFONTCHANGED, &TControl::CMParentFontChanged);
  M.On(CM_PARENTCOLORCHANGED, &TControl::CMParentColorChanged);
  M.On(CM_PARENTSHOWHINTCHANGED, &TControl::CMParentShowHintChanged);
  M.On(CM_DRAG, &TControl::CMDrag);
  M.On(CM_HITTEST, &TControl::CMHitTest);
  M.On(CM_FONTCHANGED, &TControl::CMInvalidate);
  // Colour, text, visibility and enabled changes repaint the control; TWinControl's map adds its
  // own handling for several of these.
  M.On(CM_COLORCHANGED, &TControl::CMInvalidate);
  M.On(CM_TEXTCHANGED, &TControl::CMInvalidate);
  M.On(CM_VISIBLECHANGED, &TControl::CMInvalidate);
  M.On(CM_ENABLEDCHANGED, &TControl::CMInvalidate);
}

void TControl::CMInvalidate(TMessage&) {
  Invalidate();
}

void TControl::WMMouseButton(TMessage& Message) {
  const TShiftState shift = MouseKeysToShift(Message.WParam);
  const int x = LParamX(Message.LParam);
  const int y = LParamY(Message.LParam);
  switch (Message.Msg) {
  case WM_LBUTTONDOWN:
    // csClicked marks a left press that may become a click; without csClickEvents a release never
    // calls Click.
    if (FControlStyle.Contains(csClickEvents)) FControlState.Include(csClicked);
    MouseDown(mbLeft, shift, x, y);
    break;
  case WM_LBUTTONDBLCLK:
    if (FControlStyle.Contains(csClickEvents)) {
      const TComponentRef<TControl> self(this);
      // OnDblClick may free the control; then no MouseDown follows.
      DblClick();
      if (!self.Get()) return;
    }
    MouseDown(mbLeft, shift + TShiftState{ssDouble}, x, y);
    break;
  case WM_LBUTTONUP:
    // A click needs the press on this control and the release inside the client rectangle; on a
    // 50x20 control a release at (50,5) is outside, since Right is exclusive.
    if (FControlState.Contains(csClicked)) {
      FControlState.Exclude(csClicked);
      const TRect r = ClientRect();
      if (x >= r.Left && y >= r.Top && x < r.Right && y < r.Bottom) {
        // A click handler may free the control (or its form): then there is no mouse-up.
        const TComponentRef<TControl> self(this);
        Click();
        if (!self.Get()) return;
      }
    }
    MouseUp(mbLeft, shift, x, y);
    break;
  case WM_RBUTTONDOWN:
    MouseDown(mbRight, shift, x, y);
    break;
  case WM_RBUTTONDBLCLK:
    MouseDown(mbRight, shift + TShiftState{ssDouble}, x, y);
    break;
  case WM_RBUTTONUP:
    MouseUp(mbRight, shift, x, y);
    break;
  case WM_MBUTTONDOWN:
    MouseDown(mbMiddle, shift, x, y);
    break;
  case WM_MBUTTONDBLCLK:
    MouseDown(mbMiddle, shift + TShiftState{ssDouble}, x, y);
    break;
  case WM_MBUTTONUP:
    MouseUp(mbMiddle, shift, x, y);
    break;
  default:
    break;
  }
}

void TControl::WMMouseMove(TMessage& Message) {
  MouseMove(MouseKeysToShift(Message.WParam), LParamX(Message.LParam), LParamY(Message.LParam));
}

void TControl::CMParentFontChanged(TMessage&) {
  if (!FParentFont || !FParent) return;
  // FSettingParentFont keeps FontChanged from ending the inheritance while the parent's font is
  // copied; the catch clears it again if Assign throws.
  FSettingParentFont = true;
  try {
    FFont->Assign(FParent->Font());
  } catch (...) {
    FSettingParentFont = false;
    throw;
  }
  FSettingParentFont = false;
}

void TControl::CMParentColorChanged(TMessage&) {
  if (!FParentColor || !FParent) return;
  SetColor(FParent->Color());
  // SetColor cleared the flag, so it is set back.
  FParentColor = true;
}

void TControl::CMParentShowHintChanged(TMessage&) {
  if (!FParentShowHint || !FParent) return;
  SetShowHint(FParent->ShowHint());
  FParentShowHint = true;
}

void TControl::CMHitTest(TMessage& Message) {
  // Every point inside the bounds hits by default; ControlAtPos asks each candidate this through
  // CM_HITTEST.
  Message.Result = 1;
}

void TControl::CMDrag(TMessage& Message) {
  DoDragMsg(Message);
}

void TControl::DoDragMsg(TMessage& Message) {
  auto* rec = reinterpret_cast<TDragRec*>(Message.LParam);
  // A message without a record or drag object is ignored.
  if (!rec || !rec->Source) return;
  TObject* source = rec->Source->SourceObject();
  const TPoint p = ScreenToClient(rec->Pos);
  switch (static_cast<TDragMessage>(Message.WParam)) {
  case dmDragEnter:
  case dmDragLeave:
  case dmDragMove: {
    static constexpr std::array<TDragState, 3> states{dsDragEnter, dsDragLeave, dsDragMove};
    bool accept = false;
    // Indexes the table by WParam, so dmDragEnter, dmDragLeave and dmDragMove must have the values
    // 0, 1 and 2 in that order.
    DragOver(source, p.X, p.Y, states[static_cast<std::size_t>(Message.WParam)], accept);
    Message.Result = accept ? 1 : 0;
    break;
  }
  case dmDragDrop:
    DragDrop(source, p.X, p.Y);
    break;
  case dmFindTarget:
    // The result carries this control's address as the target.
    Message.Result = reinterpret_cast<std::intptr_t>(this);
    break;
  default:
    break;
  }
}

TComponent* TControl::GetParentComponent() const {
  return FParent;
}

void TControl::SetParentComponent(TComponent* Value) {
  // A null parent detaches; a parent that is not a windowed control throws EInvalidOperation.
  if (!Value) {
    SetParent(nullptr);
    return;
  }
  auto* parent = dynamic_cast<TWinControl*>(Value);
  if (!parent)
    throw EInvalidOperation(
        QStringLiteral("Control %1 cannot be placed on %2, which is not a windowed control")
            .arg(Name(), Value->Name()));
  SetParent(parent);
}

void TControl::SetName(const QString& Value) {
  const auto* ownerControl = dynamic_cast<const TControl*>(Owner());
  // The caption follows the name only while they are equal and nothing is loading: with Name and
  // Text both Button1, renaming to OkButton sets Text too; after Text was changed to OK it stays.
  // If TComponent::SetName throws, the caption is left as it was.
  const bool changeText = FControlStyle.Contains(csSetCaption) &&
                          !ComponentState().Contains(csLoading) && Name() == GetText() &&
                          (!ownerControl || !ownerControl->ComponentState().Contains(csLoading));
  TComponent::SetName(Value);
  if (changeText) SetText(Value);
}

void TControl::Loaded() {
  TComponent::Loaded();
  // Inheritance skipped while reading (see InsertControl and SetParentFont) is applied now, before
  // the parent realigns.
  if (FParent) {
    if (FParentColor) Perform(CM_PARENTCOLORCHANGED);
    if (FParentFont) Perform(CM_PARENTFONTCHANGED);
    if (FParentShowHint) Perform(CM_PARENTSHOWHINTCHANGED);
  }
  RequestAlign();
}

namespace {

// Maps cursor values to their names, so form files can store Cursor by name.
constexpr TIdentMapEntry CursorNames[] = {
    {crDefault, "crDefault"},     {crNone, "crNone"},           {crArrow, "crArrow"},
    {crCross, "crCross"},         {crIBeam, "crIBeam"},         {crSizeNESW, "crSizeNESW"},
    {crSizeNS, "crSizeNS"},       {crSizeNWSE, "crSizeNWSE"},   {crSizeWE, "crSizeWE"},
    {crUpArrow, "crUpArrow"},     {crHourGlass, "crHourGlass"}, {crDrag, "crDrag"},
    {crNoDrop, "crNoDrop"},       {crHSplit, "crHSplit"},       {crVSplit, "crVSplit"},
    {crMultiDrag, "crMultiDrag"}, {crSQLWait, "crSQLWait"},     {crNo, "crNo"},
    {crAppStart, "crAppStart"},   {crHelp, "crHelp"},           {crHandPoint, "crHandPoint"},
    {crSizeAll, "crSizeAll"},
};

} // namespace

const TIntegerIdents& CursorIdents() {
  // Registered on the first call only; later calls return the same table.
  static const TIntegerIdents& idents = RegisterIntegerConsts(
      QStringLiteral("TCursor"),
      [](const QString& ident, std::int64_t& value) {
        return IdentToInt(ident, value, CursorNames);
      },
      [](std::int64_t value, QString& ident) { return IntToIdent(value, ident, CursorNames); });
  return idents;
}

void TControl::Publish(TPublisher<TControl>& P) {
  P.Property("Left", &TControl::Left, &TControl::SetLeft);
  P.Property("Top", &TControl::Top, &TControl::SetTop);
  P.Property("Width", &TControl::Width, &TControl::SetWidth);
  P.Property("Height", &TControl::Height, &TControl::SetHeight);
  // Published with crDefault as its default and written through the cursor names.
  P.Property("Cursor", &TControl::Cursor, &TControl::SetCursor)
      .Default(crDefault)
      .Idents(CursorIdents());
  P.Property("Hint", &TControl::Hint, &TControl::SetHint);
}

TCustomForm* GetParentForm(const TControl* Control) {
  const TControl* c = Control;
  // Walks up to the outermost parent; the result is null when that control is not a form.
  while (c && c->Parent())
    c = c->Parent();
  return dynamic_cast<TCustomForm*>(const_cast<TControl*>(c));
}

// ---------------------------------------------------------------------------------------------
// TWinControl

TWinControl::TWinControl(TComponent* AOwner)
    : TControl(AOwner), FBrush(std::make_unique<TBrush>()) {
  // The background brush starts out in the control's colour; WMEraseBkgnd refreshes it before each
  // fill.
  FBrush->SetColor(Color());
}

TWinControl::~TWinControl() {
  // Destroying has left the parent already, unless the control was deleted directly: then
  // leave it while this is still a TWinControl (its tab list holds it as one).
  if (FParent) FParent->RemoveControl(this);
  // Children that nobody else frees (controls without owner) go with their parent.
  while (!FControls.empty()) {
    // Removed from the back, where RemoveControl's reverse search finds them first; owned children
    // are left for their owner to free.
    TControl* child = FControls.back();
    RemoveControl(child);
    if (!child->Owner()) TComponentDeleter{}(child);
  }
  // Runs after every child has been removed, so only this control's own widget remains.
  DestroyHandle();
}

TControl* TWinControl::Controls(int Index) const {
  // Throws EListError for an index outside 0..ControlCount()-1.
  if (Index < 0 || Index >= ControlCount())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
  return FControls[static_cast<std::size_t>(Index)];
}

void TWinControl::InsertControl(TControl* AControl) {
  if (!AControl) throw EInvalidOperation(QStringLiteral("Cannot insert a nil control"));
  if (AControl->FParent)
    throw EInvalidOperation(
        QStringLiteral("Control '%1' already has a parent").arg(AControl->Name()));
  // A new control goes to the end: topmost in z-order and, when windowed, last in tab order.
  FControls.push_back(AControl);
  AControl->FParent = this;
  auto* win = dynamic_cast<TWinControl*>(AControl);
  if (win) FTabList.push_back(win);
  // While the control is being read, inheritance is left to Loaded.
  if (!AControl->ComponentState().Contains(csReading)) {
    if (AControl->FParentColor) AControl->Perform(CM_PARENTCOLORCHANGED);
    if (AControl->FParentFont) AControl->Perform(CM_PARENTFONTCHANGED);
    if (AControl->FParentShowHint) AControl->Perform(CM_PARENTSHOWHINTCHANGED);
  }
  // A windowed child gets its widget at once when the parent already has one; otherwise it is made
  // with the parent's.
  if (win && HandleAllocated()) win->CreateHandle();
  AControl->Invalidate();
  // LParam 1 announces an inserted control; RemoveControl sends 0.
  Perform(CM_CONTROLCHANGE, reinterpret_cast<std::intptr_t>(AControl), 1);
  AlignControl(AControl);
}

void TWinControl::RemoveControl(TControl* AControl) {
  // From the end: controls are freed last to first.
  auto it = std::find(FControls.rbegin(), FControls.rend(), AControl);
  if (it == FControls.rend()) return;
  // A parent being destroyed neither announces removals nor realigns for them.
  if (!ComponentState().Contains(csDestroying))
    Perform(CM_CONTROLCHANGE, reinterpret_cast<std::intptr_t>(AControl), 0);
  AControl->Invalidate();
  if (auto* win = dynamic_cast<TWinControl*>(AControl)) {
    // A removed windowed child loses its widget and its place in the tab order.
    win->DestroyHandle();
    FTabList.erase(std::remove(FTabList.begin(), FTabList.end(), win), FTabList.end());
  }
  it = std::find(FControls.rbegin(), FControls.rend(), AControl);
  FControls.erase(std::next(it).base());
  AControl->FParent = nullptr;
  if (!ComponentState().Contains(csDestroying)) Realign();
}

bool TWinControl::ContainsControl(const TControl* Control) const {
  // Walks up from Control, so the control itself counts as contained.
  for (const TControl* c = Control; c; c = c->Parent())
    if (c == this) return true;
  return false;
}

TControl* TWinControl::ControlAtPos(TPoint P, bool AllowDisabled, bool AllowWinControls) const {
  // Searched from the end, so the topmost control at a point wins.
  for (auto it = FControls.rbegin(); it != FControls.rend(); ++it) {
    TControl* c = *it;
    const bool win = dynamic_cast<TWinControl*>(c) != nullptr;
    if (win && !AllowWinControls) continue;
    const bool visible =
        c->Visible() || (c->IsDesigning() && !c->ControlStyle().Contains(csNoDesignVisible));
    if (!visible || (!c->Enabled() && !AllowDisabled)) continue;
    // Right and bottom edges are exclusive.
    if (P.X < c->Left() || P.Y < c->Top() || P.X >= c->Left() + c->Width() ||
        P.Y >= c->Top() + c->Height())
      continue;
    const TPoint local{P.X - c->Left(), P.Y - c->Top()};
    // The hit test gets the point in the child's coordinates.
    if (c->Perform(CM_HITTEST, 0, PointToLParam(local.X, local.Y)) != 0) return c;
  }
  return nullptr;
}

TControl* TWinControl::FindChildControl(const QString& ControlName) const {
  // Only direct children are searched, with case-insensitive names; the first match in z-order
  // wins.
  for (TControl* c : FControls)
    if (c->Name().compare(ControlName, Qt::CaseInsensitive) == 0) return c;
  return nullptr;
}

void TWinControl::Broadcast(TMessage& Message) {
  // Iterates over a copy, skipping children a handler removed meanwhile, and stops at the first
  // non-zero result.
  const std::vector<TControl*> controls = FControls;
  for (TControl* c : controls) {
    if (std::find(FControls.begin(), FControls.end(), c) == FControls.end()) continue;
    c->WndProc(Message);
    if (Message.Result != 0) return;
  }
}

void TWinControl::NotifyControls(unsigned Msg) {
  // LParam carries this parent.
  TMessage message{Msg, 0, reinterpret_cast<std::intptr_t>(this), 0};
  Broadcast(message);
}

void TWinControl::DisableAlign() {
  // Nested calls count up; alignment resumes only when every DisableAlign has been matched.
  ++FAlignLevel;
}

void TWinControl::EnableAlign() {
  assert(FAlignLevel > 0);
  // Reaching zero realigns only if a request was deferred meanwhile.
  if (--FAlignLevel == 0 && FControlState.Contains(csAlignmentNeeded)) Realign();
}

void TWinControl::Realign() {
  AlignControl(nullptr);
}

void TWinControl::AlignControl(TControl* AControl) {
  if (ComponentState().Contains(csDestroying)) return;
  // While disabled or loading the request is only recorded; EnableAlign or Loaded carries it out
  // later.
  if (FAlignLevel > 0 || ComponentState().Contains(csLoading)) {
    FControlState.Include(csAlignmentNeeded);
    return;
  }
  // Alignment stays disabled while children are placed, so their SetBounds calls only mark
  // csAlignmentNeeded; clearing that mark before EnableAlign drops those requests instead of
  // aligning again.
  DisableAlign();
  try {
    TRect rect = ClientRect();
    AdjustClientRect(rect);
    AlignControls(AControl, rect);
  } catch (...) {
    FControlState.Exclude(csAlignmentNeeded);
    EnableAlign();
    throw;
  }
  FControlState.Exclude(csAlignmentNeeded);
  EnableAlign();
}

void TWinControl::AdjustClientRect(TRect&) const {}

bool TWinControl::AlignsOnly(const TControl* AControl) const {
  // A child without Align, while no alignment is pending, moves nothing else, so no layout is
  // needed.
  return AControl && AControl->Parent() == this && AControl->Align() == alNone &&
         !FControlState.Contains(csAlignmentNeeded);
}

void TWinControl::AlignControls(TControl* AControl, TRect& Rect) {
  if (AlignsOnly(AControl)) return;
  // Each kind in turn, top edges first; within a kind the control nearest its edge goes first
  // (ties keep the z-order, the control being aligned ahead of its equals).
  auto before = [](const TControl* a, const TControl* b, TAlign align) {
    switch (align) {
    case alTop:
      return a->Top() < b->Top();
    case alBottom:
      return a->Top() + a->Height() >= b->Top() + b->Height();
    case alLeft:
      return a->Left() < b->Left();
    case alRight:
      return a->Left() + a->Width() >= b->Left() + b->Width();
    default:
      return false;
    }
  };
  // Two alTop controls at Top 30 and Top 0 are placed with the Top 0 one first, so their order on
  // screen is kept.
  for (TAlign align : {alTop, alBottom, alLeft, alRight, alClient}) {
    std::vector<TControl*> list;
    if (AControl && AControl->Parent() == this && AControl->Align() == align &&
        AlignsVisible(AControl))
      list.push_back(AControl);
    for (TControl* c : FControls) {
      if (c == AControl || c->Align() != align || !AlignsVisible(c)) continue;
      auto pos = list.begin();
      while (pos != list.end() && !before(c, *pos, align))
        ++pos;
      list.insert(pos, c);
    }
    for (TControl* c : list) {
      const int w = c->Width();
      const int h = c->Height();
      switch (align) {
      case alTop:
        c->SetBounds(Rect.Left, Rect.Top, Rect.Width(), h);
        // Each placed control takes its space from the remaining rectangle: in a 200x100 client
        // area an alTop control of height 20 and an alBottom one of height 10 leave the alClient
        // control at (0,20), 200x70.
        Rect.Top += c->Height();
        break;
      case alBottom:
        c->SetBounds(Rect.Left, Rect.Bottom - h, Rect.Width(), h);
        Rect.Bottom -= c->Height();
        break;
      case alLeft:
        c->SetBounds(Rect.Left, Rect.Top, w, Rect.Height());
        Rect.Left += c->Width();
        break;
      case alRight:
        c->SetBounds(Rect.Right - w, Rect.Top, w, Rect.Height());
        Rect.Right -= c->Width();
        break;
      case alClient:
        c->SetBounds(Rect.Left, Rect.Top, Rect.Width(), Rect.Height());
        break;
      default:
        break;
      }
    }
  }
}

TRect TWinControl::ClientRect() const {
  // The inset is taken on every side and the size never goes below 0: Width 10 with inset 6 gives
  // 0.
  const int inset = BorderInset();
  return Rect(0, 0, std::max(Width() - 2 * inset, 0), std::max(Height() - 2 * inset, 0));
}

TPoint TWinControl::ClientOrigin() const {
  const int inset = BorderInset();
  TPoint p = TControl::ClientOrigin();
  // A window stands where its frame was placed; its inside begins below the title bar.
  if (!Parent() && FWidget && FWidget->isVisible()) {
    const QPoint inside = FWidget->geometry().topLeft();
    p = TPoint{inside.x(), inside.y()};
  }
  return TPoint{p.X + inset, p.Y + inset};
}

QWidget* TWinControl::Handle() {
  if (!FWidget) {
    // The parent's widget comes first, so this widget has a parent widget; creating the parent's
    // may already create this one through its tab list, hence the second check.
    if (FParent) FParent->HandleNeeded();
    if (!FWidget) CreateHandle();
  }
  return FWidget;
}

void TWinControl::CreateHandle() {
  if (FWidget) return;
  // Only a form may exist without a parent; other parentless controls throw.
  if (!FParent && !dynamic_cast<TCustomForm*>(this))
    throw EInvalidOperation(QStringLiteral("Control '%1' has no parent window").arg(Name()));
  EnsureWidgetApplication();
  FControlState.Include(csCreating);
  FWidget = CreateWidget(FParent ? FParent->FWidget : nullptr);
  UpdateWidgetBounds();
  FWidget->setEnabled(Enabled());
  FControlState.Exclude(csCreating);
  ApplyCursor();
  ApplyHint();
  ApplyFont();
  WidgetCreated();
  // Children are created after this widget, since they need it as their parent widget.
  for (TWinControl* child : FTabList)
    child->CreateHandle();
  // Only child widgets are shown here; a top-level widget's visibility is not set here.
  if (FParent) FWidget->setVisible(Visible());
}

QWidget* TWinControl::CreateWidget(QWidget* ParentWidget) {
  auto* widget = new TControlWidget(this, ParentWidget);
  // Tab stops take focus by tab and by click, other controls by click only.
  widget->setFocusPolicy(FTabStop ? Qt::StrongFocus : Qt::ClickFocus);
  return widget;
}

void TWinControl::DestroyHandle() {
  if (!FWidget) return;
  FControlState.Include(csDestroyingHandle);
  // Children's widgets go first, while this widget still exists.
  for (TWinControl* child : FTabList)
    child->DestroyHandle();
  WidgetDestroying();
  QWidget* widget = FWidget;
  // Cleared before the widget goes, so code reached during teardown finds no handle.
  FWidget = nullptr;
  auto* bridge = dynamic_cast<TControlWidget*>(widget);
  if (bridge) bridge->Detach();
  if ((bridge && bridge->InEvent()) || InGuardedEntry()) {
    // One of its handlers or signals may still be running (an edit's OnChange freeing the edit
    // runs inside the QLineEdit's key handling): detach it from its parent (which may go at
    // once) and let Qt delete it once it is back in its event loop.
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
  } else {
    delete widget;
  }
  FControlState.Exclude(csDestroyingHandle);
}

void TWinControl::UpdateWidgetBounds() {
  // Skipped while FSyncingFromWidget is set, so bounds taken from the widget are not pushed back
  // to it.
  if (!FWidget || FSyncingFromWidget) return;
  if (FParent) {
    const int inset = FParent->BorderInset();
    // A child widget sits inside the parent's border inset.
    FWidget->setGeometry(Left() + inset, Top() + inset, Width(), Height());
  } else {
    // A window is placed by its frame, so that Left and Top 0 keep its title bar on the screen
    // under a window manager; Width and Height are its inside.
    FWidget->resize(Width(), Height());
    FWidget->move(Left(), Top());
  }
}

void TWinControl::ShowWidget() {
  if (FWidget) FWidget->setVisible(Visible());
}

QWidget* TWinControl::PaintWidget(TPoint& Offset) const {
  // A windowed control paints on its own widget at offset 0.
  Offset = TPoint{};
  return FWidget;
}

void TWinControl::BoundsChanged(bool Moved, bool Sized) {
  UpdateWidgetBounds();
  if (Moved) Perform(WM_MOVE, 0, PointToLParam(Left(), Top()));
  // WM_SIZE carries the client size; WMSize realigns and fires Resize, so the base Resize call is
  // not used here.
  if (Sized) Perform(WM_SIZE, SIZE_RESTORED, PointToLParam(ClientWidth(), ClientHeight()));
}

void TWinControl::Invalidate() {
  if (FWidget) FWidget->update();
}

void TWinControl::Update() {
  if (FWidget) FWidget->repaint();
}

void TWinControl::ChangeScale(int M, int D) {
  if (M == D) return;
  // Children are scaled before this control with alignment held off, so the layout is redone at
  // most once at the end.
  DisableAlign();
  try {
    for (TControl* c : std::vector<TControl*>(FControls))
      c->ChangeScale(M, D);
    TControl::ChangeScale(M, D);
  } catch (...) {
    EnableAlign();
    throw;
  }
  EnableAlign();
}

void TWinControl::SetEnabled(bool Value) {
  TControl::SetEnabled(Value);
  if (FWidget) FWidget->setEnabled(Value);
}

int TWinControl::TabOrder() const {
  // The index in the parent's tab list, or -1 without a parent.
  if (!FParent) return -1;
  const auto& list = FParent->FTabList;
  return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

void TWinControl::SetTabOrder(int Value) {
  if (!FParent) return;
  auto& list = FParent->FTabList;
  auto it = std::find(list.begin(), list.end(), this);
  list.erase(it);
  // Clamped after removal: among 3 windowed siblings, 10 puts this control last, at 2.
  Value = std::clamp(Value, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + Value, this);
}

void TWinControl::SetTabStop(bool Value) {
  if (FTabStop == Value) return;
  FTabStop = Value;
  // Changing the tab stop also changes the widget's focus policy (see CreateWidget).
  if (FWidget) FWidget->setFocusPolicy(Value ? Qt::StrongFocus : Qt::ClickFocus);
  Perform(CM_TABSTOPCHANGED);
}

std::vector<TWinControl*> TWinControl::TabList() const {
  return FTabList;
}

bool TWinControl::CanFocus() const {
  // The whole chain must be visible and enabled, and its root a form.
  for (const TControl* c = this; c; c = c->Parent())
    if (!c->Visible() || !c->Enabled()) return false;
  return GetParentForm(this) != nullptr;
}

bool TWinControl::Focused() const {
  TCustomForm* form = GetParentForm(this);
  return form && form->ActiveControl() == this;
}

void TWinControl::SetFocus() {
  TCustomForm* form = GetParentForm(this);
  // Without a form nothing happens; a control that cannot take focus throws.
  if (!form) return;
  if (!CanFocus())
    throw EInvalidOperation(QStringLiteral("Cannot focus a disabled or invisible window"));
  form->SetActiveControl(this);
}

TWinControl* TWinControl::FindNextControl(TWinControl* CurControl, bool GoForward,
                                          bool CheckTabStop, bool CheckParent) const {
  // Every focusable descendant in tab order, depth first.
  std::vector<TWinControl*> all;
  std::function<void(const TWinControl*)> collect = [&](const TWinControl* w) {
    for (TWinControl* c : w->FTabList) {
      all.push_back(c);
      collect(c);
    }
  };
  collect(this);
  if (all.empty()) return nullptr;
  const int count = static_cast<int>(all.size());
  int start = static_cast<int>(std::find(all.begin(), all.end(), CurControl) - all.begin());
  // An unknown current control starts at one end: going forward the first step wraps to index 0,
  // going backward it reaches the last control.
  if (start == count) start = GoForward ? count - 1 : 0;
  int i = start;
  for (int n = 0; n < count; ++n) {
    i = GoForward ? (i + 1) % count : (i + count - 1) % count;
    TWinControl* c = all[static_cast<std::size_t>(i)];
    if (c == CurControl) continue;
    // Candidates are skipped unless they take focus and, when asked, have the tab stop set and are
    // direct children.
    if ((!CheckTabStop || c->TabStop()) && (!CheckParent || c->Parent() == this) && c->CanFocus())
      return c;
  }
  return nullptr;
}

void TWinControl::SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop) {
  // Any descendant may be chosen, not only direct children.
  if (TWinControl* next = FindNextControl(CurControl, GoForward, CheckTabStop, false))
    next->SetFocus();
}

void TWinControl::ScrollBy(int DeltaX, int DeltaY) {
  DisableAlign();
  for (TControl* c : std::vector<TControl*>(FControls))
    c->SetBounds(c->Left() + DeltaX, c->Top() + DeltaY, c->Width(), c->Height());
  // Alignment requests raised by the moves are dropped, so aligned children are not put back in
  // place.
  FControlState.Exclude(csAlignmentNeeded);
  EnableAlign();
  Invalidate();
}

void TWinControl::PaintTo(TDeviceContext& Dc, int X, int Y) {
  // Paints at (X,Y) on any device context, clipped to this control: the frame, then the client
  // area offset by the inset, then each visible windowed child at its own position. Windowed
  // children are drawn after graphic ones, over them.
  const int saved = Dc.SaveDC();
  Dc.OffsetWindowOrgEx(-X, -Y);
  Dc.IntersectClipRect(0, 0, Width(), Height());
  PaintNonClient(Dc);
  const int inset = BorderInset();
  Dc.OffsetWindowOrgEx(-inset, -inset);
  const TRect client = ClientRect();
  Dc.IntersectClipRect(client.Left, client.Top, client.Right, client.Bottom);
  PaintHandler(Dc);
  for (TControl* c : FControls) {
    auto* win = dynamic_cast<TWinControl*>(c);
    if (win && AlignsVisible(win)) win->PaintTo(Dc, win->Left(), win->Top());
  }
  Dc.RestoreDC(saved);
}

void TWinControl::PaintHandler(TDeviceContext& Dc) {
  // FPaint records the device context and its origins for TWindowDC; the guard restores the outer
  // state when painting ends, even on an exception, so nested paints stay correct.
  const TPaintState outer = FPaint;
  FPaint.Dc = &Dc;
  Dc.GetWindowOrgEx(&FPaint.WindowOrg);
  Dc.GetViewportOrgEx(&FPaint.ViewportOrg);
  struct TRestore {
    TWinControl* Control;
    TPaintState State;
    ~TRestore() { Control->FPaint = State; }
  } restore{this, outer};
  // Background, window and graphic children each run with their own saved context state, so
  // changes made by one do not leak into the next.
  const int saved = Dc.SaveDC();
  Perform(WM_ERASEBKGND, reinterpret_cast<std::intptr_t>(&Dc));
  Dc.RestoreDC(saved);
  const int saved2 = Dc.SaveDC();
  PaintWindow(Dc);
  Dc.RestoreDC(saved2);
  PaintControls(Dc);
}

void TWinControl::PaintWindow(TDeviceContext&) {}
void TWinControl::PaintNonClient(TDeviceContext&) {}

void TWinControl::PaintControls(TDeviceContext& Dc, TControl* First) {
  auto it = FControls.begin();
  // Painting can start at First; controls before it are skipped.
  if (First) it = std::find(FControls.begin(), FControls.end(), First);
  for (; it != FControls.end(); ++it) {
    auto* graphic = dynamic_cast<TGraphicControl*>(*it);
    if (!graphic || !AlignsVisible(graphic)) continue;
    TRect clip;
    Dc.GetClipBox(&clip);
    const TRect bounds = graphic->BoundsRect();
    // Graphic controls entirely outside the current clip box are skipped.
    if (bounds.Right <= clip.Left || bounds.Left >= clip.Right || bounds.Bottom <= clip.Top ||
        bounds.Top >= clip.Bottom)
      continue;
    const int saved = Dc.SaveDC();
    // Each graphic control paints with its top-left as origin and clipped to its own size.
    Dc.OffsetWindowOrgEx(-graphic->Left(), -graphic->Top());
    Dc.IntersectClipRect(0, 0, graphic->Width(), graphic->Height());
    graphic->PaintOn(Dc);
    Dc.RestoreDC(saved);
  }
}

void TWinControl::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  OnKeyDown(this, Key, Shift);
}
void TWinControl::KeyPress(QChar& Key) {
  OnKeyPress(this, Key);
}
void TWinControl::KeyUp(std::uint16_t& Key, TShiftState Shift) {
  OnKeyUp(this, Key, Shift);
}

bool TWinControl::DoKeyDown(std::uint16_t& Key, TShiftState Shift) {
  TCustomForm* form = GetParentForm(this);
  const TComponentRef<TWinControl> self(this);
  // The form's handler may free this control: the key is then used up.
  if (form && form != this && form->KeyPreview() && (form->DoKeyDown(Key, Shift) || !self.Get()))
    return true;
  if (!FControlStyle.Contains(csNoStdEvents)) {
    KeyDown(Key, Shift);
    // Setting Key to 0 in OnKeyDown marks the key as handled.
    if (Key == 0) return true;
  }
  return false;
}

bool TWinControl::DoKeyUp(std::uint16_t& Key, TShiftState Shift) {
  TCustomForm* form = GetParentForm(this);
  const TComponentRef<TWinControl> self(this);
  // The form's handler may free this control: the key is then used up.
  if (form && form != this && form->KeyPreview() && (form->DoKeyUp(Key, Shift) || !self.Get()))
    return true;
  if (!FControlStyle.Contains(csNoStdEvents)) {
    KeyUp(Key, Shift);
    if (Key == 0) return true;
  }
  return false;
}

bool TWinControl::DoKeyPress(QChar& Key) {
  TCustomForm* form = GetParentForm(this);
  const TComponentRef<TWinControl> self(this);
  // The form's handler may free this control: the key is then used up.
  if (form && form != this && form->KeyPreview() && (form->DoKeyPress(Key) || !self.Get()))
    return true;
  if (!FControlStyle.Contains(csNoStdEvents)) {
    KeyPress(Key);
    // Setting Key to a null character marks it as handled.
    if (Key.isNull()) return true;
  }
  return false;
}

void TWinControl::Messages(TMessageMap<TWinControl>& M) {
  M.On(WM_SIZE, &TWinControl::WMSize);
  M.On(WM_MOVE, &TWinControl::WMMove);
  M.On(WM_ERASEBKGND, &TWinControl::WMEraseBkgnd);
  M.On(WM_KEYDOWN, &TWinControl::WMKeyDown);
  M.On(WM_KEYUP, &TWinControl::WMKeyUp);
  M.On(WM_CHAR, &TWinControl::WMChar);
  M.On(CM_COLORCHANGED, &TWinControl::CMColorChanged);
  M.On(CM_FONTCHANGED, &TWinControl::CMFontChanged);
  M.On(CM_VISIBLECHANGED, &TWinControl::CMVisibleChanged);
  M.On(CM_ENABLEDCHANGED, &TWinControl::CMEnabledChanged);
  M.On(CM_SHOWHINTCHANGED, &TWinControl::CMShowHintChanged);
}

void TWinControl::WMSize(TMessage&) {
  // Realigns before OnResize, so the handler sees the children in their new places.
  Realign();
  Resize();
}

void TWinControl::WMMove(TMessage&) {}

void TWinControl::WMEraseBkgnd(TMessage& Message) {
  auto* dc = reinterpret_cast<TDeviceContext*>(Message.WParam);
  if (!dc) return;
  // An opaque control skips the fill unless it also has csParentBackground; the result is 1 either
  // way.
  if (!FControlStyle.Contains(csOpaque) || FControlStyle.Contains(csParentBackground)) {
    FBrush->SetColor(Color());
    dc->FillRect(ClientRect(), FBrush->Handle());
  }
  Message.Result = 1;
}

void TWinControl::WMKeyDown(TMessage& Message) {
  auto key = static_cast<std::uint16_t>(Message.WParam);
  // LParam carries the shift-state mask.
  const TShiftState shift = TShiftState::FromMask(static_cast<std::uint64_t>(Message.LParam));
  const TComponentRef<TWinControl> self(this);
  // A handled key, or a control freed by its handler, ends processing here.
  if (DoKeyDown(key, shift) || !self.Get()) {
    Message.Result = 1;
    return;
  }
  // Keys the control leaves alone go to the form as dialog keys (default and cancel buttons,
  // tabbing), unless the control wants them itself.
  if (key == VK_RETURN || key == VK_ESCAPE || key == VK_TAB) {
    const std::intptr_t code = Perform(WM_GETDLGCODE, key);
    // DLGC_WANTALLKEYS keeps all three keys, DLGC_WANTTAB only Tab.
    const bool wants = (code & DLGC_WANTALLKEYS) != 0 || (key == VK_TAB && (code & DLGC_WANTTAB));
    TCustomForm* form = GetParentForm(this);
    if (!wants && form && form->Perform(CM_DIALOGKEY, key, Message.LParam) != 0) Message.Result = 1;
  }
}

void TWinControl::WMKeyUp(TMessage& Message) {
  auto key = static_cast<std::uint16_t>(Message.WParam);
  const TShiftState shift = TShiftState::FromMask(static_cast<std::uint64_t>(Message.LParam));
  if (DoKeyUp(key, shift)) Message.Result = 1;
}

void TWinControl::WMChar(TMessage& Message) {
  // WParam carries one UTF-16 code unit.
  QChar key(static_cast<char16_t>(Message.WParam));
  if (DoKeyPress(key)) Message.Result = 1;
}

void TWinControl::CMColorChanged(TMessage&) {
  FBrush->SetColor(Color());
  Invalidate();
  // Children that inherit the colour follow it.
  NotifyControls(CM_PARENTCOLORCHANGED);
}

void TWinControl::CMFontChanged(TMessage&) {
  ApplyFont();
  Invalidate();
  // Children that inherit the font follow it.
  NotifyControls(CM_PARENTFONTCHANGED);
}

void TWinControl::CMVisibleChanged(TMessage&) {
  // A widget is created when the control is first shown on a parent that has one.
  if (FParent && FParent->HandleAllocated() && !FWidget && Visible()) CreateHandle();
  if (FWidget && FParent) FWidget->setVisible(Visible());
}

void TWinControl::CMEnabledChanged(TMessage&) {
  if (FWidget) FWidget->setEnabled(Enabled());
  Invalidate();
}

void TWinControl::CMShowHintChanged(TMessage&) {
  ApplyHint();
  NotifyControls(CM_PARENTSHOWHINTCHANGED);
}

void TWinControl::GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) {
  // Lists only the children owned by Root, in z-order; a copy is iterated in case Proc changes the
  // list.
  for (TControl* c : std::vector<TControl*>(FControls))
    if (c->Owner() == Root) Proc(c);
}

void TWinControl::SetChildOrder(TComponent* Child, int Order) {
  // Stream order becomes z-order; components that are not children of this control are ignored.
  if (auto* c = dynamic_cast<TControl*>(Child); c && c->Parent() == this)
    c->SetZOrderPosition(Order);
}

void TWinControl::ReadState(TReader& Reader) {
  // Alignment is held off while reading; requests made meanwhile are carried out by EnableAlign,
  // or deferred again while still loading.
  DisableAlign();
  try {
    TControl::ReadState(Reader);
  } catch (...) {
    FControlState.Exclude(csAlignmentNeeded);
    EnableAlign();
    throw;
  }
  EnableAlign();
}

void TWinControl::Loaded() {
  TControl::Loaded();
  // Still loading defers alignment to a later Loaded.
  if (!ComponentState().Contains(csLoading)) Realign();
}

void TWinControl::Publish(TPublisher<TWinControl>&) {}

// ---------------------------------------------------------------------------------------------
// TGraphicControl, TCustomControl, TControlCanvas

TGraphicControl::TGraphicControl(TComponent* AOwner)
    : TControl(AOwner), FCanvas(std::make_unique<TControlCanvas>()) {}

TGraphicControl::~TGraphicControl() = default;

TCanvas* TGraphicControl::Canvas() const {
  return FCanvas.get();
}

void TGraphicControl::PaintTo(TDeviceContext& Dc, int X, int Y) {
  // Paints itself only, at (X,Y) and clipped to its size.
  const int saved = Dc.SaveDC();
  Dc.OffsetWindowOrgEx(-X, -Y);
  Dc.IntersectClipRect(0, 0, Width(), Height());
  PaintOn(Dc);
  Dc.RestoreDC(saved);
}

void TGraphicControl::PaintOn(TDeviceContext& Dc) {
  // The device context reaches the WM_PAINT handler in WParam.
  Perform(WM_PAINT, reinterpret_cast<std::intptr_t>(&Dc));
}

void TGraphicControl::Messages(TMessageMap<TGraphicControl>& M) {
  M.On(WM_PAINT, &TGraphicControl::WMPaint);
}

void TGraphicControl::WMPaint(TMessage& Message) {
  auto* dc = reinterpret_cast<TDeviceContext*>(Message.WParam);
  if (!dc) return;
  // The canvas is bound to the context only while Paint runs, and released on an exception too.
  FCanvas->BeginPaint(dc);
  try {
    Paint();
  } catch (...) {
    FCanvas->EndPaint();
    throw;
  }
  FCanvas->EndPaint();
}

TCustomControl::TCustomControl(TComponent* AOwner)
    : TWinControl(AOwner), FCanvas(std::make_unique<TControlCanvas>()) {}

TCustomControl::~TCustomControl() = default;

TCanvas* TCustomControl::Canvas() const {
  return FCanvas.get();
}

void TCustomControl::PaintWindow(TDeviceContext& Dc) {
  // As for graphic controls: the canvas draws on the context only while Paint runs.
  FCanvas->BeginPaint(&Dc);
  try {
    Paint();
  } catch (...) {
    FCanvas->EndPaint();
    throw;
  }
  FCanvas->EndPaint();
}

TWindowDC::TWindowDC(TWinControl* Control) {
  const TWinControl::TPaintState& paint = Control->FPaint;
  // During a paint, the painting context is reused with the origins PaintHandler recorded, clipped
  // to the client area. Otherwise a measuring canvas at the screen's resolution is used.
  if (paint.Dc) {
    FDc = paint.Dc;
    FSaved = FDc->SaveDC();
    FDc->SetWindowOrgEx(paint.WindowOrg.X, paint.WindowOrg.Y);
    FDc->SetViewportOrgEx(paint.ViewportOrg.X, paint.ViewportOrg.Y);
    FDc->SelectClipRgn(0);
    const TRect client = Control->ClientRect();
    FDc->IntersectClipRect(client.Left, client.Top, client.Right, client.Bottom);
  } else {
    FMeasure = CreateMeasureCanvas(Screen()->PixelsPerInch());
    FDc = FMeasure->Handle();
  }
}

TWindowDC::~TWindowDC() {
  // Only the painting case saved a state to restore.
  if (FSaved) FDc->RestoreDC(FSaved);
}

TControlCanvas::TControlCanvas() = default;
TControlCanvas::~TControlCanvas() {
  SetHandle(nullptr);
}

void TControlCanvas::BeginPaint(TDeviceContext* Dc) {
  // A null context ends the paint.
  SetHandle(Dc);
  FPainting = Dc != nullptr;
}

void TControlCanvas::CreateHandle() {
  // Outside a paint the canvas draws on a measuring canvas at the screen's resolution, created
  // once and kept.
  if (!FMeasure) FMeasure = CreateMeasureCanvas(Screen()->PixelsPerInch());
  SetHandle(FMeasure->Handle());
}

namespace {
// Programs that link the controls can read form files naming them from the start.
const bool FormsClassesRegistered = (RegisterFormsClasses(), true);
} // namespace

void RegisterFormsClasses() {
  // Registration runs once, whether from the static initializer or from a control's constructor.
  static const bool registered = [] {
    RegisterClasses({TPanel::StaticClass(), TPaintBox::StaticClass(), TLabel::StaticClass(),
                     TButton::StaticClass(), TScrollBox::StaticClass(), TForm::StaticClass()});
    return true;
  }();
  (void)registered;
}

} // namespace platform
