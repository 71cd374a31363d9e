// The RTF writer of the rich-edit control: a range of a document read by the RTF reader, written
// back as RTF that the reader turns into the same paragraphs with the same formats, so that the
// range lays out and draws as it does in the whole document.
//
// What is written is what the reader keeps (RtfReader.h): per character the face and character
// set (a font table numbered from 1, with "\deff0" naming no font, so that characters without a
// face keep none), point size, weight, italic, underline, strike-out, text and background colour
// (a colour table from index 1) and superscript or subscript, each only where the format sets it
// (the control's default attributes fill the rest, as in the document); per paragraph the
// alignment, indents, space before and after, line spacing, tab stops and a page break after it.
// Every paragraph ends with "\par" (or "\page"); its mark's format is that of the group around
// it, so that the paragraph's own character format (the height of an empty line) is kept. Text is
// written as printable ASCII where its font reads bytes as ASCII, else as "\uN?".
#pragma once

#include <QByteArray>

class QTextDocument;

namespace platform {

// The characters [From, To) of Document (positions as RtfReader.h counts them) as RTF whose
// characters [0, To - From) lay out and draw as they do in Document when laid out from From:
// the paragraphs the range touches, the first from From on (a range that starts inside a
// paragraph continues it: its first line takes no first-line indent), the last up to To.
// Answers an empty array when the range is empty or starts on the mark that ends a paragraph
// with text (no range laid out from there can be written this way).
QByteArray RtfOfRange(const QTextDocument& Document, int From, int To);

} // namespace platform
