// Page-file throughput: recording drawing records, loading and playing a long document onto an
// image, and the spill stream, each next to QPicture doing the same operations (record, save,
// load, play) in the same run. Counters: records or pages per second, bytes written, and for
// the spilling document the peak memory the record stream held.
#include "ryxcore/output/RyxFile.h"

#include "platform/gdi/PainterDC.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/Streams.h"

#include <QBuffer>
#include <QDataStream>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QTemporaryFile>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

// Each iteration of the two record benchmarks makes one million records with a page every 1000, so
// 1000 pages; the spill benchmark makes twice as many records.
constexpr int RecordsPerBenchmark = 1000000;
// A page of the played document: 12 lines of text, 12 rules, 6 boxes, 6 fills.
constexpr int LinesPerPage = 12;
// Each played page holds LinesPerPage * 3 = 36 records, made by RecordOne or PaintOne.
constexpr int PlayedPages = 1000;
constexpr int Dpi = 96;
// Letter at 96 dpi.
constexpr int PageWidth = 816;
constexpr int PageHeight = 1056;

const QString LineText = QStringLiteral("Invoice 2024-117  Widgets, assorted  12 x 3.45 = 41.40");

// One drawing record of four kinds in turn, numbered i.
void RecordOne(ryx::TRyxRyxFile& File, int i) {
  // y walks 40 rows 25 pixels apart and wraps: i = 0 gives 20, i = 39 gives 995, i = 40 gives 20
  // again. The lowest shape, at 995 to 1015, still fits in PageHeight.
  const int y = 20 + (i % 40) * 25;
  // The low two bits pick the kind, so kinds repeat 0, 1, 2, 3. A million records give 250,000 of
  // each, and a line counts as one record although it is two calls.
  switch (i & 3) {
  case 0:
    File.Textout(40, y, LineText);
    break;
  case 1:
    File.MoveTo(40, y);
    File.LineTo(760, y);
    break;
  case 2:
    File.Rectangle(40, y, 400, y + 20);
    break;
  default:
    // PaintOne draws the same shapes with width and height: 400 - 40 = 360 for the box and 760 -
    // 420 = 340 for the fill.
    File.FillRect(platform::Rect(420, y, 760, y + 20));
    break;
  }
}

// Mirrors RecordOne call for call, with the same y and kind for each i, so both sides draw the
// same content.
void PaintOne(QPainter& P, int i) {
  const int y = 20 + (i % 40) * 25;
  switch (i & 3) {
  case 0:
    P.drawText(40, y, LineText);
    break;
  case 1:
    P.drawLine(40, y, 760, y);
    break;
  case 2:
    P.drawRect(40, y, 360, 20);
    break;
  default:
    P.fillRect(420, y, 340, 20, Qt::yellow);
    break;
  }
}

// The yellow brush matches the Qt::yellow that PaintOne passes to fillRect.
void SetTools(ryx::TRyxRyxFile& File) {
  platform::TFont font;
  font.SetName(QStringLiteral("Arial"));
  font.SetSize(10);
  platform::TPen pen;
  platform::TBrush brush;
  brush.SetColor(platform::clYellow);
  File.SetFont(&font);
  File.SetPen(&pen);
  File.SetBrush(&brush);
}

// No brush is set here because PaintOne gives its fill colour explicitly.
void SetTools(QPainter& P) {
  P.setFont(QFont(QStringLiteral("Liberation Sans"), 10));
  P.setPen(Qt::black);
}

// ---------------------------------------------------------------------------------------------
// Recording one million records (a page every 1000), then saving the file.

void BM_PageFile_Record(benchmark::State& State) {
  // Keeps the size from the last iteration only; every iteration builds the same document.
  std::int64_t bytes = 0;
  for (auto _ : State) {
    ryx::TRyxRyxFile file;
    file.SetPixelsPerInchX(Dpi);
    file.SetPixelsPerInchY(Dpi);
    file.BeginDoc();
    SetTools(file);
    for (int i = 0; i < RecordsPerBenchmark; ++i) {
      // The test on i > 0 keeps the first page from being empty. The first page comes from
      // BeginDoc, and i = 1000, 2000, ... each open another.
      if (i > 0 && i % 1000 == 0) file.NewPage();
      RecordOne(file, i);
    }
    file.EndDoc();
    // Saving is inside the timed loop, so records/s covers recording and saving.
    platform::TMemoryStream saved;
    file.SaveToStream(saved);
    bytes = saved.Size();
  }
  // kIsRate divides by the elapsed time: 3 iterations of 1,000,000 records over the total seconds.
  State.counters["records/s"] = benchmark::Counter(double(RecordsPerBenchmark) * State.iterations(),
                                                   benchmark::Counter::kIsRate);
  State.counters["file bytes"] = double(bytes);
}
BENCHMARK(BM_PageFile_Record)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_QPicture_Record(benchmark::State& State) {
  std::int64_t bytes = 0;
  for (auto _ : State) {
    // The pictures are streamed into memory, as the page file is saved into a memory stream.
    QByteArray all;
    QBuffer out(&all);
    out.open(QIODevice::WriteOnly);
    QDataStream stream(&out);
    QPicture picture;
    auto painter = std::make_unique<QPainter>(&picture);
    SetTools(*painter);
    for (int i = 0; i < RecordsPerBenchmark; ++i) {
      if (i > 0 && i % 1000 == 0) {
        // The painter must end before the picture is streamed, or the picture would be incomplete.
        painter->end();
        stream << picture;
        picture = QPicture();
        // A new QPainter starts with default state, so SetTools runs again for every page.
        painter = std::make_unique<QPainter>(&picture);
        SetTools(*painter);
      }
      PaintOne(*painter, i);
    }
    // Streams the last page, which the boundary test inside the loop never reaches.
    painter->end();
    stream << picture;
    bytes = all.size();
  }
  State.counters["records/s"] = benchmark::Counter(double(RecordsPerBenchmark) * State.iterations(),
                                                   benchmark::Counter::kIsRate);
  State.counters["file bytes"] = double(bytes);
}
BENCHMARK(BM_QPicture_Record)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---------------------------------------------------------------------------------------------
// Loading a 1000-page document and playing every page onto an image.

int RecordsOfPage(int Page) {
  // Gives page n the same record numbers the record benchmark used for it. Page 3 starts at 3000;
  // 3000 % 40 is 0 and 3000 & 3 is 0, so each page starts at y = 20 with a text record.
  return Page * 1000;
}

QByteArray PageFileDocument() {
  ryx::TRyxRyxFile file;
  file.SetPixelsPerInchX(Dpi);
  file.SetPixelsPerInchY(Dpi);
  file.BeginDoc();
  SetTools(file);
  for (int page = 0; page < PlayedPages; ++page) {
    if (page > 0) file.NewPage();
    for (int i = 0; i < LinesPerPage * 3; ++i)
      RecordOne(file, RecordsOfPage(page) + i);
  }
  file.EndDoc();
  platform::TMemoryStream saved;
  file.SaveToStream(saved);
  // A copy is taken so that each iteration can refill a fresh memory stream from the same bytes.
  return QByteArray(static_cast<const char*>(saved.Memory()), saved.Size());
}

// Pictures are written one after another with nothing between them, so a reader must take exactly
// PlayedPages of them in order.
QByteArray QPictureDocument() {
  QByteArray all;
  QBuffer out(&all);
  out.open(QIODevice::WriteOnly);
  QDataStream stream(&out);
  for (int page = 0; page < PlayedPages; ++page) {
    QPicture picture;
    QPainter painter(&picture);
    SetTools(painter);
    for (int i = 0; i < LinesPerPage * 3; ++i)
      PaintOne(painter, RecordsOfPage(page) + i);
    painter.end();
    stream << picture;
  }
  return all;
}

void BM_PageFile_LoadAndPlay(benchmark::State& State) {
  // Built before the timed loop, so only loading and playing are measured.
  const QByteArray document = PageFileDocument();
  QImage image(PageWidth, PageHeight, QImage::Format_RGB32);
  for (auto _ : State) {
    platform::TMemoryStream in;
    // The copy into the stream is inside the timed loop, as the QPicture side parses from its byte
    // array each time.
    in.WriteBuffer(document.constData(), document.size());
    ryx::TRyxRyxFile file;
    file.LoadFromStream(in);
    // Pages are numbered from 1 to PageCount inclusive.
    for (int page = 1; page <= file.PageCount(); ++page) {
      // Clearing before each page makes every page play on white, as the QPicture side does.
      image.fill(Qt::white);
      // A new device context for each page, matching the new QPainter per page on the QPicture
      // side.
      auto dc = platform::TPainterDC::ForImage(&image, Dpi, Dpi);
      file.PlayPage(dc.get(), page);
    }
  }
  // The rate uses PlayedPages, not the loaded PageCount.
  State.counters["pages/s"] =
      benchmark::Counter(double(PlayedPages) * State.iterations(), benchmark::Counter::kIsRate);
  State.counters["file bytes"] = double(document.size());
}
BENCHMARK(BM_PageFile_LoadAndPlay)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_QPicture_LoadAndPlay(benchmark::State& State) {
  const QByteArray document = QPictureDocument();
  QImage image(PageWidth, PageHeight, QImage::Format_RGB32);
  for (auto _ : State) {
    QDataStream stream(document);
    // All pages are read before any is played, so the timing splits into a load phase and a play
    // phase.
    std::vector<QPicture> pages(PlayedPages);
    for (QPicture& page : pages)
      stream >> page;
    for (const QPicture& page : pages) {
      image.fill(Qt::white);
      // The painter is destroyed at the end of each pass, which ends painting before the next
      // fill.
      QPainter painter(&image);
      painter.drawPicture(0, 0, page);
    }
  }
  State.counters["pages/s"] =
      benchmark::Counter(double(PlayedPages) * State.iterations(), benchmark::Counter::kIsRate);
  State.counters["file bytes"] = double(document.size());
}
BENCHMARK(BM_QPicture_LoadAndPlay)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---------------------------------------------------------------------------------------------
// The spill stream: 64 MB written in 4 KB blocks (spilling every 512000 bytes), then read back
// sequentially in 2-byte and 4 KB reads; next to a plain temporary file doing the same.

constexpr std::int64_t StreamBytes = 64 << 20;
// 64 << 20 = 67,108,864 bytes, written as 16,384 blocks of 4096 bytes.
constexpr std::int64_t Block = 4096;

void BM_RyxStream_WriteRead(benchmark::State& State) {
  std::vector<char> block(Block, 'x');
  std::int64_t peak = 0;
  for (auto _ : State) {
    ryx::TRyxStream stream;
    for (std::int64_t at = 0; at < StreamBytes; at += Block) {
      stream.WriteBuffer(block.data(), Block);
      // Samples memory after every write, so the peak covers the whole write phase.
      peak = std::max(peak, stream.MemoryUsed());
    }
    stream.Seek(0, platform::soBeginning);
    // The argument is 2 or Block; with 2 there are 33,554,432 reads. readSize never exceeds Block,
    // so the reads fit in block.
    const std::int64_t readSize = State.range(0);
    for (std::int64_t at = 0; at < StreamBytes; at += readSize) {
      stream.ReadBuffer(block.data(), readSize);
      peak = std::max(peak, stream.MemoryUsed());
    }
  }
  // Twice StreamBytes, because every byte is written once and read once.
  State.SetBytesProcessed(2 * StreamBytes * State.iterations());
  State.counters["peak stream memory"] = double(peak);
}
BENCHMARK(BM_RyxStream_WriteRead)->Arg(2)->Arg(Block)->Unit(benchmark::kMillisecond);

void BM_TempFile_WriteRead(benchmark::State& State) {
  std::vector<char> block(Block, 'x');
  for (auto _ : State) {
    QTemporaryFile file;
    if (!file.open()) State.SkipWithError("no temporary file");
    for (std::int64_t at = 0; at < StreamBytes; at += Block)
      file.write(block.data(), Block);
    // Rewinds so the reads cover exactly what was written.
    file.seek(0);
    const std::int64_t readSize = State.range(0);
    for (std::int64_t at = 0; at < StreamBytes; at += readSize)
      file.read(block.data(), readSize);
  }
  State.SetBytesProcessed(2 * StreamBytes * State.iterations());
}
BENCHMARK(BM_TempFile_WriteRead)->Arg(2)->Arg(Block)->Unit(benchmark::kMillisecond);

// The process's resident memory, bytes.
std::int64_t ResidentBytes() {
  long pages = 0;
  long resident = 0;
  // The first two fields of statm are the program size and the resident size, both in pages.
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    // If the read fails, or the file cannot be opened, resident stays 0 and the function answers
    // 0.
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return std::int64_t(resident) * sysconf(_SC_PAGESIZE);
}

// A long document recorded with the default limit: how much memory the record stream holds
// at most while the document grows to tens of megabytes.
void BM_PageFile_SpillLongDocument(benchmark::State& State) {
  std::int64_t peak = 0;
  std::int64_t size = 0;
  std::int64_t rssGrowth = 0;
  for (auto _ : State) {
    const std::int64_t rssBefore = ResidentBytes();
    ryx::TRyxRyxFile file;
    file.BeginDoc();
    SetTools(file);
    // Two million records, so 2000 pages.
    for (int i = 0; i < 2 * RecordsPerBenchmark; ++i) {
      if (i > 0 && i % 1000 == 0) {
        file.NewPage();
        // Sampled only at page boundaries; memory after the last page is not sampled.
        peak = std::max(peak, file.Stream()->MemoryUsed());
        // Sampled at i = 100,000 to 1,900,000, 19 times, and measured against this iteration's
        // rssBefore.
        if (i % 100000 == 0) rssGrowth = std::max(rssGrowth, ResidentBytes() - rssBefore);
      }
      RecordOne(file, i);
    }
    file.EndDoc();
    // The size of the record stream after EndDoc; the document is not saved.
    size = file.Stream()->Size();
  }
  State.counters["record stream bytes"] = double(size);
  State.counters["process memory growth"] = double(rssGrowth);
  State.counters["peak stream memory"] = double(peak);
}
BENCHMARK(BM_PageFile_SpillLongDocument)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
  // The offscreen platform must be set before the QGuiApplication is built; Qt reads it at that
  // time, so the program runs without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
