// The words of a PDF file's pages as poppler reads them (pdftotext -bbox), grouped into lines,
// and its page count (pdfinfo), for the tests that run "ryx".
#pragma once

#include "ProcessRun.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace process_test {

// One word of a PDF page, in points from the page's top left corner.
struct TWord {
  QString Text;
  double X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
};

// The words of a page grouped into lines (words whose tops lie within 2 points), top to
// bottom, each left to right.
struct TPdfPage {
  double Width = 0, Height = 0;
  std::vector<std::vector<TWord>> Lines;

  QString LineText(size_t Index) const {
    QStringList words;
    for (const TWord& w : Lines[Index])
      words << w.Text;
    return words.join(QLatin1Char(' '));
  }
  // The index of the first line that contains Text, or -1.
  int FindLine(const QString& Text) const {
    for (size_t i = 0; i < Lines.size(); ++i)
      if (LineText(i).contains(Text)) return int(i);
    return -1;
  }
};

inline std::vector<TPdfPage> ReadPdf(const QString& Pdf) {
  const TRun run =
      RunProgram(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), Pdf, QStringLiteral("-")});
  EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
  static const QRegularExpression page(
      QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\">(.*?)</page>"),
      QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression word(
      QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                     "yMax=\"([0-9.]+)\">(.*?)</word>"));
  std::vector<TPdfPage> pages;
  for (auto p = page.globalMatch(run.Out); p.hasNext();) {
    const QRegularExpressionMatch pm = p.next();
    TPdfPage out;
    out.Width = pm.captured(1).toDouble();
    out.Height = pm.captured(2).toDouble();
    std::vector<TWord> words;
    for (auto w = word.globalMatch(pm.captured(3)); w.hasNext();) {
      const QRegularExpressionMatch wm = w.next();
      QString text = wm.captured(5);
      text.replace(QLatin1String("&lt;"), QLatin1String("<"))
          .replace(QLatin1String("&gt;"), QLatin1String(">"))
          .replace(QLatin1String("&quot;"), QLatin1String("\""))
          .replace(QLatin1String("&#39;"), QLatin1String("'"))
          .replace(QLatin1String("&amp;"), QLatin1String("&"));
      words.push_back({text, wm.captured(1).toDouble(), wm.captured(2).toDouble(),
                       wm.captured(3).toDouble(), wm.captured(4).toDouble()});
    }
    std::stable_sort(words.begin(), words.end(),
                     [](const TWord& a, const TWord& b) { return a.Y0 < b.Y0; });
    for (const TWord& w : words) {
      if (out.Lines.empty() || std::abs(out.Lines.back().front().Y0 - w.Y0) > 2)
        out.Lines.emplace_back();
      out.Lines.back().push_back(w);
    }
    for (auto& line : out.Lines)
      std::sort(line.begin(), line.end(),
                [](const TWord& a, const TWord& b) { return a.X0 < b.X0; });
    pages.push_back(std::move(out));
  }
  return pages;
}

inline int PdfPageCount(const QString& Pdf) {
  const TRun run = RunProgram(QStringLiteral("pdfinfo"), {Pdf});
  static const QRegularExpression pages(QStringLiteral("Pages: +(\\d+)"));
  const QRegularExpressionMatch m = pages.match(run.Out);
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

} // namespace process_test
