// What a screenshot of a design window shows: where a list box's row lies in the picture of its
// window, and how many pixels of a region have a given colour, so that a test asserts the drawn
// rows, fills and texts of the picture it leaves for a person to look at.
#pragma once

#include "platform/forms/ListCtrls.h"

#include <QImage>
#include <QRect>
#include <QWidget>
#include <cstdlib>

namespace ryxidetest {

// Row of List in the pixels of a grab of Window (the list's client area lies inside its border).
inline QRect RowInWindow(platform::TListBox& List, QWidget& Window, int Row) {
  const platform::TRect r = List.ItemRect(Row);
  const QPoint origin =
      List.Handle()->mapTo(&Window, QPoint(List.BorderInset(), List.BorderInset()));
  return QRect(origin.x() + r.Left, origin.y() + r.Top, r.Right - r.Left, r.Bottom - r.Top);
}

// Pixels of Area (clipped to Image) whose colour is exactly Colour.
inline int CountColour(const QImage& Image, const QRect& Area, QRgb Colour) {
  const QRect area = Area & Image.rect();
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      n += (Image.pixel(x, y) & 0xFFFFFF) == (Colour & 0xFFFFFF);
  return n;
}

// Share (0 to 1) of Area's pixels that are Colour.
inline double ColourShare(const QImage& Image, const QRect& Area, QRgb Colour) {
  const QRect area = Area & Image.rect();
  return area.isEmpty() ? 0.0
                        : double(CountColour(Image, area, Colour)) / (area.width() * area.height());
}

// Pixels of Area drawn in Ink on Paper: text is smoothed, so a pixel of its glyphs lies between
// the two colours, at least half way towards Ink, in every channel alike (within a small
// tolerance). Ink of another colour on the same paper does not count.
inline int CountInk(const QImage& Image, const QRect& Area, QRgb Ink, QRgb Paper) {
  constexpr int Tolerance = 24;
  const int ink[3] = {qRed(Ink), qGreen(Ink), qBlue(Ink)};
  const int paper[3] = {qRed(Paper), qGreen(Paper), qBlue(Paper)};
  // The channel that tells the two colours apart best gives the pixel's share of ink.
  int key = 0;
  for (int c = 1; c < 3; ++c)
    if (std::abs(ink[c] - paper[c]) > std::abs(ink[key] - paper[key])) key = c;
  const int span = ink[key] - paper[key];
  if (span == 0) return 0;
  const QRect area = Area & Image.rect();
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const QRgb p = Image.pixel(x, y);
      const int px[3] = {qRed(p), qGreen(p), qBlue(p)};
      const double share = double(px[key] - paper[key]) / span;
      if (share < 0.5 || share > 1.0 + double(Tolerance) / std::abs(span)) continue;
      bool along = true;
      for (int c = 0; c < 3; ++c)
        along &= std::abs(px[c] - (paper[c] + share * (ink[c] - paper[c]))) <= Tolerance;
      n += along;
    }
  return n;
}

// A COLORREF (0x00BBGGRR) as a QRgb.
inline QRgb ToRgb(platform::COLORREF C) {
  return qRgb(int(C & 0xFF), int((C >> 8) & 0xFF), int((C >> 16) & 0xFF));
}

} // namespace ryxidetest
