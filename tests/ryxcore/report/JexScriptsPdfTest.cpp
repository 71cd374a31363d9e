// Text in every script through a report to PDF: a name of each script printed by a variable label
// in Arial (which holds only the Latin, Greek and Cyrillic ones), the page file written through
// the PDF-file printer and read back with poppler: the text in reading order, fonts that hold
// it, and right-aligned Arabic ending at its label's right edge. The pages are also left as PNG
// images beside this program for a person to look at.
#include "ReportFixture.h"

#include "platform/gdi/PainterDC.h"
#include "platform/printers/PdfFilePrinter.h"
#include "platform/printers/PrinterBackend.h"

#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QProcess>
#include <QRawFont>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <ostream>

inline void PrintTo(const QString& Text, std::ostream* Os) {
  *Os << '"' << Text.toStdString() << '"';
}

namespace {

using report_test::TReportFixture;

struct TScript {
  const char* Name;
  const char16_t* Text;
};

constexpr TScript Scripts[] = {
    {"Latin with accents", u"Crème brûlée à côté"},
    {"Greek", u"Ελληνικά γράμματα"},
    {"Cyrillic", u"Кириллица текст"},
    {"Arabic", u"مرحبا بالعالم"},
    {"Hebrew", u"שלום עולם"},
    {"Devanagari", u"नमस्ते दुनिया"},
    {"Chinese", u"中文文本测试"},
    {"emoji", u"Smile ❤ ok"},
};

constexpr int LabelLeft = 100;
constexpr std::int16_t LetterWidth = 2159; // tenths of a mm
constexpr std::int16_t LetterLength = 2794;
constexpr int LabelWidth = 400;

QString Output(const QString& Program, const QStringList& Arguments) {
  QProcess p;
  p.start(Program, Arguments);
  p.waitForFinished(30000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

bool PopplerInstalled() {
  return QFile::exists(QStringLiteral("/usr/bin/pdftotext")) &&
         QFile::exists(QStringLiteral("/usr/bin/pdffonts"));
}

// The report: one row a name, printed in Arial 12 pt by a label of fixed width.
struct TNamesReport : TReportFixture {
  explicit TNamesReport(const QStringList& Names, ryx::TJexHorizontalAlign Align = ryx::laLeft) {
    Data->FieldDefs()->Add(QStringLiteral("Name"), platform::ftString, 80);
    Data->CreateDataSet();
    for (const QString& name : Names)
      Data->AppendRecord({name});
    Data->First();
    auto* label = VarLabel(Detail, DBVar(QStringLiteral("vName"), QStringLiteral("Name")));
    label->SetBounds(LabelLeft, 0, LabelWidth, 20);
    label->SetAlignHorizontal(Align);
    label->Font()->SetName(QStringLiteral("Arial"));
    label->Font()->SetSize(12);
  }

  // Runs the report and writes its pages as PDF to Out, as "ryx convert" does.
  void WritePdf(const QString& Out) {
    Run();
    ASSERT_TRUE(File);
    platform::TPdfFilePrinterBackend backend;
    const QString printer = QString::fromUtf16(platform::PdfPrinterName);
    const platform::TPrinterCapabilities caps = backend.Capabilities(printer);
    platform::TDeviceMode dm = backend.DefaultDeviceMode(printer);
    dm.dmFields |= platform::DM_PAPERSIZE | platform::DM_PAPERWIDTH | platform::DM_PAPERLENGTH;
    dm.dmPaperSize = platform::DMPAPER_LETTER;
    dm.dmPaperWidth = LetterWidth;
    dm.dmPaperLength = LetterLength;
    auto job = backend.StartDoc(printer, platform::TJobInfo{QStringLiteral("Scripts"), Out});
    for (int page = 1; page <= File->PageCount(); ++page) {
      File->PlayPage(&job->StartPage(dm, platform::PageGeometryFor(dm, caps)), page);
      job->EndPage();
    }
    job->EndDoc();
  }
};

// Poppler marks right-to-left text with embedding characters; they are not part of the text.
QString WithoutDirectionMarks(QString Text) {
  static const QRegularExpression marks(QStringLiteral("[\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]"));
  return Text.remove(marks);
}

QStringList TextLines(const QString& Pdf) {
  QStringList lines;
  for (const QString& line :
       Output(QStringLiteral("/usr/bin/pdftotext"), {Pdf, QStringLiteral("-")})
           .split(QLatin1Char('\n'))) {
    const QString text = WithoutDirectionMarks(line).trimmed();
    if (!text.isEmpty() && text != QStringLiteral("\f")) lines << text;
  }
  return lines;
}

// The installed families of the fonts that pdffonts lists (PDF names drop blanks and hyphens).
QStringList PdfFontFamilies(const QString& Pdf) {
  auto squeeze = [](QString Name) {
    return Name.remove(QLatin1Char(' ')).remove(QLatin1Char('-')).toLower();
  };
  QStringList families;
  const QStringList lines =
      Output(QStringLiteral("/usr/bin/pdffonts"), {Pdf}).split(QLatin1Char('\n')).mid(2);
  for (const QString& line : lines) {
    const QString name =
        squeeze(line.section(QLatin1Char(' '), 0, 0).section(QLatin1Char('+'), -1));
    if (name.isEmpty()) continue;
    for (const QString& family : QFontDatabase::families())
      if (name.startsWith(squeeze(family)) && !families.contains(family)) families << family;
  }
  return families;
}

bool FamilyHolds(const QString& Family, char32_t Char) {
  QFont font(Family);
  font.setStyleStrategy(QFont::NoFontMerging);
  return QRawFont::fromFont(font).supportsCharacter(Char);
}

// Every page of the PDF as a PNG beside this program: Name-1.png, Name-2.png, ...
void LeavePictures(const QString& Pdf, const QString& Name) {
  QProcess::execute(QStringLiteral("/usr/bin/pdftoppm"),
                    {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"), Pdf,
                     QStringLiteral(RYX_TEST_OUTPUT_DIR "/") + Name});
}

TEST(JexScriptsPdf, EveryScriptReadsBackFromThePdfInAFontThatHoldsIt) {
  if (!PopplerInstalled()) GTEST_SKIP() << "poppler-utils are not installed";
  QTemporaryDir dir;
  for (const TScript& script : Scripts) {
    const QString text = QString::fromUtf16(script.Text);
    const QString pdf = dir.filePath(QString::fromLatin1(script.Name) + QStringLiteral(".pdf"));
    TNamesReport report({text});
    report.WritePdf(pdf);
    EXPECT_EQ(TextLines(pdf), QStringList{text}) << script.Name;
    const QStringList families = PdfFontFamilies(pdf);
    for (char32_t c : text.toUcs4()) {
      if (c == U' ') continue;
      EXPECT_TRUE(std::any_of(families.begin(), families.end(),
                              [c](const QString& f) { return FamilyHolds(f, c); }))
          << script.Name << ": no font in the PDF holds U+" << std::hex << unsigned(c) << " ("
          << families.join(QStringLiteral(", ")).toStdString() << ")";
    }
  }
}

TEST(JexScriptsPdf, AllScriptsOnOnePageKeepTheirOrder) {
  if (!PopplerInstalled()) GTEST_SKIP() << "poppler-utils are not installed";
  QTemporaryDir dir;
  QStringList names;
  for (const TScript& script : Scripts)
    names << QString::fromUtf16(script.Text);
  const QString pdf = dir.filePath(QStringLiteral("scripts.pdf"));
  TNamesReport report(names);
  report.WritePdf(pdf);
  EXPECT_EQ(TextLines(pdf), names);
  LeavePictures(pdf, QStringLiteral("scripts"));

  // The same page as a PNG page ("ryx convert" at 96 dots per inch): every row has ink.
  const int dpi = TReportFixture::Ppi;
  QImage image(int(8.5 * dpi), 11 * dpi, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    auto dc = platform::TPainterDC::ForImage(&image, dpi, dpi);
    report.File->PlayPage(dc.get(), 1);
  }
  image.save(QStringLiteral(RYX_TEST_OUTPUT_DIR "/scripts-96dpi.png"));
  const report_test::TPageTexts texts = report_test::DecodePages(*report.File).at(0);
  ASSERT_EQ(texts.size(), names.size());
  for (std::size_t row = 0; row < texts.size(); ++row) {
    int ink = 0;
    for (int y = texts[row].Y - 16; y < texts[row].Y; ++y)
      for (int x = texts[row].X; x < texts[row].X + LabelWidth; ++x)
        ink += qGray(image.pixel(x, y)) < 128;
    EXPECT_GT(ink, 20) << names[qsizetype(row)].toStdString();
  }
}

// The right end (points) of each line of the PDF's first page, keyed by its top (words whose tops
// lie within 3 points share a line).
std::map<int, double> LineRightEnds(const QString& Pdf) {
  const QString html =
      Output(QStringLiteral("/usr/bin/pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-l"),
                                                    QStringLiteral("1"), Pdf, QStringLiteral("-")});
  static const QRegularExpression word(
      QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\""));
  std::map<int, double> ends;
  for (auto it = word.globalMatch(html); it.hasNext();) {
    const auto m = it.next();
    int top = int(std::lround(m.captured(2).toDouble()));
    for (const auto& [known, right] : ends)
      if (std::abs(known - top) <= 3) top = known;
    ends[top] = std::max(ends[top], m.captured(3).toDouble());
  }
  return ends;
}

TEST(JexScriptsPdf, RightAlignedArabicEndsAtTheLabelsRightEdge) {
  if (!PopplerInstalled()) GTEST_SKIP() << "poppler-utils are not installed";
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("right.pdf"));
  TNamesReport report({QStringLiteral("Total"), QString::fromUtf16(u"المجموع الكلي"),
                       QString::fromUtf16(u"مرحبا بالعالم 2026")},
                      ryx::laRight);
  report.WritePdf(pdf);
  // Where the label puts the right end of its text (report pixels), from the page file.
  const report_test::TPageTexts texts = report_test::DecodePages(*report.File).at(0);
  ASSERT_EQ(texts.size(), 3u);
  const double pt = 72.0 / TReportFixture::Ppi;
  const std::map<int, double> ends = LineRightEnds(pdf);
  ASSERT_EQ(ends.size(), 3u);
  for (const auto& [top, right] : ends)
    EXPECT_NEAR(right, texts[0].X * pt, 1.0) << "line at " << top << " pt";
  EXPECT_EQ(texts[1].X, texts[0].X);
  EXPECT_EQ(texts[2].X, texts[0].X);
}

} // namespace
