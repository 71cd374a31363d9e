// Stream classes over memory, POSIX file descriptors and byte strings; temporary files.
#include "platform/rtl/Streams.h"

#include "platform/rtl/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cassert>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <new>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

// lseek and ftruncate take off_t, so it must hold a full 64-bit position for the int64 offsets
// passed through unchanged.
static_assert(sizeof(off_t) == 8, "file offsets must be 64-bit");

namespace {

const QString ReadErrorText = QStringLiteral("Stream read error");
const QString WriteErrorText = QStringLiteral("Stream write error");

// Bytes moved per step by CopyFrom, and the largest single read()/write() call.
constexpr std::int64_t CopyBufferSize = 64 * 1024;
constexpr std::int64_t MaxTransfer = std::int64_t{1} << 30;

// Smallest block a memory stream allocates, so that many tiny writes don't reallocate.
constexpr std::int64_t MinMemoryCapacity = 256;

constexpr std::int64_t Int64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t Int64Min = std::numeric_limits<std::int64_t>::min();

// a + b, saturated at the 64-bit limits (positions are not clamped otherwise).
std::int64_t AddSaturated(std::int64_t a, std::int64_t b) {
  std::int64_t r;
  // Overflow can only happen in the direction of b's sign, so the sign picks the limit:
  // AddSaturated(Int64Max, 1) gives Int64Max, and AddSaturated(Int64Min, -1) gives Int64Min.
  if (__builtin_add_overflow(a, b, &r)) return b > 0 ? Int64Max : Int64Min;
  return r;
}

// Positions are not range-checked here, so negative or past-the-end results are kept; in the
// memory and string streams, Read then returns 0, and Write returns 0 at a negative position. An
// origin outside the three values keeps the current position.
std::int64_t NewPosition(std::int64_t offset, TSeekOrigin origin, std::int64_t current,
                         std::int64_t size) {
  switch (origin) {
  case soBeginning:
    return offset;
  case soCurrent:
    return AddSaturated(current, offset);
  case soEnd:
    return AddSaturated(size, offset);
  }
  return current;
}

// A stream size below zero is refused before anything changes.
void CheckNewSize(std::int64_t newSize) {
  if (newSize < 0) throw EStreamError(QStringLiteral("Invalid stream size %1").arg(newSize));
}

QString FileErrorMessage(const char* format, const QString& fileName, int error) {
  return QString::fromLatin1(format).arg(QFileInfo(fileName).absoluteFilePath(),
                                         qt_error_string(error));
}

constexpr const char* CreateErrorFormat = "Cannot create file \"%1\". %2";
constexpr const char* OpenErrorFormat = "Cannot open file \"%1\". %2";

} // namespace

// TStream

void TStream::ReadBuffer(void* buffer, std::int64_t count) {
  // A zero count never calls Read; any short read becomes EReadError, so callers need not check
  // counts.
  if (count != 0 && Read(buffer, count) != count) throw EReadError(ReadErrorText);
}

void TStream::WriteBuffer(const void* buffer, std::int64_t count) {
  if (count != 0 && Write(buffer, count) != count) throw EWriteError(WriteErrorText);
}

std::int64_t TStream::Size() {
  // Example: at position 10 in a 100-byte stream, this seeks to the end to learn 100, then seeks
  // back to 10.
  const std::int64_t pos = Seek(0, soCurrent);
  const std::int64_t size = Seek(0, soEnd);
  Seek(pos, soBeginning);
  return size;
}

void TStream::SetSize(std::int64_t) {
  // Streams that do not override SetSize cannot be resized.
  AbstractError();
}

std::int64_t TStream::CopyFrom(TStream& source, std::int64_t count) {
  // A count of zero or less copies the whole source from its start; a positive count copies from
  // the source's current position and throws EReadError if fewer bytes remain.
  if (count <= 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  const std::int64_t total = count;
  // Example: count 150000 uses a 65536-byte buffer and moves 65536, 65536, then 18928 bytes; a
  // 100-byte copy allocates only 100.
  std::vector<char> buffer(static_cast<std::size_t>(std::min(count, CopyBufferSize)));
  while (count > 0) {
    const std::int64_t n = std::min(count, CopyBufferSize);
    source.ReadBuffer(buffer.data(), n);
    WriteBuffer(buffer.data(), n);
    count -= n;
  }
  return total;
}

// TMemoryStream

void TMemoryStream::Reserve(std::int64_t needed) {
  if (needed <= Capacity()) return;
  // Growth is at least half the current capacity and at least 256 bytes, so appends cost amortised
  // constant time: capacity 1000 needing 1001 grows to 1500, and an empty stream needing 10 gets
  // 256.
  const std::int64_t grown = Capacity() + Capacity() / 2;
  const std::int64_t capacity = std::max({needed, grown, MinMemoryCapacity});
  try {
    // Both allocation failures are mapped to EOutOfMemory, so callers see one exception type.
    FMemory.resize(static_cast<std::size_t>(capacity));
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory(QStringLiteral("Out of memory"));
  } catch (const std::length_error&) {
    throw EOutOfMemory(QStringLiteral("Out of memory"));
  }
}

std::int64_t TMemoryStream::Read(void* buffer, std::int64_t count) {
  if (FPosition < 0 || count <= 0 || FPosition >= FSize) return 0;
  const std::int64_t n = std::min(count, FSize - FPosition);
  std::memcpy(buffer, FMemory.data() + FPosition, static_cast<std::size_t>(n));
  FPosition += n;
  return n;
}

std::int64_t TMemoryStream::Write(const void* buffer, std::int64_t count) {
  // Rejecting count > Int64Max - FPosition keeps end from overflowing.
  if (FPosition < 0 || count <= 0 || count > Int64Max - FPosition) return 0;
  const std::int64_t end = FPosition + count;
  if (end > FSize) {
    Reserve(end);
    // SetSize never shrinks FMemory, so bytes past FSize may hold old content; a gap left by
    // seeking past the end is zeroed. Example: size 10, seek to 20, write 5 bytes: bytes 10 to 19
    // become zero and the size becomes 25.
    if (FPosition > FSize)
      std::memset(FMemory.data() + FSize, 0, static_cast<std::size_t>(FPosition - FSize));
    FSize = end;
  }
  std::memcpy(FMemory.data() + FPosition, buffer, static_cast<std::size_t>(count));
  FPosition = end;
  return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  // Seek only stores the position; nothing is allocated until a later Write.
  FPosition = NewPosition(offset, origin, FPosition, FSize);
  return FPosition;
}

void TMemoryStream::SetSize(std::int64_t newSize) {
  CheckNewSize(newSize);
  if (newSize > FSize) {
    Reserve(newSize);
    // Growing zero-fills the new bytes for the same reason as the gap in Write; shrinking only
    // lowers FSize and keeps the allocation.
    std::memset(FMemory.data() + FSize, 0, static_cast<std::size_t>(newSize - FSize));
  }
  FSize = newSize;
  // The position is clamped to the new size, so shrinking never leaves it past the end.
  if (FPosition > FSize) FPosition = FSize;
}

void TMemoryStream::Clear() {
  // Unlike SetSize(0), this also releases the allocation.
  FMemory.clear();
  FMemory.shrink_to_fit();
  FSize = 0;
  FPosition = 0;
}

void TMemoryStream::LoadFromStream(TStream& source) {
  if (&source == this) return;
  source.SetPosition(0);
  const std::int64_t count = source.Size();
  // The size is set before reading so FMemory holds count bytes to read into. If the source yields
  // fewer, EReadError leaves this stream at the new size.
  SetSize(count);
  source.ReadBuffer(FMemory.data(), count);
}

void TMemoryStream::LoadFromFile(const QString& fileName) {
  TFileStream file(fileName, fmOpenRead);
  LoadFromStream(file);
}

void TMemoryStream::SaveToStream(TStream& dest) const {
  if (&dest == this) {
    // Writing may reallocate the memory being written: write from a copy.
    const std::vector<char> copy(FMemory.begin(), FMemory.begin() + FSize);
    dest.WriteBuffer(copy.data(), FSize);
    return;
  }
  // Bytes go to dest's current position; this stream's own position is untouched.
  dest.WriteBuffer(FMemory.data(), FSize);
}

void TMemoryStream::SaveToFile(const QString& fileName) const {
  TFileStream file(fileName, fmCreate);
  SaveToStream(file);
}

// THandleStream

std::int64_t THandleStream::Read(void* buffer, std::int64_t count) {
  std::int64_t done = 0;
  auto* p = static_cast<char*>(buffer);
  // The loop retries on EINTR and continues after partial transfers, stopping at end of file (0)
  // or error; the bytes done so far are returned, so a short count means end or failure.
  while (done < count) {
    const ssize_t r =
        ::read(FHandle, p + done, static_cast<std::size_t>(std::min(count - done, MaxTransfer)));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    done += r;
  }
  return done;
}

std::int64_t THandleStream::Write(const void* buffer, std::int64_t count) {
  std::int64_t done = 0;
  const auto* p = static_cast<const char*>(buffer);
  while (done < count) {
    // As in Read, each call moves at most MaxTransfer bytes, and a zero or failed write ends the
    // loop with the partial count.
    const ssize_t r =
        ::write(FHandle, p + done, static_cast<std::size_t>(std::min(count - done, MaxTransfer)));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    done += r;
  }
  return done;
}

std::int64_t THandleStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  int whence = SEEK_SET;
  if (origin == soCurrent) whence = SEEK_CUR;
  if (origin == soEnd) whence = SEEK_END;
  // lseek's result, including -1 on failure, is returned as is.
  return ::lseek(FHandle, offset, whence);
}

void THandleStream::SetSize(std::int64_t newSize) {
  CheckNewSize(newSize);
  int r;
  do {
    // Retried on EINTR; the descriptor's offset is not changed by truncation.
    r = ::ftruncate(FHandle, newSize);
  } while (r < 0 && errno == EINTR);
  if (r < 0) throw EStreamError(qt_error_string(errno));
}

// TFileStream

TFileStream::TFileStream(const QString& fileName, std::uint16_t mode, unsigned rights)
    : THandleStream(-1), FFileName(fileName) {
  // Create mode needs all bits of fmCreate; otherwise the low two bits must match one of the three
  // access modes, and any other value fails with EINVAL before open is called.
  const bool create = (mode & fmCreate) == fmCreate;
  // O_CLOEXEC keeps the descriptor from passing to programs started with exec.
  int flags = O_CLOEXEC;
  if (create) {
    flags |= O_RDWR | O_CREAT | O_TRUNC;
  } else {
    switch (mode & 0x3) {
    case fmOpenRead:
      flags |= O_RDONLY;
      break;
    case fmOpenWrite:
      flags |= O_WRONLY;
      break;
    case fmOpenReadWrite:
      flags |= O_RDWR;
      break;
    default:
      throw EFOpenError(FileErrorMessage(OpenErrorFormat, fileName, EINVAL));
    }
  }
  const QByteArray path = QFile::encodeName(fileName);
  do {
    // rights applies only when O_CREAT creates the file, and is masked by the process umask.
    FHandle = ::open(path.constData(), flags, static_cast<mode_t>(rights));
  } while (FHandle < 0 && errno == EINTR);
  if (FHandle < 0) {
    // errno is saved before building the message, since the string work may change it.
    const int error = errno;
    if (create) throw EFCreateError(FileErrorMessage(CreateErrorFormat, fileName, error));
    throw EFOpenError(FileErrorMessage(OpenErrorFormat, fileName, error));
  }
  // A directory opens read-only without complaint but reads fail; refuse it here.
  struct stat st {};
  // If fstat fails, the descriptor is kept and no error is raised.
  if (::fstat(FHandle, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(FHandle);
    FHandle = -1;
    throw EFOpenError(FileErrorMessage(OpenErrorFormat, fileName, EISDIR));
  }
}

// The adopted descriptor is closed by the destructor.
TFileStream::TFileStream(AdoptTag, int handle, QString fileName)
    : THandleStream(handle), FFileName(std::move(fileName)) {}

TFileStream::~TFileStream() {
  if (FHandle >= 0) ::close(FHandle);
}

// TStringStream

std::int64_t TStringStream::Read(void* buffer, std::int64_t count) {
  // Same rules as TMemoryStream, but the byte array's size is the stream size, with no separate
  // capacity.
  const std::int64_t size = FData.size();
  if (FPosition < 0 || count <= 0 || FPosition >= size) return 0;
  const std::int64_t n = std::min(count, size - FPosition);
  std::memcpy(buffer, FData.constData() + FPosition, static_cast<std::size_t>(n));
  FPosition += n;
  return n;
}

std::int64_t TStringStream::Write(const void* buffer, std::int64_t count) {
  if (FPosition < 0 || count <= 0 || count > Int64Max - FPosition) return 0;
  const std::int64_t end = FPosition + count;
  // SetSize zero-fills the growth, which also covers a gap after seeking past the end.
  if (end > FData.size()) SetSize(end);
  std::memcpy(FData.data() + FPosition, buffer, static_cast<std::size_t>(count));
  FPosition = end;
  return count;
}

std::int64_t TStringStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  FPosition = NewPosition(offset, origin, FPosition, FData.size());
  return FPosition;
}

void TStringStream::SetSize(std::int64_t newSize) {
  CheckNewSize(newSize);
  const std::int64_t old = FData.size();
  try {
    FData.resize(newSize);
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory(QStringLiteral("Out of memory"));
  }
  if (newSize > old) std::memset(FData.data() + old, 0, static_cast<std::size_t>(newSize - old));
  // The position is clamped to the new size, as in TMemoryStream.
  if (FPosition > newSize) FPosition = newSize;
}

void TStringStream::WriteString(const QString& text) {
  // Text is written as UTF-8 at the current position, with no length prefix or terminator.
  const QByteArray bytes = text.toUtf8();
  WriteBuffer(bytes.constData(), bytes.size());
}

// Temporary files

QString TempDirectory() {
  // Qt answers an empty path when TMPDIR names a folder that does not exist; fall back to the
  // system folder as the C library does, rather than creating files in the root.
  const QString path = QDir::tempPath();
  return path.isEmpty() ? QStringLiteral("/tmp") : path;
}

TTempFile CreateTempFile(const QString& prefix) {
  // The prefix is checked only when assertions are enabled.
  assert(!prefix.contains(QLatin1Char('/')));
  const QString pattern = TempDirectory() + QLatin1Char('/') + prefix + QStringLiteral("XXXXXX");
  // mkostemp replaces the trailing XXXXXX in place, so path must be a writable copy; it is decoded
  // back to get the real name.
  QByteArray path = QFile::encodeName(pattern);
  const int fd = ::mkostemp(path.data(), O_CLOEXEC);
  if (fd < 0) throw EFCreateError(FileErrorMessage(CreateErrorFormat, pattern, errno));
  QString fileName = QFile::decodeName(path);
  TTempFile result;
  result.FileName = fileName;
  result.Stream.reset(new TFileStream(TFileStream::AdoptTag{}, fd, std::move(fileName)));
  return result;
}

std::unique_ptr<TFileStream> CreateUnnamedTempFile(const QString& prefix) {
  assert(!prefix.contains(QLatin1Char('/')));
  const QString folder = TempDirectory();
  // O_TMPFILE makes a file with no name in the folder, removed when its last descriptor closes;
  // the stream's file name is only folder plus prefix and names no real file.
  const int fd =
      ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0)
    return std::unique_ptr<TFileStream>(
        new TFileStream(TFileStream::AdoptTag{}, fd, folder + QLatin1Char('/') + prefix));
  // When O_TMPFILE fails, a named file is created and unlinked at once, so it too disappears on
  // close; the unlink result is not checked, and the stream keeps the removed name.
  TTempFile named = CreateTempFile(prefix);
  ::unlink(QFile::encodeName(named.FileName).constData());
  return std::move(named.Stream);
}

} // namespace platform
