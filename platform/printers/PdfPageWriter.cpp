// Pages of a job drawn into one PDF through QPdfWriter. Each page's layout carries its size,
// orientation and hardware margins, so the painter's origin is the printable area's corner and
// its unit the device pixel at the page's resolution.
#include "platform/printers/PdfPageWriter.h"

#include "platform/gdi/PainterDC.h"
#include "platform/rtl/Exceptions.h"

#include <QIODevice>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <cassert>

namespace platform {

namespace {

constexpr double TenthsPerMM = 10.0;

QPageLayout LayoutFor(const TPageGeometry& g) {
  const QSizeF portraitPoints = g.Landscape ? g.PageSizePoints().transposed() : g.PageSizePoints();
  const QPageSize size(portraitPoints, QPageSize::Point, QString(), QPageSize::ExactMatch);
  const QMarginsF margins(g.Margins.Left / TenthsPerMM, g.Margins.Top / TenthsPerMM,
                          g.Margins.Right / TenthsPerMM, g.Margins.Bottom / TenthsPerMM);
  QPageLayout layout(size, g.Landscape ? QPageLayout::Landscape : QPageLayout::Portrait, margins,
                     QPageLayout::Millimeter);
  layout.setMode(QPageLayout::StandardMode);
  return layout;
}

} // namespace

struct TPdfPageWriter::TState {
  explicit TState(QIODevice* out) : Writer(out) {}
  QPdfWriter Writer;
  QPainter Painter;
  std::unique_ptr<TPainterDC> DC;
  bool PageOpen = false;
};

TPdfPageWriter::TPdfPageWriter(QIODevice* out, const QString& title)
    : FState(std::make_unique<TState>(out)) {
  FState->Writer.setTitle(title);
  FState->Writer.setCreator(QStringLiteral("ryx"));
}

TPdfPageWriter::~TPdfPageWriter() {
  EndPage();
  if (FState->Painter.isActive()) FState->Painter.end();
}

TDeviceContext& TPdfPageWriter::StartPage(const TPageGeometry& page) {
  assert(!FState->PageOpen);
  auto& s = *FState;
  // QPdfWriter takes a new layout and resolution right before newPage (or before the first
  // page is begun); the painter then measures device pixels from the printable area's corner.
  s.Writer.setPageLayout(LayoutFor(page));
  s.Writer.setResolution(page.DpiX);
  if (!s.Painter.isActive()) {
    if (!s.Painter.begin(&s.Writer))
      throw EPrinter(QStringLiteral("Cannot start the PDF document"));
  } else if (!s.Writer.newPage()) {
    throw EPrinter(QStringLiteral("Cannot start page %1 of the PDF document").arg(FPageCount + 1));
  }
  s.Painter.save();
  if (page.Scale != 100) s.Painter.scale(page.Scale / 100.0, page.Scale / 100.0);
  s.DC = std::make_unique<TPainterDC>(&s.Painter, DeviceCapsFor(page));
  s.PageOpen = true;
  ++FPageCount;
  return *s.DC;
}

void TPdfPageWriter::EndPage() {
  auto& s = *FState;
  if (!s.PageOpen) return;
  s.DC.reset();
  s.Painter.restore();
  s.PageOpen = false;
}

void TPdfPageWriter::Finish() {
  auto& s = *FState;
  EndPage();
  if (!s.Painter.isActive() && !s.Painter.begin(&s.Writer))
    throw EPrinter(QStringLiteral("Cannot start the PDF document"));
  if (!s.Painter.end()) throw EPrinter(QStringLiteral("Cannot write the PDF document"));
}

} // namespace platform
