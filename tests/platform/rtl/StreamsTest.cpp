// Streams: buffer helpers, memory/string/file streams, 64-bit file offsets, copying and
// temporary files.
#include "platform/rtl/Streams.h"

#include "platform/rtl/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <array>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>

namespace platform {
namespace {

// Runs f and returns the Message() of an exception of type E; exceptions of other types propagate
// and fail the test. If nothing is thrown, the "<no exception>" text makes the comparison fail
// with a readable value.
template <class E, class F> QString MessageOf(F&& f) {
  try {
    f();
  } catch (const E& e) {
    return e.Message();
  }
  return QStringLiteral("<no exception>");
}

// Copies Size() bytes from Memory() with an explicit length, so embedded zero bytes are kept. The
// stream's position is not touched.
QByteArray Contents(TMemoryStream& s) {
  return QByteArray(static_cast<const char*>(s.Memory()), s.Size());
}

TEST(MemoryStreamTest, ReadWriteSeekAndGaps) {
  TMemoryStream s;
  EXPECT_EQ(s.Write("abcdef", 6), 6);
  EXPECT_EQ(s.Position(), 6);
  s.SetPosition(2);
  char buf[8] = {};
  // From position 2 of 6 bytes only 4 remain, so Read returns a short count instead of raising.
  EXPECT_EQ(s.Read(buf, 8), 4); // only what is left
  EXPECT_EQ(QByteArray(buf, 4), "cdef");
  EXPECT_EQ(s.Read(buf, 8), 0);

  // Positions are not clamped; writing past the end zero-fills the gap.
  EXPECT_EQ(s.Seek(3, soEnd), 9);
  // Seek to 6 + 3 = 9 succeeds past the end, but reading there yields nothing.
  EXPECT_EQ(s.Read(buf, 1), 0);
  // Writing at 9 grows the size to 10 and fills bytes 6..8 with zeros.
  s.WriteBuffer("X", 1);
  EXPECT_EQ(Contents(s), QByteArray("abcdef\0\0\0X", 10));

  // The write left the position at 10, so 10 - 4 = 6.
  EXPECT_EQ(s.Seek(-4, soCurrent), 6);
  // 6 - 7 gives -1: Seek accepts a negative position, and the Read and Write below then move no
  // bytes and return 0.
  EXPECT_EQ(s.Seek(-7, soCurrent), -1);
  EXPECT_EQ(s.Read(buf, 1), 0);
  EXPECT_EQ(s.Write("Z", 1), 0);
}

// Shrinking clamps the position to the new size (6 to 2). Growing again zero-fills bytes 2..4 and
// leaves the position at 2.
TEST(MemoryStreamTest, SetSizeZeroesNewBytesAndClampsPosition) {
  TMemoryStream s;
  s.WriteBuffer("abcdef", 6);
  s.SetSize(2);
  EXPECT_EQ(s.Position(), 2);
  s.SetSize(5); // the old "cde" must not reappear
  EXPECT_EQ(Contents(s), QByteArray("ab\0\0\0", 5));
  EXPECT_EQ(s.Position(), 2);
  s.Clear();
  EXPECT_EQ(s.Size(), 0);
  EXPECT_EQ(s.Position(), 0);
}

// Runs the same checks on all three stream kinds. The rejected SetSize must keep both size and
// position: "d" then lands at index 3, giving "abcd", and not over an earlier byte.
TEST(StreamTest, NegativeSizesAreRefusedAndChangeNothing) {
  TMemoryStream memory;
  TStringStream text;
  // Opening the QTemporaryFile creates the file on disk, so fmOpenReadWrite can open an existing
  // file.
  QTemporaryFile file;
  ASSERT_TRUE(file.open());
  TFileStream onDisk(file.fileName(), fmOpenReadWrite);
  for (TStream* s : std::initializer_list<TStream*>{&memory, &text, &onDisk}) {
    s->WriteBuffer("abc", 3);
    try {
      s->SetSize(-8);
      ADD_FAILURE() << "a negative size was accepted";
    } catch (const EStreamError& e) {
      EXPECT_EQ(e.Message(), "Invalid stream size -8");
    }
    EXPECT_EQ(s->Size(), 3);
    s->WriteBuffer("d", 1);
    s->SetPosition(0);
    char back[4];
    s->ReadBuffer(back, 4);
    EXPECT_EQ(QByteArray(back, 4), "abcd");
  }
}

// Counts capacity changes over a million one-byte writes. Doubling needs about 20 changes (2^20 =
// 1,048,576 ≥ 1,000,000), which is well under the bound of 40.
TEST(MemoryStreamTest, CapacityGrowsGeometrically) {
  TMemoryStream s;
  int reallocations = 0;
  std::int64_t capacity = s.Capacity();
  for (int i = 0; i < 1'000'000; ++i) {
    s.WriteBuffer("x", 1);
    if (s.Capacity() != capacity) {
      ++reallocations;
      capacity = s.Capacity();
    }
  }
  EXPECT_EQ(s.Size(), 1'000'000);
  EXPECT_LT(reallocations, 40);
}

TEST(StreamTest, ShortReadsAndWritesRaise) {
  TMemoryStream s;
  s.WriteBuffer("abc", 3);
  s.SetPosition(1);
  char buf[4];
  // From position 1 only 2 of the 3 requested bytes exist, so ReadBuffer raises instead of
  // returning a short count.
  EXPECT_EQ(MessageOf<EReadError>([&] { s.ReadBuffer(buf, 3); }), "Stream read error");
  s.SetPosition(0);
  s.ReadBuffer(buf, 0); // nothing asked, nothing raised
  s.ReadBuffer(buf, 3);
  EXPECT_EQ(QByteArray(buf, 3), "abc");

  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("ro.bin"));
  // The unnamed TFileStream is destroyed at the end of the statement, which closes the file before
  // it is reopened read-only.
  TFileStream(name, fmCreate).WriteBuffer("abc", 3);
  TFileStream readOnly(name, fmOpenRead);
  // A stream opened with fmOpenRead cannot write, so WriteBuffer raises EWriteError.
  EXPECT_EQ(MessageOf<EWriteError>([&] { readOnly.WriteBuffer("x", 1); }), "Stream write error");
}

TEST(StreamTest, TypedValuesAreLittleEndian) {
  TMemoryStream s;
  s.WriteData(std::int32_t{0x01020304});
  s.WriteData(std::uint16_t{0xA1B2});
  s.WriteData(1.5);
  // 0x01020304 is stored as 04 03 02 01 and 0xA1B2 as B2 A1. Only these first 6 bytes are
  // compared; the double's bytes are checked by the round trip below.
  EXPECT_EQ(Contents(s).left(6), QByteArray("\x04\x03\x02\x01\xB2\xA1"));
  s.SetPosition(0);
  std::int32_t i = 0;
  std::uint16_t w = 0;
  double d = 0;
  s.ReadData(i);
  s.ReadData(w);
  s.ReadData(d);
  EXPECT_EQ(i, 0x01020304);
  EXPECT_EQ(w, 0xA1B2);
  EXPECT_EQ(d, 1.5);
  // 4 + 2 + 8 = 14 bytes have been read, which exhausts the stream, so a further ReadData raises.
  EXPECT_THROW(s.ReadData(i), EReadError);
}

TEST(StreamTest, CopyFrom) {
  TMemoryStream source;
  QByteArray data(200'000, '\0');
  for (int i = 0; i < data.size(); ++i)
    data[i] = static_cast<char>(i * 7);
  source.WriteBuffer(data.constData(), data.size());

  // Count 0 copies the whole source from its start, wherever its position was.
  source.SetPosition(123);
  TMemoryStream whole;
  whole.WriteBuffer("head", 4);
  // Count 0 returns the full 200,000 bytes. They are written at the destination's position 4,
  // after "head".
  EXPECT_EQ(whole.CopyFrom(source, 0), data.size());
  EXPECT_EQ(Contents(whole), QByteArray("head") + data);

  // A count copies from the current position.
  source.SetPosition(100'000);
  TMemoryStream part;
  EXPECT_EQ(part.CopyFrom(source, 70'000), 70'000);
  EXPECT_EQ(Contents(part), data.mid(100'000, 70'000));
  // A counted copy advances the source by the count: 100,000 + 70,000.
  EXPECT_EQ(source.Position(), 170'000);

  // A source shorter than the count raises.
  TMemoryStream shortCopy;
  // Only 200,000 - 170,000 = 30,000 bytes remain, fewer than 40,000.
  EXPECT_EQ(MessageOf<EReadError>([&] { shortCopy.CopyFrom(source, 40'000); }),
            "Stream read error");
}

TEST(StringStreamTest, HoldsUtf8) {
  TStringStream s(QStringLiteral("h\u00E9llo"));
  // "é" takes two UTF-8 bytes (C3 A9), so five characters make six bytes.
  EXPECT_EQ(s.Size(), 6);
  EXPECT_EQ(s.Bytes(), QByteArray("h\xC3\xA9llo"));
  s.Seek(0, soEnd);
  // Appends the UTF-8 bytes at the end; "€" adds three bytes.
  s.WriteString(QStringLiteral(" \u20AC"));
  EXPECT_EQ(s.DataString(), QStringLiteral("h\u00E9llo \u20AC"));
  s.SetPosition(1);
  char buf[2];
  s.ReadBuffer(buf, 2);
  EXPECT_EQ(QByteArray(buf, 2), "\xC3\xA9");
  // Truncating to 1 byte clamps the position from its previous value down to 1.
  s.SetSize(1);
  EXPECT_EQ(s.DataString(), "h");
  EXPECT_EQ(s.Position(), 1);
}

// Gives each test a fresh temporary directory that is removed together with its files afterwards.
// Path joins a file name onto it.
class FileStreamTest : public ::testing::Test {
protected:
  QString Path(const char* name) const { return FDir.filePath(QString::fromLatin1(name)); }
  QTemporaryDir FDir;
};

TEST_F(FileStreamTest, CreateWriteReopenRead) {
  {
    TFileStream f(Path("a.bin"), fmCreate);
    f.WriteBuffer("hello world", 11);
    EXPECT_EQ(f.Size(), 11);
    EXPECT_EQ(f.FileName(), Path("a.bin"));
  }
  {
    // fmOpenReadWrite keeps the existing contents, so the write replaces only bytes 6..10.
    TFileStream f(Path("a.bin"), fmOpenReadWrite);
    f.Seek(6, soBeginning);
    f.WriteBuffer("WORLD", 5);
  }
  TMemoryStream m;
  m.LoadFromFile(Path("a.bin"));
  EXPECT_EQ(Contents(m), "hello WORLD");

  // fmCreate replaces an existing file with an empty one.
  TFileStream f(Path("a.bin"), fmCreate);
  EXPECT_EQ(f.Size(), 0);
}

TEST_F(FileStreamTest, MemoryStreamSaveAndLoad) {
  TMemoryStream m;
  m.WriteBuffer("xyz", 3);
  m.SaveToFile(Path("m.bin"));
  TMemoryStream back;
  back.WriteBuffer("0123456789", 10);
  back.SetPosition(1);
  // Loading replaces all ten bytes with "xyz" but keeps position 1, which still lies within the
  // new size of 3.
  back.LoadFromFile(Path("m.bin"));
  EXPECT_EQ(Contents(back), "xyz");
  EXPECT_EQ(back.Position(), 1);

  // Saving a stream into itself appends a copy of its contents.
  back.Seek(0, soEnd);
  // The position is 3, at the end, so the copy of the stream's own contents is appended there.
  back.SaveToStream(back);
  EXPECT_EQ(Contents(back), "xyzxyz");
}

TEST_F(FileStreamTest, OpenErrorsNameTheFileAndTheReason) {
  const QString missing = Path("missing.bin");
  // The message quotes the file name and adds the system's error text for the failure.
  EXPECT_EQ(MessageOf<EFOpenError>([&] { TFileStream f(missing, fmOpenRead); }),
            QStringLiteral("Cannot open file \"%1\". No such file or directory").arg(missing));
  const QString noDir = Path("nodir/new.bin");
  EXPECT_EQ(MessageOf<EFCreateError>([&] { TFileStream f(noDir, fmCreate); }),
            QStringLiteral("Cannot create file \"%1\". No such file or directory").arg(noDir));
  EXPECT_EQ(MessageOf<EFOpenError>([&] { TFileStream f(FDir.path(), fmOpenRead); }),
            QStringLiteral("Cannot open file \"%1\". Is a directory").arg(FDir.path()));
  EXPECT_EQ(MessageOf<EFCreateError>([&] { TFileStream f(FDir.path(), fmCreate); }),
            QStringLiteral("Cannot create file \"%1\". Is a directory").arg(FDir.path()));

  // A relative name is reported in full.
  const QString cwd = QDir::currentPath();
  // Changes the working directory so that the relative name is resolved inside FDir.
  ASSERT_TRUE(QDir::setCurrent(FDir.path()));
  const QString message =
      MessageOf<EFOpenError>([] { TFileStream f("sub/../rel.bin", fmOpenRead); });
  // Restores the working directory before comparing, so the tests that follow run from the
  // original one. "sub" does not exist, yet the reported name still reduces to FDir/rel.bin.
  QDir::setCurrent(cwd);
  EXPECT_EQ(
      message,
      QStringLiteral("Cannot open file \"%1\". No such file or directory").arg(Path("rel.bin")));
}

TEST_F(FileStreamTest, OffsetsBeyondFourGiB) {
  // 5 << 30 = 5,368,709,120 and Far = 4,294,967,313; both lie beyond the 32-bit range.
  constexpr std::int64_t FiveGiB = std::int64_t{5} << 30;
  constexpr std::int64_t Far = (std::int64_t{4} << 30) + 17;
  TFileStream f(Path("big.bin"), fmCreate);
  f.SetSize(FiveGiB); // sparse
  EXPECT_EQ(f.Size(), FiveGiB);
  EXPECT_EQ(f.Position(), 0);
  EXPECT_EQ(f.Seek(Far, soBeginning), Far);
  f.WriteBuffer("far", 3);
  // The write moved the position to Far + 3, so -3 returns to Far.
  EXPECT_EQ(f.Seek(-3, soCurrent), Far);
  char buf[3];
  f.ReadBuffer(buf, 3);
  EXPECT_EQ(QByteArray(buf, 3), "far");
  EXPECT_EQ(f.Seek(-1, soEnd), FiveGiB - 1);
  // Truncating to Far + 1 keeps only the 'f' written at Far.
  f.SetSize(Far + 1);
  EXPECT_EQ(f.Size(), Far + 1);
  f.SetPosition(Far);
  // Only 1 byte is left at Far, so the read returns 1.
  EXPECT_EQ(f.Read(buf, 3), 1);
}

TEST_F(FileStreamTest, HandlesAreCloseOnExec) {
  TFileStream f(Path("c.bin"), fmCreate);
  // FD_CLOEXEC keeps the descriptor from passing to programs started through exec.
  EXPECT_TRUE(::fcntl(f.Handle(), F_GETFD) & FD_CLOEXEC);
}

TEST_F(FileStreamTest, TempFilesAreUniquePrivateAndEmpty) {
  const QByteArray oldTmp = qgetenv("TMPDIR");
  // Points TMPDIR at the fixture directory; TempDirectory is expected to return it unchanged.
  qputenv("TMPDIR", FDir.path().toLocal8Bit());
  EXPECT_EQ(TempDirectory(), FDir.path());

  std::set<QString> names;
  for (int i = 0; i < 20; ++i) {
    TTempFile t = CreateTempFile(QStringLiteral("Ryx"));
    ASSERT_TRUE(t.Stream);
    EXPECT_TRUE(t.FileName.startsWith(FDir.path() + QStringLiteral("/Ryx")))
        << t.FileName.toStdString();
    EXPECT_EQ(t.Stream->FileName(), t.FileName);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(t.FileName).constData(), &st), 0);
    // Only the owner may read and write the new file.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 0);
    EXPECT_TRUE(::fcntl(t.Stream->Handle(), F_GETFD) & FD_CLOEXEC);
    // Open for reading and writing.
    t.Stream->WriteBuffer("ab", 2);
    t.Stream->SetPosition(0);
    char buf[2];
    t.Stream->ReadBuffer(buf, 2);
    names.insert(t.FileName);
  }
  // Twenty creations yield twenty distinct names.
  EXPECT_EQ(names.size(), 20u);

  // A TMPDIR that does not exist falls back to /tmp instead of the root folder.
  qputenv("TMPDIR", FDir.filePath(QStringLiteral("gone")).toLocal8Bit());
  EXPECT_EQ(TempDirectory(), QStringLiteral("/tmp"));

  // A TMPDIR that is a plain file makes creation fail with the pattern named.
  const QString plain = FDir.filePath(QStringLiteral("plain"));
  // Creates an ordinary file and closes it at once, so that TMPDIR then names a non-directory.
  TFileStream(plain, fmCreate);
  qputenv("TMPDIR", plain.toLocal8Bit());
  // The error names the template path with its six X's and reports ENOTDIR.
  const QString message = MessageOf<EFCreateError>([] { CreateTempFile(QStringLiteral("Ryx")); });
  // Restores TMPDIR before comparing. isNull tells an unset variable apart from an empty one, so
  // an unset one is removed again.
  if (oldTmp.isNull())
    qunsetenv("TMPDIR");
  else
    qputenv("TMPDIR", oldTmp);
  EXPECT_EQ(message,
            QStringLiteral("Cannot create file \"%1/RyxXXXXXX\". Not a directory").arg(plain));
}

} // namespace
} // namespace platform
