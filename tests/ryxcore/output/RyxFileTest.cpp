// The page file as bytes: what the recorder writes (golden bytes, pooling, page heads, refused
// values), how complete files are saved, and how the loader reads older versions and rejects
// damaged files.
#include "ryxcore/output/RyxFile.h"

#include "tests/ryxcore/output/PageFileSupport.h"

#include "platform/gdi/RecordingDC.h"
#include "platform/rtl/Streams.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using namespace pagefile_test;
using ryx::TRyxRyxFile;

// Adjacent string literals are joined by the compiler before the hex text becomes raw bytes.
QByteArray Hex(const char* Text) {
  return QByteArray::fromHex(Text);
}

// A finished one-page document with nothing on it, 96 pixels per inch.
std::unique_ptr<TRyxRyxFile> EmptyDocument() {
  auto file = std::make_unique<TRyxRyxFile>();
  file->SetPixelsPerInchX(96);
  file->SetPixelsPerInchY(96);
  file->BeginDoc();
  file->EndDoc();
  return file;
}

// The record stream of a finished document.
QByteArray Records(TRyxRyxFile& File) {
  const QByteArray bytes = SaveBytes(File);
  // HeaderLen is read after SaveBytes and is the offset at which the record stream starts, so the
  // slice after it holds only the records.
  return bytes.mid(File.RyxFileHeader.HeaderLen);
}

// The start settings as the recorder writes them, 22 bytes long; the same block appears in the
// file's settings and at the head of each page's records.
const QByteArray DefaultBlock = Hex("6500"
                                    "10000000"
                                    "00000100"
                                    "01000100"
                                    "06000100"
                                    "09000100");

TEST(RyxFileFormatTest, EmptyVersion5FileGoldenBytes) {
  auto file = EmptyDocument();
  const QByteArray bytes = SaveBytes(*file);
  TBytes expected;
  // A header of 3 + 4 + 4 + 4 + 202 = 217 bytes, file info of 10, settings of 22 and two 4-byte
  // fields put the record stream at 257, the value also written at offset 11.
  expected.Raw("RYX").I32(101071).F32(5.0f).I32(257).Zeros(202); // header
  expected.I32(1).U16(0).U16(96).U16(96);                        // file info
  expected.Raw(DefaultBlock);                                    // start settings
  expected.I32(0);                                               // no user data
  expected.I32(0);                                               // page 1 at offset 0
  expected.Raw(DefaultBlock).U16(5).U16(6);                      // the record stream
  EXPECT_EQ(bytes.toHex(), expected.Data.toHex());
  // The key and version bytes are checked directly, apart from the TBytes builder.
  EXPECT_EQ(bytes.mid(3, 8).toHex(), "cf8a01000000a040");
  EXPECT_EQ(bytes.mid(257, 2).toHex(), "6500");
}

TEST(RyxFileFormatTest, StringsByVersion) {
  auto file = std::make_unique<TRyxRyxFile>();
  file->BeginDoc();
  file->Textout(1, 2, QStringLiteral("ab"));
  // An empty string still writes a record, with a zero length and no characters.
  file->Textout(1, 2, QString());
  file->EndDoc();
  const QByteArray records = Records(*file);
  const QByteArray text = Hex("1500"
                              "0100"
                              "0200"
                              "04000000"
                              "61006200");
  const QByteArray empty = Hex("1500"
                               "0100"
                               "0200"
                               "00000000");
  // Skip the start settings and the 2-byte page-start code to reach the text records: code, x, y,
  // a 4-byte byte count and the UTF-16 characters.
  EXPECT_EQ(records.mid(DefaultBlock.size() + 2, text.size() + empty.size()).toHex(),
            (text + empty).toHex());

  // Older files spell the same string differently; the player reads each by its version.
  struct Case {
    const char* Name;
    float Version;
    const char* Payload;
  };
  constexpr Case cases[] = {
      {"version 5: LongInt bytes, UTF-16", 5.0f,
       "04000000"
       "61006200"},
      {"version 4.5: LongInt bytes, single-byte", 4.5f,
       "02000000"
       "6162"},
      {"version 3: SmallInt bytes, single-byte", 3.0f,
       "0200"
       "6162"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TBytes b;
    // Version-5 headers are built by hand and older ones by AnsiHead; files from 4.0 on carry the
    // settings block, older ones the PrinterInfo layout.
    if (c.Version >= 5.0f) {
      b.Raw("RYX").I32(101071).F32(c.Version).I32(0).Zeros(202).I32(1).U16(0).U16(96).U16(96);
    } else {
      b = AnsiHead(c.Version, 1, 0, 96, 96);
    }
    if (c.Version >= 4.0f)
      b.Raw(DefaultBlock);
    else
      PrinterInfo(b, 1);
    b.I32(0).I32(0);
    // Page start 5, text record 21 at (10, 20) holding that version's string, then page end 6;
    // every version must play the same TextOutW of "ab".
    b.U16(5).U16(21).I16(10).I16(20).Raw(Hex(c.Payload)).U16(6);
    TRyxRyxFile loaded;
    LoadBytes(loaded, b.Data);
    platform::TRecordingDC dc(platform::TDeviceCaps::Raster(800, 1000, 96, 96));
    loaded.PlayPage(&dc, 1);
    const auto draws = dc.DrawRecords();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].Op, QLatin1String("TextOutW"));
    EXPECT_EQ(draws[0].Text, QLatin1String("ab"));
    EXPECT_EQ(draws[0].Args, (std::vector<std::int64_t>{10, 20}));
  }
}

TEST(RyxFileFormatTest, PoolHoldsEachObjectOnceAndRecordsSelectByIndex) {
  TRyxRyxFile file;
  file.BeginDoc();
  platform::TFont arial;
  arial.SetName(QStringLiteral("Arial"));
  arial.SetSize(10);
  platform::TFont lowerArial;
  lowerArial.Assign(&arial);
  lowerArial.SetName(QStringLiteral("arial"));
  platform::TPen pen;
  pen.SetColor(platform::clRed);
  platform::TBrush brush;
  brush.SetColor(platform::clRed);
  file.SetFont(&arial);
  // Selecting the same font twice writes two select records but adds only one pool entry; the
  // lower-case "arial" differs by case and so gets an entry of its own.
  file.SetFont(&arial);
  file.SetPen(&pen);
  file.SetBrush(&brush);
  file.SetFont(&lowerArial);
  file.EndDoc();

  ASSERT_EQ(file.ObjectCount(), 4) << "arial twice is one entry; case makes another";
  EXPECT_EQ(file.Objects(0).ObjectType, ryx::rotFont);
  EXPECT_EQ(file.Objects(1).ObjectType, ryx::rotPen);
  EXPECT_EQ(file.Objects(2).ObjectType, ryx::rotBrush);
  EXPECT_EQ(file.Objects(3).ObjectType, ryx::rotFont);
  const QByteArray records = Records(file);
  // Five select records (code 4 and a pool index) follow the page start in the order of the Set
  // calls: indices 0, 0, 1, 2, 3.
  EXPECT_EQ(records.mid(DefaultBlock.size() + 2, 20).toHex(), Hex("0400"
                                                                  "0000"
                                                                  "0400"
                                                                  "0000"
                                                                  "0400"
                                                                  "0100"
                                                                  "0400"
                                                                  "0200"
                                                                  "0400"
                                                                  "0300")
                                                                  .toHex());

  // In the file: kind codes 1, 2, 3 and descriptions of 82, 8 and 5 bytes.
  const QByteArray bytes = SaveBytes(file);
  // The pool follows the page index: 217 header + 10 file info + 22 settings + 4 for the user-data
  // length + 4 for the one page offset = 257.
  const int pool = 217 + 10 + DefaultBlock.size() + 4 + 4;
  EXPECT_EQ(bytes.mid(pool, 2).toHex(), "0100");
  EXPECT_EQ(bytes.mid(pool + 2, 4).toHex(), "08000080"); // clWindowText, unconverted
  EXPECT_EQ(bytes.mid(pool + 6, 2).toHex(), "0a00");     // 10 points
  // The face name is stored as UTF-16, 18 bytes into the font's description.
  EXPECT_EQ(bytes.mid(pool + 20, 10), Hex("41007200690061006c00"));
  // Each entry is a 2-byte kind and then its description, so the pen starts at 2 + 82 = 84, the
  // brush at 84 + 2 + 8 = 94 and the second font at 94 + 2 + 5 = 101.
  EXPECT_EQ(bytes.mid(pool + 84, 2 + 8).toHex(), Hex("0200"
                                                     "ff000000"
                                                     "00"
                                                     "0100"
                                                     "04")
                                                     .toHex());
  EXPECT_EQ(bytes.mid(pool + 94, 2 + 5).toHex(), Hex("0300"
                                                     "ff000000"
                                                     "00")
                                                     .toHex());
  EXPECT_EQ(bytes.mid(pool + 101, 2).toHex(), "0100");
  // The record stream starts right after the second font's 2 + 82 bytes, and that offset is the
  // header length.
  EXPECT_EQ(int(file.RyxFileHeader.HeaderLen), pool + 101 + 84);
}

TEST(RyxFileFormatTest, PagesAfterTheFirstReselectTheirObjects) {
  TRyxRyxFile file;
  file.BeginDoc();
  platform::TFont font;
  platform::TPen pen;
  platform::TBrush brush;
  file.SetBrush(&brush);
  file.SetPen(&pen);
  file.SetFont(&font);
  file.NewPage();
  file.NewPage();
  file.EndDoc();
  ASSERT_EQ(file.PageCount(), 3);
  const QByteArray records = Records(file);
  const QByteArray head = DefaultBlock + Hex("0500"
                                             "0400"
                                             "0200"
                                             "0400"
                                             "0100"
                                             "0400"
                                             "0000");
  for (int page : {1, 2}) {
    SCOPED_TRACE(page);
    // Pos is the page's offset within the record stream, and Pages is indexed from 0 for page 1.
    const int at = file.Pages()[size_t(page)].Pos;
    // Pages 2 and 3 begin with the settings, the start code and selects of the current font, pen
    // and brush, whose pool indices are 2, 1 and 0.
    EXPECT_EQ(records.mid(at, head.size()).toHex(), head.toHex()) << "font, pen, brush order";
    // The code right before each later page is the previous page's end.
    EXPECT_EQ(records.mid(at - 2, 2).toHex(), "0600");
  }
  // Page 1 has no reselect head: after its start code comes only the select that SetBrush wrote.
  EXPECT_EQ(records.mid(DefaultBlock.size(), 4).toHex(), "05000400") << "page 1 selects nothing";
}

TEST(RyxFileFormatTest, DescriptionIsCutToOneHundredCharacters) {
  for (const int length : {100, 150}) {
    TRyxRyxFile file;
    file.SetDescription(QString(length, QLatin1Char('d')));
    file.BeginDoc();
    file.EndDoc();
    const QByteArray bytes = SaveBytes(file);
    // The description starts at offset 15, after the name, key, version and a 4-byte field, and
    // holds 100 UTF-16 characters; 150 characters are cut to 100 and the two bytes after them stay
    // zero.
    EXPECT_EQ(bytes.mid(15, 200), QByteArray("d\0", 2).repeated(100));
    EXPECT_EQ(bytes.mid(215, 2).toHex(), "0000");
    TRyxRyxFile loaded;
    LoadBytes(loaded, bytes);
    EXPECT_EQ(loaded.Description(), QString(100, QLatin1Char('d')));
  }
}

TEST(RyxFileFormatTest, ValuesThatDoNotFitAreRefusedAndWriteNothing) {
  struct Case {
    const char* Name;
    std::function<void(TRyxRyxFile&)> Write;
    const char* Message;
  };
  platform::TPen widePen;
  widePen.SetWidth(70000);
  platform::TFont cellFont;
  cellFont.SetHeight(20); // a positive height has a negative point size
  // 40000 points exceed 32767, so their count cannot be stored; the points are all zero because
  // only their number matters.
  const std::vector<platform::TPoint> tooMany(40000);
  const Case cases[] = {
      {"x beyond 16 bits", [](TRyxRyxFile& f) { f.Textout(40000, 0, QStringLiteral("t")); },
       "Page file: x = 40000 does not fit into a 16-bit signed field"},
      {"negative y", [](TRyxRyxFile& f) { f.LineTo(0, -32769); },
       "Page file: y = -32769 does not fit into a 16-bit signed field"},
      {"rectangle edge", [](TRyxRyxFile& f) { f.FillRect(platform::Rect(0, 0, 33000, 10)); },
       "Page file: rectangle = 33000 does not fit into a 16-bit signed field"},
      {"polygon of 40000 points",
       [&](TRyxRyxFile& f) { f.PolyDrawType(ryx::ptPolygon, tooMany.data(), 40000); },
       "Page file: the number of points = 40000 does not fit into a 16-bit signed field"},
      {"pen width", [&](TRyxRyxFile& f) { f.SetPen(&widePen); },
       "Page file: the pen width = 70000 does not fit into a 16-bit unsigned field"},
      {"negative font size", [&](TRyxRyxFile& f) { f.SetFont(&cellFont); },
       "Page file: the font size in points = -15 does not fit into a 16-bit unsigned field"},
      {"bar-code height",
       [](TRyxRyxFile& f) {
         // A height of 50000 is larger than 32767, the largest 16-bit signed value.
         f.Print3of9Barcode(0, 0, 10, 50000, 1, 2, false, false, QStringLiteral("1"));
       },
       "Page file: height = 50000 does not fit into a 16-bit signed field"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TRyxRyxFile file;
    file.BeginDoc();
    // Each refused write must leave no trace: the stream size taken after BeginDoc and the empty
    // pool must both be unchanged after the throw.
    const std::int64_t size = file.Stream()->Size();
    try {
      c.Write(file);
      ADD_FAILURE() << "no error";
    } catch (const ryx::ERyxFileRange& e) {
      EXPECT_EQ(e.Message(), QLatin1String(c.Message));
    }
    EXPECT_EQ(file.Stream()->Size(), size);
    EXPECT_EQ(file.ObjectCount(), 0);
  }
}

TEST(RyxFileFormatTest, NegativeEscapementIsStoredAsItsAngle) {
  TRyxRyxFile file;
  file.BeginDoc();
  platform::TFont font;
  font.SetOrientation(-900);
  file.SetFont(&font);
  file.EndDoc();
  // An orientation of -900 is stored as -900 + 3600 = 2700, the same angle counted the positive
  // way.
  EXPECT_EQ(int(file.Objects(0).LogFont.Escapement), 2700);
}

TEST(RyxFileFormatTest, UserDataIsStoredAndBeginDocEmptiesIt) {
  TRyxRyxFile file;
  platform::TStringStream data(QByteArray("app data"));
  file.SetUserStream(data);
  EXPECT_EQ(file.UserStream().Size(), 8);
  file.BeginDoc();
  // BeginDoc drops the 8 bytes set earlier, so user data must be set after BeginDoc to be saved;
  // the source is rewound and set again below.
  EXPECT_EQ(file.UserStream().Size(), 0);
  data.Seek(0, platform::soBeginning);
  file.SetUserStream(data);
  file.EndDoc();
  TRyxRyxFile loaded;
  LoadBytes(loaded, SaveBytes(file));
  ASSERT_EQ(loaded.UserStream().Size(), 8);
  EXPECT_EQ(QByteArray(static_cast<const char*>(loaded.UserStream().Memory()), 8), "app data");
}

TEST(RyxFileFormatTest, StartSettingsComeBackUnlessTheFileIsWritten) {
  TRyxRyxFile file;
  file.BeginDoc();
  file.RyxPrinterSetup().SetCopies(3);
  file.NewPage();
  file.EndDoc();
  // EndDoc without writing a file restores the copies count the document began with (1), while the
  // 3 set on page 1 survive in page 2's settings block.
  EXPECT_EQ(file.RyxPrinterSetup().Copies(), 1);
  TRyxRyxFile page2;
  LoadBytes(page2, SaveBytes(file));
  ryx::TRyxPrinterSetup setup;
  EXPECT_TRUE(page2.GetPagePrinterInfo(setup, 2));
  EXPECT_EQ(setup.Copies(), 3);
  // setup is reused from the page 2 call: reading page 1 only changes the fields its block flags,
  // so Copies keeps the 3 left in it.
  EXPECT_TRUE(page2.GetPagePrinterInfo(setup, 1));
  EXPECT_EQ(setup.Copies(), 3) << "page 1's block holds only what is flagged";
}

// ---------------------------------------------------------------------------------------------
// Saving

TEST(RyxFileSaveTest, SavingWhileRecordingIsRefused) {
  TRyxRyxFile file;
  file.BeginDoc();
  platform::TMemoryStream out;
  try {
    file.SaveToStream(out);
    ADD_FAILURE() << "no error";
  } catch (const platform::EInvalidOperation& e) {
    EXPECT_EQ(e.Message(), QLatin1String("Cannot save a page file while it is being recorded"));
  }
  // Nothing may reach the output stream when saving is refused.
  EXPECT_EQ(out.Size(), 0);
}

TEST(RyxFileSaveTest, SaveToStreamWritesFromTheCurrentPosition) {
  auto file = EmptyDocument();
  const QByteArray alone = SaveBytes(*file);
  platform::TMemoryStream out;
  out.WriteBuffer("JUNK!", 5);
  // The five bytes already in the stream stay in front and the document follows them byte for
  // byte; the header length remains 257, counted from the document's own start.
  file->SaveToStream(out);
  const QByteArray all(static_cast<const char*>(out.Memory()), out.Size());
  EXPECT_EQ(all.left(5), "JUNK!");
  EXPECT_EQ(all.mid(5).toHex(), alone.toHex());
  EXPECT_EQ(int(file->RyxFileHeader.HeaderLen), 257);
}

TEST(RyxFileSaveTest, FailedFileCreationInEndDocIsReportedAndTheDocumentKept) {
  QTemporaryDir dir;
  TRyxRyxFile file;
  file.SetCreateFile(true);
  file.SetFileName(dir.filePath(QStringLiteral("missing/folder/out.ryx")));
  file.BeginDoc();
  file.Textout(1, 1, QStringLiteral("kept"));
  EXPECT_THROW(file.EndDoc(), platform::EFCreateError);
  // EndDoc throws only after it has ended the recording, so Running is false and the recorded page
  // can still be saved under another name.
  EXPECT_FALSE(file.Running());
  const QString good = dir.filePath(QStringLiteral("out.ryx"));
  file.SaveToFile(good);
  TRyxRyxFile loaded;
  loaded.LoadFromFile(good);
  EXPECT_EQ(loaded.PageCount(), 1);
}

TEST(RyxFileSaveTest, EndDocWritesTheFileWithTheStartSettings) {
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("report.ryx"));
  TRyxRyxFile file;
  file.SetCreateFile(true);
  file.SetFileName(name);
  file.BeginDoc();
  file.RyxPrinterSetup().SetCopies(4);
  file.NewPage();
  file.EndDoc();
  // After writing the file, the in-memory setup keeps the last page's copies (4) while the file
  // holds the start settings (1); only report.ryx may remain in the folder.
  EXPECT_EQ(file.RyxPrinterSetup().Copies(), 4) << "a written file keeps the last page's";
  TRyxRyxFile loaded;
  loaded.LoadFromFile(name);
  EXPECT_EQ(loaded.RyxPrinterSetup().Copies(), 1);
  EXPECT_EQ(loaded.PageCount(), 2);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("report.ryx")});
}

// A descriptor's path names an open file that may have no name at all: the document is written
// into that file, in place of what it held, and no file appears in any folder.
TEST(RyxFileSaveTest, EndDocWritesIntoAFileWithoutANameThroughItsDescriptor) {
  QTemporaryDir dir;
  // O_TMPFILE makes an open file with no directory entry; 11 stale bytes are written first so the
  // document has to replace existing content.
  const int handle = ::open(QFile::encodeName(dir.path()).constData(), O_TMPFILE | O_RDWR, 0600);
  ASSERT_GE(handle, 0) << "the file system makes files without a name";
  ASSERT_EQ(::write(handle, "stale bytes", 11), 11);
  // /proc/self/fd/N reaches the open file through its descriptor, although the file has no name.
  const QString path = QStringLiteral("/proc/self/fd/%1").arg(handle);
  // Three pages and then one are written through the same path, and each load must see its own
  // page count; the folder must stay empty, hidden entries included.
  for (int pages : {3, 1}) {
    TRyxRyxFile file;
    file.SetCreateFile(true);
    file.SetFileName(path);
    file.BeginDoc();
    for (int p = 1; p < pages; ++p)
      file.NewPage();
    file.EndDoc();
    TRyxRyxFile loaded;
    loaded.LoadFromFile(path);
    EXPECT_EQ(loaded.PageCount(), pages);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
  }
  ::close(handle);
}

TEST(RyxFileSaveTest, AFailedWriteKeepsTheOldFile) {
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("old.ryx"));
  {
    QFile old(name);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("OLD CONTENT");
  }
  TRyxRyxFile file;
  file.BeginDoc();
  // 200 text records of 2 + 2 + 2 + 4 + 28 = 38 bytes each make the file far larger than the
  // 1000-byte limit set below.
  for (int i = 0; i < 200; ++i)
    file.Textout(i, i, QStringLiteral("a line of text"));
  file.EndDoc();

  // Files may grow to 1000 bytes only: the write fails as on a full disk.
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  // SIGXFSZ is ignored so that going past the size limit makes the write fail with an error
  // instead of ending the process.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 1000;
  setrlimit(RLIMIT_FSIZE, &small);
  bool failed = false;
  try {
    file.SaveToFile(name);
  } catch (const platform::EStreamError&) {
    failed = true;
  }
  // The limit and the handler are restored before any check, so a failing assertion cannot leave
  // them in force for later tests.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_TRUE(failed);
  QFile old(name);
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  // The old file keeps its bytes and no other file is left beside it.
  EXPECT_EQ(old.readAll(), "OLD CONTENT");
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("old.ryx")});
}

TEST(RyxFileSaveTest, FilesOfOlderVersionsAreNotSavedAsVersion5) {
  // A version-4 file loads, but saving it is refused because only version 5 is written.
  TBytes b = AnsiHead(4.0f, 1, 0, 96, 96);
  b.Raw(DefaultBlock).I32(0).I32(0).U16(5).U16(6);
  TRyxRyxFile file;
  LoadBytes(file, b.Data);
  platform::TMemoryStream out;
  try {
    file.SaveToStream(out);
    ADD_FAILURE() << "no error";
  } catch (const platform::EInvalidOperation& e) {
    EXPECT_EQ(e.Message(),
              QLatin1String("Cannot save a page file of version 4: only version-5 files are "
                            "written"));
  }
}

// ---------------------------------------------------------------------------------------------
// Loading

void ExpectLoadError(const QByteArray& Bytes, const QString& Message) {
  TRyxRyxFile file;
  try {
    LoadBytes(file, Bytes);
    ADD_FAILURE() << "no error for " << Message.toStdString();
  } catch (const platform::Exception& e) {
    EXPECT_EQ(e.Message(), Message);
  }
}

// Bytes is taken by value, so the caller's array stays untouched; the first Size bytes of Value's
// memory overwrite the field at Offset.
QByteArray Patched(QByteArray Bytes, int Offset, std::int32_t Value, int Size = 4) {
  std::memcpy(Bytes.data() + Offset, &Value, static_cast<size_t>(Size));
  return Bytes;
}

TEST(RyxFileLoadTest, DamagedFilesAreRejectedWithWhatIsWrong) {
  // 283 = the 257 bytes before the records + 22 settings bytes + the 2-byte start and end codes.
  const QByteArray good = SaveBytes(*EmptyDocument()); // 283 bytes, records from 257
  ASSERT_EQ(good.size(), 283);
  // A NaN version must be refused like a too-new one, so its bit pattern is patched in as an
  // integer.
  float nan = std::numeric_limits<float>::quiet_NaN();
  std::int32_t nanBits;
  std::memcpy(&nanBits, &nan, 4);
  struct Case {
    const char* Name;
    QByteArray Bytes;
    const char* Message;
  };
  // Offsets follow the layout of good: page count at 217, a 2-byte field at 221, settings from
  // 227, user-data length at 249, page 1's offset at 253 and records from 257. A million pages
  // need 4000000 bytes of index, and 283 − 253 leaves the 30 bytes the message names.
  const Case cases[] = {
      {"empty", QByteArray(), "ERROR: not an RYX file"},
      {"wrong key", Patched(good, 3, 101072), "ERROR: not an RYX file"},
      {"newer version", Patched(good, 7, 0x40B00000), "This RYX File Version is not supported"},
      {"version not a number", Patched(good, 7, nanBits), "This RYX File Version is not supported"},
      {"cut in the header", good.left(120),
       "Page file: at offset 120: the file ends inside the header (217 bytes needed)"},
      {"cut in the file info", good.left(220),
       "Page file: at offset 217: the file ends inside the file info (10 bytes needed)"},
      {"settings block too long", Patched(good, 229, 5000),
       "Page file: at offset 233: the printer settings block of 5000 bytes does not fit into "
       "the 50 bytes left"},
      {"user data too long", Patched(good, 249, 1000),
       "Page file: at offset 253: the user data of 1000 bytes does not fit into the 30 bytes "
       "left"},
      {"page count too large", Patched(good, 217, 1000000),
       "Page file: at offset 253: the page index of 4000000 bytes does not fit into the 30 "
       "bytes left"},
      {"negative page count", Patched(good, 217, -1),
       "Page file: at offset 253: the page count -1 is negative"},
      {"pool too large", Patched(good, 221, 20, 2),
       "Page file: at offset 257: the object pool of 40 bytes does not fit into the 26 bytes "
       "left"},
      {"page outside the records", Patched(good, 253, 500),
       "Page file: at offset 283: page 1 starts at 500, outside the record stream of 26 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ExpectLoadError(c.Bytes, QLatin1String(c.Message));
  }
}

TEST(RyxFileLoadTest, NameIsNotChecked) {
  QByteArray bytes = SaveBytes(*EmptyDocument());
  // Only the key after the three-byte name is checked, so a changed name still loads.
  bytes.replace(0, 3, "XYZ");
  TRyxRyxFile file;
  LoadBytes(file, bytes);
  EXPECT_EQ(file.PageCount(), 1);
}

TEST(RyxFileLoadTest, OlderVersionsReadByTheirRules) {
  const QString description = QStringLiteral("Rapport d\u00e9taill\u00e9");
  struct Case {
    const char* Name;
    float Version;
  };
  constexpr Case cases[] = {{"4.5", 4.5f}, {"3.0", 3.0f}, {"1.0", 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TBytes b = AnsiHead(c.Version, 1, 1, 100, 100, description);
    if (c.Version >= 4.0f)
      b.Raw(DefaultBlock);
    else
      PrinterInfo(b, 2, c.Version >= 3.0f);
    // Three bytes of user data, then page 1's offset 0; one font follows as the pool.
    b.I32(3).Raw("usr").I32(0);
    AnsiFont(b, QStringLiteral("Courier New"), 10, platform::clRed);
    // The page: settings, start, font, text, justified text, end.
    if (c.Version >= 4.0f)
      b.Raw(DefaultBlock);
    else
      PrinterInfo(b.U16(100), 5);
    b.U16(5).U16(4).I16(0);
    if (c.Version >= 4.0f)
      b.U16(21).I16(100).I16(200).I32(2).Raw("ab");
    else
      b.U16(21).I16(100).I16(200).I16(2).Raw("ab");
    // Justified text, code 37: six 16-bit values, the string and a byte, and for versions above
    // 1.0 four more 16-bit values; a last draw of "x" shows the reader consumed exactly these
    // bytes.
    b.U16(37).I16(0).I16(0).I16(400).I16(50).I16(0).I16(0);
    if (c.Version >= 4.0f)
      b.I32(1).Raw("x");
    else
      b.I16(1).Raw("x");
    b.U8(1);
    if (c.Version > 1.0f) b.I16(0).I16(0).I16(500).I16(50);
    b.U16(6);

    TRyxRyxFile file;
    LoadBytes(file, b.Data);
    EXPECT_EQ(file.Description(), description);
    EXPECT_EQ(file.UserStream().Size(), 3);
    ASSERT_EQ(file.ObjectCount(), 1);
    EXPECT_EQ(file.Objects(0).Font()->Name(), QStringLiteral("Courier New"));
    if (c.Version < 4.0f) {
      EXPECT_EQ(file.RyxPrinterSetup().Copies(), 2);
      EXPECT_EQ(file.RyxPrinterSetup().CollatedCopies(), c.Version < 3.0f)
          << "files below 3.0 have no collation byte and read as collated";
    }
    platform::TRecordingDC dc(platform::TDeviceCaps::Raster(800, 1000, 100, 100));
    file.PlayPage(&dc, 1);
    const auto draws = dc.DrawRecords();
    ASSERT_GE(draws.size(), 2u);
    EXPECT_EQ(draws[0].Text, QLatin1String("ab"));
    EXPECT_EQ(draws[0].State.LogFont.FaceName(), QLatin1String("Courier New"));
    // 10 points at 100 pixels per inch: 10 × 100 / 72 ≈ 13.9, rounded to a height of -14.
    EXPECT_EQ(draws[0].State.LogFont.lfHeight, -14);
    EXPECT_EQ(draws[0].State.TextColor, platform::RGB(255, 0, 0));
    EXPECT_EQ(draws.back().Text, QLatin1String("x")) << "the record after 37 read in step";
    if (c.Version < 4.0f) {
      EXPECT_EQ(int(file.RyxFilePrinterInfo.Copies), 5) << "record 100 is kept as read";
      EXPECT_EQ(file.RyxPrinterSetup().Copies(), 2) << "and not applied to the setup";
    }
  }
}

TEST(RyxFileLoadTest, LongDocumentSpillsAndReadsBackIdentically) {
  struct TLimit {
    // The memory limit is global; TLimit lowers it to 4096 bytes and its destructor puts it back
    // even when an assertion returns early.
    std::int32_t Saved = ryx::RyxMaximumMemoryUsage;
    TLimit() { ryx::RyxMaximumMemoryUsage = 4096; }
    ~TLimit() { ryx::RyxMaximumMemoryUsage = Saved; }
  } limit;
  QString tempName;
  {
    TRyxRyxFile file;
    file.BeginDoc();
    for (int page = 1; page <= 300; ++page) {
      if (page > 1) file.NewPage();
      for (int line = 0; line < 20; ++line)
        file.Textout(100, 100 + line * 50, QStringLiteral("Page %1 line %2").arg(page).arg(line));
    }
    file.EndDoc();
    // 300 pages of 20 lines exceed 4096 bytes, so the records spill to a temporary file that has
    // no visible name while in use; memory stays within 4096 + 100 + ReadAheadSize.
    ASSERT_TRUE(file.Stream()->HasFileStream());
    tempName = file.Stream()->TempFileName();
    EXPECT_FALSE(QFile::exists(tempName));
    EXPECT_LE(file.Stream()->MemoryUsed(), 4096 + 100 + ryx::TRyxStream::ReadAheadSize);

    TRyxRyxFile loaded;
    LoadBytes(loaded, SaveBytes(file));
    EXPECT_TRUE(loaded.Stream()->HasFileStream());
    for (const int page : {1, 150, 300}) {
      platform::TRecordingDC a, b;
      // The first, middle and last pages must play the same lines from the recorded and the
      // reloaded document.
      file.PlayPage(&a, page);
      loaded.PlayPage(&b, page);
      EXPECT_EQ(a.Lines(), b.Lines());
      ASSERT_EQ(b.DrawRecords().size(), 20u);
      EXPECT_EQ(b.DrawRecords()[19].Text, QStringLiteral("Page %1 line 19").arg(page));
    }
    // Clearing one document and destroying the other must both leave no spill file behind.
    file.Clear();
    EXPECT_FALSE(QFile::exists(tempName));
    tempName = loaded.Stream()->TempFileName();
    EXPECT_FALSE(QFile::exists(tempName));
  }
  EXPECT_FALSE(QFile::exists(tempName));
}

TEST(RyxFileLoadTest, WrittenFixturesStillLoad) {
  const QDir dir(QStringLiteral(RYX_TEST_DATA_DIR "/ryx"));
  const QStringList names = dir.entryList({QStringLiteral("*.ryx")}, QDir::Files);
  ASSERT_FALSE(names.isEmpty());
  // Each fixture whose name starts with bad- must fail to load or play; every other one must load
  // and play all its pages.
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    TRyxRyxFile file;
    try {
      file.LoadFromFile(dir.filePath(name));
      platform::TRecordingDC dc;
      for (int page = 1; page <= file.PageCount(); ++page)
        file.PlayPage(&dc, page);
      EXPECT_FALSE(name.startsWith(QLatin1String("bad-"))) << "loads";
    } catch (const platform::Exception& e) {
      EXPECT_TRUE(name.startsWith(QLatin1String("bad-"))) << e.Message().toStdString();
    }
  }
}

} // namespace
