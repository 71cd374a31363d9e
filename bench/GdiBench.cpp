// Text measuring and drawing throughput of the device layer on a raster context, plus the shape
// and fill paths that every report page goes through.
#include "platform/gdi/FontService.h"
#include "platform/gdi/PainterDC.h"

#include <benchmark/benchmark.h>

using namespace platform;

namespace {

const char16_t* const Line = u"Invoice 2024-117  Widgets, assorted (blue)   12 x 3.45 = 41.40";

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
    Font = CreateFontIndirectW(Arial(-42));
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

void BM_DrawText(benchmark::State& State) {
  TPage page;
  int y = 0;
  for (auto _ : State) {
    page.Dc->TextOutW(100, 100 + (y++ % 60) * 50, Line);
  }
  State.SetItemsProcessed(State.iterations() * std::char_traits<char16_t>::length(Line));
}
BENCHMARK(BM_DrawText);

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

} // namespace

BENCHMARK_MAIN();
