// Runs the command-line program on page files made here: conversion to PDF and PNG (each page on
// the paper its settings give), help, the messages and exit codes for missing, truncated and
// foreign files and wrong command lines, and no message of Qt's own.
#include "ryxcore/output/RyxFile.h"
#include "ryxcore/output/RyxOut.h"
#include "ryxcore/output/RyxSetup.h"
#include "ryxcore/output/RyxUtil.h"

#include "platform/graphics/GraphicsObjects.h"
#include "platform/printers/DeviceMode.h"

#include "PaperPages.h"
#include "ProcessRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

#include <ostream>
#include <vector>

// Lets gtest show a QString in a failed expectation as its text in quotes, found beside QString's
// own namespace.
inline void PrintTo(const QString& Text, std::ostream* Os) {
  *Os << '"' << Text.toStdString() << '"';
}

namespace ryx {
namespace {

using paper_pages::PdfPageSizes;
using paper_pages::TPaperPage;
using paper_pages::WritePaperPages;
using process_test::TRun;

// Every test runs the program built at RYX_CLI_PATH in the test's own working folder; paths are
// passed whole, so the folder does not matter. ExitCode is -1 when it crashed or ran past five
// minutes.
TRun RunCli(const QStringList& Arguments,
            const QProcessEnvironment& Environment = QProcessEnvironment::systemEnvironment()) {
  return process_test::RunProgram(QStringLiteral(RYX_CLI_PATH), Arguments, {}, Environment);
}

// Each test gets a fresh temporary folder holding sample.ryx, recorded in SetUp before the test
// body runs.
class RyxCli : public ::testing::Test {
protected:
  void SetUp() override {
    // Every path of the test lies in FDir, so nothing else can run if it could not be made.
    ASSERT_TRUE(FDir.isValid());
    // Two pages: Letter portrait with a black box, then landscape.
    TRyxOutput output;
    // Destination, file name and description are set before BeginDoc; the description is what
    // ConvertsToPdf finds in pdfinfo's output.
    output.SetDestination(rdRyxFile);
    output.SetFileName(Path("sample.ryx"));
    output.SetDescription(QStringLiteral("Sample"));
    output.BeginDoc();
    TRyxCanvas& c = output.RyxCanvas();
    c.Brush().SetColor(platform::clBlack);
    // At 96 units an inch this box spans 1 to 2 inches on both axes, which ConvertsToOnePngAPage
    // samples at 1.5 and 0.5 inches.
    c.FillRect(platform::TRect{96, 96, 192, 192});
    c.Font().SetName(QStringLiteral("Liberation Sans"));
    c.Textout(96, 300, QStringLiteral("First page"));
    // Orientation 2 is set before NewPage, so only the second page is landscape: its image must be
    // the first page's size transposed.
    output.RyxPrinterSetup().SetOrientation(2);
    output.NewPage();
    c.Textout(96, 96, QStringLiteral("Second page"));
    output.EndDoc();
  }

  QString Path(const char* Name) const { return FDir.filePath(QString::fromLatin1(Name)); }

  // A copy of the first Bytes bytes of the sample.
  QString Truncated(int Bytes) const {
    QFile in(Path("sample.ryx"));
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    QFile out(Path("truncated.ryx"));
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(in.read(Bytes));
    return out.fileName();
  }

  QTemporaryDir FDir;
};

TEST_F(RyxCli, ConvertsToPdf) {
  const TRun run = RunCli({QStringLiteral("convert"), Path("sample.ryx"), Path("out.pdf")});
  ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
  EXPECT_EQ(run.Out, QStringLiteral("2 pages written to %1\n").arg(Path("out.pdf")));
  QProcess info;
  info.start(QStringLiteral("pdfinfo"), {Path("out.pdf")});
  ASSERT_TRUE(info.waitForFinished(60000));
  const QString text = QString::fromUtf8(info.readAllStandardOutput());
  // pdfinfo pads its labels with spaces, so the count is matched with that padding.
  EXPECT_TRUE(text.contains(QStringLiteral("Pages:           2"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Sample"))) << text.toStdString();
}

// The sizes are in points, 72 an inch: Letter is 8.5 x 11 inches, so 612 x 792, and the A4 page in
// orientation 2 is 842 wide by 595 high.
TEST_F(RyxCli, PdfPagesTakeThePaperOfTheirOwnSettings) {
  // Letter, A4 landscape, A5: whatever paper the PDF printer takes by default in a locale, one
  // page differs from it.
  const std::vector<TPaperPage> pages = {{platform::DMPAPER_LETTER, 1, {612, 792}},
                                         {platform::DMPAPER_A4, 2, {842, 595}},
                                         {platform::DMPAPER_A5, 1, {420, 595}}};
  WritePaperPages(Path("papers.ryx"), pages);

  // LC_ALL chooses the locale of the run; the page sizes must be the same under both.
  for (const char* locale : {"en_US.UTF-8", "en_GB.UTF-8"}) {
    SCOPED_TRACE(locale);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(locale));
    const TRun run =
        RunCli({QStringLiteral("convert"), Path("papers.ryx"), Path("papers.pdf")}, environment);
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    const std::vector<QSize> sizes = PdfPageSizes(Path("papers.pdf"), 3);
    ASSERT_EQ(sizes.size(), 3u);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(sizes[i], pages[i].Points) << "page " << i + 1;
  }

  // The PNG images have the same papers.
  const TRun png = RunCli({QStringLiteral("convert"), Path("papers.ryx"), Path("papers.png"),
                           QStringLiteral("--dpi"), QStringLiteral("72")});
  ASSERT_EQ(png.ExitCode, 0) << png.Err.toStdString();
  // At 72 dpi one pixel is one point, so each image papers-N.png measures its page's Points: the
  // Letter page gives 612 x 792 pixels.
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(QImage(Path("papers-%1.png").arg(i + 1)).size(), pages[i].Points) << "page " << i + 1;
}

TEST_F(RyxCli, PrintsOnlyItsOwnMessages) {
  // Without a runtime folder or a chosen platform, as on a bare terminal.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Without these two variables Qt itself may write warnings to stderr; each case compares stderr
  // exactly, so any such line fails it.
  environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
  environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
  struct TCase {
    const char* Name;
    QStringList Args;
    int ExitCode;
    QString Err;
    QString Out;
  };
  // A PNG conversion reports the first and last image names; a missing input gives exit code 1,
  // one line on stderr and nothing on stdout.
  const TCase cases[] = {
      {"to PDF",
       {QStringLiteral("convert"), Path("sample.ryx"), Path("quiet.pdf")},
       0,
       {},
       QStringLiteral("2 pages written to %1\n").arg(Path("quiet.pdf"))},
      {"to PNG",
       {QStringLiteral("convert"), Path("sample.ryx"), Path("quiet.png")},
       0,
       {},
       QStringLiteral("2 pages written to %1 through %2\n")
           .arg(Path("quiet-1.png"), Path("quiet-2.png"))},
      {"a failure says one line",
       {QStringLiteral("convert"), Path("missing.ryx"), Path("quiet.pdf")},
       1,
       QStringLiteral("ryx: ") + Path("missing.ryx") + QStringLiteral(": no such file\n"),
       {}},
  };
  // EXPECT rather than ASSERT lets every case run even after one fails.
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.Name);
    const TRun run = RunCli(tc.Args, environment);
    EXPECT_EQ(run.ExitCode, tc.ExitCode);
    EXPECT_EQ(run.Err, tc.Err);
    EXPECT_EQ(run.Out, tc.Out);
  }
}

TEST_F(RyxCli, ConvertsToOnePngAPage) {
  struct TCase {
    const char* Name;
    QStringList Extra;
    int Dpi;
  };
  // No --dpi means 96 dpi.
  const TCase cases[] = {{"default resolution", {}, 96},
                         {"50 dpi", {QStringLiteral("--dpi"), QStringLiteral("50")}, 50}};
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.Name);
    const TRun run = RunCli(
        QStringList{QStringLiteral("convert"), Path("sample.ryx"), Path("out.png")} + tc.Extra);
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    const QImage first(Path("out-1.png"));
    const QImage second(Path("out-2.png"));
    // Two pages give exactly two images, so a third must not exist.
    EXPECT_FALSE(QFile::exists(Path("out-3.png")));
    // The paper the file recorded (the printer's, read back while recording), then the same
    // paper in landscape.
    TRyxRyxFile file;
    // The expected size is read back from page 1's recorded printer setup rather than fixed, so it
    // holds whatever paper the printer gave while recording.
    file.LoadFromFile(Path("sample.ryx"));
    TRyxPrinterSetup setup;
    file.GetPagePrinterInfo(setup, 1);
    double width = 0, length = 0;
    RyxPaperSizeInch(1, setup.PaperSize(), width, length);
    ASSERT_GT(width, 0.0);
    // Adding 0.5 before truncating rounds to the nearest pixel: a Letter paper of 8.5 x 11 inches
    // gives 816 x 1056 at 96 dpi and 425 x 550 at 50 dpi.
    const QSize portrait(int(width * tc.Dpi + 0.5), int(length * tc.Dpi + 0.5));
    EXPECT_EQ(first.size(), portrait);
    EXPECT_EQ(second.size(), portrait.transposed());
    // The black box from 1 to 2 inches.
    EXPECT_EQ(first.pixel(3 * tc.Dpi / 2, 3 * tc.Dpi / 2), qRgb(0, 0, 0));
    EXPECT_EQ(first.pixel(tc.Dpi / 2, tc.Dpi / 2), qRgb(255, 255, 255));
  }
}

// A conversion that fails at its second image (each file may hold only so many bytes, as on a
// full disk) names the file and the reason, and leaves the folder as it was: no truncated image,
// no first page, no temporary file; an image of an earlier conversion keeps its bytes.
TEST_F(RyxCli, FailingPngConversionLeavesNoImage) {
  {
    // A small first page and a second one whose image takes many more bytes.
    TRyxOutput output;
    output.SetDestination(rdRyxFile);
    output.SetFileName(Path("heavy.ryx"));
    output.BeginDoc();
    TRyxCanvas& c = output.RyxCanvas();
    c.Textout(96, 96, QStringLiteral("1"));
    output.NewPage();
    for (int i = 0; i < 4000; ++i) {
      // The colour changes from one rectangle to the next, masked to 24 bits, so the second page's
      // image compresses poorly and its PNG outgrows the file limit.
      c.Brush().SetColor(platform::TColor((i * 2654435761u) & 0xFFFFFF));
      // The remainders keep each 9 x 7 rectangle within 780 x 1000 units of the page.
      c.FillRect(platform::TRect{(i * 37) % 780, (i * 53) % 1000, (i * 37) % 780 + 9,
                                 (i * 53) % 1000 + 7});
    }
    output.EndDoc();
  }
  // Each file the child writes may grow to at most 64 KiB.
  constexpr rlim_t MaxFileBytes = 64 * 1024;
  const QString png = Path("heavy.png");
  {
    // An image from an earlier conversion stands where page 1's image will go; a failed run must
    // leave its bytes.
    QFile earlier(Path("heavy-1.png"));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("an earlier conversion");
  }
  // Hidden files are listed too, so a left temporary file would show.
  const QStringList before = QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden);

  QProcess run;
  // This runs in the child between fork and exec. With SIGXFSZ ignored, a write past RLIMIT_FSIZE
  // fails with EFBIG ("File too large") instead of killing the process, so ryx can report it.
  run.setChildProcessModifier([] {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{MaxFileBytes, MaxFileBytes};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  });
  // QProcess is used directly because RunProgram offers no child modifier.
  run.start(QStringLiteral(RYX_CLI_PATH), {QStringLiteral("convert"), Path("heavy.ryx"), png});
  ASSERT_TRUE(run.waitForFinished(60000));
  EXPECT_EQ(run.exitCode(), 1);
  // The small first image fits under the limit; the second one does not, and the message names the
  // input and that image.
  EXPECT_EQ(QString::fromUtf8(run.readAllStandardError()),
            QStringLiteral("ryx: %1: cannot write %2: File too large\n")
                .arg(Path("heavy.ryx"), Path("heavy-2.png")));
  // The same listing means no heavy-2.png, no temporary file, and heavy-1.png was not replaced by
  // the new first page.
  EXPECT_EQ(QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden), before);
  QFile earlier(Path("heavy-1.png"));
  ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
  EXPECT_EQ(earlier.readAll(), QByteArray("an earlier conversion"));

  // Without the limit every image is written.
  const TRun whole = RunCli({QStringLiteral("convert"), Path("heavy.ryx"), png});
  ASSERT_EQ(whole.ExitCode, 0) << whole.Err.toStdString();
  // Without the limit the second image exceeds it, which shows the limit alone caused the failure.
  EXPECT_GT(QFileInfo(Path("heavy-2.png")).size(), qint64(MaxFileBytes));
  // The earlier text file is now replaced by a real image.
  EXPECT_FALSE(QImage(Path("heavy-1.png")).isNull());
}

TEST_F(RyxCli, APageTooLargeForAnImageIsRefusedBeforeItIsMade) {
  // A page file of a few hundred bytes on a custom paper of 120 x 120 inches: at 300 dpi its
  // image would take 5 GB. At 10 dpi it is made.
  TRyxOutput output;
  output.SetDestination(rdRyxFile);
  output.SetFileName(Path("huge.ryx"));
  output.RyxPrinterSetup().SetPaperSize(platform::DMPAPER_USER);
  output.RyxPrinterSetup().SetWidth(120);
  output.RyxPrinterSetup().SetLength(120);
  output.BeginDoc();
  output.RyxCanvas().Textout(96, 96, QStringLiteral("Huge"));
  output.EndDoc();
  // The file is small; the refusal rests on the page size and resolution, not on the file's size.
  ASSERT_LT(QFileInfo(Path("huge.ryx")).size(), 4096);
  const QStringList before = QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden);

  const TRun run = RunCli({QStringLiteral("convert"), Path("huge.ryx"), Path("huge.png"),
                           QStringLiteral("--dpi"), QStringLiteral("300")});
  EXPECT_EQ(run.ExitCode, 1);
  // 120 inches at 300 dpi is 36000 pixels a side, 1296000000 pixels in all, more than the cap in
  // the message.
  EXPECT_EQ(run.Err, QStringLiteral("ryx: %1: page 1 at 300 dpi would be an image of 36000 x "
                                    "36000 pixels; an image has at most 268435456 pixels\n")
                         .arg(Path("huge.ryx")));
  // The refusal comes before any image file is made.
  EXPECT_EQ(QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden), before);

  const TRun fits = RunCli({QStringLiteral("convert"), Path("huge.ryx"), Path("huge.png"),
                            QStringLiteral("--dpi"), QStringLiteral("10")});
  ASSERT_EQ(fits.ExitCode, 0) << fits.Err.toStdString();
  // QImageReader reads the size from the header without decoding the image; 120 inches at 10 dpi
  // is 1200 pixels.
  EXPECT_EQ(QImageReader(Path("huge-1.png")).size(), QSize(1200, 1200));
}

TEST_F(RyxCli, HelpAndWrongCommandLines) {
  const TRun help = RunCli({QStringLiteral("--help")});
  EXPECT_EQ(help.ExitCode, 0);
  EXPECT_TRUE(help.Out.startsWith(QStringLiteral("Usage:")));

  struct TCase {
    const char* Name;
    QStringList Args;
    const char* Message;
  };
  const TCase cases[] = {
      {"unknown command", {"show", "x.ryx"}, "ryx: unknown command \"show\"\n"},
      {"unknown option", {"convert", "a.ryx", "b.pdf", "--fast"}, "ryx: unknown option --fast\n"},
      {"bad output",
       {"convert", "a.ryx", "b.txt"},
       "ryx: the output file must end in .pdf or .png, not \"b.txt\"\n"},
      {"bad number",
       {"print", "a.ryx", "--copies", "0"},
       "ryx: --copies expects a number of at least 1, not \"0\"\n"},
  };
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.Name);
    const TRun run = RunCli(tc.Args);
    // Every wrong command line gives exit code 2, unlike the failures on bad files, which give 1.
    EXPECT_EQ(run.ExitCode, 2);
    // contains rather than equality lets other text come around the message.
    EXPECT_TRUE(run.Err.contains(QString::fromUtf8(tc.Message))) << run.Err.toStdString();
  }
}

TEST_F(RyxCli, BadFilesAreReportedWithTheirName) {
  QFile foreign(Path("foreign.ryx"));
  ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
  // 400 bytes of 'x' are long enough to be read but carry no RYX header.
  foreign.write(QByteArray(400, 'x'));
  foreign.close();

  struct TCase {
    const char* Name;
    QString File;
    QString Message;
  };
  const TCase cases[] = {
      {"missing", Path("missing.ryx"), Path("missing.ryx") + ": no such file\n"},
      {"foreign", Path("foreign.ryx"), Path("foreign.ryx") + ": ERROR: not an RYX file\n"},
      {"truncated", Truncated(230),
       Path("truncated.ryx") + ": Page file: at offset 229: the file ends inside the printer "
                               "settings (4 bytes needed)\n"},
  };
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.Name);
    // Both commands must report the bad file; only convert takes an output name.
    for (const QString& command : {QStringLiteral("convert"), QStringLiteral("print")}) {
      QStringList args{command, tc.File};
      if (command == QLatin1String("convert")) args << Path("never.pdf");
      const TRun run = RunCli(args);
      EXPECT_EQ(run.ExitCode, 1);
      EXPECT_TRUE(run.Err.contains(QStringLiteral("ryx: ") + tc.Message)) << run.Err.toStdString();
      // A failed run must not create its output file.
      EXPECT_FALSE(QFile::exists(Path("never.pdf")));
    }
  }
}

} // namespace
} // namespace ryx
