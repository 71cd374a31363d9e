// The scratch folder and the signal handlers that empty it. A handler may only make system calls,
// so the folder's path is kept as bytes and its entries are read with getdents64.
#include "apps/ryx/ScratchFolder.h"

#include "platform/rtl/Exceptions.h"

#include <QFile>

#include <array>
#include <cassert>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace ryx::cli {

namespace {

constexpr std::array EndingSignals{SIGINT, SIGTERM, SIGHUP};
// The folder's path, NUL-terminated; empty while no folder is kept.
std::array<char, 4096> FolderPath{};
std::array<struct sigaction, EndingSignals.size()> SavedActions{};

// The record getdents64 fills (the kernel's struct linux_dirent64).
struct TDirEntry {
  ino64_t Inode;
  off64_t Offset;
  unsigned short Length;
  unsigned char Type;
  char Name[1];
};

// Removes the files of the folder and the folder; only system calls.
void EmptyFolder() noexcept {
  if (FolderPath[0] == 0) return;
  const int dir = ::open(FolderPath.data(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    alignas(TDirEntry) char buffer[4096];
    for (;;) {
      const long n = ::syscall(SYS_getdents64, dir, buffer, sizeof buffer);
      if (n <= 0) break;
      for (long at = 0; at < n;) {
        const auto* entry = reinterpret_cast<const TDirEntry*>(buffer + at);
        if (std::strcmp(entry->Name, ".") != 0 && std::strcmp(entry->Name, "..") != 0)
          ::unlinkat(dir, entry->Name, 0);
        at += entry->Length;
      }
    }
    ::close(dir);
  }
  ::rmdir(FolderPath.data());
}

// Empties the folder, then ends the process as the signal would have.
extern "C" void OnEndingSignal(int Signal) {
  EmptyFolder();
  ::signal(Signal, SIG_DFL);
  ::raise(Signal);
}

} // namespace

TScratchFolder::TScratchFolder() {
  assert(FolderPath[0] == 0);
  if (!FDir.isValid())
    throw platform::Exception(
        QStringLiteral("cannot make a temporary folder: %1").arg(FDir.errorString()));
  const QByteArray path = QFile::encodeName(FDir.path());
  if (path.size() >= qsizetype(FolderPath.size()))
    throw platform::Exception(
        QStringLiteral("the temporary folder's path is too long: %1").arg(FDir.path()));
  std::memcpy(FolderPath.data(), path.constData(), size_t(path.size()) + 1);
  struct sigaction action {};
  action.sa_handler = OnEndingSignal;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < EndingSignals.size(); ++i)
    ::sigaction(EndingSignals[i], &action, &SavedActions[i]);
}

TScratchFolder::~TScratchFolder() {
  for (size_t i = 0; i < EndingSignals.size(); ++i)
    ::sigaction(EndingSignals[i], &SavedActions[i], nullptr);
  FolderPath[0] = 0;
}

} // namespace ryx::cli
