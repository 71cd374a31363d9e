// TRyxStream: the stream that holds the record stream of a page file. It behaves as one seekable
// stream with 64-bit positions but keeps only its most recent part in memory: once the memory
// part grows past MaxMemUsage bytes it is appended to a temporary file ("Ryx" prefix, in the
// temporary folder, mode 0600), so documents of any length can be recorded and viewed. Reads
// from the file part go through a read-ahead window in memory.
//
// Layout of the logical stream: bytes 0 .. FFileStreamSize - 1 lie at the same offsets in the
// temporary file; bytes FFileStreamSize .. size - 1 lie in the memory part. The window, when not
// empty, mirrors file bytes FBufferStart .. FBufferEnd - 1.
#pragma once

#include "platform/rtl/Streams.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace ryx {

// Bytes of memory a page-file stream keeps before it moves its contents to a temporary file.
// Each stream takes the value when it is created.
extern std::int32_t RyxMaximumMemoryUsage;
// The most bytes a page-file stream may hold (0: no bound), and the message of the EWriteError
// that refuses a write past them. A program that runs forms from elsewhere sets them, so that a
// report without end ends.
extern std::int64_t RyxMaximumStreamSize;
extern QString RyxStreamSizeMessage;
// The message that refuses a write past RyxMaximumStreamSize into an RTF document (whose body a
// TRyxStream holds while the report runs).
extern QString RyxRtfSizeMessage;

class TRyxStream : public platform::TStream {
  RYX_CLASS(TRyxStream, platform::TStream)
public:
  // The smallest read-ahead window, bytes.
  static constexpr std::int64_t ReadAheadSize = 10000;

  TRyxStream();
  // Deletes the temporary file.
  ~TRyxStream() override;

  // Reads at the position and advances it by the bytes read (fewer at the end of the stream).
  std::int64_t Read(void* buffer, std::int64_t count) override;
  // Writes at the position, extending the stream; a failed spill raises the file error, a write
  // past RyxMaximumStreamSize EWriteError with RyxStreamSizeMessage.
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  // Positions are not clamped; a negative position reads nothing and writes raise.
  std::int64_t Seek(std::int64_t offset, platform::TSeekOrigin origin) override;
  std::int64_t Size() override { return FStreamSize; }

  // Position and size 0, memory part and window emptied, temporary file closed.
  void Clear();
  // The file part's stream, creating the temporary file on first call.
  platform::TFileStream& GetFileStream();
  // Spills the memory part when it is larger than MaxMemUsage.
  void Update();
  // Appends the memory part (when not empty) to the temporary file and empties it.
  void DumpToFile();

  std::int32_t MaxMemUsage() const { return FMaxMemUsage; }
  void SetMaxMemUsage(std::int32_t Value) { FMaxMemUsage = Value; }
  // Name the temporary file had (it is removed as soon as it is open, and lives on as the open
  // file only); empty until the stream spilled (or GetFileStream was called).
  const QString& TempFileName() const { return FTempFileName; }
  bool HasFileStream() const { return FFileStream != nullptr; }
  // Bytes held in memory (the memory part and the window): for tests and benchmarks.
  std::int64_t MemoryUsed() const { return FMemoryStream->Size() + FBufferStream->Size(); }

private:
  void DropWindow();
  // Writes to the temporary file at its position; a failure raises EWriteError naming the
  // folder and the system's reason ("No space left on device").
  void WriteToFile(const void* buffer, std::int64_t count);

  std::unique_ptr<platform::TMemoryStream> FMemoryStream;
  std::unique_ptr<platform::TFileStream> FFileStream;
  QString FTempFileName;
  std::int64_t FStreamPos = 0;
  std::int64_t FStreamSize = 0;
  std::int32_t FMaxMemUsage = 0;
  std::int64_t FFileStreamSize = 0;
  std::unique_ptr<platform::TMemoryStream> FBufferStream;
  std::int64_t FBufferStart = 0;
  std::int64_t FBufferEnd = 0;
};

} // namespace ryx
