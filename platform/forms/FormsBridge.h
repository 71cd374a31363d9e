// The bridge between windowed controls and Qt: the widget a TWinControl gets when it is shown,
// and the functions that turn Qt's mouse, key and paint events into the control's messages.
//
// TControlWidget paints through TWinControl::PaintHandler on a TPainterDC over the widget, and
// sends WM_LBUTTONDOWN-style mouse messages (client coordinates in LParam, MK_* keys in WParam)
// to the control under the mouse: a graphic child when one is there, else the control itself.
// The control that got a button press keeps the mouse until the last button is released. Keys
// become WM_KEYDOWN / WM_CHAR / WM_KEYUP (virtual key in WParam, TShiftState mask in LParam).
//
// Controls built on another Qt widget class (an edit on QLineEdit) override
// TWinControl::CreateWidget, and may forward that widget's events with the functions below.
#pragma once

#include "platform/forms/Controls.h"

#include <QWidget>
#include <functional>

class QMouseEvent;
class QKeyEvent;

namespace platform {

class TControlWidget : public QWidget {
public:
  TControlWidget(TWinControl* Control, QWidget* Parent);
  ~TControlWidget() override;

  TWinControl* Control() const { return FControl; }
  // The control lets go of its widget (the widget may outlive it until Qt deletes it).
  void Detach() { FControl = nullptr; }
  // True while one of the widget's event handlers runs (the widget must then be deleted later).
  bool InEvent() const { return FEventDepth > 0; }

protected:
  void paintEvent(QPaintEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  void keyReleaseEvent(QKeyEvent* Event) override;
  void moveEvent(QMoveEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  void focusInEvent(QFocusEvent* Event) override;
  void focusOutEvent(QFocusEvent* Event) override;
  // Tab and Shift+Tab reach the control as keys (the form moves the focus in its tab order).
  bool focusNextPrevChild(bool) override { return false; }

private:
  friend struct TEventScope;
  TWinControl* FControl;
  int FEventDepth = 0;
};

// The one way in from Qt (an event handler, an event filter, a signal) to the controls' code:
// an exception Body throws goes to the application's HandleException (silently for EAbort) and
// never travels through Qt; a handler that throws in turn is reported on stderr. While such an
// entry runs, freed controls hand their Qt widgets to Qt for deletion once it is back in its
// event loop (their own handlers or signals may still be on the stack).
// Answers whether Body completed (false when it threw).
bool GuardedEntry(const std::function<void()>& Body);
// True while a GuardedEntry runs on this thread.
bool InGuardedEntry();

// Sends the mouse event to the control under it (or to the one holding the mouse) as a
// WM_*BUTTON* / WM_MOUSEMOVE message. Answers true when a control received it.
bool ForwardMouseEvent(TWinControl* Control, QMouseEvent* Event);
// Sends the key event as WM_KEYDOWN (+ WM_CHAR for its text unless the key down was consumed)
// or WM_KEYUP. Answers true (and accepts the event) when the key was consumed: a handler set Key
// to 0, a dialog key was used, a handler failed or freed the control; a native widget then
// skips its own handling.
bool ForwardKeyEvent(TWinControl* Control, QKeyEvent* Event);
// The framework's virtual key for a Qt key (0 when there is none).
std::uint16_t QtKeyToVirtualKey(int QtKey);
TShiftState QtModifiersToShift(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons);
// MK_* keys of a shift state, and back.
std::intptr_t ShiftToMouseKeys(TShiftState Shift);
TShiftState MouseKeysToShift(std::intptr_t Keys);
// Qt's cursor shape for a cursor number.
Qt::CursorShape CursorShape(TCursor Cursor);

// A QApplication for windows: the running one, or one made now (with the offscreen platform
// when neither DISPLAY nor WAYLAND_DISPLAY is set). Raises EInvalidOperation "Windows need a
// QApplication" when another kind of Qt application object already runs.
void EnsureWidgetApplication();

} // namespace platform
