// The designer window owns every other top-level window of the program (the Band Manager, the
// Data Control Center, the FAST Label Utility, previews, dialogs): they are its transient
// windows, so that a window manager keeps them above it, and when one of them goes away while
// no window has the keyboard (no window manager hands it on), the window shown last before it
// that is still open takes the keyboard back (in the end the designer window).
#pragma once

#include <QObject>
#include <QPointer>
#include <vector>

class QWidget;

namespace ryxdesign {

class TOwnedWindows : public QObject {
public:
  // Watches the windows of the application from now on, for Owner.
  explicit TOwnedWindows(QWidget* Owner);
  ~TOwnedWindows() override;

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  // Tells the X server that Window belongs to Owner (WM_TRANSIENT_FOR); nothing elsewhere.
  static void MarkTransient(QWidget* Window, QWidget* Owner);
  // The window that should have the keyboard once the others have gone.
  QWidget* NextActive() const;

  QPointer<QWidget> FOwner;
  std::vector<QPointer<QWidget>> FShown; // owned windows in the order they were shown
};

} // namespace ryxdesign
