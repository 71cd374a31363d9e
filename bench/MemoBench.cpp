// Memo layout throughput: how many laid-out lines per second a text label's memo produces, for a
// page-sized block of prose at screen and printer resolutions, and the cost of splitting lines
// into tab parts when they are printed. Then the scaling of a whole report whose one record holds
// a long memo (100 KB to 4 MB), printed by a stretched variable label across as many pages as it
// takes: its cost per byte against one layout of the same text, in the same process. Last, rich
// text of many tabs or table cells at 1, 2, 4 and 8 times a unit, against the unit's report run
// as many times.
#include "ryxcore/output/RyxMemoU.h"

#include "ryxcore/output/RyxRtfP.h"
#include "ryxcore/report/RyxRtfC.h"

#include "platform/gdi/PainterDC.h"
#include "tests/ryxcore/report/ReportFixture.h"

#include "platform/gdi/FontService.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/Streams.h"

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QTextLayout>
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace {

// About 60 lines of three inches at 10 points: paragraphs of prose with a few tabs.
QByteArray Prose() {
  const QByteArray paragraph =
      "Invoice 2024-117 covers the widgets shipped in March, assorted colours, together with\t"
      "the freight and the insurance that the carrier charged for the second delivery. Payment "
      "is due within thirty days; late payments carry interest at the agreed rate.\r\n";
  QByteArray text;
  for (int i = 0; i < 12; ++i)
    text += paragraph;
  return text;
}

void LoadMemo(ryx::TRyxMemo& Memo, int Dpi) {
  const QByteArray text = Prose();
  platform::TMemoryStream stream;
  stream.WriteBuffer(text.constData(), text.size());
  Memo.SetMemoStream(&stream);
  Memo.SetPixelsPerInch(Dpi);
  Memo.Font()->SetName(QStringLiteral("Arial"));
  Memo.Font()->SetSize(10);
  Memo.SetWidth(3 * Dpi);
}

void BM_MemoLayout(benchmark::State& State) {
  ryx::TRyxMemo memo;
  LoadMemo(memo, int(State.range(0)));
  std::int64_t lines = 0;
  platform::TMemoryStream text;
  text.CopyFrom(*memo.MemoStream(), 0);
  for (auto _ : State) {
    memo.SetMemoStream(&text); // a new text: laid out afresh
    memo.UpdateMemo();
    lines += memo.MemoLines();
  }
  State.counters["lines/s"] = benchmark::Counter(double(lines), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MemoLayout)->Arg(96)->Arg(600);

// Baseline: Qt's own paragraph layout of the same text, font and width.
void BM_MemoLayout_QtBaseline(benchmark::State& State) {
  const int dpi = int(State.range(0));
  ryx::TRyxMemo memo; // brings up the font service's application object, as the memo does
  LoadMemo(memo, dpi);
  QFont font(platform::ResolveFaceName(QStringLiteral("Arial")));
  font.setPixelSize(qRound(10.0 * dpi / 72.0));
  font.setHintingPreference(QFont::PreferNoHinting);
  const QStringList paragraphs =
      QString::fromLatin1(Prose()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  const qreal width = 3 * dpi;
  std::int64_t lines = 0;
  for (auto _ : State) {
    for (const QString& paragraph : paragraphs) {
      QTextLayout layout(paragraph, font);
      layout.beginLayout();
      for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ++lines;
      }
      layout.endLayout();
    }
  }
  State.counters["lines/s"] = benchmark::Counter(double(lines), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MemoLayout_QtBaseline)->Arg(96)->Arg(600);

void BM_MemoParseLines(benchmark::State& State) {
  ryx::TRyxMemo memo;
  LoadMemo(memo, 600);
  memo.UpdateMemo();
  std::int64_t lines = 0;
  for (auto _ : State) {
    for (int i = 0; i < memo.MemoLines(); ++i)
      memo.ParseString(memo.MemoStrings()->Strings(i));
    lines += memo.MemoLines();
  }
  State.counters["lines/s"] = benchmark::Counter(double(lines), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MemoParseLines);

// A memo of about Bytes bytes: the prose repeated, with a blank line every tenth paragraph.
QByteArray LongMemo(qsizetype Bytes) {
  const QByteArray prose = Prose();
  QByteArray text;
  text.reserve(Bytes + prose.size());
  for (int i = 0; text.size() < Bytes; ++i) {
    text += prose;
    if (i % 10 == 9) text += "\r\n";
  }
  return text;
}

// Made once and never destroyed: the report's forms need an application object.
QApplication& App() {
  static int argc = 1;
  static char name[] = "MemoBench";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// A report of one record whose memo field holds Text, printed across the pages it needs by one
// stretched label three inches wide that MakeLabel puts on the detail band.
struct TOneMemoReport {
  TOneMemoReport(const QByteArray& Text,
                 const std::function<ryx::TJexLabel*(report_test::TReportFixture&)>& MakeLabel)
      : app(App()) {
    f.Data->FieldDefs()->Add(QStringLiteral("Notes"), platform::ftMemo);
    f.Data->CreateDataSet();
    f.Data->AppendRecord({QString::fromLatin1(Text)});
    f.Data->First();
    f.Detail->SetStretch(true);
    ryx::TJexLabel* label = MakeLabel(f);
    label->SetParent(f.Detail);
    label->SetBounds(10, 0, 3 * report_test::TReportFixture::Ppi, 20);
    label->SetStretch(true);
  }
  // Runs the report into a page file; answers its pages.
  int Run() {
    ryx::CustomPreview = [](ryx::TJexPage*) {};
    f.Report->Run();
    f.File = f.Page->TakeRyxFile();
    return f.File ? f.File->PageCount() : 0;
  }
  QApplication& app;
  report_test::TReportFixture f;
};

// A wrapping variable label (justified when Justify: the paragraph ends are looked up for every
// line).
std::function<ryx::TJexLabel*(report_test::TReportFixture&)> MemoLabel(bool Justify) {
  return [Justify](report_test::TReportFixture& F) {
    auto* label = platform::TComponent::Create<ryx::TJexvarlabel>(F.Form);
    label->Font()->SetName(QStringLiteral("Arial"));
    label->Font()->SetSize(10);
    label->SetWrapText(true);
    label->SetJustifyMemo(Justify);
    label->SetVariable(F.DBVar(QStringLiteral("vNotes"), QStringLiteral("Notes")));
    return label;
  };
}

// Sizes of the scaling runs: 100 KB, 1 MB and 4 MB.
void MemoSizes(benchmark::internal::Benchmark* B) {
  for (const int justify : {0, 1})
    for (const int bytes : {100 * 1024, 1024 * 1024, 4 * 1024 * 1024})
      B->Args({bytes, justify});
  B->Unit(benchmark::kMillisecond);
}

void SetPerByte(benchmark::State& State, qsizetype Bytes) {
  State.SetBytesProcessed(std::int64_t(State.iterations()) * Bytes);
  State.counters["ns/byte"] = benchmark::Counter(
      double(State.iterations()) * double(Bytes),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}

// Plays every page of the report's file into a small image: every record is read and drawn, the
// pixels clipped.
void PlayPages(TOneMemoReport& Report, int Pages) {
  if (!Report.f.File) return;
  QImage image(64, 64, QImage::Format_RGB32);
  auto dc = platform::TPainterDC::ForImage(&image);
  for (int p = 1; p <= Pages; ++p)
    Report.f.File->PlayPage(dc.get(), p);
}

// Runs the report of Text and MakeLabel on every iteration (made and freed outside the timing),
// playing every page when Play is set.
void RunReports(benchmark::State& State, const QByteArray& Text,
                const std::function<ryx::TJexLabel*(report_test::TReportFixture&)>& MakeLabel,
                bool Play) {
  int pages = 0;
  for (auto _ : State) {
    State.PauseTiming();
    auto report = std::make_unique<TOneMemoReport>(Text, MakeLabel);
    State.ResumeTiming();
    pages = report->Run();
    if (Play) PlayPages(*report, pages);
    State.PauseTiming();
    report.reset();
    State.ResumeTiming();
  }
  State.counters["pages"] = pages;
  SetPerByte(State, Text.size());
}

void BM_MemoLabelRun(benchmark::State& State) {
  RunReports(State, LongMemo(qsizetype(State.range(0))), MemoLabel(State.range(1) != 0), false);
}
BENCHMARK(BM_MemoLabelRun)->Apply(MemoSizes);

// Baseline: one layout of the same text at the same font and width (the text copied in and laid
// out), as the label's memo takes it in once.
void BM_MemoLabelRun_LayoutBaseline(benchmark::State& State) {
  const QByteArray text = LongMemo(qsizetype(State.range(0)));
  ryx::TRyxMemo memo;
  platform::TMemoryStream stream;
  stream.WriteBuffer(text.constData(), text.size());
  memo.SetMemoStream(&stream);
  memo.SetPixelsPerInch(report_test::TReportFixture::Ppi);
  memo.Font()->SetName(QStringLiteral("Arial"));
  memo.Font()->SetSize(10);
  memo.SetWidth(3 * report_test::TReportFixture::Ppi - 4);
  memo.SetMemoAlignment(State.range(1) != 0 ? ryx::maJustify : ryx::maLeft);
  for (auto _ : State) {
    memo.SetMemoStream(&stream); // a new text: laid out afresh
    memo.UpdateMemo();
    benchmark::DoNotOptimize(memo.MemoLines());
  }
  SetPerByte(State, text.size());
}
BENCHMARK(BM_MemoLabelRun_LayoutBaseline)->Apply(MemoSizes);

// Rich text of about Bytes bytes: empty paragraphs ("\\par ") when Kind is 0, one word in
// groups nested Bytes / 2 deep when 1, one paragraph of one-letter words each opening a group
// (nested Bytes / 3 deep) when 2.
QByteArray LongRtf(qsizetype Bytes, int Kind) {
  QByteArray rtf = "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ";
  if (Kind == 0) {
    for (qsizetype i = 0; i < Bytes / 5; ++i)
      rtf += "\\par ";
  } else if (Kind == 1) {
    rtf += QByteArray(Bytes / 2, '{') + "deep" + QByteArray(Bytes / 2, '}');
  } else {
    for (qsizetype i = 0; i < Bytes / 3; ++i)
      rtf += "{x ";
    rtf += QByteArray(Bytes / 3, '}');
  }
  return rtf + "}";
}

void RichTextSizes(benchmark::internal::Benchmark* B) {
  for (const int kind : {0, 1, 2})
    for (const int bytes : {100 * 1000, 200 * 1000, 500 * 1000})
      B->Args({bytes, kind});
  B->Unit(benchmark::kMillisecond);
}

ryx::TJexLabel* RichTextLabel(report_test::TReportFixture& F) {
  auto* label = platform::TComponent::Create<ryx::TJexRichTextLabel>(F.Form);
  label->SetVariable(F.DBVar(QStringLiteral("vNotes"), QStringLiteral("Notes")));
  return label;
}

// The report run into a page file and every page played.
void BM_RichTextLabelRun(benchmark::State& State) {
  RunReports(State, LongRtf(qsizetype(State.range(0)), int(State.range(1))), RichTextLabel, true);
}
BENCHMARK(BM_RichTextLabelRun)->Apply(RichTextSizes);

// Baseline: the same rich text read once by the renderer that measures it.
void BM_RichTextLabelRun_ReadBaseline(benchmark::State& State) {
  const QByteArray rtf = LongRtf(qsizetype(State.range(0)), int(State.range(1)));
  App();
  platform::TMemoryStream stream;
  stream.WriteBuffer(rtf.constData(), rtf.size());
  for (auto _ : State) {
    ryx::TRyxRtfDraw draw;
    draw.LoadFromStream(stream);
    benchmark::DoNotOptimize(draw.TextLength());
  }
  SetPerByte(State, rtf.size());
}
BENCHMARK(BM_RichTextLabelRun_ReadBaseline)->Apply(RichTextSizes);

// Rich text whose size is Scale times a unit of hostile content: 1,000 letters each followed by a
// tab (Kind 0), or a table row of 2,500 cells of one letter, each half an inch wide (Kind 1).
QByteArray ScaledRtf(int Scale, int Kind) {
  QByteArray rtf = "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ";
  if (Kind == 0) {
    for (int i = 0; i < 1000 * Scale; ++i)
      rtf += "x\\tab ";
  } else {
    const int cells = 2500 * Scale;
    rtf += "\\trowd";
    for (int i = 1; i <= cells; ++i)
      rtf += "\\cellx" + QByteArray::number(720 * i);
    rtf += "\\intbl ";
    for (int i = 0; i < cells; ++i)
      rtf += "x\\cell ";
    rtf += "\\row ";
  }
  return rtf + "}";
}

void ScaledRtfArgs(benchmark::internal::Benchmark* B) {
  for (const int kind : {0, 1})
    for (const int scale : {1, 2, 4, 8})
      B->Args({scale, kind});
  B->Unit(benchmark::kMillisecond);
}

// The report of the scaled rich text run into a page file and every page played.
void BM_RichTextScaled(benchmark::State& State) {
  RunReports(State, ScaledRtf(int(State.range(0)), int(State.range(1))), RichTextLabel, true);
}
BENCHMARK(BM_RichTextScaled)->Apply(ScaledRtfArgs);

// Baseline: the report of the unit text (scale 1) run Scale times: a ratio near 1 is linear.
void BM_RichTextScaled_OneXBaseline(benchmark::State& State) {
  const QByteArray unit = ScaledRtf(1, int(State.range(1)));
  int pages = 0;
  for (auto _ : State) {
    for (int i = 0; i < State.range(0); ++i) {
      State.PauseTiming();
      auto report = std::make_unique<TOneMemoReport>(unit, RichTextLabel);
      State.ResumeTiming();
      pages = report->Run();
      PlayPages(*report, pages);
      State.PauseTiming();
      report.reset();
      State.ResumeTiming();
    }
  }
  State.counters["pages"] = pages;
}
BENCHMARK(BM_RichTextScaled_OneXBaseline)->Apply(ScaledRtfArgs);

} // namespace

BENCHMARK_MAIN();
