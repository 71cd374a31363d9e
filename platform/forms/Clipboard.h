// The clipboard's text: the Qt clipboard when a Qt GUI application runs, an in-process store
// otherwise (command-line runs and tests without a display keep working).
#pragma once

#include <QString>

namespace platform {

class TClipboard {
public:
  QString AsText() const;
  void SetAsText(const QString& Value);
  bool HasText() const { return !AsText().isEmpty(); }
  void Clear() { SetAsText(QString()); }
  // The framework brackets several changes with Open / Close; one change at a time needs none.
  void Open() {}
  void Close() {}

private:
  QString FText;
};

TClipboard* Clipboard();

} // namespace platform
