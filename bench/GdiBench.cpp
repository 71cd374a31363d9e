// Text measuring and drawing throughput of the device layer on a raster context, plus the shape
// and fill paths that every report page goes through. Each benchmark has a Qt baseline next to it
// (named ..._QtBaseline): the same strings, pixel sizes and page image handled by QFontMetricsF,
// QRawFont and a bare QPainter, so bench/ratios.py can report the device layer's cost as a ratio.
// The metafile player's cases scale a file of object records 1, 2, 4 and 8 times against the unit
// file played as many times, and put one picture on 40 pages against drawing it 40 times.
#include "platform/gdi/FontService.h"
#include "platform/gdi/Metafile.h"
#include "platform/gdi/PainterDC.h"
#include "platform/graphics/Graphic.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QRawFont>
#include <array>
#include <benchmark/benchmark.h>

using namespace platform;

namespace {

const char16_t* const Line = u"Invoice 2024-117  Widgets, assorted (blue)   12 x 3.45 = 41.40";

// The em height of the page font in device pixels: lfHeight -42 at MM_TEXT on the 300-dpi page.
constexpr int EmPixels = 42;

LOGFONTW Arial(int Height) {
  LOGFONTW f;
  f.lfHeight = Height;
  f.lfWeight = FW_NORMAL;
  f.SetFaceName(QStringLiteral("Arial"));
  return f;
}

// A 300-dpi A4 page: the size a printer page is laid out at.
struct TPage {
  QImage Image{2480, 3508, QImage::Format_RGB32};
  std::unique_ptr<TPainterDC> Dc;
  HFONT Font;
  TPage() {
    Image.fill(Qt::white);
    Dc = TPainterDC::ForImage(&Image, 300, 300, DT_RASPRINTER);
    Font = CreateFontIndirectW(Arial(-EmPixels));
    Dc->SelectObject(Font);
    Dc->SetBkMode(TRANSPARENT);
  }
  ~TPage() {
    Dc->SelectObject(GetStockObject(SYSTEM_FONT));
    DeleteObject(Font);
  }
};

void BM_MeasureText(benchmark::State& State) {
  TPage page;
  TSize size;
  for (auto _ : State) {
    page.Dc->GetTextExtentPoint32W(Line, &size);
    benchmark::DoNotOptimize(size);
  }
  State.SetItemsProcessed(State.iterations() * std::char_traits<char16_t>::length(Line));
}
BENCHMARK(BM_MeasureText);

void BM_RealizeFont(benchmark::State& State) {
  int height = 10;
  for (auto _ : State) {
    auto font = FontService().Realize(Arial(-(10 + height++ % 64)), 300);
    benchmark::DoNotOptimize(font);
  }
}
BENCHMARK(BM_RealizeFont);

// The same family the font service maps Arial to, at Pixels, with design (unhinted) metrics.
QFont QtFont(int Pixels) {
  QFont font;
  font.setFamilies({ResolveFaceName(QStringLiteral("Arial"))});
  font.setPixelSize(Pixels);
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

// The bare Qt page: the same 300-dpi A4 image with a plain QPainter on it.
struct TQtPage {
  QImage Image{2480, 3508, QImage::Format_RGB32};
  QPainter Painter;
  QFont Font = QtFont(EmPixels);
  TQtPage() {
    Image.fill(Qt::white);
    Painter.begin(&Image);
    Painter.setFont(Font);
    Painter.setPen(Qt::black);
  }
};

void BM_MeasureText_QtBaseline(benchmark::State& State) {
  const QFontMetricsF metrics(QtFont(EmPixels));
  const QString line = QString::fromUtf16(Line);
  for (auto _ : State)
    benchmark::DoNotOptimize(metrics.horizontalAdvance(line));
  State.SetItemsProcessed(State.iterations() * line.size());
}
BENCHMARK(BM_MeasureText_QtBaseline);

// Glyph lookup and advances from the outline font, without shaping.
void BM_MeasureText_QRawFontBaseline(benchmark::State& State) {
  const QRawFont raw = QRawFont::fromFont(QtFont(EmPixels));
  const QString line = QString::fromUtf16(Line);
  std::array<quint32, 128> glyphs;
  std::array<QPointF, 128> advances;
  for (auto _ : State) {
    int count = int(glyphs.size());
    raw.glyphIndexesForChars(line.constData(), int(line.size()), glyphs.data(), &count);
    raw.advancesForGlyphIndexes(glyphs.data(), advances.data(), count);
    qreal width = 0;
    for (int i = 0; i < count; ++i)
      width += advances[std::size_t(i)].x();
    benchmark::DoNotOptimize(width);
  }
  State.SetItemsProcessed(State.iterations() * line.size());
}
BENCHMARK(BM_MeasureText_QRawFontBaseline);

void BM_RealizeFont_QtBaseline(benchmark::State& State) {
  int height = 10;
  for (auto _ : State) {
    const QFontMetricsF metrics(QtFont(10 + height++ % 64));
    benchmark::DoNotOptimize(metrics.ascent());
  }
}
BENCHMARK(BM_RealizeFont_QtBaseline);

void BM_DrawText(benchmark::State& State) {
  TPage page;
  int y = 0;
  for (auto _ : State) {
    page.Dc->TextOutW(100, 100 + (y++ % 60) * 50, Line);
  }
  State.SetItemsProcessed(State.iterations() * std::char_traits<char16_t>::length(Line));
}
BENCHMARK(BM_DrawText);

void BM_DrawText_QtBaseline(benchmark::State& State) {
  TQtPage page;
  const QString line = QString::fromUtf16(Line);
  const qreal ascent = QFontMetricsF(page.Font).ascent();
  int y = 0;
  for (auto _ : State)
    page.Painter.drawText(QPointF(100, 100 + (y++ % 60) * 50 + ascent), line);
  State.SetItemsProcessed(State.iterations() * line.size());
}
BENCHMARK(BM_DrawText_QtBaseline);

void BM_DrawRotatedText(benchmark::State& State) {
  TPage page;
  LOGFONTW f = Arial(-42);
  f.lfEscapement = 900;
  HFONT rotated = CreateFontIndirectW(f);
  page.Dc->SelectObject(rotated);
  int x = 0;
  for (auto _ : State)
    page.Dc->TextOutW(100 + (x++ % 40) * 50, 3000, Line);
  page.Dc->SelectObject(page.Font);
  DeleteObject(rotated);
}
BENCHMARK(BM_DrawRotatedText);

void BM_DrawRotatedText_QtBaseline(benchmark::State& State) {
  TQtPage page;
  const QString line = QString::fromUtf16(Line);
  const qreal ascent = QFontMetricsF(page.Font).ascent();
  int x = 0;
  for (auto _ : State) {
    page.Painter.translate(100 + (x++ % 40) * 50, 3000);
    page.Painter.rotate(-90);
    page.Painter.drawText(QPointF(0, ascent), line);
    page.Painter.resetTransform();
  }
}
BENCHMARK(BM_DrawRotatedText_QtBaseline);

void BM_FillAndFrame(benchmark::State& State) {
  TPage page;
  HBRUSH brush = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 0, 128));
  int i = 0;
  for (auto _ : State) {
    const int x = 100 + (i % 20) * 100, y = 100 + (i / 20 % 30) * 100;
    page.Dc->FillRect(Bounds(x, y, 90, 90), brush);
    page.Dc->Rectangle(x, y, x + 90, y + 90);
    page.Dc->MoveToEx(x, y);
    page.Dc->LineTo(x + 90, y + 90);
    ++i;
  }
  DeleteObject(brush);
}
BENCHMARK(BM_FillAndFrame);

// Qt's own diagonal-cross pattern, a cosmetic one-pixel black pen and a white brush: what the
// context's hatch brush, default pen and default brush amount to.
struct TQtShapes {
  QBrush Hatch{QColor(0, 0, 128), Qt::DiagCrossPattern};
  explicit TQtShapes(QPainter& Painter) {
    Painter.setPen(QPen(Qt::black, 0));
    Painter.setBrush(Qt::white);
  }
};

void BM_FillAndFrame_QtBaseline(benchmark::State& State) {
  TQtPage page;
  TQtShapes shapes(page.Painter);
  int i = 0;
  for (auto _ : State) {
    const int x = 100 + (i % 20) * 100, y = 100 + (i / 20 % 30) * 100;
    page.Painter.fillRect(QRect(x, y, 90, 90), shapes.Hatch);
    page.Painter.drawRect(QRect(x, y, 89, 89));
    page.Painter.drawLine(x, y, x + 90, y + 90);
    ++i;
  }
}
BENCHMARK(BM_FillAndFrame_QtBaseline);

// The primitives of the mix above on their own.
void BM_Primitive(benchmark::State& State) {
  TPage page;
  HBRUSH brush = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 0, 128));
  int i = 0;
  for (auto _ : State) {
    const int x = 100 + (i % 20) * 100, y = 100 + (i / 20 % 30) * 100;
    switch (State.range(0)) {
    case 0:
      page.Dc->FillRect(Bounds(x, y, 90, 90), brush);
      break;
    case 1:
      page.Dc->Rectangle(x, y, x + 90, y + 90);
      break;
    case 2:
      page.Dc->MoveToEx(x, y);
      page.Dc->LineTo(x + 90, y + 90);
      break;
    default:
      page.Dc->MoveToEx(x, y);
      page.Dc->LineTo(x + 90, y);
      break;
    }
    ++i;
  }
  DeleteObject(brush);
}
BENCHMARK(BM_Primitive)->ArgName("hatch_rect_diagonal_horizontal")->DenseRange(0, 3);

void BM_Primitive_QtBaseline(benchmark::State& State) {
  TQtPage page;
  TQtShapes shapes(page.Painter);
  int i = 0;
  for (auto _ : State) {
    const int x = 100 + (i % 20) * 100, y = 100 + (i / 20 % 30) * 100;
    switch (State.range(0)) {
    case 0:
      page.Painter.fillRect(QRect(x, y, 90, 90), shapes.Hatch);
      break;
    case 1:
      page.Painter.drawRect(QRect(x, y, 89, 89));
      break;
    case 2:
      page.Painter.drawLine(x, y, x + 90, y + 90);
      break;
    default:
      page.Painter.drawLine(x, y, x + 90, y);
      break;
    }
    ++i;
  }
}
BENCHMARK(BM_Primitive_QtBaseline)->ArgName("hatch_rect_diagonal_horizontal")->DenseRange(0, 3);

// A placeable Windows metafile of Scale x 20,000 object records: pens made, selected and drawn
// with, every fourth one deleted again (its slot taken by the next pen), the others kept.
QByteArray ObjectsWmf(int Scale) {
  QByteArray b;
  const auto put16 = [&](int V) {
    b.append(char(V & 0xFF));
    b.append(char((V >> 8) & 0xFF));
  };
  const auto record = [&](int Function, std::initializer_list<int> Words) {
    put16(int(3 + Words.size()));
    put16(0);
    put16(Function);
    for (const int w : Words)
      put16(w);
  };
  put16(int(PlaceableMetafileKey & 0xFFFF));
  put16(int(PlaceableMetafileKey >> 16));
  for (const int v : {0, 0, 0, 1000, 1000, 1440, 0, 0})
    put16(v);
  std::uint16_t sum = 0;
  for (int i = 0; i < 20; i += 2)
    sum ^= std::uint16_t(std::uint8_t(b[i]) | (std::uint8_t(b[i + 1]) << 8));
  put16(sum);
  for (const int v : {1, 9, 0x300, 0, 0, 0, 0, 0, 0})
    put16(v);
  int live = 0;
  for (int i = 0; i < 20000 * Scale; ++i) {
    record(0x02FA, {PS_SOLID, 1, 0, i & 0xFFFF, 0});
    record(0x012D, {live});
    record(0x0213, {i % 1000, (i * 7) % 1000});
    if (i % 4 == 3)
      record(0x01F0, {live});
    else
      ++live;
  }
  record(0x0000, {});
  const auto words = std::uint32_t((b.size() - 22) / 2); // the metafile's size in its header
  for (int i = 0; i < 4; ++i)
    b[22 + 6 + i] = char((words >> (8 * i)) & 0xFF);
  return b;
}

void ScaleArgs(benchmark::internal::Benchmark* B) {
  B->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);
}

// Plays the metafile of the scale once onto a small image.
void PlayObjects(const QByteArray& Wmf) {
  QImage image(64, 64, QImage::Format_RGB32);
  auto dc = TPainterDC::ForImage(&image);
  PlayMetafile(*dc, Wmf, Rect(0, 0, 64, 64));
}

void BM_WmfObjects(benchmark::State& State) {
  const QByteArray wmf = ObjectsWmf(int(State.range(0)));
  for (auto _ : State)
    PlayObjects(wmf);
  State.SetItemsProcessed(std::int64_t(State.iterations()) * 20000 * State.range(0));
}
BENCHMARK(BM_WmfObjects)->Apply(ScaleArgs);

// Baseline: the file of scale 1 played Scale times: a ratio near 1 is linear.
void BM_WmfObjects_OneXBaseline(benchmark::State& State) {
  const QByteArray wmf = ObjectsWmf(1);
  for (auto _ : State)
    for (int i = 0; i < State.range(0); ++i)
      PlayObjects(wmf);
  State.SetItemsProcessed(std::int64_t(State.iterations()) * 20000 * State.range(0));
}
BENCHMARK(BM_WmfObjects_OneXBaseline)->Apply(ScaleArgs);

// A page header's picture on 40 pages: the metafile read from its bytes on every page (as a
// page file's player and an image label read it) and drawn.
constexpr int PicturePages = 40;

void BM_WmfOnPages(benchmark::State& State) {
  const QByteArray wmf = ObjectsWmf(int(State.range(0)));
  QImage image(64, 64, QImage::Format_RGB32);
  auto dc = TPainterDC::ForImage(&image);
  for (auto _ : State)
    for (int page = 0; page < PicturePages; ++page) {
      TMetafile picture;
      picture.LoadFromBytes(wmf);
      PlayMetafile(*dc, wmf, Rect(0, 0, 64, 64));
    }
}
BENCHMARK(BM_WmfOnPages)->Apply(ScaleArgs);

// Baseline: the same metafile drawn on 40 pages without reading it again: the cost of drawing.
void BM_WmfOnPages_DrawBaseline(benchmark::State& State) {
  const QByteArray wmf = ObjectsWmf(int(State.range(0)));
  QImage image(64, 64, QImage::Format_RGB32);
  auto dc = TPainterDC::ForImage(&image);
  for (auto _ : State)
    for (int page = 0; page < PicturePages; ++page)
      PlayMetafile(*dc, wmf, Rect(0, 0, 64, 64));
}
BENCHMARK(BM_WmfOnPages_DrawBaseline)->Apply(ScaleArgs);

} // namespace

BENCHMARK_MAIN();
