// Scroll boxes, forms, the screen and the forms-level application services.
#include "platform/forms/Forms.h"

#include "platform/forms/ExtCtrls.h"
#include "platform/forms/FormsBridge.h"
#include "platform/forms/UiServices.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Numbers.h"

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QWindow>
#include <algorithm>

namespace platform {

namespace {

// Screen size when no Qt screen tells it (pixels).
constexpr int FallbackScreenWidth = 1024;
// These values apply only when SetSize has given no size and there is no Qt GUI application or
// primary screen to ask.
constexpr int FallbackScreenHeight = 768;

} // namespace

// ---------------------------------------------------------------------------------------------
// TControlScrollBar

void TControlScrollBar::Assign(TPersistent* Source) {
  // Increment and Tracking are copied as they are. Visible, Range and Position go through their
  // setters so the owning control's bars follow, and Range comes before Position so the copied
  // position is clamped to the new range. Any other source falls through to TPersistent::Assign.
  if (auto* bar = dynamic_cast<TControlScrollBar*>(Source)) {
    FIncrement = bar->FIncrement;
    FTracking = bar->FTracking;
    SetVisible(bar->FVisible);
    SetRange(bar->FRange);
    SetPosition(bar->FPosition);
    return;
  }
  TPersistent::Assign(Source);
}

// This is the extent one page covers: the owning control's client width or height (ClientRect
// already leaves out any visible bars), or 0 when there is no control.
int TControlScrollBar::ControlSize() const {
  if (!FControl) return 0;
  const TRect r = FControl->ClientRect();
  return FKind == sbHorizontal ? r.Width() : r.Height();
}

// Example: Range 500 with a client extent of 200 gives 300. A range no larger than the client
// gives 0, so the bar cannot scroll.
int TControlScrollBar::MaxPosition() const {
  return std::max(FRange - ControlSize(), 0);
}

// The owner's ClientRect itself asks this method, so the extent here comes from Width and Height
// less the border on both sides. Example: Width 200 with BorderInset 2 leaves 196; a horizontal
// Range of 196 keeps the bar hidden, and 197 shows it.
bool TControlScrollBar::IsScrollBarVisible() const {
  if (!FControl || !FVisible) return false;
  // Compared with the client extent the bar would leave without itself.
  const TRect bounds = Rect(0, 0, FControl->Width() - 2 * FControl->BorderInset(),
                            FControl->Height() - 2 * FControl->BorderInset());
  return FRange > (FKind == sbHorizontal ? bounds.Width() : bounds.Height());
}

// Negative ranges count as 0. Setting the current position again clamps it to the new MaxPosition,
// so a shrinking range scrolls the children back into place.
void TControlScrollBar::SetRange(int Value) {
  Value = std::max(Value, 0);
  if (FRange == Value) return;
  FRange = Value;
  if (FControl) {
    FControl->UpdateScrollBars();
    SetPosition(FPosition);
  }
}

void TControlScrollBar::SetVisible(bool Value) {
  if (FVisible == Value) return;
  FVisible = Value;
  if (FControl) FControl->UpdateScrollBars();
}

// The children move by the old position minus the new one. Going from 0 to 50 gives a delta of
// -50, which shifts every child 50 pixels left or up. UpdateScrollBars then moves the Qt bar to
// the new value.
void TControlScrollBar::SetPosition(int Value) {
  Value = std::clamp(Value, 0, MaxPosition());
  if (Value == FPosition) return;
  const int delta = FPosition - Value;
  FPosition = Value;
  if (FControl) {
    if (FKind == sbHorizontal)
      FControl->ScrollBy(delta, 0);
    else
      FControl->ScrollBy(0, delta);
    FControl->UpdateScrollBars();
  }
}

// Line steps move by Increment and page steps by the client extent, at least 1. Thumb tracking
// moves the position only with Tracking on. SB_BOTTOM asks for Range, which SetPosition clamps to
// MaxPosition. Unknown codes are ignored.
void TControlScrollBar::ScrollMessage(int Code, int Pos) {
  const int page = std::max(ControlSize(), 1);
  switch (Code) {
  case SB_LINEUP:
    SetPosition(FPosition - FIncrement);
    break;
  case SB_LINEDOWN:
    SetPosition(FPosition + FIncrement);
    break;
  case SB_PAGEUP:
    SetPosition(FPosition - page);
    break;
  case SB_PAGEDOWN:
    SetPosition(FPosition + page);
    break;
  case SB_THUMBPOSITION:
    SetPosition(Pos);
    break;
  case SB_THUMBTRACK:
    if (FTracking) SetPosition(Pos);
    break;
  case SB_TOP:
    SetPosition(0);
    break;
  case SB_BOTTOM:
    SetPosition(FRange);
    break;
  default:
    break;
  }
}

void TControlScrollBar::Publish(TPublisher<TControlScrollBar>& P) {
  P.Property("Increment", &TControlScrollBar::Increment, &TControlScrollBar::SetIncrement)
      .Default(8);
  P.Property("Position", &TControlScrollBar::Position, &TControlScrollBar::SetPosition).Default(0);
  P.Property("Range", &TControlScrollBar::Range, &TControlScrollBar::SetRange).Default(0);
  P.Property("Tracking", &TControlScrollBar::Tracking, &TControlScrollBar::SetTracking)
      .Default(false);
  P.Property("Visible", &TControlScrollBar::Visible, &TControlScrollBar::SetVisible).Default(true);
}

// ---------------------------------------------------------------------------------------------
// TScrollingWinControl, TScrollBox

TScrollingWinControl::TScrollingWinControl(TComponent* AOwner)
    : TWinControl(AOwner), FHorzScrollBar(std::make_unique<TControlScrollBar>(this, sbHorizontal)),
      FVertScrollBar(std::make_unique<TControlScrollBar>(this, sbVertical)) {}

TScrollingWinControl::~TScrollingWinControl() {
  // The Qt bars belong to the widget; forget them before the widget goes.
  FQtHorz = nullptr;
  FQtVert = nullptr;
}

// Turning AutoScroll on computes the ranges from the children at once; turning it off leaves the
// current ranges in place.
void TScrollingWinControl::SetAutoScroll(bool Value) {
  if (FAutoScroll == Value) return;
  FAutoScroll = Value;
  if (Value) CalcAutoRange();
}

// Each visible bar takes TControlScrollBar::Size off the right or bottom edge, never going below
// zero.
TRect TScrollingWinControl::ClientRect() const {
  TRect r = TWinControl::ClientRect();
  if (FVertScrollBar && FVertScrollBar->IsScrollBarVisible())
    r.Right = std::max(r.Right - TControlScrollBar::Size, 0);
  if (FHorzScrollBar && FHorzScrollBar->IsScrollBarVisible())
    r.Bottom = std::max(r.Bottom - TControlScrollBar::Size, 0);
  return r;
}

// Only direct children are brought into view. Their Left and Top are relative to the scrolled
// client area, so a negative value means the child is scrolled past the start.
void TScrollingWinControl::ScrollInView(TControl* AControl) {
  if (!AControl || AControl->Parent() != this) return;
  const TRect client = ClientRect();
  TControlScrollBar* h = FHorzScrollBar.get();
  TControlScrollBar* v = FVertScrollBar.get();
  // A child past the right edge scrolls by its overflow, but by no more than its Left, so a child
  // wider than the view ends with its left edge at 0. Example: with a client right of 200, Left
  // 150 and Width 100 scroll by 50, while Left 150 and Width 300 scroll by 150.
  if (AControl->Left() < 0)
    h->SetPosition(h->Position() + AControl->Left());
  else if (AControl->Left() + AControl->Width() > client.Right)
    h->SetPosition(h->Position() +
                   std::min(AControl->Left(), AControl->Left() + AControl->Width() - client.Right));
  if (AControl->Top() < 0)
    v->SetPosition(v->Position() + AControl->Top());
  else if (AControl->Top() + AControl->Height() > client.Bottom)
    v->SetPosition(v->Position() +
                   std::min(AControl->Top(), AControl->Top() + AControl->Height() - client.Bottom));
}

// Nothing happens while AutoScroll is off or the control is loading. Extents are measured in
// unscrolled coordinates by adding the current positions back. Children aligned alLeft or alRight
// are left out of the horizontal range, alTop or alBottom ones out of the vertical range, and
// alClient ones out of both; hidden children count only at design time. The children that reach
// furthest are remembered for ExtendAutoRange.
void TScrollingWinControl::CalcAutoRange() {
  if (!FAutoScroll || ComponentState().Contains(csLoading)) return;
  int right = 0;
  int bottom = 0;
  FRightmost = nullptr;
  FBottommost = nullptr;
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    if (!c->Visible() && !c->IsDesigning()) continue;
    if (c->Align() != alLeft && c->Align() != alClient && c->Align() != alRight &&
        c->Left() + c->Width() + FHorzScrollBar->Position() > right) {
      right = c->Left() + c->Width() + FHorzScrollBar->Position();
      FRightmost = c;
    }
    if (c->Align() != alTop && c->Align() != alClient && c->Align() != alBottom &&
        c->Top() + c->Height() + FVertScrollBar->Position() > bottom) {
      bottom = c->Top() + c->Height() + FVertScrollBar->Position();
      FBottommost = c;
    }
  }
  FHorzScrollBar->SetRange(right);
  FVertScrollBar->SetRange(bottom);
}

// This is an incremental update for one child: it can only raise a range, unless the child is the
// one that set the range and is now hidden or reaches less far, in which case every child is
// measured again.
void TScrollingWinControl::ExtendAutoRange(TControl* AControl) {
  if (!FAutoScroll || ComponentState().Contains(csLoading)) return;
  const bool shown = AControl->Visible() || AControl->IsDesigning();
  const int right = AControl->Left() + AControl->Width() + FHorzScrollBar->Position();
  const int bottom = AControl->Top() + AControl->Height() + FVertScrollBar->Position();
  // The child that reached furthest withdrew: another one may reach furthest now.
  if ((AControl == FRightmost && (!shown || right < FHorzScrollBar->Range())) ||
      (AControl == FBottommost && (!shown || bottom < FVertScrollBar->Range()))) {
    CalcAutoRange();
    return;
  }
  if (!shown) return;
  // On a tie the child becomes the furthest one, so a later withdrawal of it triggers the full
  // recompute.
  if (right >= FHorzScrollBar->Range()) {
    FHorzScrollBar->SetRange(right);
    FRightmost = AControl;
  }
  if (bottom >= FVertScrollBar->Range()) {
    FVertScrollBar->SetRange(bottom);
    FBottommost = AControl;
  }
}

// AlignsOnly is asked before the inherited alignment runs. When it holds, only AControl's extent
// is added to the ranges; otherwise they are recomputed from every child.
void TScrollingWinControl::AlignControls(TControl* AControl, TRect& Rect) {
  const bool only = AlignsOnly(AControl);
  TWinControl::AlignControls(AControl, Rect);
  if (only)
    ExtendAutoRange(AControl);
  else
    CalcAutoRange();
}

// A new size changes the client extent, and with it MaxPosition and which bars show; setting each
// position again clamps it to the new maximum.
void TScrollingWinControl::BoundsChanged(bool Moved, bool Sized) {
  TWinControl::BoundsChanged(Moved, Sized);
  if (Sized) {
    UpdateScrollBars();
    FHorzScrollBar->SetPosition(FHorzScrollBar->Position());
    FVertScrollBar->SetPosition(FVertScrollBar->Position());
  }
}

// The Qt bars are children of the control's widget. A moved bar becomes WM_HSCROLL or WM_VSCROLL
// with SB_THUMBPOSITION in the low 16 bits and the value above them, which is the packing
// WMHScroll and WMVScroll take apart.
void TScrollingWinControl::WidgetCreated() {
  TWinControl::WidgetCreated();
  QWidget* widget = Handle();
  FQtHorz = new QScrollBar(Qt::Horizontal, widget);
  FQtVert = new QScrollBar(Qt::Vertical, widget);
  for (auto [bar, kind] : {std::pair{FQtHorz, sbHorizontal}, std::pair{FQtVert, sbVertical}}) {
    const unsigned msg = kind == sbHorizontal ? WM_HSCROLL : WM_VSCROLL;
    TComponentRef<TScrollingWinControl> self(this);
    QObject::connect(bar, &QScrollBar::valueChanged, bar, [self, msg](int value) {
      // The change is dropped when self.Get() is null or while UpdateScrollBars is setting the
      // bars. Because of this, the bars' own setValue calls never come back as scroll messages.
      if (!self.Get() || self->FUpdatingScrollBars) return;
      GuardedEntry([&] {
        self->Perform(msg, SB_THUMBPOSITION | (static_cast<std::intptr_t>(value) << 16));
      });
    });
  }
  UpdateScrollBars();
}

// The pointers are cleared before the inherited part runs, so UpdateScrollBars does nothing until
// WidgetCreated makes new bars.
void TScrollingWinControl::WidgetDestroying() {
  FQtHorz = nullptr;
  FQtVert = nullptr;
  TWinControl::WidgetDestroying();
}

// Nothing happens until both Qt bars exist. The horizontal bar sits under the client area and the
// vertical one to its right, both inside the border inset. Each bar runs from 0 to MaxPosition
// with a page step of the client extent, and raise keeps both above the child widgets.
void TScrollingWinControl::UpdateScrollBars() {
  if (!FQtHorz || !FQtVert) return;
  FUpdatingScrollBars = true;
  const int inset = BorderInset();
  const TRect client = ClientRect();
  const bool h = FHorzScrollBar->IsScrollBarVisible();
  const bool v = FVertScrollBar->IsScrollBarVisible();
  FQtHorz->setVisible(h);
  FQtVert->setVisible(v);
  FQtHorz->setGeometry(inset, inset + client.Height(), client.Width(), TControlScrollBar::Size);
  FQtVert->setGeometry(inset + client.Width(), inset, TControlScrollBar::Size, client.Height());
  FQtHorz->setRange(0, FHorzScrollBar->MaxPosition());
  FQtHorz->setPageStep(std::max(client.Width(), 1));
  FQtHorz->setSingleStep(FHorzScrollBar->Increment());
  FQtHorz->setValue(FHorzScrollBar->Position());
  FQtVert->setRange(0, FVertScrollBar->MaxPosition());
  FQtVert->setPageStep(std::max(client.Height(), 1));
  FQtVert->setSingleStep(FVertScrollBar->Increment());
  FQtVert->setValue(FVertScrollBar->Position());
  FQtHorz->raise();
  FQtVert->raise();
  FUpdatingScrollBars = false;
}

void TScrollingWinControl::PaintNonClient(TDeviceContext& Dc) {
  TWinControl::PaintNonClient(Dc);
  // The corner belongs to neither bar and to no child: nothing else paints it.
  if (!FHorzScrollBar->IsScrollBarVisible() || !FVertScrollBar->IsScrollBarVisible()) return;
  const int inset = BorderInset();
  const TRect client = ClientRect();
  const int left = inset + client.Width();
  const int top = inset + client.Height();
  const HBRUSH face = CreateSolidBrush(ColorToRGB(clBtnFace));
  Dc.FillRect(Rect(left, top, left + TControlScrollBar::Size, top + TControlScrollBar::Size), face);
  DeleteObject(face);
}

void TScrollingWinControl::Messages(TMessageMap<TScrollingWinControl>& M) {
  M.On(WM_HSCROLL, &TScrollingWinControl::WMHScroll);
  M.On(WM_VSCROLL, &TScrollingWinControl::WMVScroll);
}

// The low 16 bits of WParam carry the scroll code and the next 16 bits carry the position.
void TScrollingWinControl::WMHScroll(TMessage& Message) {
  FHorzScrollBar->ScrollMessage(static_cast<int>(Message.WParam & 0xFFFF),
                                static_cast<int>((Message.WParam >> 16) & 0xFFFF));
}

void TScrollingWinControl::WMVScroll(TMessage& Message) {
  FVertScrollBar->ScrollMessage(static_cast<int>(Message.WParam & 0xFFFF),
                                static_cast<int>((Message.WParam >> 16) & 0xFFFF));
}

TScrollBox::TScrollBox(TComponent* AOwner) : TScrollingWinControl(AOwner) {
  FControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  SetBounds(0, 0, 185, 41);
}

// BorderStyle sets the inset that the client area and the bars sit in, so the widget bounds, the
// children's alignment and the bar geometry are all redone.
void TScrollBox::SetBorderStyle(TBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  UpdateWidgetBounds();
  Realign();
  UpdateScrollBars();
  Invalidate();
}

void TScrollBox::PaintNonClient(TDeviceContext& Dc) {
  TScrollingWinControl::PaintNonClient(Dc);
  // The bars' corner is painted first, then the sunken edge over the border area.
  if (FBorderStyle == bsSingle) DrawClientEdge(Dc, Width(), Height());
}

void TScrollBox::Publish(TPublisher<TScrollBox>& P) {
  P.Property("Align", &TControl::Align, &TControl::SetAlign).Default(alNone);
  P.Property("AutoScroll", &TScrollingWinControl::AutoScroll, &TScrollingWinControl::SetAutoScroll)
      .Default(true);
  P.Property("BorderStyle", &TScrollBox::BorderStyle, &TScrollBox::SetBorderStyle)
      .Default(bsSingle);
  P.Property("Color", &TControl::Color, &TControl::SetColor)
      .Stored(&TControl::IsColorStored)
      .Idents(ColorIdents());
  P.Property("DragMode", &TControl::DragMode, &TControl::SetDragMode).Default(dmManual);
  P.Property("Enabled", &TControl::Enabled, &TControl::SetEnabled).Default(true);
  P.Property("Font", &TControl::Font, &TControl::SetFont).Stored(&TControl::IsFontStored);
  P.Property("HorzScrollBar", &TScrollingWinControl::HorzScrollBar,
             &TScrollingWinControl::SetHorzScrollBar);
  P.Property("ParentColor", &TControl::ParentColor, &TControl::SetParentColor).Default(true);
  P.Property("ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(true);
  P.Property("ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint)
      .Default(true);
  P.Property("ShowHint", &TControl::ShowHint, &TControl::SetShowHint)
      .Stored(&TControl::IsShowHintStored);
  P.Property("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder).Stored(false);
  P.Property("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(false);
  P.Property("VertScrollBar", &TScrollingWinControl::VertScrollBar,
             &TScrollingWinControl::SetVertScrollBar);
  P.Property("Visible", &TControl::Visible, &TControl::SetVisible).Default(true);
  P.Event("OnClick", &TControl::OnClick);
  P.Event("OnDblClick", &TControl::OnDblClick);
  P.Event("OnDragDrop", &TControl::OnDragDrop);
  P.Event("OnDragOver", &TControl::OnDragOver);
  P.Event("OnEndDrag", &TControl::OnEndDrag);
  P.Event("OnMouseDown", &TControl::OnMouseDown);
  P.Event("OnMouseMove", &TControl::OnMouseMove);
  P.Event("OnMouseUp", &TControl::OnMouseUp);
  P.Event("OnResize", &TControl::OnResize);
}

// ---------------------------------------------------------------------------------------------
// TCustomForm

TCustomForm::TCustomForm(TComponent* AOwner) : TScrollingWinControl(AOwner) {
  // FormApplication is called for the application object it makes on first use (classes
  // registered, Qt application made) before any form exists. Forms start hidden with a font of
  // their own. The screen's resolution is recorded so Loaded can compare it with the stored
  // PixelsPerInch.
  FormApplication();
  FControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  FVisible = false;
  FParentFont = false;
  FPixelsPerInch = Screen()->PixelsPerInch();
  SetBounds(0, 0, 320, 240);
  SetColor(clBtnFace);
  // Every form is on the screen's list from construction until its destructor removes it.
  Screen()->AddForm(this);
}

TCustomForm::~TCustomForm() {
  // Leaving the screen's list also stops the form being the active form, before its window goes.
  Screen()->RemoveForm(this);
  DestroyHandle();
}

void TCustomForm::Destroying() {
  // OnDestroy first, while the controls are still on the form; the inherited part then lets
  // them go.
  if (!IsDesigning()) {
    // A std::exception from OnDestroy goes to the application's handler instead of leaving the
    // destruction half done.
    try {
      OnDestroy(this);
    } catch (const std::exception& e) {
      Application()->HandleException(e);
    }
  }
  TScrollingWinControl::Destroying();
}

// The flag tells Loaded not to show the form yet, since DoCreate runs OnCreate first and shows the
// form afterwards. The flag is cleared again when reading fails, and the exception passes on.
void TCustomForm::ReadFormText(TCustomForm* Form, const QString& FormText) {
  Form->FReadByCreateForm = true;
  try {
    TReader reader(FormText);
    reader.ReadRootComponent(Form);
  } catch (...) {
    Form->FReadByCreateForm = false;
    throw;
  }
}

// OnCreate runs once, followed by any showing deferred while loading. At design time only the flag
// is cleared.
void TCustomForm::DoCreate() {
  FReadByCreateForm = false;
  if (FCreated || IsDesigning()) return;
  FCreated = true;
  OnCreate(this);
  ShowPending();
}

// A form made visible while loading only records that fact; the visible-change handling runs here
// instead, as long as the form is still visible.
void TCustomForm::ShowPending() {
  if (!FShowPending) return;
  FShowPending = false;
  if (!Visible()) return;
  TMessage message{CM_VISIBLECHANGED, 1, 0, 0};
  CMVisibleChanged(message);
}

void TCustomForm::Notification(TComponent* AComponent, TOperation Operation) {
  TScrollingWinControl::Notification(AComponent, Operation);
  // The designer, when there is one, gets the same notification about every component except the
  // form itself.
  if (FDesigner && AComponent != this) FDesigner->Notification(AComponent, Operation);
}

bool TCustomForm::Showing() const {
  // A form without a parent is showing whenever it is visible.
  return Visible() && (!Parent() || Parent()->Showing());
}

TPoint TCustomForm::ClientOrigin() const {
  // A placement callback, when one is set, decides where the client area is on screen.
  return FScreenPlacement ? FScreenPlacement() : TScrollingWinControl::ClientOrigin();
}

bool TCustomForm::Active() const {
  return Screen()->ActiveForm() == this;
}

// A control not on the form is ignored. OnExit of the old control runs before OnEnter of the new
// one. Keyboard focus moves only when the new control has a widget that accepts focus, but the
// choice is stored either way.
void TCustomForm::SetActiveControl(TWinControl* Control) {
  if (Control && !ContainsControl(Control)) return;
  TWinControl* old = FActiveControl.Get();
  if (old == Control) return;
  FActiveControl = Control;
  if (old) old->OnExit(old);
  if (Control) {
    Control->OnEnter(Control);
    if (Control->HandleAllocated() && Control->Handle()->focusPolicy() != Qt::NoFocus)
      Control->Handle()->setFocus();
  }
}

void TCustomForm::Show() {
  SetVisible(true);
  // The offscreen platform has no window stacking to change.
  if (HandleAllocated() && !Parent() &&
      QGuiApplication::platformName() != QLatin1String("offscreen")) {
    Handle()->raise();
    Handle()->activateWindow();
  }
}

void TCustomForm::SetPopupParent(TCustomForm* Form) {
  // Qt blocks every window but a modal window's own and those it is the transient parent of.
  QWidget* window = Handle();
  // winId makes Qt create the native window, so windowHandle returns one. Passing no form clears
  // the transient parent.
  window->winId();
  QWindow* parent = nullptr;
  if (Form) {
    Form->Handle()->winId();
    parent = Form->Handle()->windowHandle();
  }
  window->windowHandle()->setTransientParent(parent);
}

// A form that is already visible, disabled or modal is refused. On both the normal and the
// exception path the form is hidden and its modality reset, and the form that was active before
// becomes active again afterwards.
TModalResult TCustomForm::ShowModal() {
  if (Visible() || !Enabled() || FModal)
    throw EInvalidOperation(QStringLiteral("Cannot make a visible window modal"));
  FModalResult = mrNone;
  FModal = true;
  TCustomForm* previous = Screen()->ActiveForm();
  // Modal from its first showing: a window shown and then shown again as a modal window is
  // unmapped and mapped at once, and a window manager still withdrawing it then leaves it
  // unmapped for good (an invisible modal window that blocks every other one).
  if (!Parent()) Handle()->setWindowModality(Qt::ApplicationModal);
  const auto end = [this] {
    FModal = false;
    if (Visible()) SetVisible(false);
    if (HandleAllocated() && !Parent()) Handle()->setWindowModality(Qt::NonModal);
  };
  try {
    Show();
    UiServices().ShowModal(*this);
  } catch (...) {
    end();
    throw;
  }
  end();
  if (previous && previous != this) Screen()->SetActiveForm(previous);
  return FModalResult;
}

bool TCustomForm::CloseQuery() {
  bool canClose = true;
  // OnCloseQuery may set the flag to false to keep the form open.
  OnCloseQuery(this, canClose);
  return canClose;
}

// Returns whether the modal form may close. When OnCloseQuery refuses, or OnClose sets caNone,
// ModalResult goes back to mrNone.
bool TCustomForm::CloseModal() {
  TCloseAction action = caNone;
  if (CloseQuery()) {
    action = caHide;
    DoClose(action);
  }
  if (action == caNone) {
    FModalResult = mrNone;
    return false;
  }
  return true;
}

// On a modal form Close only sets ModalResult to mrCancel; the questions are asked in CloseModal.
// Otherwise OnCloseQuery and OnClose decide the action, and closing the main form terminates the
// application for any action except caNone.
void TCustomForm::Close() {
  if (FModal) {
    FModalResult = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  TCloseAction action = caHide;
  DoClose(action);
  if (action == caNone) return;
  if (FormApplication()->MainForm() == this) FormApplication()->Terminate();
  switch (action) {
  case caHide:
    SetVisible(false);
    break;
  case caMinimize:
    SetWindowState(wsMinimized);
    break;
  case caFree:
    Release();
    break;
  default:
    break;
  }
}

// Freeing is posted rather than done at once, so the form stays until the message is delivered and
// CMRelease frees it.
void TCustomForm::Release() {
  PostMessage(this, CM_RELEASE);
}

void TCustomForm::SetFormStyle(TFormStyle Value) {
  if (FFormStyle == Value) return;
  FFormStyle = Value;
  ApplyWindowFlags();
}

void TCustomForm::SetBorderIcons(TBorderIcons Value) {
  if (FBorderIcons == Value) return;
  FBorderIcons = Value;
  ApplyWindowFlags();
}

void TCustomForm::SetBorderStyle(TFormBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  ApplyWindowFlags();
}

// The state is always stored, but it is applied to the window only when the window exists and is
// visible; otherwise CMVisibleChanged applies it when the form is shown.
void TCustomForm::SetWindowState(TWindowState Value) {
  if (FWindowState == Value) return;
  FWindowState = Value;
  if (!HandleAllocated() || !Visible()) return;
  QWidget* w = Handle();
  switch (Value) {
  case wsMinimized:
    w->showMinimized();
    break;
  case wsMaximized:
    w->showMaximized();
    break;
  default:
    w->showNormal();
    break;
  }
}

// Only a top-level form with a window gets flags. Dialog and tool styles replace the plain window
// type. A help button is added only when the minimise and maximise buttons are not both shown.
void TCustomForm::ApplyWindowFlags() {
  if (!HandleAllocated() || Parent()) return;
  QWidget* w = Handle();
  Qt::WindowFlags flags = Qt::Window;
  switch (FBorderStyle) {
  case bsNone:
    flags |= Qt::FramelessWindowHint;
    break;
  case bsDialog:
    flags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    break;
  case bsToolWindow:
  case bsSizeToolWin:
    flags = Qt::Tool;
    break;
  default:
    break;
  }
  // The title bar's buttons, for windows that have a title bar.
  if (FBorderStyle != bsNone) {
    const bool sizeButtons = FBorderStyle == bsSizeable || FBorderStyle == bsSingle;
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (FBorderIcons.Contains(biSystemMenu)) {
      flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
      if (sizeButtons && FBorderIcons.Contains(biMinimize)) flags |= Qt::WindowMinimizeButtonHint;
      if (sizeButtons && FBorderIcons.Contains(biMaximize)) flags |= Qt::WindowMaximizeButtonHint;
      if (FBorderIcons.Contains(biHelp) &&
          !(sizeButtons && FBorderIcons.Contains(biMinimize) && FBorderIcons.Contains(biMaximize)))
        flags |= Qt::WindowContextHelpButtonHint;
    }
  }
  if (FFormStyle == fsStayOnTop) flags |= Qt::WindowStaysOnTopHint;
  // Changing the flags hides a Qt window, so a window that was visible is shown again.
  const bool visible = w->isVisible();
  w->setWindowFlags(flags);
  // Dialog, single and tool window borders fix the size at the current one; other styles lift any
  // earlier fixed size.
  if (FBorderStyle == bsDialog || FBorderStyle == bsSingle || FBorderStyle == bsToolWindow)
    w->setFixedSize(Width(), Height());
  else {
    w->setMinimumSize(0, 0);
    w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  }
  if (visible) w->show();
}

// Example: a 320 by 240 form on a 1024 by 768 screen goes to (352, 264). An owner that is not a
// form, or is the form itself, falls back to the screen. Any other Position leaves the bounds
// alone.
void TCustomForm::ApplyPosition() {
  TScreen* screen = Screen();
  auto centreOn = [this](int x, int y, int w, int h) {
    SetBounds(x + (w - Width()) / 2, y + (h - Height()) / 2, Width(), Height());
  };
  switch (FPosition) {
  case poScreenCenter:
  case poDesktopCenter:
    centreOn(0, 0, screen->Width(), screen->Height());
    break;
  case poMainFormCenter:
  case poOwnerFormCenter: {
    TCustomForm* around = FPosition == poMainFormCenter ? FormApplication()->MainForm()
                                                        : dynamic_cast<TCustomForm*>(Owner());
    if (around && around != this)
      centreOn(around->Left(), around->Top(), around->Width(), around->Height());
    else
      centreOn(0, 0, screen->Width(), screen->Height());
    break;
  }
  default:
    break;
  }
}

QWidget* TCustomForm::CreateWidget(QWidget* ParentWidget) {
  auto* widget = new TControlWidget(this, ParentWidget);
  widget->setFocusPolicy(Qt::StrongFocus);
  return widget;
}

void TCustomForm::WidgetCreated() {
  TScrollingWinControl::WidgetCreated();
  // The caption and window flags set before the widget existed are applied now.
  Handle()->setWindowTitle(Caption());
  ApplyWindowFlags();
}

void TCustomForm::PaintWindow(TDeviceContext&) {
  if (FDesigner) FDesigner->PaintGrid();
  OnPaint(this);
}

// When the form itself is streamed, components whose HasParent is false are passed along with the
// controls.
void TCustomForm::GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) {
  TScrollingWinControl::GetChildren(Proc, Root);
  if (Root != this) return;
  for (int i = 0; i < ComponentCount(); ++i) {
    TComponent* c = Components(i);
    if (!c->HasParent()) Proc(c);
  }
}

void TCustomForm::Loaded() {
  TScrollingWinControl::Loaded();
  // A form stored at another resolution is scaled at run time. Example: stored at 96 on a screen
  // at 120, a client width of 400 becomes 500 and a form font of 8 points becomes 10. Alignment
  // waits until every child is scaled, and the new resolution is stored so the form is not scaled
  // twice.
  const int screenPpi = Screen()->PixelsPerInch();
  if (FScaled && FPixelsPerInch != screenPpi && FPixelsPerInch > 0 && !IsDesigning()) {
    DisableAlign();
    for (int i = 0; i < ControlCount(); ++i)
      Controls(i)->ChangeScale(screenPpi, FPixelsPerInch);
    SetClientWidth(MulDiv(ClientWidth(), screenPpi, FPixelsPerInch));
    SetClientHeight(MulDiv(ClientHeight(), screenPpi, FPixelsPerInch));
    if (!ParentFont()) Font()->SetSize(MulDiv(Font()->Size(), screenPpi, FPixelsPerInch));
    FPixelsPerInch = screenPpi;
    EnableAlign();
  }
  // A form read by ReadFormText is shown later by DoCreate, after OnCreate.
  if (!FReadByCreateForm) ShowPending();
}

void TCustomForm::Messages(TMessageMap<TCustomForm>& M) {
  M.On(CM_VISIBLECHANGED, &TCustomForm::CMVisibleChanged);
  M.On(CM_TEXTCHANGED, &TCustomForm::CMTextChanged);
  M.On(CM_RELEASE, &TCustomForm::CMRelease);
  M.On(CM_DIALOGKEY, &TCustomForm::CMDialogKey);
}

// While loading, only whether to show is remembered, and a form with a parent is handled like any
// child control. A top-level form is placed, given a window, shown in its WindowState and made
// active before DoShow. Hiding clears it as active form, and DoHide runs only when its window was
// showing.
void TCustomForm::CMVisibleChanged(TMessage& Message) {
  if (ComponentState().Contains(csLoading)) {
    FShowPending = Visible();
    return;
  }
  if (Parent()) {
    DispatchFrom(TScrollingWinControl::StaticClass(), Message);
    return;
  }
  if (Visible()) {
    if (IsDesigning()) return;
    ApplyPosition();
    HandleNeeded();
    QWidget* w = Handle();
    UpdateWidgetBounds();
    switch (FWindowState) {
    case wsMinimized:
      w->showMinimized();
      break;
    case wsMaximized:
      w->showMaximized();
      break;
    default:
      w->show();
      break;
    }
    Screen()->SetActiveForm(this);
    DoShow();
  } else {
    if (Screen()->ActiveForm() == this) Screen()->SetActiveForm(nullptr);
    if (!HandleAllocated() || Handle()->isHidden()) return;
    Handle()->hide();
    DoHide();
  }
}

void TCustomForm::CMTextChanged(TMessage&) {
  if (HandleAllocated()) Handle()->setWindowTitle(Caption());
}

void TCustomForm::CMRelease(TMessage&) {
  Free();
}

// Tab moves to the next control, or to the previous one when the shift state carried in LParam
// holds Shift, and marks the key handled. Any other key goes depth first to the visible, enabled
// controls, a control before its own children, until one sets Result.
void TCustomForm::CMDialogKey(TMessage& Message) {
  if (Message.WParam == VK_TAB) {
    const TShiftState shift = TShiftState::FromMask(static_cast<std::uint64_t>(Message.LParam));
    SelectNext(ActiveControl(), !shift.Contains(ssShift), true);
    Message.Result = 1;
    return;
  }
  // Every control on the form may use the key (buttons answer Enter and Escape).
  std::function<void(TWinControl*)> offer = [&](TWinControl* parent) {
    for (int i = 0; i < parent->ControlCount() && Message.Result == 0; ++i) {
      TControl* c = parent->Controls(i);
      if (!c->Visible() || !c->Enabled()) continue;
      c->WndProc(Message);
      if (auto* win = dynamic_cast<TWinControl*>(c); win && Message.Result == 0) offer(win);
    }
  };
  offer(this);
}

void TForm::Publish(TPublisher<TForm>& P) {
  // Width and Height are not stored; the client size is stored instead, through StoredClientWidth
  // and StoredClientHeight.
  P.Property("Width", &TControl::Width, &TControl::SetWidth).Stored(false);
  P.Property("Height", &TControl::Height, &TControl::SetHeight).Stored(false);
  P.Property("AutoScroll", &TScrollingWinControl::AutoScroll, &TScrollingWinControl::SetAutoScroll)
      .Default(true);
  P.Property("BorderIcons", &TCustomForm::BorderIcons, &TCustomForm::SetBorderIcons)
      .Default(TBorderIcons{biSystemMenu, biMinimize, biMaximize});
  P.Property("BorderStyle", &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle)
      .Default(bsSizeable);
  P.Property("Caption", &TControl::Caption, &TControl::SetCaption);
  P.Property("ClientHeight", &TCustomForm::StoredClientHeight, &TCustomForm::SetStoredClientHeight);
  P.Property("ClientWidth", &TCustomForm::StoredClientWidth, &TCustomForm::SetStoredClientWidth);
  P.Property("Color", &TControl::Color, &TControl::SetColor)
      .Stored(&TControl::IsColorStored)
      .Idents(ColorIdents());
  P.Property("Enabled", &TControl::Enabled, &TControl::SetEnabled).Default(true);
  P.Property("Font", &TControl::Font, &TControl::SetFont).Stored(&TControl::IsFontStored);
  P.Property("FormStyle", &TCustomForm::FormStyle, &TCustomForm::SetFormStyle).Default(fsNormal);
  P.Property("HorzScrollBar", &TScrollingWinControl::HorzScrollBar,
             &TScrollingWinControl::SetHorzScrollBar);
  P.Property("KeyPreview", &TCustomForm::KeyPreview, &TCustomForm::SetKeyPreview).Default(false);
  P.Property("ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(false);
  P.Property("PixelsPerInch", &TCustomForm::PixelsPerInch, &TCustomForm::SetPixelsPerInch);
  P.Property("Position", &TCustomForm::Position, &TCustomForm::SetPosition).Default(poDesigned);
  P.Property("Scaled", &TCustomForm::Scaled, &TCustomForm::SetScaled).Default(true);
  P.Property("ShowHint", &TControl::ShowHint, &TControl::SetShowHint)
      .Stored(&TControl::IsShowHintStored);
  P.Property("VertScrollBar", &TScrollingWinControl::VertScrollBar,
             &TScrollingWinControl::SetVertScrollBar);
  P.Property("Visible", &TControl::Visible, &TControl::SetVisible).Default(false);
  P.Property("WindowState", &TCustomForm::WindowState, &TCustomForm::SetWindowState)
      .Default(wsNormal);
  P.Event("OnActivate", &TCustomForm::OnActivate);
  P.Event("OnClick", &TControl::OnClick);
  P.Event("OnClose", &TCustomForm::OnClose);
  P.Event("OnCloseQuery", &TCustomForm::OnCloseQuery);
  P.Event("OnCreate", &TCustomForm::OnCreate);
  P.Event("OnDblClick", &TControl::OnDblClick);
  P.Event("OnDeactivate", &TCustomForm::OnDeactivate);
  P.Event("OnDestroy", &TCustomForm::OnDestroy);
  P.Event("OnDragDrop", &TControl::OnDragDrop);
  P.Event("OnDragOver", &TControl::OnDragOver);
  P.Event("OnHide", &TCustomForm::OnHide);
  P.Event("OnKeyDown", &TWinControl::OnKeyDown);
  P.Event("OnKeyPress", &TWinControl::OnKeyPress);
  P.Event("OnKeyUp", &TWinControl::OnKeyUp);
  P.Event("OnMouseDown", &TControl::OnMouseDown);
  P.Event("OnMouseMove", &TControl::OnMouseMove);
  P.Event("OnMouseUp", &TControl::OnMouseUp);
  P.Event("OnPaint", &TCustomForm::OnPaint);
  P.Event("OnResize", &TControl::OnResize);
  P.Event("OnShow", &TCustomForm::OnShow);
}

// ---------------------------------------------------------------------------------------------
// TScreen

TScreen::TScreen() = default;

int TScreen::PixelsPerInch() const {
  return ScreenPixelsPerInch();
}
void TScreen::SetPixelsPerInch(int Value) {
  SetScreenPixelsPerInch(Value);
}

// A size given by SetSize comes first. Otherwise the primary screen's size is used when the
// application is a Qt GUI one, and the fallback when it is not.
int TScreen::Width() const {
  if (FWidth > 0) return FWidth;
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    if (QScreen* s = QGuiApplication::primaryScreen()) return s->geometry().width();
  return FallbackScreenWidth;
}

int TScreen::Height() const {
  if (FHeight > 0) return FHeight;
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    if (QScreen* s = QGuiApplication::primaryScreen()) return s->geometry().height();
  return FallbackScreenHeight;
}

void TScreen::SetSize(int Width, int Height) {
  FWidth = Width;
  FHeight = Height;
}

TWinControl* TScreen::ActiveControl() const {
  return FActiveForm ? FActiveForm->ActiveControl() : nullptr;
}

// Qt keeps override cursors on a stack, so the cursor set earlier is restored before a new one is
// pushed, keeping at most one of these on the stack. crDefault means no override. Without a GUI
// application the value is only stored.
void TScreen::SetCursor(TCursor Value) {
  if (FCursor == Value) return;
  const bool hadOverride = FCursor != crDefault;
  FCursor = Value;
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
  if (hadOverride) QGuiApplication::restoreOverrideCursor();
  if (Value != crDefault) QGuiApplication::setOverrideCursor(QCursor(CursorShape(Value)));
}

int TScreen::FormCount() const {
  // The forms list is guarded by a mutex. Forms throws std::out_of_range for an index outside the
  // list.
  const std::scoped_lock lock(FFormsMutex);
  return static_cast<int>(FForms.size());
}

TCustomForm* TScreen::Forms(int Index) const {
  const std::scoped_lock lock(FFormsMutex);
  return FForms.at(static_cast<std::size_t>(Index));
}

void TScreen::AddForm(TCustomForm* Form) {
  const std::scoped_lock lock(FFormsMutex);
  FForms.push_back(Form);
}

void TScreen::RemoveForm(TCustomForm* Form) {
  const std::scoped_lock lock(FFormsMutex);
  // Every entry for the form is removed, and the form stops being the active form.
  FForms.erase(std::remove(FForms.begin(), FForms.end(), Form), FForms.end());
  if (FActiveForm == Form) FActiveForm = nullptr;
}

TScreen* Screen() {
  // The screen is made on first call and kept for the rest of the program.
  static TScreen screen;
  return &screen;
}

// ---------------------------------------------------------------------------------------------
// TFormApplication

TFormApplication::TFormApplication() {
  RegisterFormsClasses();
  // Made before any text is measured, the Qt application can show windows later (the font
  // service would otherwise make one that cannot); without one, windows fail when first shown.
  try {
    EnsureWidgetApplication();
  } catch (const EInvalidOperation&) {
  }
  // Unless a handler is already set, the application's exceptions are shown through ShowException.
  TApplication* app = Application();
  if (!app->OnException())
    app->SetOnException(
        [](TObject*, const std::exception& e) { FormApplication()->ShowException(e); });
}

QString TFormApplication::Title() const {
  return Application()->Title();
}
void TFormApplication::SetTitle(const QString& Value) {
  Application()->SetTitle(Value);
}

int TFormApplication::MessageBox(const QString& Text, const QString& Caption, int Flags) {
  // An empty caption is replaced by the application title.
  return UiServices().MessageBox(Text, Caption.isEmpty() ? Title() : Caption, Flags);
}

void TFormApplication::ShowMessage(const QString& Text) {
  MessageBox(Text, Title(), MB_OK);
}

void TFormApplication::HandleException(const std::exception& E) {
  Application()->HandleException(E);
}

void TFormApplication::ShowException(const std::exception& E) {
  // A platform Exception supplies its Message; any other exception supplies what(), read as UTF-8.
  QString message = QString::fromUtf8(E.what());
  if (auto* ex = dynamic_cast<const Exception*>(&E)) message = ex->Message();
  UiServices().ShowException(message);
}

void TFormApplication::ProcessMessages() {
  Application()->ProcessMessages();
}

// The main form is shown first. A local event loop then runs with a 10 ms timer that delivers
// posted messages and quits once the application is terminated, so Terminate ends Run at the next
// tick after it.
void TFormApplication::Run() {
  if (TCustomForm* main = MainForm()) main->Show();
  EnsureWidgetApplication();
  QTimer pump;
  QEventLoop loop;
  QObject::connect(&pump, &QTimer::timeout, &loop, [&loop] {
    GuardedEntry([] { DeliverPostedMessages(); });
    if (Application()->Terminated()) loop.quit();
  });
  pump.start(10);
  loop.exec();
}

void TFormApplication::Terminate() {
  Application()->Terminate();
}
bool TFormApplication::Terminated() const {
  return Application()->Terminated();
}

TFormApplication* FormApplication() {
  // The application object is made on first call. Every form's constructor calls this, so it
  // exists before any form.
  static TFormApplication application;
  return &application;
}

void ShowMessage(const QString& Text) {
  FormApplication()->ShowMessage(Text);
}

} // namespace platform
