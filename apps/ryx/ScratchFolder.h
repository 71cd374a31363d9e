// The temporary folder of a command: removed with everything in it when the command ends, also
// when it ends by SIGINT, SIGTERM or SIGHUP.
#pragma once

#include <QString>
#include <QTemporaryDir>

namespace ryx::cli {

class TScratchFolder {
public:
  // Raises platform::Exception with the reason when the folder cannot be made. One at a time.
  TScratchFolder();
  ~TScratchFolder();
  TScratchFolder(const TScratchFolder&) = delete;
  TScratchFolder& operator=(const TScratchFolder&) = delete;

  QString FilePath(const QString& Name) const { return FDir.filePath(Name); }

private:
  QTemporaryDir FDir;
};

} // namespace ryx::cli
