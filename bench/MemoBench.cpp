// Memo layout throughput: how many laid-out lines per second a text label's memo produces, for a
// page-sized block of prose at screen and printer resolutions, and the cost of splitting lines
// into tab parts when they are printed.
#include "ryxcore/output/RyxMemoU.h"

#include "platform/gdi/FontService.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/Streams.h"

#include <QFont>
#include <QTextLayout>
#include <benchmark/benchmark.h>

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
  for (auto _ : State) {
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

} // namespace

BENCHMARK_MAIN();
