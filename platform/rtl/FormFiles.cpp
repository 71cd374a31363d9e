// Form files of modules and the paths their forms name (see FormFiles.h).
#include "platform/rtl/FormFiles.h"

#include "platform/rtl/Component.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <vector>

namespace platform {

namespace {

struct TModuleFile {
  TComponentRef<TComponent> Module;
  QString FileName;
};

std::vector<TModuleFile>& ModuleFiles() {
  static std::vector<TModuleFile> files;
  return files;
}

// The file of the form being read now (TFormFileScope).
QString& FileBeingRead() {
  static QString name;
  return name;
}

void Purge() {
  // Drops entries whose module reference answers null, that is, modules already freed.
  std::erase_if(ModuleFiles(), [](const TModuleFile& f) { return !f.Module.Get(); });
}

} // namespace

void SetFormFileName(TComponent* Module, const QString& FileName) {
  Purge();
  // Any earlier entry for Module goes first, so a module has at most one file; an empty FileName
  // then adds nothing back, which forgets it.
  std::erase_if(ModuleFiles(), [Module](const TModuleFile& f) { return f.Module.Get() == Module; });
  if (Module && !FileName.isEmpty())
    ModuleFiles().push_back({Module, QFileInfo(FileName).absoluteFilePath()});
}

QString FormFileName(const TComponent* Module) {
  // Entries of freed modules may still be listed here, and their Get() is null; the Module test
  // keeps a null argument from matching them.
  for (const TModuleFile& f : ModuleFiles())
    if (f.Module.Get() == Module && Module) return f.FileName;
  return {};
}

// The outer scope's file is saved, so scopes nest and the destructor restores it.
TFormFileScope::TFormFileScope(const QString& FileName) : FSaved(FileBeingRead()) {
  FileBeingRead() = FileName.isEmpty() ? QString() : QFileInfo(FileName).absoluteFilePath();
}

TFormFileScope::~TFormFileScope() {
  FileBeingRead() = FSaved;
}

QString FormFileOf(const TComponent* Component) {
  QString file;
  for (const TComponent* c = Component; c && file.isEmpty(); c = c->Owner())
    file = FormFileName(c);
  return file;
}

QString ResolveFormPath(const TComponent* Component, const QString& Path) {
  if (QDir::isAbsolutePath(Path)) return QDir::cleanPath(Path);
  QString file = FormFileOf(Component);
  // The file being read counts only when no component in the owner chain has a file of its own.
  if (file.isEmpty()) file = FileBeingRead();
  const QDir folder = file.isEmpty() ? QDir::current() : QFileInfo(file).absoluteDir();
  // For example, Path "data/x.db" in a form read from /a/f.frm gives /a/data/x.db; cleanPath folds
  // "." and "..".
  return QDir::cleanPath(folder.absoluteFilePath(Path));
}

} // namespace platform
