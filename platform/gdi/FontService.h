// The font service: turns a font description (LOGFONTW with its height already in device pixels)
// at a device resolution into a realised font with text metrics and whole-pixel advances. A
// string's width is the sum of its characters' advances, each rounded to a whole pixel from the
// unhinted outline at that size, so text laid out at one resolution replays the same (scaled) at
// another. Windows face names are mapped to installed metric-compatible families. The service is
// replaceable (tests install one with fixed metrics).
//
// Text that the realised font cannot show one glyph per character (a character it lacks, marks,
// right-to-left or Indic scripts, ...) is laid out by Qt's text layout instead: font fallback to
// the installed fonts, shaping and bidirectional order. Measuring and drawing both use that
// layout, so widths and ink agree.
#pragma once

#include "platform/gdi/GdiTypes.h"

#include <QGlyphRun>
#include <QList>
#include <QPainterPath>
#include <QRawFont>
#include <QString>
#include <QStringView>
#include <array>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace platform {

// A text laid out by the text layout at a realised font's size, in device pixels.
class TShapedText {
public:
  // Whole-pixel advance of the text (the horizontal scale of the font applied).
  int Width() const { return FWidth; }
  // One whole-pixel advance per UTF-16 unit, adding up to Width: a grapheme's share of the line
  // goes to its first unit.
  const std::vector<int>& Advances() const { return FAdvances; }
  // The glyphs in the fonts that hold them, positioned from the start of the baseline (y = 0),
  // before the horizontal scale.
  const QList<QGlyphRun>& Runs() const { return FRuns; }

  // A word (a run of characters between blanks) or a blank, where the layout put it: Left and
  // Width in pixels from the start of the line, before the horizontal scale.
  struct TSpan {
    qsizetype Start = 0;
    qsizetype End = 0;
    double Left = 0;
    double Width = 0;
    bool RightToLeft = false;
  };
  const std::vector<TSpan>& Spans() const { return FSpans; }

  // The glyphs as one outline, for devices that should get shapes rather than glyphs.
  const QPainterPath& Outline() const;
  // The characters in reading order, each in a font that holds it and stretched over its share of
  // its word's place, for devices that read glyphs back as characters one by one (PDF): Left and
  // Scale in pixels and as a factor of the glyph's own advance, before the horizontal scale.
  struct TReadingChar {
    QRawFont Font;
    quint32 Glyph = 0;
    double Left = 0;
    double Scale = 1;
  };
  const std::vector<TReadingChar>& ReadingChars() const;

private:
  friend class TRealizedFont;
  QString FText;
  int FWidth = 0;
  std::vector<int> FAdvances;
  QList<QGlyphRun> FRuns;
  std::vector<TSpan> FSpans;
  mutable std::once_flag FOutlineMade, FReadingMade;
  mutable QPainterPath FOutline;
  mutable std::vector<TReadingChar> FReading;
};

class TRealizedFont {
public:
  TRealizedFont() = default;
  virtual ~TRealizedFont() = default;
  TRealizedFont(const TRealizedFont&) = delete;
  TRealizedFont& operator=(const TRealizedFont&) = delete;

  // The description it was realised from (device pixels).
  const LOGFONTW& LogFont() const { return FLogFont; }
  // Device pixels.
  const TEXTMETRICW& Metrics() const { return FMetrics; }
  // The em height in device pixels (fractional for cell heights).
  double EmPixels() const { return FEmPixels; }
  // Horizontal stretch of the glyphs that a non-zero lfWidth asks for (1 = natural).
  double HorizontalScale() const { return FHorizontalScale; }

  // Whole-pixel advance of one character (a code point) in this font alone.
  virtual int Advance(char32_t Char) const = 0;
  // One advance per UTF-16 unit of Text into Out (a surrogate pair's advance goes to its first
  // unit, 0 to its second); answers their sum. Text that needs the text layout is measured by it.
  int Advances(QStringView Text, int* Out) const;
  int TextWidth(QStringView Text) const;

  // True when Text needs the text layout: a character this font lacks, or one that needs
  // shaping or bidirectional ordering.
  bool NeedsLayout(QStringView Text) const;
  // Text laid out with this font first and the installed fonts after it; the last texts asked
  // are kept. BlankExtra (device pixels, one per unit of Text, or empty) widens the blanks.
  std::shared_ptr<const TShapedText> Shaped(QStringView Text,
                                            std::span<const int> BlankExtra = {}) const;

  // Drawing: the outline font at EmPixels and the glyph of a character in it.
  virtual const QRawFont& RawFont() const = 0;
  virtual quint32 GlyphIndex(char32_t Char) const = 0;

  // Decoration lines in device pixels: underline top below the baseline, strikeout top above it.
  int UnderlinePosition() const { return FUnderlinePos; }
  int UnderlineThickness() const { return FUnderlineThickness; }
  int StrikeoutPosition() const { return FStrikeoutPos; }
  int StrikeoutThickness() const { return FStrikeoutThickness; }

protected:
  // A character outside Latin-1 that this font shows alone, one glyph for one code point.
  virtual bool SimpleWideChar(char32_t Char) const = 0;
  // Fills FLatinSimple from the glyphs of the first 256 characters.
  void SetLatinSimple(const std::array<quint32, 256>& Glyphs);

  QString FFamily; // the installed family the layout starts from
  std::array<bool, 256> FLatinSimple{};
  LOGFONTW FLogFont;
  TEXTMETRICW FMetrics;
  double FEmPixels = 0;
  double FHorizontalScale = 1;
  int FUnderlinePos = 1;
  int FUnderlineThickness = 1;
  int FStrikeoutPos = 1;
  int FStrikeoutThickness = 1;

private:
  bool SimpleChar(char32_t Char) const {
    return Char < FLatinSimple.size() ? FLatinSimple[Char] : SimpleWideChar(Char);
  }
  struct TShapedEntry {
    QString Text;
    std::vector<int> Extra;
    std::shared_ptr<const TShapedText> Shaped;
  };
  mutable std::mutex FShapedLock;
  mutable std::vector<TShapedEntry> FShapedCache;
  mutable std::size_t FNextShaped = 0;
};

class TFontService {
public:
  virtual ~TFontService() = default;
  // LogFont's lfHeight and lfWidth are device pixels; lfHeight 0 asks for the default size
  // (12 points at DpiY). Realised fonts are cached; the answer stays valid while held. A realised
  // font belongs to the thread that asked for it (Qt's font engines are the thread's): it draws
  // and lays out on that thread only, and not after that thread has ended.
  virtual std::shared_ptr<const TRealizedFont> Realize(const LOGFONTW& LogFont, int DpiY) = 0;
};

// The installed service (the outline service unless replaced).
TFontService& FontService();
// Installs Service (null: the outline service again) and answers the previous one. Contexts
// realise their fonts again afterwards.
std::unique_ptr<TFontService> SetFontService(std::unique_ptr<TFontService> Service);
// A number that stays the same while the fonts a context realised may still be used on the
// calling thread: it differs from thread to thread, and changes with a new service
// (SetFontService), when the application ends and when the thread's fonts are dropped. Contexts
// realise their font again when it changes.
std::uint64_t FontServiceGeneration();

// The default service: installed outline fonts, unhinted design metrics.
std::unique_ptr<TFontService> CreateOutlineFontService();

// The installed family used for a face name: Arial -> Liberation Sans, Times New Roman ->
// Liberation Serif, Courier New -> Liberation Mono, MS Sans Serif -> Liberation Sans,
// Tahoma/Verdana -> DejaVu Sans; an installed family stands for itself; anything else the default
// sans family.
QString ResolveFaceName(const QString& FaceName);

} // namespace platform
