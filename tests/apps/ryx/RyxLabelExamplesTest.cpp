// The label examples through "ryx run" into PDF files read back with pdftotext: the invoice
// (shape, line, bar codes, check marks, divider and totals) and the customer notes printed as
// rich text that continues across pages, every note's words in order.
#include "ProcessRun.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using process_test::RunProgram;
using process_test::TRun;

class RyxLabelExamples : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(Dir.isValid());
    const QString failed = process_test::MakeExamples(
        QStringLiteral(RYX_EXAMPLES_SCRIPT), Dir.path(), QStringLiteral(RYX_EXAMPLES_DIR),
        {QStringLiteral("invoice.form"), QStringLiteral("rich-notes.form")});
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
  }

  // Runs Form into a PDF and answers the text pdftotext reads from it.
  QString RunToText(const char* Form) {
    const QString pdf = Dir.filePath(QLatin1String(Form) + QStringLiteral(".pdf"));
    const TRun run = RunProgram(
        QStringLiteral(RYX_CLI_PATH),
        {QStringLiteral("run"), Dir.filePath(QLatin1String(Form)), QStringLiteral("--to"), pdf});
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    const TRun text = RunProgram(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    EXPECT_EQ(text.ExitCode, 0);
    return text.Out;
  }

  QStringList Column(const QString& Sql) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("ex"));
    db.setDatabaseName(Dir.filePath(QStringLiteral("shop.db")));
    QStringList values;
    {
      EXPECT_TRUE(db.open());
      QSqlQuery query(db);
      EXPECT_TRUE(query.exec(Sql));
      while (query.next())
        values << query.value(0).toString();
      db.close();
    }
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("ex"));
    return values;
  }

  QTemporaryDir Dir;
};

TEST_F(RyxLabelExamples, TheInvoiceTotalsItsOrders) {
  const QString text = RunToText("invoice.form");
  const QStringList amounts =
      Column(QStringLiteral("SELECT amount FROM orders WHERE customer_id <= 3 ORDER BY id"));
  ASSERT_FALSE(amounts.isEmpty());
  double sum = 0;
  for (const QString& a : amounts)
    sum += a.toDouble();
  const QString total = QLocale(QLocale::English).toString(sum, 'f', 2);
  EXPECT_TRUE(text.contains(QStringLiteral("Invoice"))) << text.toStdString();
  EXPECT_TRUE(text.contains(total)) << total.toStdString() << "\n" << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Shipped")));
}

TEST_F(RyxLabelExamples, EveryNoteIsPrintedWholeAsRichText) {
  const QString text = RunToText("rich-notes.form");
  // The words of all notes, in order, without losing or repeating one across pages.
  const QStringList notes = Column(QStringLiteral("SELECT notes FROM customers ORDER BY id"));
  static const QRegularExpression blanks(QStringLiteral("\\s+"));
  QString printed = text;
  printed.replace(blanks, QStringLiteral(" "));
  int from = 0;
  for (const QString& note : notes) {
    if (note.isEmpty()) continue;
    const QString words = QString(note).replace(blanks, QStringLiteral(" ")).trimmed();
    const int at = int(printed.indexOf(words, from));
    ASSERT_GE(at, 0) << words.toStdString();
    from = at + int(words.size());
  }
}

} // namespace
