// The designer window's own windows (see OwnedWindows.h).
#include "apps/ryxdesign/OwnedWindows.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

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
