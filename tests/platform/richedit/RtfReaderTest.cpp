// The RTF reader: text, character and paragraph formats, destinations, code pages, tables and
// bullets, plain-text input, and malformed input read as far as it goes.
#include "platform/richedit/RtfReader.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

using platform::ReadRtf;

// The document's text with paragraph marks as "\r" and line breaks as "\v" (the last paragraph's
// mark left out).
QString Text(const QTextDocument& Doc) {
  QString text;
  // Puts a mark before each block except the first, so the last paragraph's mark never shows. For
  // example, "a\par b\par" gives blocks "a", "b" and an empty one, which join to "a\rb\r".
  for (QTextBlock b = Doc.begin(); b.isValid(); b = b.next()) {
    if (b != Doc.begin()) text += QLatin1Char('\r');
    text += b.text();
  }
  // QTextDocument keeps a line break inside a paragraph as U+2028. Turning it into "\v" lets the
  // expected strings use the same "\v" that GetTextLength and GetTextRange give for \line.
  return text.replace(QChar::LineSeparator, QLatin1Char('\v'));
}

QString Read(QByteArrayView Rtf) {
  // Each read gets a new document, so no text or format from an earlier case carries into the
  // next.
  QTextDocument doc;
  ReadRtf(Rtf, doc);
  return Text(doc);
}

// The format of the character at Pos.
QTextCharFormat FormatAt(QTextDocument& Doc, int Pos) {
  QTextCursor cursor(&Doc);
  // QTextCursor::charFormat gives the format of the character before the cursor, so the cursor
  // goes one past Pos. Pos 0 puts it at 1 and gives the first character's format.
  cursor.setPosition(Pos + 1);
  return cursor.charFormat();
}

// Name is passed to SCOPED_TRACE, so a failing expectation reports which construct broke.
struct TTextCase {
  const char* Name;
  QByteArray Rtf;
  QString Expected;
};

TEST(RtfReader, ReadsTheTextOfEachConstruct) {
  const TTextCase cases[] = {
      {"words", "{\\rtf1 Hello world}", QStringLiteral("Hello world")},
      {"paragraphs", "{\\rtf1 a\\par b\\par}", QStringLiteral("a\rb\r")},
      {"line breaks and tabs", "{\\rtf1 a\\line b\\tab c\td}", QStringLiteral("a\vb\tc\td")},
      {"raw line ends are ignored", "{\\rtf1 a\r\nb\nc}", QStringLiteral("abc")},
      {"escaped characters", "{\\rtf1 \\{x\\} \\\\ y}", QStringLiteral("{x} \\ y")},
      {"hex in the ANSI code page", "{\\rtf1\\ansi caf\\'e9 \\'80}",
       QStringLiteral("caf\u00e9 \u20ac")},
      {"document code page", "{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8}",
       QStringLiteral("\u041f\u0440\u0438")},
      {"code page of the font's character set",
       "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset204 Arial Cyr;}}\\f1 \\'cf\\f0 \\'e9}",
       QStringLiteral("\u041f\u00e9")},
      {"double-byte code page", "{\\rtf1{\\fonttbl{\\f0\\fcharset128 MS Gothic;}}\\f0 \\'93\\'fa}",
       QStringLiteral("\u65e5")},
      {"unicode with one fallback", "{\\rtf1 \\u8364?x}", QStringLiteral("\u20acx")},
      {"unicode with two fallback bytes", "{\\rtf1\\uc2 \\u8364\\'80\\'81y}",
       QStringLiteral("\u20acy")},
      {"unicode without fallback", "{\\rtf1\\uc0\\u8364 z}", QStringLiteral("\u20acz")},
      {"negative unicode", "{\\rtf1 \\u-3913?}", QStringLiteral("\uf0b7")},
      {"fallback count is group-scoped", "{\\rtf1{\\uc2 a}\\u8364?b}", QStringLiteral("a\u20acb")},
      {"skipped destinations",
       "{\\rtf1{\\*\\unknown hidden}{\\info{\\title T}}{\\stylesheet{\\s0 Normal;}}"
       "A{\\pict\\wmetafile8 0123abcd}B{\\header H}{\\footnote F}}",
       QStringLiteral("AB")},
      {"binary data is skipped whole", "{\\rtf1{\\*\\blob\\bin3 {}}}D}", QStringLiteral("D")},
      {"field result only", "{\\rtf1{\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt link}}}",
       QStringLiteral("link")},
      {"hidden text", "{\\rtf1 a{\\v secret}b}", QStringLiteral("ab")},
      {"special characters",
       "{\\rtf1 \\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote\\~\\_\\-}",
       QStringLiteral("\u2014\u2013\u2022\u2018\u2019\u201c\u201d\u00a0\u2011")},
      {"page break ends the paragraph", "{\\rtf1 a\\page b}", QStringLiteral("a\rb")},
      {"table row as tab-separated paragraph",
       "{\\rtf1\\trowd\\cellx1000\\cellx2000\\cellx3000\\intbl a\\cell\\cell c\\cell\\row d\\par}",
       QStringLiteral("a\t\tc\rd\r")},
      {"paragraphs inside a cell become lines",
       "{\\rtf1\\trowd\\cellx1000\\cellx2000{\\pard\\intbl a\\par b\\par}\\cell{\\pard\\intbl "
       "c\\par}\\cell\\row}",
       QStringLiteral("a\vb\tc\r")},
      {"bullet text carried by the paragraph",
       "{\\rtf1{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}x\\par}",
       QStringLiteral("\u00b7\tx\r")},
      {"legacy bullets without their text",
       "{\\rtf1{\\*\\pn\\pnlvlblt{\\pntxtb -}}a\\par b\\par\\pard c}",
       QStringLiteral("-\ta\r-\tb\rc")},
      {"legacy numbering", "{\\rtf1{\\*\\pn\\pnlvlbody\\pndec\\pnstart3{\\pntxta .}}a\\par b\\par}",
       QStringLiteral("3.\ta\r4.\tb\r")},
      {"list text of list paragraphs", "{\\rtf1{\\listtext 1.\\tab}one\\par}",
       QStringLiteral("1.\tone\r")},
      {"plain text", "plain\r\ntext\nend", QStringLiteral("plain\rtext\rend")},
      {"plain UTF-8", "caf\xc3\xa9", QStringLiteral("caf\u00e9")},
      {"plain Windows-1252", "caf\xe9", QStringLiteral("caf\u00e9")},
  };
  for (const TTextCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // EXPECT_EQ rather than ASSERT_EQ, so every case is checked even after one fails.
    EXPECT_EQ(Read(c.Rtf), c.Expected);
  }
}

TEST(RtfReader, MalformedInputGivesTheTextThatCouldBeRead) {
  // 100000 nested groups around one character. Only "x" may come out, whatever the nesting depth.
  const QByteArray deep = "{\\rtf1 " + QByteArray(100000, '{') + "x" + QByteArray(100000, '}');
  // A control word of 100000 letters. The expected "ab" shows that the word and the space that
  // ends it are dropped, and the reading goes on after them.
  const QByteArray longWord = "{\\rtf1 a\\" + QByteArray(100000, 'q') + " b}";
  const TTextCase cases[] = {
      {"unclosed groups", "{\\rtf1 abc{\\b def", QStringLiteral("abcdef")},
      {"too many closing braces", "{\\rtf1 a}}}b}", QStringLiteral("ab")},
      {"deep nesting", deep, QStringLiteral("x")},
      {"a huge font size", "{\\rtf1\\fs99999999999999999999 a}", QStringLiteral("a")},
      {"a huge binary length", "{\\rtf1 a\\bin999999999 zzz}", QStringLiteral("a")},
      {"a negative binary length", "{\\rtf1 a\\bin-5 b}", QStringLiteral("ab")},
      {"truncated hex", "{\\rtf1 x\\'4", QStringLiteral("x")},
      {"truncated control word", "{\\rtf1 x\\", QStringLiteral("x")},
      {"truncated unicode", "{\\rtf1 x\\u", QStringLiteral("x")},
      {"an endless control word", longWord, QStringLiteral("ab")},
      {"document structure characters", "{\\rtf1 a\\u64976?\\u65532?b\\u8233?c}",
       QStringLiteral("a\ufffd\ufffdb\vc")},
      {"colour and font references out of range", "{\\rtf1\\cf99\\f42\\highlight-3 t}",
       QStringLiteral("t")},
  };
  for (const TTextCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Read(c.Rtf), c.Expected);
  }
}

TEST(RtfReader, KeepsOnlyTheCharacterFormatsTheTextSets) {
  QTextDocument doc;
  // One group per character, so each character of the text sits at its own position, from n at 0
  // to a at 12.
  ReadRtf("{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset238 Courier New;}}"
          "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
          "\\f0\\fs20 n{\\b b}{\\i i}{\\ul u\\ulnone x}{\\strike s}{\\cf1 r}{\\highlight2 h}"
          "{\\f1\\fs30 c}{\\super p}{\\sub q}{\\b\\plain z}{\\cf0 a}}",
          doc);
  // ASSERT stops the test here if the text differs, since every FormatAt index below depends on
  // this exact order.
  ASSERT_EQ(Text(doc), QStringLiteral("nbiuxsrhcpqza"));
  const QTextCharFormat n = FormatAt(doc, 0);
  EXPECT_EQ(n.property(platform::RtfFaceName).toString(), QStringLiteral("Arial"));
  // \fs counts half-points: \fs20 gives 10 points, and \fs30 below gives 15.
  EXPECT_EQ(n.fontPointSize(), 10);
  // Only properties the RTF sets are stored. Weight and colour are never set for "n", so they are
  // absent rather than set to normal or black.
  EXPECT_FALSE(n.hasProperty(QTextFormat::FontWeight));
  EXPECT_FALSE(n.hasProperty(QTextFormat::ForegroundBrush));
  EXPECT_EQ(FormatAt(doc, 1).fontWeight(), QFont::Bold);
  EXPECT_TRUE(FormatAt(doc, 2).fontItalic());
  EXPECT_TRUE(FormatAt(doc, 3).fontUnderline());
  EXPECT_FALSE(FormatAt(doc, 4).fontUnderline());
  EXPECT_TRUE(FormatAt(doc, 4).hasProperty(QTextFormat::TextUnderlineStyle));
  EXPECT_TRUE(FormatAt(doc, 5).fontStrikeOut());
  EXPECT_EQ(FormatAt(doc, 6).foreground().color(), QColor(255, 0, 0));
  EXPECT_EQ(FormatAt(doc, 7).background().color(), QColor(0, 0, 255));
  const QTextCharFormat c = FormatAt(doc, 8);
  EXPECT_EQ(c.property(platform::RtfFaceName).toString(), QStringLiteral("Courier New"));
  // The character set comes from \fcharset238 in f1's font-table entry, not from the text itself.
  EXPECT_EQ(c.intProperty(platform::RtfCharSet), 238);
  EXPECT_EQ(c.fontPointSize(), 15);
  // \super is stored as +1 and \sub as -1 in RtfVerticalShift.
  EXPECT_EQ(FormatAt(doc, 9).intProperty(platform::RtfVerticalShift), 1);
  EXPECT_EQ(FormatAt(doc, 10).intProperty(platform::RtfVerticalShift), -1);
  // \plain drops everything, the default font's face comes back (\deff 0).
  const QTextCharFormat z = FormatAt(doc, 11);
  EXPECT_FALSE(z.hasProperty(QTextFormat::FontWeight));
  EXPECT_FALSE(z.hasProperty(QTextFormat::FontPointSize));
  EXPECT_EQ(z.property(platform::RtfFaceName).toString(), QStringLiteral("Arial"));
  // Colour 0 is the automatic colour.
  EXPECT_FALSE(FormatAt(doc, 12).hasProperty(QTextFormat::ForegroundBrush));
}

TEST(RtfReader, ParagraphFormatsInTwips) {
  QTextDocument doc;
  // Lengths stay in twips with no conversion, so \li720 reads back as 720.
  ReadRtf("{\\rtf1\\pard\\qc\\li720\\ri360\\fi-360\\sb120\\sa240\\sl-300\\tx1440\\tqr\\tx5000"
          "\\tqc\\tx3000 a\\par\\pard\\qj\\sl360\\slmult1 b\\par\\qr\\sl300\\slmult0 c\\page d}",
          doc);
  const QTextBlock a = doc.begin();
  const QTextBlockFormat fa = a.blockFormat();
  EXPECT_EQ(fa.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
  EXPECT_EQ(fa.leftMargin(), 720);
  EXPECT_EQ(fa.rightMargin(), 360);
  EXPECT_EQ(fa.textIndent(), -360);
  EXPECT_EQ(fa.topMargin(), 120);
  EXPECT_EQ(fa.bottomMargin(), 240);
  // A negative \sl gives an exact line height of its absolute value: -300 gives FixedHeight 300.
  EXPECT_EQ(fa.lineHeightType(), QTextBlockFormat::FixedHeight);
  EXPECT_EQ(fa.lineHeight(), 300);
  // The stops are read as 1440, 5000, 3000 but come back sorted by position. Each \tqr or \tqc
  // applies to the next \tx only.
  const QList<QTextOption::Tab> tabs = fa.tabPositions();
  ASSERT_EQ(tabs.size(), 3);
  EXPECT_EQ(tabs[0].position, 1440);
  EXPECT_EQ(tabs[0].type, QTextOption::LeftTab);
  EXPECT_EQ(tabs[1].position, 3000);
  EXPECT_EQ(tabs[1].type, QTextOption::CenterTab);
  EXPECT_EQ(tabs[2].position, 5000);
  EXPECT_EQ(tabs[2].type, QTextOption::RightTab);

  const QTextBlockFormat fb = a.next().blockFormat();
  EXPECT_EQ(fb.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignJustify);
  // \pard resets the indents and clears the tab stops of the paragraph before.
  EXPECT_EQ(fb.leftMargin(), 0);
  EXPECT_TRUE(fb.tabPositions().isEmpty());
  EXPECT_EQ(fb.lineHeightType(), QTextBlockFormat::ProportionalHeight);
  // \slmult1 makes \sl a multiple of single spacing at 240: 360 / 240 = 1.5, which gives 150
  // percent.
  EXPECT_EQ(fb.lineHeight(), 150);

  const QTextBlockFormat fc = a.next().next().blockFormat();
  EXPECT_EQ(fc.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
  // Paragraph c has no \pard. A positive \sl with \slmult0 gives a minimum height of 300.
  EXPECT_EQ(fc.lineHeightType(), QTextBlockFormat::MinimumHeight);
  EXPECT_EQ(fc.lineHeight(), 300);
  // \page sets a break after paragraph c, and the break does not carry over into d, the paragraph
  // it starts.
  EXPECT_TRUE(fc.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysAfter);
  EXPECT_FALSE(doc.lastBlock().blockFormat().pageBreakPolicy() &
               QTextFormat::PageBreak_AlwaysAfter);
}

TEST(RtfReader, TableRowsGetTabStopsAtTheirCellEdges) {
  QTextDocument doc;
  ReadRtf("{\\rtf1\\trowd\\cellx1500\\cellx4000\\cellx6000\\intbl a\\cell b\\cell c\\cell\\row}",
          doc);
  // Three cells give two stops, at the right edges of the first two cells. The last edge, 6000,
  // has no cell after it, so it gets no stop.
  const QList<QTextOption::Tab> tabs = doc.begin().blockFormat().tabPositions();
  ASSERT_EQ(tabs.size(), 2);
  EXPECT_EQ(tabs[0].position, 1500);
  EXPECT_EQ(tabs[1].position, 4000);
}

TEST(RtfReader, RecognisesRtfByItsHeader) {
  EXPECT_TRUE(platform::IsRtf("{\\rtf1 x}"));
  // Whitespace, including line ends, may come before the header.
  EXPECT_TRUE(platform::IsRtf(" \r\n{\\rtf"));
  // "{\rt" is too short to hold the whole "{\rtf" header, so it is not RTF.
  EXPECT_FALSE(platform::IsRtf("{\\rt"));
  EXPECT_FALSE(platform::IsRtf("rtf"));
  EXPECT_FALSE(platform::IsRtf(""));
}

// Text as the bytes of a string value: UTF-16, little-endian, no byte-order mark.
QByteArray Utf16(const QString& Text) {
  // Copies two bytes per UTF-16 code unit straight from the string's buffer, with no byte-order
  // mark added.
  return QByteArray(reinterpret_cast<const char*>(Text.utf16()), Text.size() * 2);
}

TEST(RtfReader, RtfHeldAsUtf16TextIsReadAsRichText) {
  QTextDocument doc;
  ReadRtf(Utf16(QStringLiteral("{\\rtf1\\ansi {\\b Bold} caf\u00e9 \u20ac\\par next}")), doc);
  EXPECT_EQ(Text(doc), QStringLiteral("Bold caf\u00e9 \u20ac\rnext"));
  // Position 0 is the bold "B". Position 5 is the "c" of "café", which lies outside the \b group
  // and has no weight.
  EXPECT_EQ(FormatAt(doc, 0).fontWeight(), QFont::Bold);
  EXPECT_FALSE(FormatAt(doc, 5).hasProperty(QTextFormat::FontWeight));

  // With a byte-order mark, big-endian too; plain UTF-16 text stays plain text.
  QByteArray be("\xFE\xFF");
  for (const QChar c : QStringLiteral("{\\rtf1 x}"))
    be += char(c.unicode() >> 8), be += char(c.unicode() & 0xFF);
  EXPECT_EQ(Read(be), QStringLiteral("x"));
  // UTF-16 text without an RTF header stays plain text: the braces are kept, and "\r\n" becomes
  // one paragraph break.
  EXPECT_EQ(Read(Utf16(QStringLiteral("plain {text}\r\nline"))),
            QStringLiteral("plain {text}\rline"));
  // Bytes that only look like UTF-16 for one character are read as they are.
  EXPECT_EQ(Read(QByteArray("a\0b", 3)).size(), 3);
}

} // namespace
