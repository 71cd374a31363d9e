// The designer window's own windows (see OwnedWindows.h).
#include "apps/ryxdesign/OwnedWindows.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <xcb/xcb.h>

namespace ryxdesign {

namespace {

// A window of its own (not a menu, tool tip or the owner itself).
bool IsOwnedWindow(const QWidget* Widget, const QWidget* Owner) {
  if (!Widget || Widget == Owner || !Widget->isWindow()) return false;
  const Qt::WindowType type = Widget->windowType();
  return type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen &&
         type != Qt::Desktop;
}

} // namespace

TOwnedWindows::TOwnedWindows(QWidget* Owner) : QObject(Owner), FOwner(Owner) {
  qApp->installEventFilter(this);
}

TOwnedWindows::~TOwnedWindows() {
  qApp->removeEventFilter(this);
}

void TOwnedWindows::MarkTransient(QWidget* Window, QWidget* Owner) {
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || !x11->connection()) return;
  const auto owner = static_cast<xcb_window_t>(Owner->winId());
  xcb_change_property(x11->connection(), XCB_PROP_MODE_REPLACE,
                      static_cast<xcb_window_t>(Window->winId()), XCB_ATOM_WM_TRANSIENT_FOR,
                      XCB_ATOM_WINDOW, 32, 1, &owner);
  xcb_flush(x11->connection());
}

QWidget* TOwnedWindows::NextActive() const {
  for (auto it = FShown.rbegin(); it != FShown.rend(); ++it)
    if (*it && (*it)->isVisible()) return *it;
  return FOwner;
}

bool TOwnedWindows::eventFilter(QObject* Watched, QEvent* Event) {
  if (!FOwner || !Watched->isWidgetType()) return false;
  auto* widget = static_cast<QWidget*>(Watched);
  if (!IsOwnedWindow(widget, FOwner)) return false;
  if (Event->type() == QEvent::Show) {
    // The show event comes before the window is mapped: the window manager sees the owner.
    QWindow* window = widget->windowHandle();
    if (window && !window->transientParent() && FOwner->windowHandle())
      window->setTransientParent(FOwner->windowHandle());
    // Qt tells X of the owner only for dialogs and tool windows; a plain window (the Band
    // Manager, a preview) is told once it is shown.
    if (widget->windowType() == Qt::Window) {
      QPointer<QWidget> shown = widget;
      QTimer::singleShot(0, this, [this, shown] {
        if (shown && FOwner && shown->isVisible()) MarkTransient(shown, FOwner);
      });
    }
    std::erase_if(FShown, [widget](const QPointer<QWidget>& w) { return !w || w == widget; });
    FShown.emplace_back(widget);
  } else if (Event->type() == QEvent::Hide) {
    // Without a window manager nobody gives the keyboard back once the window is gone.
    QTimer::singleShot(0, this, [this] {
      QWidget* active = QApplication::activeWindow();
      if (active && active->isVisible()) return;
      QWidget* next = NextActive();
      if (next && next->isVisible()) next->activateWindow();
    });
  }
  return false;
}

} // namespace ryxdesign
