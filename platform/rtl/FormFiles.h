// The form file a module (a root component: form, data module) was read from or saved to, and
// the one rule for the paths a form names (an SQLite database file, for one): a relative path is
// taken from the folder of the form's file, whatever the program's working folder. Every program
// that loads a form names its file here, so that the designer and the report runner find the same
// files.
#pragma once

#include <QString>

namespace platform {

class TComponent;

// Module was read from or saved to FileName (an empty name forgets it). The module leaves the
// list when it is freed.
void SetFormFileName(TComponent* Module, const QString& FileName);
// The file Module was read from or saved to; empty when none.
QString FormFileName(const TComponent* Module);

// The form file of Component's module: the file of the first of Component and its owners that
// has one; empty when none has.
QString FormFileOf(const TComponent* Component);

// While it lives, a module that is being read and has no file yet counts as read from FileName,
// so that a data set that opens while its form is read finds its files beside the form.
class TFormFileScope {
public:
  explicit TFormFileScope(const QString& FileName);
  ~TFormFileScope();
  TFormFileScope(const TFormFileScope&) = delete;
  TFormFileScope& operator=(const TFormFileScope&) = delete;

private:
  QString FSaved;
};

// Path as Component reads it: an absolute path as it is; a relative one from the folder of the
// form file of Component's module (the first of Component and its owners that has a file), of
// the file being read while the form is read, else from the working folder. The answer is an
// absolute path.
QString ResolveFormPath(const TComponent* Component, const QString& Path);

} // namespace platform
