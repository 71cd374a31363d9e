// The RTF writer: a document range back to RTF, paragraph by paragraph, run by run.
#include "platform/richedit/RtfWriter.h"

#include "platform/richedit/RtfReader.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace platform {

namespace {

// Character sets whose fonts read bytes as ASCII: ANSI (0) and the default (1).
constexpr int AnsiCharSet = 0;
constexpr int DefaultCharSet = 1;
// Half points a point; the line spacing of "\slmult1" counts 240 for single spacing.
constexpr double HalfPointsPerPoint = 2;
constexpr double SingleLineSpacing = 240;
constexpr double Percent = 100;
constexpr char16_t FirstPrintable = 0x20;
constexpr char16_t LastPrintable = 0x7E;

QByteArray Number(double Value) {
  return QByteArray::number(std::lround(Value));
}

class TWriter {
public:
  explicit TWriter(const QTextDocument& Document) : FDocument(Document) {}

  // Walks each block from the one holding From to the last one starting before To. end stops
  // before the paragraph mark, at position + length - 1. For example, a block at 10 of length 6
  // with range [12, 30) gives start 12 and end 15, and Whole false because 12 is not 10. The body
  // is built before the header because the font and colour tables fill only while the paragraphs
  // are written.
  QByteArray Write(int From, int To) {
    QByteArray body;
    for (QTextBlock block = FDocument.findBlock(From); block.isValid() && block.position() < To;
         block = block.next()) {
      const int start = std::max(From, block.position());
      const int end = std::min(To, block.position() + block.length() - 1);
      Paragraph(body, block, start, end, start == block.position());
    }
    QByteArray rtf = "{\\rtf1\\ansi\\deff0\\uc1{\\fonttbl";
    for (const auto& [font, index] : FFonts) {
      rtf +=
          "{\\f" + QByteArray::number(index) + "\\fcharset" + QByteArray::number(font.second) + ' ';
      Escape(rtf, font.first, AnsiCharSet);
      rtf += ";}";
    }
    // The empty first entry is colour 0, so the indices that ColorIndex hands out start at 1 and
    // match the table's order.
    rtf += "}{\\colortbl;";
    for (const QRgb color : FColors)
      rtf += "\\red" + QByteArray::number(qRed(color)) + "\\green" +
             QByteArray::number(qGreen(color)) + "\\blue" + QByteArray::number(qBlue(color)) + ';';
    rtf += "}\n";
    // The final brace closes the group opened by "{\rtf1".
    return rtf + body + '}';
  }

private:
  // Whole is false when the range starts inside the paragraph, so the first-line indent is written
  // as 0 and the written text continues a line as in the document.
  void Paragraph(QByteArray& Out, const QTextBlock& Block, int Start, int End, bool Whole) {
    const QTextBlockFormat bf = Block.blockFormat();
    Out += "\\pard";
    // Only the horizontal bits are compared; any other alignment, including plain left, is written
    // as "\ql".
    const Qt::Alignment align = bf.alignment() & Qt::AlignHorizontal_Mask;
    Out += align == Qt::AlignJustify   ? "\\qj"
           : align == Qt::AlignHCenter ? "\\qc"
           : align == Qt::AlignRight   ? "\\qr"
                                       : "\\ql";
    // Lengths are written unscaled, only rounded, since the block format already holds twips.
    Out += "\\li" + Number(bf.leftMargin()) + "\\ri" + Number(bf.rightMargin()) + "\\fi" +
           Number(Whole ? bf.textIndent() : 0) + "\\sb" + Number(bf.topMargin()) + "\\sa" +
           Number(bf.bottomMargin());
    // Proportional heights are percentages scaled to 240 for single spacing: 150 gives
    // "\sl360\slmult1". A fixed height is written negative and a minimum positive. Any other
    // height type writes no line spacing.
    switch (bf.lineHeightType()) {
    case QTextBlockFormat::ProportionalHeight:
      Out += "\\sl" + Number(bf.lineHeight() * SingleLineSpacing / Percent) + "\\slmult1";
      break;
    case QTextBlockFormat::MinimumHeight:
      Out += "\\sl" + Number(bf.lineHeight()) + "\\slmult0";
      break;
    case QTextBlockFormat::FixedHeight:
      Out += "\\sl" + Number(-bf.lineHeight()) + "\\slmult0";
      break;
    default:
      break;
    }
    // The tab's type word must come before its "\tx"; a left tab writes only "\tx".
    for (const QTextOption::Tab& tab : bf.tabPositions()) {
      if (tab.type == QTextOption::RightTab) Out += "\\tqr";
      if (tab.type == QTextOption::CenterTab) Out += "\\tqc";
      if (tab.type == QTextOption::DelimiterTab) Out += "\\tqdec";
      Out += "\\tx" + Number(tab.position);
    }
    Out += '\n';
    // Each fragment is clipped to [Start, End), and fragments entirely outside give a >= b and are
    // skipped. Each run gets its own group so its format ends with it.
    for (auto it = Block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const int a = std::max(fragment.position(), Start);
      const int b = std::min(fragment.position() + fragment.length(), End);
      if (a >= b) continue;
      const QTextCharFormat format = fragment.charFormat();
      Out += '{';
      const QByteArray words = Character(format);
      // A blank ends the last control word; with none it would be text.
      if (!words.isEmpty()) Out += words + ' ';
      Escape(Out, fragment.text().mid(a - fragment.position(), b - a), CharSetOf(format));
      Out += "}\n";
    }
    const bool pageBreak = (bf.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysAfter) != 0;
    // The mark's group carries the block's own character format, so an empty paragraph keeps its
    // height; "\page" stands in for "\par" when the block breaks the page after it.
    Out += '{' + Character(Block.charFormat()) + (pageBreak ? "\\page}\n" : "\\par}\n");
  }

  // The character set is read only when a face is set; without one, the run is written as if its
  // font reads ASCII.
  static int CharSetOf(const QTextCharFormat& Format) {
    return Format.hasProperty(RtfFaceName) ? Format.intProperty(RtfCharSet) : DefaultCharSet;
  }

  // The control words that give a group the properties Format sets.
  QByteArray Character(const QTextCharFormat& Format) {
    QByteArray out;
    if (Format.hasProperty(RtfFaceName)) {
      const auto key =
          std::make_pair(Format.property(RtfFaceName).toString(), Format.intProperty(RtfCharSet));
      // A repeated (face, character set) pair keeps its first index, and a new pair gets size + 1,
      // so the indices run 1, 2, 3 in order of first use.
      const int index = FFonts.try_emplace(key, int(FFonts.size()) + 1).first->second;
      out += "\\f" + QByteArray::number(index);
    }
    if (Format.hasProperty(QTextFormat::FontPointSize))
      out += "\\fs" + Number(Format.fontPointSize() * HalfPointsPerPoint);
    if (Format.hasProperty(QTextFormat::FontWeight))
      out += Format.fontWeight() >= QFont::DemiBold ? "\\b" : "\\b0";
    if (Format.hasProperty(QTextFormat::FontItalic)) out += Format.fontItalic() ? "\\i" : "\\i0";
    if (Format.hasProperty(QTextFormat::TextUnderlineStyle))
      out += Format.fontUnderline() ? "\\ul" : "\\ulnone";
    if (Format.hasProperty(QTextFormat::FontStrikeOut))
      out += Format.fontStrikeOut() ? "\\strike" : "\\strike0";
    if (Format.hasProperty(QTextFormat::ForegroundBrush))
      out += "\\cf" + QByteArray::number(ColorIndex(Format.foreground().color()));
    if (Format.hasProperty(QTextFormat::BackgroundBrush))
      out += "\\cb" + QByteArray::number(ColorIndex(Format.background().color()));
    // A shift of 0 writes nothing.
    if (Format.hasProperty(RtfVerticalShift)) {
      const int shift = Format.intProperty(RtfVerticalShift);
      if (shift > 0) out += "\\super";
      if (shift < 0) out += "\\sub";
    }
    return out;
  }

  // Searches linearly. rgb() drops alpha, so colours differing only in alpha share one index. The
  // returned index is the position plus 1, matching the table after its empty entry.
  int ColorIndex(const QColor& Color) {
    const QRgb rgb = Color.rgb();
    const auto it = std::find(FColors.begin(), FColors.end(), rgb);
    if (it != FColors.end()) return int(it - FColors.begin()) + 1;
    FColors.push_back(rgb);
    return int(FColors.size());
  }

  // Text as RTF: line breaks and tabs as control words, braces and backslashes escaped, the rest
  // as bytes where the font reads them as ASCII, else as Unicode escapes.
  static void Escape(QByteArray& Out, const QString& Text, int CharSet) {
    const bool ascii = CharSet == AnsiCharSet || CharSet == DefaultCharSet;
    for (const QChar c : Text) {
      const char16_t u = c.unicode();
      if (c == QChar::LineSeparator)
        Out += "\\line ";
      else if (u == u'\t')
        Out += "\\tab ";
      else if (u == u'\\' || u == u'{' || u == u'}')
        Out += QByteArray("\\") + char(u);
      else if (ascii && u >= FirstPrintable && u <= LastPrintable)
        Out += char(u);
      else
        Out += "\\u" + QByteArray::number(std::int16_t(u)) + '?';
    }
  }

  // Held by reference, so the writer must not outlive the document.
  const QTextDocument& FDocument;
  std::map<std::pair<QString, int>, int> FFonts; // (face, character set) -> index from 1
  std::vector<QRgb> FColors;                     // index - 1
};

} // namespace

// characterCount counts the final paragraph mark, so length excludes it, and To is clamped into
// [From, length].
QByteArray RtfOfRange(const QTextDocument& Document, int From, int To) {
  const int length = std::max(0, Document.characterCount() - 1);
  From = std::clamp(From, 0, length);
  To = std::clamp(To, From, length);
  if (From >= To) return {};
  const QTextBlock first = Document.findBlock(From);
  if (!first.isValid()) return {};
  // Starting on the mark of a paragraph with text gives nothing. For a block at 0 holding "ab"
  // (length 3), From 2 returns empty. An empty paragraph's mark is allowed because there From
  // equals the position.
  if (From == first.position() + first.length() - 1 && From != first.position()) return {};
  return TWriter(Document).Write(From, To);
}

} // namespace platform
