// Justified text: draws a text character by character so that its inner blanks absorb the
// difference between its natural width and a target width (text that needs shaping is drawn in
// one call with its blanks widened instead). Serves the canvas's justified text on a device and
// the memo layout's stretched lines.
#include "ryxcore/output/RyxUtil.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/FontService.h"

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

QStringView CharAt(const QString& Text, qsizetype At) {
  const qsizetype n =
      Text[At].isHighSurrogate() && At + 1 < Text.size() && Text[At + 1].isLowSurrogate() ? 2 : 1;
  return QStringView(Text).mid(At, n);
}

// Each character measured on its own: text that the font shows one glyph per character.
TCharRun SplitChars(platform::HDC DC, const QString& Text) {
  TCharRun run;
  for (qsizetype i = 0; i < Text.size(); i += run.Chars.back().size()) {
    run.Chars.push_back(CharAt(Text, i));
    run.Widths.push_back(TextWidth(DC, run.Chars.back()));
  }
  return run;
}

// The characters with their shares of the whole text's measured width: shaped text, whose
// characters have no width of their own.
TCharRun SplitShaped(platform::HDC DC, const QString& Text) {
  std::vector<int> extents(std::size_t(Text.size()));
  DC->GetTextExtentExPointW(Text, 0, nullptr, extents.data(), nullptr);
  TCharRun run;
  int before = 0;
  for (qsizetype i = 0; i < Text.size(); i += run.Chars.back().size()) {
    run.Chars.push_back(CharAt(Text, i));
    const int end = extents[std::size_t(i + run.Chars.back().size() - 1)];
    run.Widths.push_back(end - before);
    before = end;
  }
  return run;
}

// The room that the first Blanks blanks met take beyond their width, walking from the first
// character (or from the last for right-aligned text): each takes an equal share of what is still
// free, so that the text fills Width. Widened marks the blanks that took a share (even of 0).
struct TShares {
  std::vector<int> Extra;
  std::vector<bool> Widened;
};

TShares BlankShares(const TCharRun& Run, int X, int Width, int Blanks, bool FromRight) {
  const int count = static_cast<int>(Run.Chars.size());
  TShares shares{std::vector<int>(std::size_t(count), 0), std::vector<bool>(std::size_t(count))};
  int rest = 0; // width of the characters not yet walked past
  for (int w : Run.Widths)
    rest += w;
  int cur = X;
  int widened = 0;
  for (int k = 0; k < count; ++k) {
    const int i = FromRight ? count - 1 - k : k;
    rest -= Run.Widths[i];
    cur += FromRight ? -Run.Widths[i] : Run.Widths[i];
    if (widened < Blanks && Run.Chars[i] == QStringView(u" ")) {
      const int free = Width - (FromRight ? X - cur : cur - X) - rest - 1;
      const int share = free / (Blanks - widened);
      cur += FromRight ? -share : share;
      shares.Extra[i] = share;
      shares.Widened[i] = true;
      ++widened;
    }
  }
  return shares;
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
  const std::uint32_t align = DC->GetTextAlign();
  const bool fromRight = align & platform::TA_RIGHT;
  DC->SetTextAlign(align | platform::TA_UPDATECP);
  DC->MoveToEx(X, Y);
  if (DC->RealizedFont().NeedsLayout(Text)) {
    // Shaped text is drawn whole, its blanks widened through the advances, so that its letters
    // stay joined and in their order.
    const TCharRun run = SplitShaped(DC, Text);
    const TShares shares = BlankShares(run, X, Width, blanks, fromRight);
    std::vector<int> dx(std::size_t(Text.size()), 0);
    qsizetype at = 0;
    for (std::size_t i = 0; i < run.Chars.size(); ++i) {
      dx[std::size_t(at)] = run.Widths[i] + shares.Extra[i];
      at += run.Chars[i].size();
    }
    DC->ExtTextOutW(X, Y, 0, nullptr, Text, dx.data());
    DC->SetTextAlign(align);
    return;
  }
  const TCharRun run = SplitChars(DC, Text);
  const TShares shares = BlankShares(run, X, Width, blanks, fromRight);
  const int count = static_cast<int>(run.Chars.size());
  int cur = X;
  for (int k = 0; k < count; ++k) {
    const int i = fromRight ? count - 1 - k : k;
    DC->TextOutW(cur, Y, run.Chars[i]); // drawn at the current position, which moves with it
    cur += fromRight ? -run.Widths[i] : run.Widths[i];
    if (shares.Widened[i]) {
      cur += fromRight ? -shares.Extra[i] : shares.Extra[i];
      DC->MoveToEx(cur, Y);
    }
  }
  DC->SetTextAlign(align);
}

} // namespace ryx
