// Byte streams: the abstract TStream with its buffer and copy helpers, memory, file, handle and
// string streams, and unique temporary files. Positions and sizes are 64-bit byte counts.
// Typed values (ReadData/WriteData) are stored little-endian, as the stored formats expect.
#pragma once

#include "platform/rtl/Object.h"

#include <QByteArray>
#include <QString>
#include <bit>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

namespace platform {

enum TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream : public TObject {
  RYX_CLASS(TStream, TObject)
public:
  // Reads up to count bytes at the position and advances it; answers the number read (0 at or
  // past the end, never negative).
  virtual std::int64_t Read(void* buffer, std::int64_t count) = 0;
  // Writes count bytes at the position and advances it; answers the number written.
  virtual std::int64_t Write(const void* buffer, std::int64_t count) = 0;
  // Moves the position; answers the new position.
  virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;

  // Read/Write that raise EReadError / EWriteError unless exactly count bytes move.
  void ReadBuffer(void* buffer, std::int64_t count);
  void WriteBuffer(const void* buffer, std::int64_t count);

  std::int64_t Position() { return Seek(0, soCurrent); }
  void SetPosition(std::int64_t value) { Seek(value, soBeginning); }
  // The default asks Seek for the end and goes back to where it was.
  virtual std::int64_t Size();
  // Streams that cannot change their size raise EAbstractError; a negative size raises
  // EStreamError "Invalid stream size %d" in every stream that can.
  virtual void SetSize(std::int64_t newSize);

  // Copies count bytes from source's position to this stream's position and answers count.
  // A count of 0 (or less) copies the whole source from its start. A short source raises
  // EReadError.
  std::int64_t CopyFrom(TStream& source, std::int64_t count);

  template <class T> void ReadData(T& value) {
    static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T>);
    static_assert(std::endian::native == std::endian::little);
    ReadBuffer(&value, sizeof(T));
  }
  template <class T> void WriteData(const T& value) {
    static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T>);
    static_assert(std::endian::native == std::endian::little);
    WriteBuffer(&value, sizeof(T));
  }
};

// A stream over a block of memory that grows as it is written.
class TMemoryStream : public TStream {
  RYX_CLASS(TMemoryStream, TStream)
public:
  TMemoryStream() = default;

  std::int64_t Read(void* buffer, std::int64_t count) override;
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  // Positions are not clamped: a position past the end reads nothing, and a write there fills
  // the gap with zero bytes. A negative position reads and writes nothing.
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  std::int64_t Size() override { return FSize; }
  // New bytes are zero; a position past the new end moves to the end.
  void SetSize(std::int64_t newSize) override;

  // The first byte; valid until the next size change. Null while nothing was ever allocated.
  void* Memory() { return FMemory.data(); }
  const void* Memory() const { return FMemory.data(); }
  std::int64_t Capacity() const { return static_cast<std::int64_t>(FMemory.size()); }

  // Size and position 0; the memory is released.
  void Clear();
  // Replaces the contents with all of source (read from its start); the position is kept.
  // Loading a stream from itself changes nothing.
  void LoadFromStream(TStream& source);
  void LoadFromFile(const QString& fileName);
  // Writes the whole contents at dest's position.
  void SaveToStream(TStream& dest) const;
  void SaveToFile(const QString& fileName) const;

private:
  void Reserve(std::int64_t needed);

  std::vector<char> FMemory; // the capacity; bytes at FSize and beyond are not contents
  std::int64_t FSize = 0;
  std::int64_t FPosition = 0;
};

// A stream over an open POSIX file descriptor that it does not own.
class THandleStream : public TStream {
  RYX_CLASS(THandleStream, TStream)
public:
  explicit THandleStream(int handle) : FHandle(handle) {}

  // Read and Write retry interrupted and partial transfers; an I/O error ends the transfer, which
  // then answers the bytes moved so far.
  std::int64_t Read(void* buffer, std::int64_t count) override;
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  // Answers -1 when the system refuses the position (a negative one, a pipe).
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  // Truncates or extends (sparsely) the file; the position stays. A refusal raises EStreamError
  // with the system's message.
  void SetSize(std::int64_t newSize) override;

  int Handle() const { return FHandle; }

protected:
  int FHandle = -1;
};

// How TFileStream opens its file. fmCreate creates the file empty (replacing an existing one) and
// opens it for reading and writing.
inline constexpr std::uint16_t fmOpenRead = 0x0000;
inline constexpr std::uint16_t fmOpenWrite = 0x0001;
inline constexpr std::uint16_t fmOpenReadWrite = 0x0002;
inline constexpr std::uint16_t fmCreate = 0xFF00;

// Permission bits of files that fmCreate makes, before the process's umask.
inline constexpr unsigned DefaultFileRights = 0666;

struct TTempFile;
TTempFile CreateTempFile(const QString& prefix);
class TFileStream;
std::unique_ptr<TFileStream> CreateUnnamedTempFile(const QString& prefix);

// A file opened by name; closes it when destroyed.
class TFileStream : public THandleStream {
  RYX_CLASS(TFileStream, THandleStream)
public:
  // Raises EFCreateError or EFOpenError ("Cannot open file "<full name>". <system message>").
  TFileStream(const QString& fileName, std::uint16_t mode, unsigned rights = DefaultFileRights);
  ~TFileStream() override;

  const QString& FileName() const { return FFileName; }

private:
  friend TTempFile CreateTempFile(const QString& prefix);
  friend std::unique_ptr<TFileStream> CreateUnnamedTempFile(const QString& prefix);
  struct AdoptTag {};
  TFileStream(AdoptTag, int handle, QString fileName);

  QString FFileName;
};

// A memory stream over a byte string; text goes in and out as UTF-8.
class TStringStream : public TStream {
  RYX_CLASS(TStringStream, TStream)
public:
  TStringStream() = default;
  explicit TStringStream(const QString& text) : FData(text.toUtf8()) {}
  explicit TStringStream(QByteArray bytes) : FData(std::move(bytes)) {}

  std::int64_t Read(void* buffer, std::int64_t count) override;
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  // Positions behave as in TMemoryStream.
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  std::int64_t Size() override { return FData.size(); }
  // New bytes are zero; a position past the new end moves to the end.
  void SetSize(std::int64_t newSize) override;

  const QByteArray& Bytes() const { return FData; }
  QString DataString() const { return QString::fromUtf8(FData); }
  // Writes text as UTF-8 at the position.
  void WriteString(const QString& text);

private:
  QByteArray FData;
  std::int64_t FPosition = 0;
};

// The folder for temporary files: TMPDIR when it names an existing folder, else /tmp; without a
// trailing separator.
QString TempDirectory();

struct TTempFile {
  QString FileName;
  std::unique_ptr<TFileStream> Stream; // open for reading and writing, empty
};

// Creates a new, uniquely named, empty file "<prefix>XXXXXX" in TempDirectory() with mode 0600.
// The prefix must not contain a path separator. Raises EFCreateError when no file can be made.
TTempFile CreateTempFile(const QString& prefix);

// Creates an empty file in TempDirectory() with mode 0600 that has no name in any folder, so
// nothing is left behind however the process ends; its FileName() is "<folder>/<prefix>" for
// messages. Where the file system cannot make a file without a name (O_TMPFILE), it is made as
// CreateTempFile makes it and its name removed at once. Raises EFCreateError as CreateTempFile.
std::unique_ptr<TFileStream> CreateUnnamedTempFile(const QString& prefix);

} // namespace platform
