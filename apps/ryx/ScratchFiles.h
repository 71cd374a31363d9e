// The scratch files of a run, made so that nothing of them stays behind however the command ends
// (SIGKILL included): the page file has a name in the temporary folder but exists only from the
// end of the recording until it is read, and is removed on SIGINT, SIGTERM and SIGHUP too; the
// RTF document is an anonymous memory file, reached by a /proc/self/fd path.
#pragma once

#include <QString>

namespace ryx::cli {

class TScratchFiles {
public:
  // Raises platform::Exception with the reason when the memory file cannot be made. One at a
  // time.
  TScratchFiles();
  ~TScratchFiles();
  TScratchFiles(const TScratchFiles&) = delete;
  TScratchFiles& operator=(const TScratchFiles&) = delete;

  // Where the run records its page file (not made yet).
  const QString& PageFile() const { return FPageFile; }
  // Removes the page file once it has been read.
  void RemovePageFile();
  // A path that opens the memory file of the RTF document.
  const QString& RtfFile() const { return FRtfFile; }

private:
  QString FPageFile;
  QString FRtfFile;
  int FRtfHandle = -1;
};

} // namespace ryx::cli
