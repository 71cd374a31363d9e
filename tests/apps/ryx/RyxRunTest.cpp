// Runs the example report forms through "ryx run" into PDF files and reads them back with
// poppler (pdfinfo, pdftotext -bbox): groups, totals, "Page n of m", master-detail, a memo split
// across pages, the benchmark report, page ranges and page files; and the messages and exit codes
// of missing and bad forms, failing queries and printers, and wrong command lines. A PNG of the
// first example's first page is left next to this program for a person to look at.
#include "PdfWords.h"
#include "ProcessRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <ostream>
#include <vector>

// Gives googletest a printer for QString, so a failed comparison of two QStrings shows their text
// in quotes instead of raw object bytes.
inline void PrintTo(const QString& Text, std::ostream* Os) {
  *Os << '"' << Text.toStdString() << '"';
}

namespace {

using process_test::PdfPageCount;
using process_test::ReadPdf;
using process_test::RunProgram;
using process_test::TPdfPage;
using process_test::TRun;
using process_test::TWord;

// Runs the ryx command-line program at the path fixed when the tests were built; Folder is handed
// to RunProgram as the folder to run in, which is how tests make relative names and the default
// PDF name land in their own output folder.
TRun Ryx(const QStringList& Arguments, const QString& Folder = {}) {
  return RunProgram(QStringLiteral(RYX_CLI_PATH), Arguments, Folder);
}

// An amount as the labels print it: two decimals, thousands separated by commas.
QString Money(double Value) {
  // Inserts a comma every three digits left of the point and stops before the first digit or the
  // minus sign: 1234567.5 gives "1234567.50", then "1234,567.50", then "1,234,567.50"; -1234 gives
  // "-1,234.00"; -123 gets no comma because i = 1 is not greater than 1.
  QString digits = QString::number(Value, 'f', 2);
  for (int i = digits.indexOf(QLatin1Char('.')) - 3; i > (digits.startsWith('-') ? 1 : 0); i -= 3)
    digits.insert(i, QLatin1Char(','));
  return digits;
}

// The examples, made once for all tests by the script a user runs.
class RyxRun : public ::testing::Test {
protected:
  // Runs once before all tests: the examples script fills a temporary folder with the forms and
  // shop.db, and a SQLite connection named "examples" is opened on that database so tests can
  // compute the values a report should print.
  static void SetUpTestSuite() {
    Examples = new QTemporaryDir;
    ASSERT_TRUE(Examples->isValid());
    const TRun made = RunProgram(QStringLiteral("python3"),
                                 {QStringLiteral(RYX_EXAMPLES_SCRIPT), Examples->path()});
    ASSERT_EQ(made.ExitCode, 0) << made.Err.toStdString();
    Database = new QSqlDatabase(
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("examples")));
    Database->setDatabaseName(Examples->filePath(QStringLiteral("shop.db")));
    ASSERT_TRUE(Database->open());
  }
  // The connection is closed and its object deleted before removeDatabase, because Qt warns about
  // and keeps a connection whose QSqlDatabase object is still alive; deleting Examples then
  // removes the generated folder.
  static void TearDownTestSuite() {
    Database->close();
    delete Database;
    QSqlDatabase::removeDatabase(QStringLiteral("examples"));
    delete Examples;
  }

  // FOut is a member, so each test gets a fresh, empty output folder.
  void SetUp() override { ASSERT_TRUE(FOut.isValid()); }

  // Full path of a generated example file; static so the static helpers can use it.
  static QString Example(const char* Name) { return Examples->filePath(QString::fromLatin1(Name)); }
  QString Out(const char* Name) const { return FOut.filePath(QString::fromLatin1(Name)); }

  // The rows of a query, each a list of column texts.
  static std::vector<QStringList> Rows(const QString& Sql) {
    // EXPECT rather than ASSERT: a failed query is reported and gives an empty result, and the
    // caller's own size checks then stop the test. The column count comes from the query's record,
    // so any SELECT works.
    QSqlQuery query(*Database);
    EXPECT_TRUE(query.exec(Sql)) << Sql.toStdString();
    std::vector<QStringList> rows;
    while (query.next()) {
      QStringList row;
      for (int i = 0; i < query.record().count(); ++i)
        row << query.value(i).toString();
      rows.push_back(row);
    }
    return rows;
  }

  // Runs a form to PDF; checks the exit code, the message and the page count pdfinfo reports.
  // Form names an example, or is null and FormFile names the form.
  std::vector<TPdfPage> RunToPdf(const char* Form, const QString& Pdf,
                                 const QString& FormFile = {}) {
    // A null Form selects FormFile, which lets a test run an edited form kept outside the examples
    // folder.
    const TRun run =
        Ryx({QStringLiteral("run"), Form ? Example(Form) : FormFile, QStringLiteral("--to"), Pdf});
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    // Output is a pipe here, not a terminal, so the program writes no progress line; any text on
    // stderr is a failure.
    EXPECT_EQ(run.Err, QString()); // quiet: not a terminal
    // The closing message must be exactly one line, e.g. "12 pages written to /tmp/x/a.pdf"; its
    // count is checked against the pages pdftotext returns and against the count pdfinfo reports.
    static const QRegularExpression said(QStringLiteral("^(\\d+) pages? written to (.*)\\n$"));
    const QRegularExpressionMatch m = said.match(run.Out);
    EXPECT_TRUE(m.hasMatch()) << run.Out.toStdString();
    EXPECT_EQ(m.captured(2), Pdf);
    const std::vector<TPdfPage> pages = ReadPdf(Pdf);
    EXPECT_EQ(int(pages.size()), m.captured(1).toInt());
    EXPECT_EQ(PdfPageCount(Pdf), int(pages.size()));
    return pages;
  }

  // Shared by every test in the suite; set in SetUpTestSuite and freed in TearDownTestSuite.
  static QTemporaryDir* Examples;
  static QSqlDatabase* Database;
  // Output folder of the current test only.
  QTemporaryDir FOut;
};

QTemporaryDir* RyxRun::Examples = nullptr;
QSqlDatabase* RyxRun::Database = nullptr;

TEST_F(RyxRun, GroupedListHasCityGroupsTotalsAndPageNofM) {
  const std::vector<TPdfPage> pages = RunToPdf("grouped-list.form", Out("grouped-list.pdf"));
  // At least three pages, so that the per-page checks and "Page n of m" cover a first, a middle
  // and a last page.
  ASSERT_GE(pages.size(), 3u);
  const int count = int(pages.size());

  // Every page: A4, the title at the top, "Page n of m" at the bottom.
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE(i + 1);
    const TPdfPage& page = pages[size_t(i)];
    // A4 in points: 210 mm × 72 / 25.4 ≈ 595.3 and 297 mm ≈ 841.9, rounded to 595 and 842.
    EXPECT_EQ(qRound(page.Width), 595);
    EXPECT_EQ(qRound(page.Height), 842);
    ASSERT_FALSE(page.Lines.empty());
    EXPECT_EQ(page.LineText(0), QStringLiteral("Orders by city"));
    // Y grows downward from the top of the page, so the title must sit in the top 60 points and
    // the footer below 782.
    EXPECT_LT(page.Lines[0].front().Y0, 60);
    EXPECT_EQ(page.LineText(page.Lines.size() - 1),
              QStringLiteral("Page %1 of %2").arg(i + 1).arg(count));
    EXPECT_GT(page.Lines.back().front().Y0, 842 - 60);
  }

  // Each city once, in order, with its group footer: the count and the sum of its orders.
  const std::vector<QStringList> cities =
      Rows(QStringLiteral("SELECT c.city, count(*), sum(o.amount) FROM orders o JOIN customers c "
                          "ON c.id = o.customer_id GROUP BY c.city ORDER BY c.city"));
  // Every line on every page is scanned; mid(6) and mid(20) strip the "City: " and "Orders in the
  // city: " prefixes, leaving the city name or the footer's "count sum" text.
  std::vector<QString> headers, footers;
  for (const TPdfPage& page : pages)
    for (size_t l = 0; l < page.Lines.size(); ++l) {
      const QString line = page.LineText(l);
      if (line.startsWith(QLatin1String("City: "))) headers.push_back(line.mid(6));
      if (line.startsWith(QLatin1String("Orders in the city: "))) footers.push_back(line.mid(20));
    }
  // ASSERT on the sizes, so the indexed loop below stays within both vectors.
  ASSERT_EQ(headers.size(), cities.size());
  ASSERT_EQ(footers.size(), cities.size());
  double grand = 0;
  int orders = 0;
  for (size_t i = 0; i < cities.size(); ++i) {
    EXPECT_EQ(headers[i], cities[i][0]);
    // A city with 12 orders totalling 3456.78 must show the footer "12 3,456.78"; the count and
    // sum are also added up for the grand totals.
    EXPECT_EQ(footers[i], cities[i][1] + QLatin1Char(' ') + Money(cities[i][2].toDouble()));
    grand += cities[i][2].toDouble();
    orders += cities[i][1].toInt();
  }
  // Grand totals on the last page, above its footer.
  const TPdfPage& last = pages.back();
  // FindLine returns a negative index when no line holds the text.
  const int totals = last.FindLine(QStringLiteral("All cities"));
  ASSERT_GE(totals, 0);
  // For example 250 orders totalling 12345 give "All cities 250 12,345.00".
  EXPECT_EQ(last.LineText(size_t(totals)),
            QStringLiteral("All cities %1 %2").arg(orders).arg(Money(grand)));

  // Detail lines: a shipped date that is null prints nothing.
  const std::vector<QStringList> unshipped =
      Rows(QStringLiteral("SELECT id FROM orders WHERE shipped IS NULL ORDER BY id LIMIT 1"));
  // The example data must hold at least one order with a null shipped date.
  ASSERT_EQ(unshipped.size(), 1u);
  bool seen = false;
  for (const TPdfPage& page : pages)
    for (size_t l = 0; l < page.Lines.size(); ++l) {
      const auto& words = page.Lines[l];
      // A detail line with at least six words whose fourth-from-last word is that order's id is
      // taken as its line; its last word must then hold a '.', which the test reads as the amount
      // and not a shipped date.
      if (words.size() >= 6 && words[words.size() - 4].Text == unshipped[0][0]) {
        seen = true;
        EXPECT_TRUE(words.back().Text.contains(QLatin1Char('.'))) << page.LineText(l).toStdString();
      }
    }
  EXPECT_TRUE(seen);

  // The first page as an image, for a person to look at.
  const TRun file =
      Ryx({QStringLiteral("run"), Example("grouped-list.form"), QStringLiteral("--to"),
           Out("grouped-list.ryx"), QStringLiteral("--to"), QStringLiteral("1")});
  ASSERT_EQ(file.ExitCode, 0) << file.Err.toStdString();
  // convert writes one image per page, named with a page suffix, so page 1 arrives as page-1.png.
  const TRun png = Ryx({QStringLiteral("convert"), Out("grouped-list.ryx"), Out("page.png")});
  ASSERT_EQ(png.ExitCode, 0) << png.Err.toStdString();
  const QString shot = QStringLiteral(RYX_TEST_OUTPUT_DIR "/example1-grouped-list-page1.png");
  // QFile::copy does not overwrite an existing file, so the image from an earlier run is removed
  // first.
  QFile::remove(shot);
  EXPECT_TRUE(QFile::copy(Out("page-1.png"), shot));
}

TEST_F(RyxRun, MasterDetailListsEachCustomersOwnOrders) {
  const std::vector<TPdfPage> pages = RunToPdf("master-detail.form", Out("master-detail.pdf"));
  // The order lines, in reading order: an order number, then its date.
  static const QRegularExpression date(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d$"));
  // An order line is recognised by at least three words, a positive whole number first and a
  // yyyy-mm-dd date second; each "Orders: N" line contributes its second word, N.
  QStringList printed, counts;
  for (const TPdfPage& page : pages)
    for (size_t l = 0; l < page.Lines.size(); ++l) {
      const auto& words = page.Lines[l];
      if (words.size() >= 3 && date.match(words[1].Text).hasMatch() && words[0].Text.toInt() > 0)
        printed << words[0].Text;
      const QString line = page.LineText(l);
      if (line.startsWith(QLatin1String("Orders: ")))
        counts << line.section(QLatin1Char(' '), 1, 1);
    }
  QStringList expected, expectedCounts;
  // The expected order is customers by name then id, and within each customer its orders by date
  // then id; every customer adds a count, so a customer with no orders must still print "Orders:
  // 0".
  for (const QStringList& customer :
       Rows(QStringLiteral("SELECT id FROM customers ORDER BY name, id"))) {
    const std::vector<QStringList> orders =
        Rows(QStringLiteral("SELECT id FROM orders WHERE customer_id = %1 ORDER BY order_date, id")
                 .arg(customer[0]));
    for (const QStringList& order : orders)
      expected << order[0];
    expectedCounts << QString::number(orders.size());
  }
  EXPECT_EQ(printed, expected);
  EXPECT_EQ(counts, expectedCounts);
}

TEST_F(RyxRun, LongMemoSplitsAcrossBandsAndPages) {
  const std::vector<TPdfPage> pages = RunToPdf("long-memo.form", Out("long-memo.pdf"));
  // The 40 numbered paragraphs of customer 3's note, in order, over more than one page, none
  // of their lines below the page footer's top.
  std::vector<int> pageOf;
  bool special = false;
  for (size_t p = 0; p < pages.size(); ++p) {
    const TPdfPage& page = pages[p];
    // The page footer is taken to be the last line on the page; every other line must end above
    // its top edge.
    const double footer = page.Lines.back().front().Y0;
    // l + 1 < size skips that footer line itself.
    for (size_t l = 0; l + 1 < page.Lines.size(); ++l) {
      EXPECT_LT(page.Lines[l].back().Y1, footer);
      const QString line = page.LineText(l);
      static const QRegularExpression numbered(QStringLiteral("(^| )(\\d+)\\. [A-Z]"));
      const QRegularExpressionMatch m = numbered.match(line);
      // A paragraph counts only when its number is the next one expected, so pageOf[k] is the page
      // of paragraph k + 1 and repeated or out-of-order numbers are ignored; the pattern needs the
      // number at line start or after a space, then ". " and a capital letter.
      if (m.hasMatch() && m.captured(2).toInt() == int(pageOf.size()) + 1) pageOf.push_back(int(p));
      if (line.contains(QStringLiteral("\u0141\u00f3d\u017a office \u2013 contact")))
        special = true;
    }
  }
  ASSERT_EQ(pageOf.size(), 40u);
  // The first paragraph on an earlier page than the last proves the note was split across pages.
  EXPECT_LT(pageOf.front(), pageOf.back());
  EXPECT_TRUE(special) << "characters beyond the ANSI code page";
  // The customer after the long note follows it.
  const std::vector<QStringList> next =
      Rows(QStringLiteral("SELECT name FROM customers WHERE id = 4"));
  ASSERT_EQ(next.size(), 1u);
  // Customer 4's name must be on the same page as paragraph 40, so printing continues right after
  // the note instead of on a new page.
  EXPECT_GE(pages[size_t(pageOf.back())].FindLine(next[0][0]), 0);
}

TEST_F(RyxRun, GroupedRowsReportHasAGroupPerCity) {
  const std::vector<TPdfPage> pages = RunToPdf("grouped-rows.form", Out("grouped-rows.pdf"));
  const std::vector<QStringList> cities = Rows(QStringLiteral(
      "SELECT city, sum(amount), count(*) FROM grouped_rows GROUP BY city ORDER BY city"));
  // The example data is expected to hold exactly 20 cities in grouped_rows.
  ASSERT_EQ(cities.size(), 20u);
  QStringList headers, sums;
  int rows = 0;
  for (size_t p = 0; p < pages.size(); ++p) {
    const TPdfPage& page = pages[p];
    EXPECT_EQ(page.LineText(0), QStringLiteral("Grouped rows"));
    EXPECT_EQ(page.LineText(page.Lines.size() - 1), QStringLiteral("Page %1").arg(p + 1));
    // Lines between the title and the "Page n" footer are city headers, sum lines or detail rows;
    // anything else is counted as a row, so the total of 1000 also fails on stray lines.
    for (size_t l = 1; l + 1 < page.Lines.size(); ++l) {
      const QString line = page.LineText(l);
      if (line.startsWith(QLatin1String("City: ")))
        headers << line.mid(6);
      else if (line.startsWith(QLatin1String("Sum: ")))
        sums << line.mid(5);
      else
        ++rows;
    }
  }
  QStringList expectedHeaders, expectedSums;
  for (const QStringList& city : cities) {
    expectedHeaders << city[0];
    expectedSums << Money(city[1].toDouble());
  }
  EXPECT_EQ(headers, expectedHeaders);
  EXPECT_EQ(sums, expectedSums);
  EXPECT_EQ(rows, 1000);
}

TEST_F(RyxRun, PageRangeAndPageFile) {
  // Pages 2 and 3 into a page file, from another folder (the database is found next to the form).
  const TRun run = Ryx({QStringLiteral("run"), Example("long-memo.form"), QStringLiteral("--from"),
                        QStringLiteral("2"), QStringLiteral("--to"), QStringLiteral("3"),
                        QStringLiteral("--to"), QStringLiteral("range.ryx")},
                       FOut.path());
  ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
  // The message shows the page file's full path although it was named relatively.
  EXPECT_EQ(run.Out, QStringLiteral("2 pages written to %1\n").arg(Out("range.ryx")));
  // The page file is turned into a PDF so its pages can be read back; pages 2 and 3 keep their own
  // numbers in the footers.
  const TRun pdf = Ryx({QStringLiteral("convert"), Out("range.ryx"), Out("range.pdf")});
  ASSERT_EQ(pdf.ExitCode, 0) << pdf.Err.toStdString();
  const std::vector<TPdfPage> pages = ReadPdf(Out("range.pdf"));
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].LineText(pages[0].Lines.size() - 1), QStringLiteral("Page 2"));
  EXPECT_EQ(pages[1].LineText(pages[1].Lines.size() - 1), QStringLiteral("Page 3"));

  // Without --to the PDF is named after the form, in the current folder.
  const TRun plain = Ryx({QStringLiteral("run"), Example("long-memo.form")}, FOut.path());
  ASSERT_EQ(plain.ExitCode, 0) << plain.Err.toStdString();
  EXPECT_TRUE(
      plain.Out.endsWith(QStringLiteral(" pages written to %1\n").arg(Out("long-memo.pdf"))));
  EXPECT_TRUE(QFileInfo::exists(Out("long-memo.pdf")));
}

TEST_F(RyxRun, TheFormsOwnRangeHoldsUnlessTheCommandLineNamesOne) {
  // The notes example stored for pages 2 to 4.
  QFile form(Example("long-memo.form"));
  ASSERT_TRUE(form.open(QIODevice::ReadOnly));
  QByteArray text = form.readAll();
  form.close();
  // The inserted range lines are anchored after the A4 size line, so the test fails at once if
  // that exact line is missing.
  ASSERT_TRUE(text.contains("      PageSetup.Size = psA4\n"));
  text.replace("      PageSetup.Size = psA4\n", "      PageSetup.Size = psA4\n"
                                                "      PageSetup.RangeStart = 2\n"
                                                "      PageSetup.RangeEnd = 4\n");
  const QString ranged = Out("ranged.form");
  QFile out(ranged);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(text);
  out.close();
  // The form finds its database next to itself, so shop.db is copied beside the edited form.
  ASSERT_TRUE(QFile::copy(Example("shop.db"), Out("shop.db")));

  struct TCase {
    QStringList Arguments;
    QStringList Footers;
  };
  // Builds one option and its page value as two arguments.
  const auto bound = [](const char* Option, const char* Page) {
    return QStringList{QString::fromLatin1(Option), QString::fromLatin1(Page)};
  };
  // A command-line bound replaces only the matching bound of the form: --from 3 keeps the form's
  // end 4, --to 3 keeps its start 2. With --to 1 the form's start 2 would be past the end, and the
  // expected output is page 1 alone.
  const TCase cases[] = {
      {{}, {"Page 2", "Page 3", "Page 4"}},
      {bound("--from", "3"), {"Page 3", "Page 4"}},
      {bound("--to", "3"), {"Page 2", "Page 3"}},
      {bound("--from", "5") + bound("--to", "5"), {"Page 5"}},
      // A bound of the form that the named one passes goes.
      {bound("--to", "1"), {"Page 1"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Arguments.join(QLatin1Char(' ')).toStdString());
    const QString pdf = Out("ranged.pdf");
    // The case's own --to, if any, is a page number; the final --to always names the PDF, which is
    // overwritten by each case.
    const TRun run = Ryx(QStringList{QStringLiteral("run"), ranged} + c.Arguments +
                         QStringList{QStringLiteral("--to"), pdf});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    QStringList footers;
    for (const TPdfPage& page : ReadPdf(pdf))
      footers << page.LineText(page.Lines.size() - 1);
    EXPECT_EQ(footers, c.Footers);
  }
}

TEST_F(RyxRun, ACustomPaperPrintsOnASheetOfItsPagesShapeWithEveryBandOnIt) {
  // The notes example on custom papers (millimetres): its page footer ("Page n", right-aligned
  // at 7.8 inches) must be on every sheet.
  QFile form(Example("long-memo.form"));
  ASSERT_TRUE(form.open(QIODevice::ReadOnly));
  const QByteArray text = form.readAll();
  form.close();
  // Both paper lines are replaced together, so the test needs them in this order and with this
  // indentation.
  const QByteArray paper =
      "      PageSetup.Size = psA4\n      PageSetup.Orientation = poPortrait\n";
  ASSERT_TRUE(text.contains(paper));
  ASSERT_TRUE(QFile::copy(Example("shop.db"), Out("shop.db")));
  // 72 points per inch over 25.4 mm per inch, about 2.835 points per millimetre.
  constexpr double PointsPerMM = 72 / 25.4;
  struct TCase {
    const char* Orientation;
    double WidthMM, HeightMM;
  };
  // Expected sheets: 250 × 180 mm is about 708.7 × 510.2 points, and 215.9 × 279.4 mm is 612 ×
  // 792. The expected sheet follows the width and height as written, whatever the orientation.
  constexpr TCase cases[] = {
      {"poLandscape", 250, 180},
      {"poLandscape", 215.9, 279.4}, // 8.5 x 11 inches laid out upright, turned to landscape
      {"poPortrait", 250, 180},
      {"poPortrait", 215.9, 279.4},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1 %2 x %3 mm")
                     .arg(c.Orientation)
                     .arg(c.WidthMM)
                     .arg(c.HeightMM)
                     .toStdString());
    QByteArray custom = text;
    // The form takes the height before the width, so %2 is the height and %3 the width.
    custom.replace(paper, QStringLiteral("      PageSetup.Orientation = %1\n"
                                         "      PageSetup.Size = psCustom\n"
                                         "      PageSetup.Height = %2\n"
                                         "      PageSetup.Width = %3\n"
                                         "      PageSetup.Units = unitMiliMeters\n")
                              .arg(QLatin1String(c.Orientation))
                              .arg(c.HeightMM)
                              .arg(c.WidthMM)
                              .toUtf8());
    QFile out(Out("custom.form"));
    // Truncate, because each case writes over the previous case's form.
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(custom);
    out.close();
    const std::vector<TPdfPage> pages = RunToPdf(nullptr, Out("custom.pdf"), Out("custom.form"));
    ASSERT_GT(pages.size(), 1u);
    for (size_t p = 0; p < pages.size(); ++p) {
      SCOPED_TRACE(p + 1);
      const TPdfPage& page = pages[p];
      // A tolerance of one point covers rounding in the page size.
      EXPECT_NEAR(page.Width, c.WidthMM * PointsPerMM, 1);
      EXPECT_NEAR(page.Height, c.HeightMM * PointsPerMM, 1);
      ASSERT_FALSE(page.Lines.empty());
      EXPECT_EQ(page.LineText(page.Lines.size() - 1), QStringLiteral("Page %1").arg(p + 1));
      for (const auto& line : page.Lines)
        for (const TWord& w : line) {
          // Every word must lie inside the sheet, so no band is placed beyond the smaller side of
          // a landscape page.
          EXPECT_LE(w.X1, page.Width) << w.Text.toStdString();
          EXPECT_LE(w.Y1, page.Height) << w.Text.toStdString();
        }
    }
  }
}

TEST_F(RyxRun, PrintsOnAPrinter) {
  // The built-in PDF printer writes the job into the current folder, named after the report's
  // description.
  const TRun run =
      Ryx({QStringLiteral("run"), Example("long-memo.form"), QStringLiteral("--to"),
           QStringLiteral("printer:PDF"), QStringLiteral("--from"), QStringLiteral("2")},
          FOut.path());
  ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
  // The output file is named after the report's description, in the working folder.
  EXPECT_EQ(run.Out, QStringLiteral("printed %1 on PDF into %2\n")
                         .arg(Example("long-memo.form"), Out("Customer notes.pdf")));
  const std::vector<TPdfPage> pages = ReadPdf(Out("Customer notes.pdf"));
  ASSERT_GE(pages.size(), 2u);
  EXPECT_EQ(pages[0].LineText(pages[0].Lines.size() - 1), QStringLiteral("Page 2"));

  // A name already taken, by a file or by a folder, is left alone: the job gets a new name.
  QFile first(Out("Customer notes.pdf"));
  ASSERT_TRUE(first.open(QIODevice::ReadOnly));
  const QByteArray firstBytes = first.readAll();
  // A folder is made under the next name, "(2)", so the second job must skip both the file and the
  // folder and take "(3)".
  ASSERT_TRUE(QDir(FOut.path()).mkdir(QStringLiteral("Customer notes (2).pdf")));
  const TRun again = Ryx({QStringLiteral("run"), Example("long-memo.form"), QStringLiteral("--to"),
                          QStringLiteral("printer:PDF")},
                         FOut.path());
  ASSERT_EQ(again.ExitCode, 0) << again.Err.toStdString();
  EXPECT_EQ(again.Out, QStringLiteral("printed %1 on PDF into %2\n")
                           .arg(Example("long-memo.form"), Out("Customer notes (3).pdf")));
  EXPECT_FALSE(ReadPdf(Out("Customer notes (3).pdf")).empty());
  // The first file was read while still open; reopening reads it from the start again to show the
  // second job left it unchanged.
  first.close();
  ASSERT_TRUE(first.open(QIODevice::ReadOnly));
  EXPECT_EQ(first.readAll(), firstBytes);
}

TEST_F(RyxRun, ProgressOnATerminal) {
  // "script" gives the program a terminal; the progress line is rewritten in place and cleared.
  const QString command =
      QStringLiteral("%1 run %2 --to %3")
          .arg(QStringLiteral(RYX_CLI_PATH), Example("grouped-rows.form"), Out("terminal.pdf"));
  // script options: -q quiet, -e pass on the program's exit code, -c run the command; /dev/null
  // discards the typescript. Everything the program writes to the terminal comes back on script's
  // standard output, so run.Out holds the progress.
  const TRun run = RunProgram(QStringLiteral("script"),
                              {QStringLiteral("-qec"), command, QStringLiteral("/dev/null")});
  ASSERT_EQ(run.ExitCode, 0) << run.Out.toStdString();
  // "\r\x1b[K" returns to the line start and erases to its end, so each progress update overwrites
  // the previous one in place.
  EXPECT_TRUE(run.Out.contains(QStringLiteral("\r\x1b[Kpage 1, record "))) << run.Out.toStdString();
  EXPECT_TRUE(run.Out.contains(QStringLiteral(" of 1000")));
  // Cleared before the closing message.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("\r\x1b\\[K\\d+ pages written to "))
                  .match(run.Out)
                  .hasMatch())
      << run.Out.toStdString();
}

// A copy of an example form with one text replaced.
QString Edited(const QString& Form, const QString& Out, const QString& From, const QString& To) {
  // Failures are EXPECTs, so a missing file or text is reported while the test goes on; every
  // occurrence of From is replaced, and the file is closed when out is destroyed on return.
  QFile in(Form);
  EXPECT_TRUE(in.open(QIODevice::ReadOnly));
  QString text = QString::fromUtf8(in.readAll());
  EXPECT_TRUE(text.contains(From));
  text.replace(From, To);
  QFile out(Out);
  EXPECT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(text.toUtf8());
  return Out;
}

// A form with an image label runs (the class is the report library's own); a misspelt field of
// a database variable keeps its placeholder text in the report and is named once on stderr.
TEST_F(RyxRun, ImageLabelsRunAndMisspeltFieldsAreNamed) {
  // The edited form is written into the examples folder, so it finds shop.db beside it. The added
  // text opens an image label, closes it with "end", then reopens the original NameLabel object
  // after it.
  const QString image =
      Edited(Example("master-detail.form"), Example("with-image.form"),
             QStringLiteral("object NameLabel: TJexvarlabel"),
             QStringLiteral("object Photo: TJexImageLabel\n        end\n        object NameLabel: "
                            "TJexvarlabel"));
  TRun run = Ryx({QStringLiteral("run"), image, QStringLiteral("--to"), Out("image.pdf")});
  EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
  EXPECT_EQ(run.Err, QString());
  EXPECT_TRUE(QFileInfo::exists(Out("image.pdf")));

  const QString misspelt =
      Edited(Example("master-detail.form"), Example("misspelt.form"),
             QStringLiteral("DataField = 'name'"), QStringLiteral("DataField = 'nmae'"));
  // Only the field name of the DataField line is misspelt; the run must still succeed.
  run = Ryx({QStringLiteral("run"), misspelt, QStringLiteral("--to"), Out("misspelt.pdf")});
  EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
  // The warning names the form path, the variable, the field and the data set, and must appear
  // exactly once.
  EXPECT_EQ(run.Err, QStringLiteral("ryx: %1: warning: variable NameVar names the field \"nmae\", "
                                    "which data set Customers does not have\n")
                         .arg(misspelt));
  const std::vector<TPdfPage> pages = ReadPdf(Out("misspelt.pdf"));
  ASSERT_FALSE(pages.empty());
  // The variable's placeholder text stays in the printed report in place of a value.
  EXPECT_GE(pages[0].FindLine(QStringLiteral("Unknown type")), 0);
}

TEST_F(RyxRun, FailuresSayWhatAndWhere) {
  const QString form = Example("long-memo.form");
  // The edited forms lie beside the examples, so that they find the database.
  const QString badQuery = Edited(form, Example("bad-query.form"), QStringLiteral("FROM customers"),
                                  QStringLiteral("FROM clients"));
  // Only the first 600 bytes are kept, so reading stops partway through the form; the inner blocks
  // close their files before any run reads them.
  const QString truncated = Example("truncated.form");
  {
    QFile in(form);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QFile out(truncated);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(in.readAll().left(600));
  }
  const QString buttonOnBand =
      Edited(form, Example("button-on-band.form"), QStringLiteral("object NameLabel: TJexvarlabel"),
             QStringLiteral("object RunButton: TJexReportButton\n        end\n        object "
                            "NameLabel: TJexvarlabel"));
  // A form object that holds no report component.
  const QString noReport = Example("no-report.form");
  {
    QFile out(noReport);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("object Form1: TForm\n  Caption = 'Nothing'\nend\n");
  }
  // A page file that a failing run must leave as it was.
  {
    // Written before the runs: the failing query case targets this file, which must still read
    // "kept" afterwards.
    QFile keep(Out("keep.ryx"));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.write("kept");
  }

  struct TCase {
    const char* Name;
    QStringList Args;
    int ExitCode;
    QRegularExpression Err;
  };
  const auto rx = [](const QString& Text) { return QRegularExpression(Text); };
  // Escaping "x" and chopping that last character leaves the escaped examples folder with its
  // trailing separator, a prefix for the expected messages.
  const QString e = QRegularExpression::escape(Example("x")).chopped(1);
  // In this table exit code 2 goes with wrong command lines, whose messages name no form; failures
  // while loading or running a form give 1 and start with the form's path.
  const TCase cases[] = {
      {"missing form",
       {"run", Example("missing.form")},
       1,
       rx("^ryx: " + e + "missing\\.form: no such file\\n$")},
      {"malformed form",
       {"run", truncated},
       1,
       rx("^ryx: " + e + "truncated\\.form: Line \\d+: [^\\n]+\\n$")},
      {"report button on a band",
       {"run", buttonOnBand},
       1,
       rx("^ryx: " + e +
          "button-on-band\\.form: Line \\d+: The report button RunButton cannot be placed on "
          "DetailBand "
          "\\(TJexBand\\): a report button goes on a form or a panel, not on a report, its page "
          "or a band\\.\\n$")},
      {"form without a report",
       {"run", noReport},
       1,
       rx("^ryx: " + e + "no-report\\.form: the form holds no report \\(TJexReport\\)\\n$")},
      {"failing query",
       {"run", badQuery, "--to", Out("q.pdf")},
       1,
       rx("^ryx: " + e + "bad-query\\.form: [^\\n]*no such table: clients[^\\n]*\\n$")},
      {"failing query over a page file",
       {"run", badQuery, "--to", Out("keep.ryx")},
       1,
       rx("^ryx: " + e + "bad-query\\.form: [^\\n]*no such table: clients[^\\n]*\\n$")},
      {"unknown printer",
       {"run", form, "--to", "printer:Nowhere"},
       1,
       // Without a print server running the error says so instead.
       rx("^ryx: " + e +
          "long-memo\\.form: (no printer named \"Nowhere\" \\(printers: [^\\n]*PDF[^\\n]*\\)|"
          "cannot print on \"Nowhere\": the print server [^\\n]+ is not running)\\n$")},
      {"no form", {"run"}, 2, rx("^ryx: run takes a form file\\n")},
      {"two forms", {"run", form, form}, 2, rx("^ryx: run takes one form file, not ")},
      {"two destinations",
       {"run", form, "--to", "a.pdf", "--to", "b.ryx"},
       2,
       rx("^ryx: --to names one destination, not \"a\\.pdf\" and \"b\\.ryx\"\\n")},
      {"unknown destination",
       {"run", form, "--to", "a.txt"},
       2,
       rx("^ryx: --to takes a file ending in \\.ryx, \\.pdf or \\.rtf, screen, printer or "
          "printer:NAME, or a page number; not \"a\\.txt\"\\n")},
      {"screen without a display",
       {"run", form, "--to", "screen"},
       1,
       rx("^ryx: the viewer needs a window, and no display is available \\(set DISPLAY to an X "
          "display\\)\\n$")},
      {"copies to a file",
       {"run", form, "--copies", "2"},
       2,
       rx("^ryx: --copies applies to a printer only\\n")},
      {"range backwards",
       {"run", form, "--from", "3", "--to", "2"},
       1,
       rx("^ryx: " + e + "long-memo\\.form: the range from page 3 to page 2 runs backwards\\n$")},
      {"bad page number",
       {"run", form, "--from", "0"},
       2,
       rx("^ryx: --from expects a number of at least 1, not \"0\"\\n")},
  };
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.Name);
    // Each case runs in FOut, so relative destinations such as "a.pdf" would land there.
    const TRun run = Ryx(tc.Args, FOut.path());
    EXPECT_EQ(run.ExitCode, tc.ExitCode);
    EXPECT_TRUE(tc.Err.match(run.Err).hasMatch()) << run.Err.toStdString();
    // No case may write anything to standard output.
    EXPECT_EQ(run.Out, QString());
  }
  // The failing query leaves no PDF behind.
  EXPECT_FALSE(QFileInfo::exists(Out("q.pdf")));
  QFile keep(Out("keep.ryx"));
  ASSERT_TRUE(keep.open(QIODevice::ReadOnly));
  // The page file named by a failing run keeps its earlier content.
  EXPECT_EQ(keep.readAll(), QByteArray("kept"));
}

} // namespace
