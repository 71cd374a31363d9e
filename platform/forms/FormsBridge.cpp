// The Qt side of windowed controls: painting through a TPainterDC, mouse and key events as
// messages, window moves and closes reported back to the control.
#include "platform/forms/FormsBridge.h"

#include "platform/forms/Forms.h"
#include "platform/gdi/PainterDC.h"
#include "platform/rtl/Application.h"
#include "platform/rtl/MessageLines.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace platform {

namespace {

// The control holding the mouse between a button press and the release of the last button.
TComponentRef<TControl>& MouseCapture() {
  // A function-local static, so every control widget in the process shares this one capture and it
  // is built on first use. ForwardMouseEvent reads it through Get() and treats a null result as no
  // capture.
  static TComponentRef<TControl> capture;
  return capture;
}

// This counts how deeply GuardedEntry calls are nested on this thread. TDepth raises it and
// InGuardedEntry reads it. A handler that enters GuardedEntry again brings it to 2, and
// InGuardedEntry stays true until both calls have returned.
thread_local int GuardedEntryDepth = 0;

struct TKeyMapping {
  int QtKey;
  std::uint16_t Vk;
};

// QtKeyToVirtualKey searches this table from the front. Backtab and Tab both give VK_TAB, and
// Return and Enter both give VK_RETURN. F9, F10, F12, letters and digits are handled before the
// table is searched.
constexpr std::array<TKeyMapping, 30> KeyMappings{{
    {Qt::Key_Backspace, VK_BACK},  {Qt::Key_Tab, VK_TAB},       {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Return, VK_RETURN},   {Qt::Key_Enter, VK_RETURN},  {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU},      {Qt::Key_Pause, VK_PAUSE},
    {Qt::Key_Escape, VK_ESCAPE},   {Qt::Key_Space, VK_SPACE},   {Qt::Key_PageUp, VK_PRIOR},
    {Qt::Key_PageDown, VK_NEXT},   {Qt::Key_End, VK_END},       {Qt::Key_Home, VK_HOME},
    {Qt::Key_Left, VK_LEFT},       {Qt::Key_Up, VK_UP},         {Qt::Key_Right, VK_RIGHT},
    {Qt::Key_Down, VK_DOWN},       {Qt::Key_Insert, VK_INSERT}, {Qt::Key_Delete, VK_DELETE},
    {Qt::Key_F1, VK_F1},           {Qt::Key_F2, VK_F2},         {Qt::Key_F3, VK_F3},
    {Qt::Key_F4, VK_F4},           {Qt::Key_F5, VK_F5},         {Qt::Key_F6, VK_F6},
    {Qt::Key_F7, VK_F7},           {Qt::Key_F8, VK_F8},         {Qt::Key_F11, VK_F11},
}};

struct TCursorMapping {
  TCursor Cursor;
  Qt::CursorShape Shape;
};

// CursorShape takes the first match here. Some cursors share a shape: crHourGlass and crSQLWait
// both give WaitCursor, and crNoDrop and crNo both give ForbiddenCursor.
constexpr std::array<TCursorMapping, 20> CursorMappings{{
    {crArrow, Qt::ArrowCursor},        {crNone, Qt::BlankCursor},
    {crCross, Qt::CrossCursor},        {crIBeam, Qt::IBeamCursor},
    {crSizeNESW, Qt::SizeBDiagCursor}, {crSizeNS, Qt::SizeVerCursor},
    {crSizeNWSE, Qt::SizeFDiagCursor}, {crSizeWE, Qt::SizeHorCursor},
    {crUpArrow, Qt::UpArrowCursor},    {crHourGlass, Qt::WaitCursor},
    {crDrag, Qt::DragMoveCursor},      {crNoDrop, Qt::ForbiddenCursor},
    {crHSplit, Qt::SplitHCursor},      {crVSplit, Qt::SplitVCursor},
    {crMultiDrag, Qt::DragCopyCursor}, {crSQLWait, Qt::WaitCursor},
    {crNo, Qt::ForbiddenCursor},       {crAppStart, Qt::BusyCursor},
    {crHelp, Qt::WhatsThisCursor},     {crHandPoint, Qt::PointingHandCursor},
}};

// The message comes from a button index and the event type. Any button other than right or middle
// uses index 0, so left, extra buttons and the NoButton of a move all count as left. Every type
// other than press, release and double click gives WM_MOUSEMOVE, whatever the button.
unsigned MouseMessage(QEvent::Type Type, Qt::MouseButton Button) {
  int index = 0;
  switch (Button) {
  case Qt::RightButton:
    index = 1;
    break;
  case Qt::MiddleButton:
    index = 2;
    break;
  default:
    break;
  }
  // This relies on each button's down, up and double-click messages being consecutive, with
  // buttons three apart. A right release gives index 1, so base is WM_LBUTTONDOWN + 3 and the
  // result is base + 1.
  const unsigned base = WM_LBUTTONDOWN + static_cast<unsigned>(index) * 3;
  switch (Type) {
  case QEvent::MouseButtonPress:
    return base;
  case QEvent::MouseButtonRelease:
    return base + 1;
  case QEvent::MouseButtonDblClick:
    return base + 2;
  default:
    return WM_MOUSEMOVE;
  }
}

} // namespace

// Counts the widget's handlers on the stack, so the control does not delete it under them.
struct TEventScope {
  // FWidget is a QPointer, so it becomes null if the widget is deleted while its handler runs. The
  // destructor then skips the decrement instead of touching freed memory.
  explicit TEventScope(TControlWidget* Widget) : FWidget(Widget) { ++FWidget->FEventDepth; }
  ~TEventScope() {
    if (FWidget) --FWidget->FEventDepth;
  }
  QPointer<TControlWidget> FWidget;
};

// WA_OpaquePaintEvent stops Qt from erasing the background before paintEvent. Mouse tracking makes
// move events arrive with no button held, so hovering still produces WM_MOUSEMOVE.
TControlWidget::TControlWidget(TWinControl* Control, QWidget* Parent)
    : QWidget(Parent), FControl(Control) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
}

TControlWidget::~TControlWidget() = default;

void TControlWidget::paintEvent(QPaintEvent*) {
  // A detached widget paints nothing.
  if (!FControl) return;
  TEventScope scope(this);
  GuardedEntry([&] {
    QPainter painter(this);
    const int ppi = Screen()->PixelsPerInch();
    TPainterDC dc(&painter, TDeviceCaps::Raster(width(), height(), ppi, ppi));
    // The non-client part is painted first, in widget coordinates. Moving the window origin to
    // (-inset, -inset) then puts client point (0,0) at widget pixel (inset, inset). For example,
    // with an inset of 2, client (0,0) is drawn at (2,2). The clip is set in those client
    // coordinates.
    FControl->PaintNonClient(dc);
    const int inset = FControl->BorderInset();
    dc.SetWindowOrgEx(-inset, -inset);
    const TRect client = FControl->ClientRect();
    dc.IntersectClipRect(client.Left, client.Top, client.Right, client.Bottom);
    FControl->PaintHandler(dc);
  });
}

void TControlWidget::mousePressEvent(QMouseEvent* Event) {
  TEventScope scope(this);
  // The default QWidget handling runs only when ForwardMouseEvent returns false, which happens
  // only when no control is attached.
  if (!ForwardMouseEvent(FControl, Event)) QWidget::mousePressEvent(Event);
}

void TControlWidget::mouseReleaseEvent(QMouseEvent* Event) {
  TEventScope scope(this);
  if (!ForwardMouseEvent(FControl, Event)) QWidget::mouseReleaseEvent(Event);
}

void TControlWidget::mouseDoubleClickEvent(QMouseEvent* Event) {
  TEventScope scope(this);
  if (!ForwardMouseEvent(FControl, Event)) QWidget::mouseDoubleClickEvent(Event);
}

void TControlWidget::mouseMoveEvent(QMouseEvent* Event) {
  TEventScope scope(this);
  if (!ForwardMouseEvent(FControl, Event)) QWidget::mouseMoveEvent(Event);
}

// The control has had the key: it does not travel on to the parent widget.
void TControlWidget::keyPressEvent(QKeyEvent* Event) {
  TEventScope scope(this);
  ForwardKeyEvent(FControl, Event);
  Event->accept();
}

void TControlWidget::keyReleaseEvent(QKeyEvent* Event) {
  TEventScope scope(this);
  ForwardKeyEvent(FControl, Event);
  Event->accept();
}

void TControlWidget::moveEvent(QMoveEvent* Event) {
  QWidget::moveEvent(Event);
  // Only a top-level widget (one with no parent widget) pushes its position back into the control.
  if (!FControl || parentWidget()) return;
  // A window moved by the user (or the window manager): the form's bounds follow.
  TEventScope scope(this);
  // The lambda works on this copy, so a Detach during the body does not change which control it
  // uses.
  TWinControl* control = FControl;
  // A window's Left and Top are those of its frame (pos()), as the window was placed.
  const QPoint at = pos();
  GuardedEntry([&] {
    // SetBounds is skipped when the control already holds this position, for example when the move
    // came from the control's own SetBounds. FSyncingFromWidget is set only for the duration of
    // the SetBounds call.
    if (control->Left() == at.x() && control->Top() == at.y()) return;
    control->FSyncingFromWidget = true;
    control->SetBounds(at.x(), at.y(), control->Width(), control->Height());
    control->FSyncingFromWidget = false;
  });
}

// This mirrors moveEvent for size: the control keeps its Left and Top and takes the widget's width
// and height. A widget resized to 400x300 gives SetBounds(Left, Top, 400, 300).
void TControlWidget::resizeEvent(QResizeEvent* Event) {
  QWidget::resizeEvent(Event);
  if (!FControl || parentWidget()) return;
  TEventScope scope(this);
  TWinControl* control = FControl;
  GuardedEntry([&] {
    if (control->Width() == width() && control->Height() == height()) return;
    control->FSyncingFromWidget = true;
    control->SetBounds(control->Left(), control->Top(), width(), height());
    control->FSyncingFromWidget = false;
  });
}

void TControlWidget::closeEvent(QCloseEvent* Event) {
  // The form decides (OnCloseQuery, OnClose); the window is hidden or freed through it.
  Event->ignore();
  auto* form = dynamic_cast<TCustomForm*>(FControl);
  if (!form) return;
  TEventScope scope(this);
  GuardedEntry([&] { form->Close(); });
}

void TControlWidget::focusInEvent(QFocusEvent* Event) {
  QWidget::focusInEvent(Event);
  if (!FControl) return;
  TEventScope scope(this);
  TWinControl* control = FControl;
  GuardedEntry([&] {
    // The parent form's active control is updated before WM_SETFOCUS is sent. A form that gets
    // focus itself is not made its own active control.
    if (TCustomForm* form = GetParentForm(control); form && form != control)
      form->SetActiveControl(control);
    control->Perform(WM_SETFOCUS);
  });
}

void TControlWidget::focusOutEvent(QFocusEvent* Event) {
  QWidget::focusOutEvent(Event);
  if (!FControl) return;
  TEventScope scope(this);
  TWinControl* control = FControl;
  GuardedEntry([&] { control->Perform(WM_KILLFOCUS); });
}

bool GuardedEntry(const std::function<void()>& Body) {
  // TDepth lowers the counter in its destructor, so the depth is restored even when Body throws.
  struct TDepth {
    TDepth() { ++GuardedEntryDepth; }
    ~TDepth() { --GuardedEntryDepth; }
  } depth;
  // HandleException can itself throw. A second std::exception is written with WriteMessageLine,
  // and anything else goes to stderr, so nothing escapes GuardedEntry.
  const auto report = [](const std::exception& e) {
    try {
      FormApplication()->HandleException(e);
    } catch (const std::exception& again) {
      WriteMessageLine(QStringLiteral("Exception while handling an exception: %1")
                           .arg(QString::fromUtf8(again.what())));
    } catch (...) {
      std::fprintf(stderr, "Unknown exception while handling an exception\n");
    }
  };
  try {
    Body();
    return true;
  } catch (const std::exception& e) {
    report(e);
  } catch (...) {
    // An exception that is not a std::exception is wrapped in an Exception, so the application's
    // handler always gets a std::exception.
    report(Exception(QStringLiteral("Unknown exception")));
  }
  return false;
}

bool InGuardedEntry() {
  return GuardedEntryDepth > 0;
}

bool ForwardMouseEvent(TWinControl* Control, QMouseEvent* Event) {
  if (!Control) return false;
  const QPoint pos = Event->position().toPoint();
  const int inset = Control->BorderInset();
  // Widget coordinates become client coordinates by subtracting the border inset. With an inset of
  // 2, a click at (10,5) becomes client (8,3).
  const TPoint client{pos.x() - inset, pos.y() - inset};
  // A press with no other button held starts afresh: a capture left from a press whose release
  // went elsewhere (a modal dialog opened by the press took it) no longer holds the mouse.
  if (Event->type() == QEvent::MouseButtonPress && Event->buttons() == Event->button())
    MouseCapture() = nullptr;
  TControl* target = MouseCapture().Get();
  // A capture held by a control outside Control's tree is ignored for this event, but it is kept.
  // Without a capture, the child graphic control under the point gets the event, falling back to
  // Control itself.
  if (!target || !Control->ContainsControl(target)) {
    target = Control->ControlAtPos(client, false, false);
    if (!target) target = Control;
  }
  TPoint local = client;
  if (target != Control) {
    const TPoint origin = target->ClientOrigin();
    const TPoint mine = Control->ClientOrigin();
    // The point is moved into the target's client coordinates using the difference of the two
    // client origins. With target origin (110,50), own origin (100,40) and client point (30,20),
    // the result is (20,10).
    local = TPoint{client.X - (origin.X - mine.X), client.Y - (origin.Y - mine.Y)};
  }
  const unsigned msg = MouseMessage(Event->type(), Event->button());
  // buttons() reports the buttons held after the event: a press includes its own button, and a
  // release no longer includes the released one.
  const TShiftState shift = QtModifiersToShift(Event->modifiers(), Event->buttons());
  if (Event->type() == QEvent::MouseButtonPress || Event->type() == QEvent::MouseButtonDblClick) {
    // Capture is updated before the message is sent, so a handler that opens a modal loop leaves
    // the capture set. The fresh-press rule above clears that later.
    if (target->ControlStyle().Contains(csCaptureMouse)) MouseCapture() = target;
  } else if (Event->type() == QEvent::MouseButtonRelease && Event->buttons() == Qt::NoButton) {
    MouseCapture() = nullptr;
  }
  GuardedEntry(
      [&] { target->Perform(msg, ShiftToMouseKeys(shift), PointToLParam(local.X, local.Y)); });
  // The event is accepted so that Qt does not pass it on to the parent widget.
  Event->accept();
  return true;
}

bool ForwardKeyEvent(TWinControl* Control, QKeyEvent* Event) {
  if (!Control) return false;
  // A key with no virtual key (vk 0) sends no WM_KEYDOWN or WM_KEYUP, but its text still goes out
  // as WM_CHAR. LParam carries the TShiftState mask, not key data.
  std::uint16_t vk = QtKeyToVirtualKey(Event->key());
  const TShiftState shift = QtModifiersToShift(Event->modifiers(), Qt::NoButton);
  const auto shiftMask = static_cast<std::intptr_t>(shift.Mask());
  bool consumed = false;
  // This TComponentRef lets the code notice when a handler frees the control: it is checked before
  // each character and again after the body.
  TComponentRef<TWinControl> control(Control);
  const bool completed = GuardedEntry([&] {
    if (Event->type() == QEvent::KeyPress) {
      if (vk != 0) consumed = control->Perform(WM_KEYDOWN, vk, shiftMask) != 0;
      if (!consumed) {
        // The text is walked per QChar, so a character outside the Basic Multilingual Plane
        // arrives as two WM_CHAR messages, one for each surrogate.
        for (QChar ch : Event->text()) {
          if (!control.Get()) break;
          // Enter, Escape and Tab are dialog keys, handled on key down.
          if (ch == QChar(u'\r') || ch == QChar(u'\x1b') || ch == QChar(u'\t')) continue;
          control->Perform(WM_CHAR, ch.unicode(), shiftMask);
        }
      }
    } else if (vk != 0) {
      consumed = control->Perform(WM_KEYUP, vk, shiftMask) != 0;
    }
  });
  // A key whose handler failed is used up, as is one whose control is gone.
  if (!completed || !control.Get()) consumed = true;
  // An unconsumed event is left as it came, so a native widget's own handler can still process it.
  if (consumed) Event->accept();
  return consumed;
}

std::uint16_t QtKeyToVirtualKey(int QtKey) {
  // Qt's key codes for A–Z and 0–9 are returned unchanged as the virtual key; for example,
  // Qt::Key_A gives the same number. Keys found nowhere give 0.
  if ((QtKey >= Qt::Key_A && QtKey <= Qt::Key_Z) || (QtKey >= Qt::Key_0 && QtKey <= Qt::Key_9))
    return static_cast<std::uint16_t>(QtKey);
  if (QtKey == Qt::Key_F9) return VK_F9;
  if (QtKey == Qt::Key_F10) return VK_F10;
  if (QtKey == Qt::Key_F12) return VK_F12;
  for (const TKeyMapping& m : KeyMappings)
    if (m.QtKey == QtKey) return m.Vk;
  return 0;
}

// The Meta modifier is not mapped. Key events pass Qt::NoButton, so their states never include
// mouse buttons.
TShiftState QtModifiersToShift(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons) {
  TShiftState shift;
  if (Modifiers & Qt::ShiftModifier) shift.Include(ssShift);
  if (Modifiers & Qt::ControlModifier) shift.Include(ssCtrl);
  if (Modifiers & Qt::AltModifier) shift.Include(ssAlt);
  if (Buttons & Qt::LeftButton) shift.Include(ssLeft);
  if (Buttons & Qt::RightButton) shift.Include(ssRight);
  if (Buttons & Qt::MiddleButton) shift.Include(ssMiddle);
  return shift;
}

// ssAlt has no MK_ flag and is dropped. A round trip through MouseKeysToShift therefore loses it:
// {ssAlt, ssLeft} gives MK_LBUTTON, which gives back {ssLeft}.
std::intptr_t ShiftToMouseKeys(TShiftState Shift) {
  std::intptr_t keys = 0;
  if (Shift.Contains(ssLeft)) keys |= MK_LBUTTON;
  if (Shift.Contains(ssRight)) keys |= MK_RBUTTON;
  if (Shift.Contains(ssMiddle)) keys |= MK_MBUTTON;
  if (Shift.Contains(ssShift)) keys |= MK_SHIFT;
  if (Shift.Contains(ssCtrl)) keys |= MK_CONTROL;
  return keys;
}

TShiftState MouseKeysToShift(std::intptr_t Keys) {
  TShiftState shift;
  if (Keys & MK_LBUTTON) shift.Include(ssLeft);
  if (Keys & MK_RBUTTON) shift.Include(ssRight);
  if (Keys & MK_MBUTTON) shift.Include(ssMiddle);
  if (Keys & MK_SHIFT) shift.Include(ssShift);
  if (Keys & MK_CONTROL) shift.Include(ssCtrl);
  return shift;
}

Qt::CursorShape CursorShape(TCursor Cursor) {
  for (const TCursorMapping& m : CursorMappings)
    if (m.Cursor == Cursor) return m.Shape;
  // A cursor missing from the table falls back to the arrow.
  return Qt::ArrowCursor;
}

void EnsureWidgetApplication() {
  QCoreApplication* app = QCoreApplication::instance();
  // qobject_cast returns the running application only when it is a QApplication; with no
  // application at all it gives null and the code goes on to create one.
  if (qobject_cast<QApplication*>(app)) return;
  if (app) throw EInvalidOperation(QStringLiteral("Windows need a QApplication"));
  // A QT_QPA_PLATFORM that is already set is left untouched. The offscreen platform is chosen only
  // when no display variable is set either.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  // QApplication keeps references to argc and argv for its whole life, so these are statics. The
  // name is a writable array because argv holds char pointers.
  static int argc = 1;
  static char name[] = "ryx";
  static char* argv[] = {name, nullptr};
  // Kept for the life of the process, like the application object itself.
  static QApplication* const application = new QApplication(argc, argv);
  (void)application;
}

} // namespace platform
