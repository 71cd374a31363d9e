// Page files whose pages lie on different papers, and the page sizes of a PDF: what the tests of
// the ryx program write and read back to see that each page keeps its paper.
#pragma once

#include "ryxcore/output/RyxOut.h"
#include "ryxcore/output/RyxSetup.h"

#include "platform/printers/DeviceMode.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSize>
#include <QString>
#include <QStringList>
#include <vector>

namespace paper_pages {

struct TPaperPage {
  int Paper;       // paper code
  int Orientation; // 1 portrait, 2 landscape
  QSize Points;    // the page as it lies, in points
};

// A page file of one page a paper, each page recording its paper, orientation and one side.
inline void WritePaperPages(const QString& File, const std::vector<TPaperPage>& Pages) {
  ryx::TRyxOutput output;
  output.SetDestination(ryx::rdRyxFile);
  output.SetFileName(File);
  for (const TPaperPage& page : Pages) {
    // A setter raises its flag only on a change, and only flagged settings outlast the printer's
    // defaults while recording: the paper is flagged by way of another one, the rest directly.
    ryx::TRyxPrinterSetup& setup = output.RyxPrinterSetup();
    setup.SetPaperSize(platform::DMPAPER_A3);
    setup.SetPaperSize(page.Paper);
    setup.SetOrientation(page.Orientation);
    setup.FlagSetting(ryx::rpsOrientation);
    setup.SetDuplex(platform::DMDUP_SIMPLEX);
    setup.FlagSetting(ryx::rpsDuplex);
    if (&page == &Pages.front())
      output.BeginDoc();
    else
      output.NewPage();
    output.RyxCanvas().Textout(96, 96, QStringLiteral("Paper"));
  }
  output.EndDoc();
}

// The page sizes pdfinfo reports for the first Pages pages, in points, rounded.
inline std::vector<QSize> PdfPageSizes(const QString& Pdf, int Pages = 9999) {
  QProcess info;
  info.start(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                         QStringLiteral("-l"), QString::number(Pages), Pdf});
  info.waitForFinished(60000);
  std::vector<QSize> sizes;
  static const QRegularExpression line(
      QStringLiteral("Page +\\d+ size: +([0-9.]+) x ([0-9.]+) pts"));
  for (auto it = line.globalMatch(QString::fromUtf8(info.readAllStandardOutput())); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    sizes.emplace_back(qRound(m.captured(1).toDouble()), qRound(m.captured(2).toDouble()));
  }
  return sizes;
}

} // namespace paper_pages
