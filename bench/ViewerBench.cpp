// The viewer's hot paths on a long document: opening a page file of 1,853 pages in the preview
// control (the length of the "grouped rows" example report at 100,000 rows), and showing one of
// its pages at 100 % and at page width. Baselines in the same run: reading the file's bytes
// (opening can be no cheaper than that) and the player alone drawing the same page onto an
// image of the visible area (what showing a page costs without the preview's bitmap, erase and
// copy). Goals: open in under 0.2 s whatever the page count, any page shown in under 15 ms.
#include "ryxcore/output/RyxFile.h"
#include "ryxcore/output/RyxOut.h"
#include "ryxcore/output/RyxPrev.h"

#include "platform/forms/FormsBridge.h"
#include "platform/gdi/PainterDC.h"
#include "platform/graphics/GraphicsObjects.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int Pages = 1853;
// Rows of a page: a group header or footer now and then, the detail rows, a page footer.
constexpr int RowsPerPage = 54;
constexpr int RowHeight = 17;
constexpr int ShownPage = 927;
// The visible area of the preview (pixels).
constexpr int ViewWidth = 800;
constexpr int ViewHeight = 1000;

const char* const Cities[] = {"Aberdeen", "Bergen", "Cork", "Dijon", "Eindhoven"};

// The grouped-rows document: id, name, city and amount on every row, a city header and a sum
// footer every 27 rows, "Page n" at the foot of each page; recorded once for the whole run.
const QString& DocumentPath() {
  static QTemporaryDir dir;
  static const QString path = [] {
    const QString name = QDir(dir.path()).filePath(QStringLiteral("grouped-rows.ryx"));
    ryx::TRyxOutput output;
    output.SetDestination(ryx::rdRyxFile);
    output.SetFileName(name);
    output.SetDescription(QStringLiteral("Grouped rows"));
    int id = 0;
    for (int page = 1; page <= Pages; ++page) {
      if (page == 1)
        output.BeginDoc();
      else
        output.NewPage();
      ryx::TRyxCanvas& c = output.RyxCanvas();
      for (int row = 0; row < RowsPerPage; ++row) {
        const int y = 48 + row * RowHeight;
        const QString city = QString::fromLatin1(Cities[(id / 540) % 5]);
        if (row % 27 == 0) {
          c.Textout(48, y, city);
          c.MoveTo(48, y + RowHeight - 2);
          c.LineTo(768, y + RowHeight - 2);
          continue;
        }
        ++id;
        c.Textout(48, y, QString::number(id));
        c.Textout(120, y, QStringLiteral("Customer %1").arg(id));
        c.Textout(400, y, city);
        c.Textout(700, y, QStringLiteral("%1.%2").arg(id % 997).arg(id % 100, 2, 10, QChar('0')));
      }
      c.Rectangle(48, 990, 768, 1010);
      c.Textout(380, 992, QStringLiteral("Page %1").arg(page));
    }
    output.EndDoc();
    return name;
  }();
  return path;
}

void BM_Viewer_OpenFile(benchmark::State& State) {
  const QString& path = DocumentPath();
  platform::TComponentPtr<ryx::TRyxPreview> preview(
      platform::TComponent::Create<ryx::TRyxPreview>(nullptr));
  for (auto _ : State) {
    preview->LoadFromFile(path);
    benchmark::DoNotOptimize(preview->PageCount());
  }
  if (preview->PageCount() != Pages) State.SkipWithError("wrong page count");
  State.counters["pages"] = preview->PageCount();
}
BENCHMARK(BM_Viewer_OpenFile)->Unit(benchmark::kMillisecond);

void BM_Viewer_OpenFile_ReadBaseline(benchmark::State& State) {
  const QString& path = DocumentPath();
  for (auto _ : State) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    benchmark::DoNotOptimize(file.readAll().size());
  }
}
BENCHMARK(BM_Viewer_OpenFile_ReadBaseline)->Unit(benchmark::kMillisecond);

// Argument: the zoom, 0 for page width.
void BM_Viewer_ShowPage(benchmark::State& State) {
  platform::TComponentPtr<ryx::TRyxPreview> preview(
      platform::TComponent::Create<ryx::TRyxPreview>(nullptr));
  preview->SetBorderStyle(platform::bsNone);
  preview->SetBounds(0, 0, ViewWidth, ViewHeight);
  preview->LoadFromFile(DocumentPath());
  preview->SetPage(ShownPage);
  preview->SetRyxZoom(State.range(0) == 0 ? ryx::rzWidth : ryx::rz100);
  QImage image(ViewWidth, ViewHeight, QImage::Format_RGB32);
  auto dc = platform::TPainterDC::ForImage(&image);
  for (auto _ : State)
    preview->PaintTo(*dc, 0, 0);
  State.counters["zoom"] = preview->Zoom();
}
BENCHMARK(BM_Viewer_ShowPage)->Arg(100)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_Viewer_ShowPage_PlayerBaseline(benchmark::State& State) {
  ryx::TRyxRyxFile file;
  file.LoadFromFile(DocumentPath());
  // The zoom the preview chooses for page width on this view.
  platform::TComponentPtr<ryx::TRyxPreview> preview(
      platform::TComponent::Create<ryx::TRyxPreview>(nullptr));
  preview->SetBorderStyle(platform::bsNone);
  preview->SetBounds(0, 0, ViewWidth, ViewHeight);
  preview->LoadFromFile(DocumentPath());
  preview->SetRyxZoom(State.range(0) == 0 ? ryx::rzWidth : ryx::rz100);
  const int zoom = preview->Zoom();
  file.SetHorzScale(zoom);
  file.SetVertScale(zoom);
  QImage image(ViewWidth, ViewHeight, QImage::Format_RGB32);
  auto dc = platform::TPainterDC::ForImage(&image);
  for (auto _ : State) {
    image.fill(Qt::white);
    file.PlayPage(dc.get(), ShownPage);
  }
  State.counters["zoom"] = zoom;
}
BENCHMARK(BM_Viewer_ShowPage_PlayerBaseline)->Arg(100)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
  platform::EnsureWidgetApplication();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
