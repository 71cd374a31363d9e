// The scratch files and the signal handlers that remove the page file. A handler may only make
// system calls, so the page file's path is kept as bytes.
#include "apps/ryx/ScratchFiles.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"

#include <QFile>
#include <QRandomGenerator>

#include <array>
#include <cassert>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace ryx::cli {

namespace {

constexpr std::array EndingSignals{SIGINT, SIGTERM, SIGHUP};
// The page file's path, NUL-terminated; empty while there is none to remove.
std::array<char, 4096> PageFilePath{};
std::array<struct sigaction, EndingSignals.size()> SavedActions{};

// Removes the page file, then ends the process as the signal would have.
extern "C" void OnEndingSignal(int Signal) {
  if (PageFilePath[0] != 0) ::unlink(PageFilePath.data());
  ::signal(Signal, SIG_DFL);
  ::raise(Signal);
}

} // namespace

TScratchFiles::TScratchFiles() {
  assert(PageFilePath[0] == 0);
  FRtfHandle = ::memfd_create("ryx-run.rtf", MFD_CLOEXEC);
  if (FRtfHandle < 0)
    throw platform::Exception(
        QStringLiteral("cannot make a memory file: %1").arg(qt_error_string(errno)));
  FRtfFile = QStringLiteral("/proc/self/fd/%1").arg(FRtfHandle);
  FPageFile = QStringLiteral("%1/ryx-run-%2.ryx")
                  .arg(platform::TempDirectory())
                  .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
  const QByteArray path = QFile::encodeName(FPageFile);
  if (path.size() >= qsizetype(PageFilePath.size())) {
    ::close(FRtfHandle);
    throw platform::Exception(
        QStringLiteral("the temporary folder's path is too long: %1").arg(FPageFile));
  }
  std::memcpy(PageFilePath.data(), path.constData(), size_t(path.size()) + 1);
  struct sigaction action {};
  action.sa_handler = OnEndingSignal;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < EndingSignals.size(); ++i)
    ::sigaction(EndingSignals[i], &action, &SavedActions[i]);
}

TScratchFiles::~TScratchFiles() {
  RemovePageFile();
  for (size_t i = 0; i < EndingSignals.size(); ++i)
    ::sigaction(EndingSignals[i], &SavedActions[i], nullptr);
  PageFilePath[0] = 0;
  ::close(FRtfHandle);
}

void TScratchFiles::RemovePageFile() {
  QFile::remove(FPageFile);
}

} // namespace ryx::cli
