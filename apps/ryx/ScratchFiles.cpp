// The scratch files of a run: an unnamed page file in the temporary folder and a memory file for
// the RTF document.
#include "apps/ryx/ScratchFiles.h"

#include "ryxcore/output/RyxUtil.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"

#include <cerrno>
#include <sys/mman.h>
#include <unistd.h>

namespace ryx::cli {

namespace {

QString DescriptorPath(int Handle) {
  return QStringLiteral("/proc/self/fd/%1").arg(Handle);
}

} // namespace

TScratchFiles::TScratchFiles() {
  try {
    FPageStream = RyxCreateUnnamedTempFile(QStringLiteral("ryx-run-"));
  } catch (const platform::Exception& e) {
    throw platform::Exception(
        QStringLiteral("cannot make the temporary page file: %1").arg(e.Message()));
  }
  FPageFile = DescriptorPath(FPageStream->Handle());
  FRtfHandle = ::memfd_create("ryx-run.rtf", MFD_CLOEXEC);
  if (FRtfHandle < 0)
    throw platform::Exception(
        QStringLiteral("cannot make a memory file: %1").arg(qt_error_string(errno)));
  FRtfFile = DescriptorPath(FRtfHandle);
}

TScratchFiles::~TScratchFiles() {
  ::close(FRtfHandle);
}

void TScratchFiles::RemovePageFile() {
  FPageStream->SetSize(0);
}

} // namespace ryx::cli
