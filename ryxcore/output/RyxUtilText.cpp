// Justified text: draws a text character by character so that its inner blanks absorb the
// difference between its natural width and a target width. Serves the canvas's justified text
// on a device and the memo layout's stretched lines.
#include "ryxcore/output/RyxUtil.h"

#include "platform/gdi/DeviceContext.h"

#include <algorithm>
#include <vector>

namespace ryx {

namespace {

constexpr QChar Blank = QLatin1Char(' ');

QString RightTrimBlanks(const QString& S) {
  qsizetype end = S.size();
  while (end > 0 && S[end - 1] == Blank)
    --end;
  return S.left(end);
}

// Blanks between the first and the last non-blank character.
int InnerBlanks(const QString& Text) {
  qsizetype first = 0;
  while (first < Text.size() && Text[first] == Blank)
    ++first;
  qsizetype last = Text.size();
  while (last > first && Text[last - 1] == Blank)
    --last;
  return static_cast<int>(std::count(Text.begin() + first, Text.begin() + last, Blank));
}

int TextWidth(platform::HDC DC, QStringView Text) {
  platform::TSize size;
  DC->GetTextExtentPoint32W(Text, &size);
  return size.cx;
}

// The characters of Text (a surrogate pair stays one character) with their widths.
struct TCharRun {
  std::vector<QStringView> Chars;
  std::vector<int> Widths;
};

TCharRun SplitChars(platform::HDC DC, const QString& Text) {
  TCharRun run;
  for (qsizetype i = 0; i < Text.size();) {
    const qsizetype n =
        Text[i].isHighSurrogate() && i + 1 < Text.size() && Text[i + 1].isLowSurrogate() ? 2 : 1;
    const QStringView c = QStringView(Text).mid(i, n);
    run.Chars.push_back(c);
    run.Widths.push_back(TextWidth(DC, c));
    i += n;
  }
  return run;
}

} // namespace

void RyxTextJustify(platform::HDC DC, const platform::TRect& Rect, int X, int Y,
                    const QString& Text, bool EndParagraph, const platform::TRect& FullRect) {
  const QString trimmed = RightTrimBlanks(Text);
  const int w = TextWidth(DC, trimmed);
  int left = X;
  int right = X + w;
  if (InnerBlanks(trimmed) > 0 && !EndParagraph) {
    right = Rect.Right;
  } else {
    const std::uint32_t align = DC->GetTextAlign();
    if ((align & platform::TA_CENTER) == platform::TA_CENTER) {
      right = std::min(X + w / 2 + w % 2, FullRect.Right);
      left = std::max(X - w / 2, FullRect.Left);
      X = left;
      DC->SetTextAlign(align & ~std::uint32_t(platform::TA_CENTER));
    } else if ((align & platform::TA_CENTER) == platform::TA_RIGHT) {
      right = X;
      left = std::max(X - w, FullRect.Left);
    } else {
      right = std::min(X + w, FullRect.Right);
    }
  }
  RyxSetTextJustify(DC, X, Y, trimmed, right - left + 1);
}

void RyxSetTextJustify(platform::HDC DC, int X, int Y, const QString& Text, int Width) {
  const int blanks = InnerBlanks(Text);
  const TCharRun run = SplitChars(DC, Text);
  const int count = static_cast<int>(run.Chars.size());
  int widened = 0;

  const std::uint32_t align = DC->GetTextAlign();
  DC->SetTextAlign(align | platform::TA_UPDATECP);
  DC->MoveToEx(X, Y);
  int cur = X;
  if (align & platform::TA_RIGHT) {
    int before = 0; // width of the characters before the current one
    for (int i = 0; i < count; ++i)
      before += run.Widths[i];
    for (int i = count - 1; i >= 0; --i) {
      before -= run.Widths[i];
      DC->TextOutW(cur, Y, run.Chars[i]); // drawn at the current position, which moves with it
      cur -= run.Widths[i];
      if (widened < blanks && run.Chars[i] == QStringView(u" ")) {
        const int free = Width - (X - cur) - before - 1;
        cur -= free / (blanks - widened);
        DC->MoveToEx(cur, Y);
        ++widened;
      }
    }
  } else {
    int after = 0; // width of the characters after the current one
    for (int i = 0; i < count; ++i)
      after += run.Widths[i];
    for (int i = 0; i < count; ++i) {
      after -= run.Widths[i];
      DC->TextOutW(cur, Y, run.Chars[i]); // drawn at the current position, which moves with it
      cur += run.Widths[i];
      if (widened < blanks && run.Chars[i] == QStringView(u" ")) {
        const int free = Width - (cur - X) - after - 1;
        cur += free / (blanks - widened);
        DC->MoveToEx(cur, Y);
        ++widened;
      }
    }
  }
  DC->SetTextAlign(align);
}

} // namespace ryx
