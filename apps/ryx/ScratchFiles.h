// The scratch files of a run, made so that nothing of them stays behind however the command ends
// (SIGKILL included): neither has a name in any folder. The page file is a file of the temporary
// folder whose name is removed as soon as it is made (mode 0600 while it has one); the RTF
// document is an anonymous memory file. Both are reached by a /proc/self/fd path.
#pragma once

#include <QString>

#include <memory>

namespace platform {
class TFileStream;
}

namespace ryx::cli {

class TScratchFiles {
public:
  // Raises platform::Exception with the reason when a file cannot be made.
  TScratchFiles();
  ~TScratchFiles();
  TScratchFiles(const TScratchFiles&) = delete;
  TScratchFiles& operator=(const TScratchFiles&) = delete;

  // A path that opens the file the run records its pages into (empty until the recording ends).
  const QString& PageFile() const { return FPageFile; }
  // Gives back the page file's disk space once it has been read.
  void RemovePageFile();
  // A path that opens the memory file of the RTF document.
  const QString& RtfFile() const { return FRtfFile; }

private:
  std::unique_ptr<platform::TFileStream> FPageStream;
  QString FPageFile;
  QString FRtfFile;
  int FRtfHandle = -1;
};

} // namespace ryx::cli
