// The clipboard's text.
#include "platform/forms/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace platform {

namespace {

// Returns null unless the running application object is a QGuiApplication, so without a GUI
// application (none at all, or a plain QCoreApplication) both accessors fall back to the
// in-process FText.
QClipboard* QtClipboard() {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return nullptr;
  return QGuiApplication::clipboard();
}

} // namespace

QString TClipboard::AsText() const {
  if (QClipboard* clipboard = QtClipboard()) return clipboard->text();
  return FText;
}

void TClipboard::SetAsText(const QString& Value) {
  if (QClipboard* clipboard = QtClipboard()) {
    clipboard->setText(Value);
    return;
  }
  FText = Value;
}

// One instance for the whole process, created on the first call and shared by every caller.
TClipboard* Clipboard() {
  static TClipboard clipboard;
  return &clipboard;
}

} // namespace platform
