// The RTF writer: a range written back and read again lays out and draws as the range does in
// the whole document (the same calls with the same arguments, fonts and colours), for formatted
// runs, paragraph properties, tabs, line and page breaks, empty paragraphs and text beyond
// ASCII, from a paragraph's start and from inside one.
#include "platform/richedit/RtfWriter.h"

#include "platform/richedit/RichEdit.h"

#include "platform/gdi/RecordingDC.h"
#include "platform/graphics/GraphicsObjects.h"

#include <QTextBlock>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

using platform::TFormatRange;
using platform::TRichEdit;

constexpr int Inch = 1440; // twips

// Every drawing call of [First, Last) of Edit drawn from the top of a column Width twips wide,
// as readable lines.
QStringList Drawn(TRichEdit& Edit, int First, int Last, int Width = 2 * Inch) {
  platform::TRecordingDC dc(
      platform::TDeviceCaps::Raster(8 * Inch, 11 * Inch, Inch, Inch, platform::DT_RASPRINTER));
  TFormatRange range;
  range.hdc = range.hdcTarget = &dc;
  range.rc = range.rcPage = platform::TRect{0, 0, Width, 10 * Inch};
  range.chrg.cpMin = First;
  range.chrg.cpMax = Last;
  range.AtLeastOneLine = true;
  Edit.FormatRange(nullptr, false);
  Edit.FormatRange(&range, true);
  QStringList calls;
  for (const platform::TDcRecord& r : dc.DrawRecords())
    calls << r.ToString();
  return calls;
}

const char* const Documents[] = {
    // Fonts, sizes, styles, colours, super- and subscript; a font table not numbered from 0.
    "{\\rtf1\\ansi\\deff3{\\fonttbl{\\f3\\fswiss Arial;}{\\f7\\froman\\fcharset0 Times New Roman;}}"
    "{\\colortbl;\\red200\\green0\\blue0;\\red0\\green0\\blue180;}\\f3\\fs24 "
    "Plain words, {\\b bold \\i and italic}, {\\ul underlined}, {\\strike struck}, "
    "{\\f7\\fs32 larger Times}, {\\cf1 red} on {\\cb2 blue}, x{\\super 2} and H{\\sub 2}O. "
    "Enough words follow to wrap the paragraph over a few lines of the column.\\par "
    "\\pard\\qc Centred second paragraph, also long enough to wrap once or twice here.\\par "
    "\\pard\\qj\\li360\\ri240\\fi-240\\sb120\\sa240\\sl360\\slmult1 Justified with indents "
    "and spacing: a hanging first line and more words to stretch over the lines.\\par}",
    // Tabs of each kind, a line break, a page break, empty paragraphs and fixed line spacing.
    "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 \\tqr\\tx2000\\tqc\\tx1200\\tx400 "
    "a\\tab b\\tab c\\tab d\\line second line of the first paragraph\\par\\par "
    "\\pard\\sl-300 fixed spacing and then a page break\\page after the break\\par "
    "{\\fs40\\par}last}",
    // Text beyond ASCII, braces and backslashes, a symbol font.
    "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset2 Symbol;}}\\f0 "
    "Gr\\u252?\\u223?e, \\u8364? and \\u955?, braces \\{ \\} and a backslash \\\\ "
    "{\\f1 abc} \\u-10179?\\u-8704? end.\\par}",
};

TEST(RtfWriter, ARangeWrittenAndReadAgainDrawsAsInTheWholeDocument) {
  for (const char* rtf : Documents) {
    SCOPED_TRACE(rtf);
    platform::TComponentPtr<TRichEdit> whole{platform::TComponent::Create<TRichEdit>(nullptr)};
    whole->LoadFromBytes(rtf);
    const int length = whole->GetTextLength();
    ASSERT_GT(length, 40);
    const QTextDocument& document = whole->Document();
    // From the start, from each paragraph's start and from inside each paragraph, to the end
    // and to a point inside the text.
    std::vector<int> starts{0};
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next())
      if (b.position() < length) starts.insert(starts.end(), {b.position(), b.position() + 5});
    for (const int first : starts) {
      for (const int last : {length, first + (length - first) / 2}) {
        if (first >= last) continue;
        SCOPED_TRACE(QStringLiteral("%1..%2").arg(first).arg(last).toStdString());
        const QByteArray part = platform::RtfOfRange(document, first, last);
        ASSERT_FALSE(part.isEmpty());
        platform::TComponentPtr<TRichEdit> read{platform::TComponent::Create<TRichEdit>(nullptr)};
        read->LoadFromBytes(part);
        EXPECT_EQ(read->GetTextRange(0, last - first), whole->GetTextRange(first, last));
        const QStringList expected = Drawn(*whole, first, last);
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_EQ(Drawn(*read, 0, last - first).join('\n').toStdString(),
                  expected.join('\n').toStdString());
      }
    }
  }
}

TEST(RtfWriter, PagesMeasuredInTheWholeTextDrawTheSameFromTheirOwnRtf) {
  // As a label prints a long text: each page measured from where the last one ended, to the
  // end of the text, then its characters drawn; plain text and RTF, default attributes set.
  QByteArray plain;
  for (int i = 1; i <= 60; ++i)
    plain += "Sentence " + QByteArray::number(i) + " goes on for the five of us; returned ahead. ";
  plain += "\r\nA second paragraph.\r\n\r\nAnd a third after an empty one.";
  for (const QByteArray& text : {plain, QByteArray(Documents[0]), QByteArray(Documents[1])}) {
    platform::TComponentPtr<TRichEdit> whole{platform::TComponent::Create<TRichEdit>(nullptr)};
    platform::TFont font;
    font.SetName(QStringLiteral("Times New Roman"));
    font.SetSize(9);
    whole->SetDefaultAttributes(font);
    whole->LoadFromBytes(text);
    const int length = whole->GetTextLength();
    int pages = 0;
    for (int first = 0; first < length; ++pages) {
      SCOPED_TRACE(first);
      TFormatRange measure;
      measure.rc = measure.rcPage = platform::TRect{0, 0, 5 * Inch, Inch / 2};
      measure.chrg.cpMin = first;
      measure.AtLeastOneLine = true;
      whole->FormatRange(nullptr, false);
      const int next = whole->FormatRange(&measure, false);
      ASSERT_GT(next, first);
      platform::TComponentPtr<TRichEdit> read{platform::TComponent::Create<TRichEdit>(nullptr)};
      read->SetDefaultAttributes(font);
      read->LoadFromBytes(platform::RtfOfRange(whole->Document(), first, next));
      EXPECT_EQ(Drawn(*read, 0, next - first, 5 * Inch).join('\n').toStdString(),
                Drawn(*whole, first, next, 5 * Inch).join('\n').toStdString());
      first = next;
    }
    EXPECT_GT(pages, 2);
  }
}

TEST(RtfWriter, NothingIsWrittenForAnEmptyRangeOrOneStartingOnAParagraphsMark) {
  platform::TComponentPtr<TRichEdit> edit{platform::TComponent::Create<TRichEdit>(nullptr)};
  edit->LoadFromBytes("{\\rtf1 abc\\par\\par def}");
  const QTextDocument& document = edit->Document();
  EXPECT_TRUE(platform::RtfOfRange(document, 2, 2).isEmpty());
  EXPECT_TRUE(platform::RtfOfRange(document, 3, 6).isEmpty()); // the mark after "abc"
  // An empty paragraph starts on its own mark: it is written, as an empty line.
  EXPECT_FALSE(platform::RtfOfRange(document, 4, 6).isEmpty());
}

} // namespace
