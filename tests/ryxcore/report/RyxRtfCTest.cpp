// The rich-text label in whole reports: a long memo continues across pages without losing or
// repeating a character, a label that does not stretch prints what fits, a line taller than a
// page still makes progress, RTF held in a text column prints as rich text, the design view draws
// every line that prints, and the label's defaults and RTF-document behaviour.
#include "ReportFixture.h"

#include "ryxcore/output/RyxRtfP.h"
#include "ryxcore/report/RyxRtfC.h"

#include "platform/gdi/RecordingDC.h"
#include "platform/rtl/Streams.h"

#include <gtest/gtest.h>
#include <map>
#include <ostream>

inline void PrintTo(const QString& Text, std::ostream* Out) {
  *Out << '"' << Text.toStdString() << '"';
}

namespace {

using report_test::TReportFixture;

// A report whose detail band holds a rich-text label on the memo field "Notes" of one record.
struct TMemoReport : TReportFixture {
  explicit TMemoReport(const QByteArray& Rtf, platform::TFieldType Type = platform::ftMemo) {
    Data->FieldDefs()->Add(QStringLiteral("Id"), platform::ftInteger);
    Data->FieldDefs()->Add(QStringLiteral("Notes"), Type, Type == platform::ftString ? 200 : 0);
    Data->CreateDataSet();
    Data->AppendRecord({1, QString::fromLatin1(Rtf)});
    Data->First();
    Label = platform::TComponent::Create<ryx::TJexRichTextLabel>(Form);
    Label->SetParent(Detail);
    Label->SetBounds(10, 0, 400, 40);
    Label->SetVariable(DBVar(QStringLiteral("Notes"), QStringLiteral("Notes")));
  }
  ryx::TJexRichTextLabel* Label = nullptr;
};

// Paragraphs of numbered sentences, as RTF, and the text they hold (without paragraph marks).
QByteArray LongRtf(int Paragraphs, QString* Text) {
  QByteArray rtf = "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 ";
  for (int p = 1; p <= Paragraphs; ++p) {
    const QString sentence =
        QStringLiteral("Paragraph %1 tells of parcels %2 and %3, of returns and of the {braces} "
                       "that a careless writer would drop.")
            .arg(p)
            .arg(p * 7)
            .arg(p * 13);
    *Text += sentence;
    QByteArray escaped = sentence.toLatin1();
    escaped.replace("{", "\\{").replace("}", "\\}");
    rtf += escaped + "\\par ";
  }
  return rtf + "}";
}

QString AllText(const std::vector<report_test::TPageTexts>& Pages) {
  QString all;
  for (const auto& page : Pages)
    for (const auto& t : page)
      all += t.Text;
  return all;
}

TEST(RyxRtfC, ALongMemoContinuesAcrossPagesWithoutLosingOrRepeatingACharacter) {
  QString text;
  TMemoReport report(LongRtf(60, &text));
  report.Label->SetStretch(true);
  report.Detail->SetStretch(true);
  const auto pages = report.Run();
  ASSERT_GE(pages.size(), 3u);
  EXPECT_EQ(AllText(pages), text);
  for (const auto& page : pages)
    EXPECT_FALSE(page.empty());
}

TEST(RyxRtfC, EachPageRecordsOnlyTheRichTextItPrints) {
  // A page file holding the whole text on every page grows with the pages times the text.
  QString text;
  const QByteArray rtf = LongRtf(120, &text);
  TMemoReport report(rtf);
  report.Label->SetStretch(true);
  report.Detail->SetStretch(true);
  const auto pages = report.Run();
  ASSERT_GE(pages.size(), 5u);
  EXPECT_EQ(AllText(pages), text);
  platform::TMemoryStream file;
  report.File->SaveToStream(file);
  EXPECT_LT(file.Size(), 2 * rtf.size());
}

TEST(RyxRtfC, ALabelThatDoesNotStretchPrintsWhatFitsOnce) {
  QString text;
  TMemoReport report(LongRtf(10, &text));
  report.Label->SetBounds(10, 0, 400, 100);
  const auto pages = report.Run();
  ASSERT_EQ(pages.size(), 1u);
  const QString printed = AllText(pages);
  EXPECT_FALSE(printed.isEmpty());
  EXPECT_LT(printed.size(), text.size());
  EXPECT_TRUE(text.startsWith(printed));
}

TEST(RyxRtfC, RtfInATextColumnPrintsAsRichText) {
  for (const platform::TFieldType type : {platform::ftString, platform::ftMemo}) {
    TMemoReport report("{\\rtf1\\ansi {\\b Bold} words\\par second line}", type);
    report.Label->SetBounds(10, 0, 400, 80);
    EXPECT_EQ(AllText(report.Run()), QStringLiteral("Bold wordssecond line")) << int(type);
  }
}

// The texts drawn on Dc, joined per line (one entry per height, top to bottom).
QStringList LinesDrawn(const platform::TRecordingDC& Dc) {
  std::map<std::int64_t, QString> lines;
  for (const platform::TDcRecord& r : Dc.DrawRecords())
    if (r.Op == QLatin1String("ExtTextOutW") || r.Op == QLatin1String("TextOutW"))
      lines[r.Args.at(1)] += r.Text;
  QStringList drawn;
  for (const auto& [y, text] : lines)
    drawn << text;
  return drawn;
}

TEST(RyxRtfC, TheDesignViewDrawsEveryLineThatPrintsOnEveryPaint) {
  const QByteArray rtf = "{\\rtf1\\ansi first line\\par {\\b second} line wraps at the edge of "
                         "the label\\par third line}";
  // What the label prints, line by line: the design view wraps where the printout does.
  TMemoReport run(rtf);
  run.Label->SetBounds(10, 0, 160, 120);
  std::map<int, QString> printed;
  for (const auto& page : run.Run())
    for (const auto& t : page)
      printed[t.Y] += t.Text;
  QStringList lines;
  for (const auto& [y, text] : printed)
    lines << text;
  ASSERT_EQ(lines.size(), 4) << lines.join(u'|').toStdString();
  EXPECT_EQ(lines.first(), QStringLiteral("first line"));
  EXPECT_EQ(lines.last(), QStringLiteral("third line"));
  TMemoReport report(rtf);
  report.Label->SetBounds(10, 0, 160, 120);
  report.Form->SetDesigning(true);
  // The second paint reads the variable's value again, as the first did.
  for (int paint = 1; paint <= 2; ++paint) {
    platform::TRecordingDC dc;
    report.Label->PaintTo(dc, 0, 0);
    EXPECT_EQ(LinesDrawn(dc), lines) << "paint " << paint;
  }
}

TEST(RyxRtfC, ALineTallerThanAPageStillMakesProgress) {
  // 700-point letters: each line is taller than the printable height of the page.
  TMemoReport report("{\\rtf1\\fs1400 I\\par J\\par}");
  report.Label->SetBounds(10, 0, 700, 40);
  report.Label->SetStretch(true);
  report.Detail->SetStretch(true);
  const auto pages = report.Run();
  EXPECT_EQ(AllText(pages), QStringLiteral("IJ"));
  EXPECT_LE(pages.size(), 4u);
}

TEST(RyxRtfC, WithoutAnOutputTheLabelStillMeasuresAndAdvances) {
  QString text;
  TMemoReport report(LongRtf(3, &text));
  ASSERT_EQ(report.Page->PrintTo(), nullptr);
  report.Label->Variable()->Initialize();
  report.Label->StartPrint();
  EXPECT_GE(report.Label->PrintHeight(report.Page, 1000, 0), 40);
  EXPECT_TRUE(report.Label->EndPrint());
  report.Label->Print(report.Page, 1000);
  EXPECT_TRUE(report.Label->EndPrint());
}

TEST(RyxRtfC, DefaultsAndRtfDocumentOutput) {
  TReportFixture report;
  auto* label = platform::TComponent::Create<ryx::TJexRichTextLabel>(report.Form);
  label->SetParent(report.Detail);
  EXPECT_EQ(label->BottomMargin(), 20);
  EXPECT_FALSE(label->SetDefaultFont());
  EXPECT_EQ(label->BorderMargin(), 2);
  EXPECT_TRUE(label->Transparent());
  EXPECT_EQ(label->GetDisplayText(), QStringLiteral("Fill in variable."));
  auto* variable = report.DBVar(QStringLiteral("Memo"), QStringLiteral("Memo"));
  label->SetVariable(variable);
  EXPECT_EQ(label->Caption(), QStringLiteral("Memo"));
  variable->Free();
  EXPECT_EQ(label->Variable(), nullptr);
  EXPECT_EQ(label->Caption(), QStringLiteral("Fill in variable."));
  label->PrintRtf(report.Page, nullptr, 0);
  EXPECT_TRUE(label->EndPrint());
}

} // namespace
