// The page-file stream: a memory part that spills to a temporary file, read through a window.
#include "ryxcore/output/RyxStr.h"

#include "ryxcore/output/RyxUtil.h"

#include "platform/rtl/Exceptions.h"

#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace ryx {

// Each stream copies this value in its constructor, so a change affects only streams created after
// it. Update runs before each write, so the memory part can exceed the limit by one write: with
// 512000, a part of 511999 bytes plus a 5000-byte write stays in memory until the next write.
std::int32_t RyxMaximumMemoryUsage = 512000;
std::int64_t RyxMaximumStreamSize = 0;
QString RyxStreamSizeMessage;
QString RyxRtfSizeMessage;

namespace {

const QString TempFilePrefix = QStringLiteral("Ryx");

// a + b, held at the 64-bit limits (positions are not clamped otherwise).
std::int64_t AddSaturated(std::int64_t a, std::int64_t b) {
  std::int64_t r;
  // On overflow the sign of b gives the direction: INT64_MAX - 5 plus 10 gives INT64_MAX.
  if (__builtin_add_overflow(a, b, &r)) return b > 0 ? INT64_MAX : INT64_MIN;
  return r;
}

} // namespace

TRyxStream::TRyxStream()
    : FMemoryStream(std::make_unique<platform::TMemoryStream>()),
      FMaxMemUsage(RyxMaximumMemoryUsage),
      FBufferStream(std::make_unique<platform::TMemoryStream>()) {}

TRyxStream::~TRyxStream() {
  Clear();
}

void TRyxStream::Clear() {
  FStreamPos = 0;
  FStreamSize = 0;
  FMemoryStream->Clear();
  DropWindow();
  if (FFileStream) {
    FFileStream.reset();
    FTempFileName.clear();
    FFileStreamSize = 0;
  }
}

void TRyxStream::DropWindow() {
  FBufferStream->Clear();
  FBufferStart = 0;
  FBufferEnd = 0;
}

platform::TFileStream& TRyxStream::GetFileStream() {
  if (!FFileStream) {
    FFileStream = RyxCreateUnnamedTempFile(TempFilePrefix);
    FTempFileName = FFileStream->FileName();
  }
  return *FFileStream;
}

void TRyxStream::WriteToFile(const void* buffer, std::int64_t count) {
  // Cleared first so that an error code left by an earlier call is not reported for this write.
  errno = 0;
  if (FFileStream->Write(buffer, count) == count) return;
  // A short write without an error code is a full disk.
  const int error = errno != 0 ? errno : ENOSPC;
  throw platform::EWriteError(
      QStringLiteral("Cannot write the temporary file of the pages in %1: %2")
          .arg(QFileInfo(FTempFileName).absolutePath(), qt_error_string(error)));
}

void TRyxStream::Update() {
  if (FMemoryStream->Size() > FMaxMemUsage) DumpToFile();
}

// The memory part starts at file offset FFileStreamSize, so it is appended there. For example, a
// file part of 600000 bytes and a memory part of 520000 are stored at 600000, and the file part
// becomes 1120000 bytes.
void TRyxStream::DumpToFile() {
  const std::int64_t bytes = FMemoryStream->Size();
  if (bytes == 0) return;
  platform::TFileStream& file = GetFileStream();
  file.Seek(FFileStreamSize, platform::soBeginning);
  WriteToFile(FMemoryStream->Memory(), bytes);
  // Keep the capacity: the memory part fills up again at once while recording.
  FMemoryStream->SetSize(0);
  FMemoryStream->Seek(0, platform::soBeginning);
  // Stream size is file part plus memory part, and the memory part is now empty, so the whole
  // stream lies in the file.
  FFileStreamSize = FStreamSize;
}

std::int64_t TRyxStream::Write(const void* buffer, std::int64_t count) {
  // An empty count or a negative position writes nothing and answers 0.
  if (count <= 0 || FStreamPos < 0) return 0;
  // The bound is checked against the end of this write, held at the 64-bit limit so that a huge
  // position cannot wrap to a negative one.
  if (RyxMaximumStreamSize > 0 && AddSaturated(FStreamPos, count) > RyxMaximumStreamSize)
    throw platform::EWriteError(RyxStreamSizeMessage);
  Update();
  // The position lies inside the file part. Pending memory bytes go to the file first so it is
  // contiguous, and the window is dropped because it may mirror bytes this write replaces. A write
  // that crosses the file end extends it: 100 bytes at 990 of 1000 give 1090.
  if (FFileStream && FStreamPos < FFileStreamSize) {
    DumpToFile();
    DropWindow();
    FFileStream->Seek(FStreamPos, platform::soBeginning);
    WriteToFile(buffer, count);
    FStreamPos += count;
    FFileStreamSize = std::max(FFileStreamSize, FStreamPos);
    FStreamSize = FFileStreamSize;
    return count;
  }
  // The position lies in the memory part, whose offsets start at FFileStreamSize.
  FMemoryStream->Seek(FStreamPos - FFileStreamSize, platform::soBeginning);
  const std::int64_t written = FMemoryStream->Write(buffer, count);
  FStreamPos = FMemoryStream->Position() + FFileStreamSize;
  FStreamSize = FMemoryStream->Size() + FFileStreamSize;
  return written;
}

std::int64_t TRyxStream::Read(void* buffer, std::int64_t count) {
  // A position at or past the end of the stream reads nothing.
  if (count <= 0 || FStreamPos < 0 || FStreamPos >= FStreamSize) return 0;
  if (FFileStream && FStreamPos < FFileStreamSize) {
    if (FMemoryStream->Size() > 0) DumpToFile();
    // The window is refilled when it is empty, lies after the position, or ends before the
    // requested bytes while the file holds more. For example, with a window of 0..10000, position
    // 9990, count 20 and a file of 50000, it is refilled from 9990.
    const bool outside = FBufferEnd == FBufferStart || FStreamPos < FBufferStart ||
                         (count > FBufferEnd - FStreamPos && FBufferEnd < FFileStreamSize);
    if (outside) {
      DropWindow();
      // At least ReadAheadSize bytes, but never past the file part.
      const std::int64_t n = std::min(std::max(count, ReadAheadSize), FFileStreamSize - FStreamPos);
      FBufferStream->SetSize(n);
      FFileStream->Seek(FStreamPos, platform::soBeginning);
      FFileStream->ReadBuffer(FBufferStream->Memory(), n);
      FBufferStart = FStreamPos;
      FBufferEnd = FStreamPos + n;
    }
    // A request that crosses the end of the file part gets fewer bytes.
    const std::int64_t n = std::min(count, FBufferEnd - FStreamPos);
    std::memcpy(buffer,
                static_cast<const char*>(FBufferStream->Memory()) + (FStreamPos - FBufferStart),
                static_cast<size_t>(n));
    FStreamPos += n;
    return n;
  }
  const std::int64_t offset = FStreamPos - FFileStreamSize;
  const std::int64_t n = std::min(count, FMemoryStream->Size() - offset);
  std::memcpy(buffer, static_cast<const char*>(FMemoryStream->Memory()) + offset,
              static_cast<size_t>(n));
  FStreamPos += n;
  return n;
}

// No clamping: a position past the end reads nothing, and a negative one reads and writes nothing.
std::int64_t TRyxStream::Seek(std::int64_t offset, platform::TSeekOrigin origin) {
  switch (origin) {
  case platform::soBeginning:
    FStreamPos = offset;
    break;
  case platform::soCurrent:
    FStreamPos = AddSaturated(FStreamPos, offset);
    break;
  case platform::soEnd:
    FStreamPos = AddSaturated(FStreamSize, offset);
    break;
  }
  return FStreamPos;
}

} // namespace ryx
