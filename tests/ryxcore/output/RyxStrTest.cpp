// The page-file stream: memory part, spill to a temporary file, read window, clean-up.
#include "ryxcore/output/RyxStr.h"

#include "platform/rtl/Exceptions.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <numeric>
#include <sys/resource.h>
#include <vector>

namespace {

using ryx::TRyxStream;

// Byte i is (i * 7 + Seed) modulo 256, so a chunk read back from the wrong offset or stream
// differs from the expected bytes; for example, i = 3 with Seed 0 gives 21.
std::vector<char> Pattern(std::int64_t Size, int Seed = 0) {
  std::vector<char> bytes(static_cast<size_t>(Size));
  for (size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = char((i * 7 + size_t(Seed)) & 0xFF);
  return bytes;
}

// The limit replaces the one the stream took from the global when it was made; the tests use limit
// 0 so that each write after the first moves the earlier bytes to the temporary file.
std::unique_ptr<TRyxStream> StreamWithLimit(std::int32_t Limit) {
  auto stream = std::make_unique<TRyxStream>();
  stream->SetMaxMemUsage(Limit);
  return stream;
}

// The limit is read from the global when the stream is constructed: a stream made while the global
// is 1234 keeps 1234 after the global is put back, and one made afterwards gets the default.
TEST(RyxStreamTest, TakesTheLimitWhenCreated) {
  EXPECT_EQ(ryx::RyxMaximumMemoryUsage, 512000);
  const std::int32_t saved = ryx::RyxMaximumMemoryUsage;
  ryx::RyxMaximumMemoryUsage = 1234;
  TRyxStream later;
  ryx::RyxMaximumMemoryUsage = saved;
  EXPECT_EQ(later.MaxMemUsage(), 1234);
  TRyxStream now;
  EXPECT_EQ(now.MaxMemUsage(), 512000);
}

// The 600000-byte write is larger than the 512000 default but does not spill by itself. The next
// write moves those 600000 bytes to the file, which leaves only the one new byte in memory.
TEST(RyxStreamTest, OneBigWriteStaysInMemoryUntilTheNextWrite) {
  TRyxStream stream;
  const auto big = Pattern(600000);
  stream.WriteBuffer(big.data(), std::int64_t(big.size()));
  EXPECT_FALSE(stream.HasFileStream());
  stream.WriteBuffer("x", 1);
  ASSERT_TRUE(stream.HasFileStream());
  EXPECT_EQ(stream.GetFileStream().Size(), 600000);
  EXPECT_EQ(stream.Size(), 600001);
  EXPECT_EQ(stream.MemoryUsed(), 1);
}

TEST(RyxStreamTest, LongStreamReadsBackIdenticallyFromAnyPosition) {
  struct Case {
    const char* Name;
    std::int32_t Limit;
    std::int64_t Chunk;
  };
  // Each row pairs a limit with a write size below, at or above the 10000-byte read window, so the
  // file part is written in every way it can be.
  constexpr Case cases[] = {
      {"no limit at all", 0, 333},
      {"small limit, small writes", 1000, 37},
      {"window-sized writes", 5000, 10000},
      {"larger than the window", 20000, 25000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto stream = StreamWithLimit(c.Limit);
    // Seeding by the limit gives each case different bytes, so a file left over from another case
    // cannot pass the compare.
    const auto data = Pattern(200000, c.Limit);
    for (std::int64_t at = 0; at < std::int64_t(data.size()); at += c.Chunk)
      stream->WriteBuffer(data.data() + at, std::min<std::int64_t>(c.Chunk, data.size() - at));
    ASSERT_EQ(stream->Size(), std::int64_t(data.size()));
    ASSERT_TRUE(stream->HasFileStream());

    std::vector<char> back(data.size());
    // Four bytes at a time, so most reads come from the read window and every window reload is
    // crossed many times.
    stream->Seek(0, platform::soBeginning);
    for (std::int64_t at = 0; at < std::int64_t(back.size()); at += 4)
      stream->ReadBuffer(back.data() + at, std::min<std::int64_t>(4, back.size() - at));
    EXPECT_EQ(back, data);

    // Random access: a read in the middle, then one spanning the whole stream.
    char four[4];
    // An offset inside the file part that lines up with no chunk or window edge.
    stream->Seek(123457, platform::soBeginning);
    stream->ReadBuffer(four, 4);
    EXPECT_EQ(std::memcmp(four, data.data() + 123457, 4), 0);
    stream->Seek(0, platform::soBeginning);
    stream->ReadBuffer(back.data(), std::int64_t(back.size()));
    EXPECT_EQ(back, data);
  }
}

// With limit 0, the first 30000 bytes are in the file and the last 20000 in memory. The first read
// moves the memory part to the file (50000 bytes) and loads a window of ReadAheadSize. A later
// read larger than the window makes memory use equal that read's length.
TEST(RyxStreamTest, ReadWindowCoversTenThousandBytesOrTheWholeRead) {
  auto stream = StreamWithLimit(0);
  const auto data = Pattern(50000);
  stream->WriteBuffer(data.data(), 30000);
  stream->WriteBuffer(data.data() + 30000, 20000); // spills the first 30000
  char buf[4];
  stream->Seek(0, platform::soBeginning);
  stream->ReadBuffer(buf, 4); // the memory part moves to the file first
  EXPECT_EQ(stream->GetFileStream().Size(), 50000);
  EXPECT_EQ(stream->MemoryUsed(), ryx::TRyxStream::ReadAheadSize);
  // A second read inside the loaded window does not load it again, so memory use stays the same.
  stream->ReadBuffer(buf, 4);
  EXPECT_EQ(stream->MemoryUsed(), ryx::TRyxStream::ReadAheadSize);
  std::vector<char> big(20000);
  stream->Seek(100, platform::soBeginning);
  stream->ReadBuffer(big.data(), 20000);
  EXPECT_EQ(stream->MemoryUsed(), 20000);
  EXPECT_EQ(std::memcmp(big.data(), data.data() + 100, 20000), 0);
}

// Runs once with a limit far above the 100 bytes written and once with limit 0. At position 95, a
// 16-byte Read returns the 5 bytes left and moves to 100. At the end it returns 0 and does not
// move.
TEST(RyxStreamTest, ShortReadAdvancesByWhatWasRead) {
  for (const std::int32_t limit : {1000000, 0}) {
    SCOPED_TRACE(limit);
    auto stream = StreamWithLimit(limit);
    const auto data = Pattern(100);
    stream->WriteBuffer(data.data(), 60);
    stream->WriteBuffer(data.data() + 60, 40);
    stream->Seek(0, platform::soBeginning);
    std::vector<char> skip(95);
    stream->ReadBuffer(skip.data(), 95);
    char buf[16] = {};
    EXPECT_EQ(stream->Read(buf, 16), 5);
    EXPECT_EQ(stream->Position(), 100);
    EXPECT_EQ(stream->Read(buf, 16), 0);
    EXPECT_EQ(stream->Position(), 100);
    stream->WriteBuffer("Z", 1);
    EXPECT_EQ(stream->Size(), 101) << "a write after a short read appends at the end";
  }
}

// A limit of 10 with 10-byte writes keeps spilling. After the window is loaded, a write at offset
// 2 changes bytes 2 to 5 in place: the reread shows the change and the size stays 100.
TEST(RyxStreamTest, WriteIntoTheFilePartIsReadBack) {
  auto stream = StreamWithLimit(10);
  const auto data = Pattern(100);
  for (int i = 0; i < 10; ++i)
    stream->WriteBuffer(data.data() + i * 10, 10);
  char buf[4];
  stream->Seek(0, platform::soBeginning);
  stream->ReadBuffer(buf, 4); // loads the window
  stream->Seek(2, platform::soBeginning);
  // This write falls inside the loaded window, not at the end of the stream.
  stream->WriteBuffer("ABCD", 4);
  stream->Seek(0, platform::soBeginning);
  char back[8];
  stream->ReadBuffer(back, 8);
  EXPECT_EQ(std::memcmp(back, data.data(), 2), 0);
  EXPECT_EQ(std::memcmp(back + 2, "ABCD", 4), 0);
  EXPECT_EQ(stream->Size(), 100);
}

// The temporary file has no name once it is open, so a killed process leaves nothing behind;
// the stream still reads back what it spilled.
TEST(RyxStreamTest, TemporaryFileHasNoNameWhileTheStreamUsesIt) {
  // Two writes with limit 0, so the first three bytes spill and the file exists.
  auto stream = StreamWithLimit(0);
  stream->WriteBuffer("abc", 3);
  stream->WriteBuffer("def", 3);
  ASSERT_TRUE(stream->HasFileStream());
  const QString name = stream->TempFileName();
  ASSERT_FALSE(name.isEmpty());
  EXPECT_TRUE(QFileInfo(name).fileName().startsWith(QLatin1String("Ryx")));
  EXPECT_FALSE(QFile::exists(name));
  char back[6];
  stream->Seek(0, platform::soBeginning);
  stream->ReadBuffer(back, 6);
  EXPECT_EQ(std::memcmp(back, "abcdef", 6), 0);
  // Clear empties the stream and drops the temporary file, so no name is reported afterwards.
  stream->Clear();
  EXPECT_EQ(stream->Size(), 0);
  EXPECT_TRUE(stream->TempFileName().isEmpty());
}

// A spill that cannot be written (a full disk; here a limit on a file's size) names the folder
// and the system's reason.
TEST(RyxStreamTest, AFailingSpillSaysWhereAndWhy) {
  // Limits file size to 64 KiB. Eight writes of 16 KiB (128 KiB) must run past the limit. SIGXFSZ
  // is ignored so that the write fails with an error instead of ending the process.
  constexpr rlim_t MaxFileBytes = 64 * 1024;
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto savedSignal = ::signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{MaxFileBytes, saved.rlim_max};
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  QString message;
  {
    // The block ends the stream's life, and with it any clean-up, before the size limit and the
    // signal disposition are put back.
    auto stream = StreamWithLimit(0);
    const std::vector<char> block(MaxFileBytes / 4, 'x');
    try {
      for (int i = 0; i < 8; ++i)
        stream->WriteBuffer(block.data(), std::int64_t(block.size()));
    } catch (const platform::EWriteError& e) {
      message = e.Message();
    }
  }
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, savedSignal);
  // The message names the temporary directory followed by the system's text for the failed write.
  EXPECT_EQ(message, QStringLiteral("Cannot write the temporary file of the pages in %1: File too "
                                    "large")
                         .arg(platform::TempDirectory()));
}

// A stream that never spilled gives an empty file stream and still reads its bytes back from
// memory.
TEST(RyxStreamTest, GetFileStreamOnAStreamThatNeverSpilledIsEmpty) {
  TRyxStream stream;
  stream.WriteBuffer("abc", 3);
  EXPECT_EQ(stream.GetFileStream().Size(), 0);
  char buf[3];
  stream.Seek(0, platform::soBeginning);
  stream.ReadBuffer(buf, 3);
  EXPECT_EQ(std::memcmp(buf, "abc", 3), 0);
}

} // namespace
