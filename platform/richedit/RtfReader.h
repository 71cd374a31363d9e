// The RTF reader of the rich-edit control: turns RTF bytes into a QTextDocument, one block per
// paragraph, with the character and paragraph formatting that the control lays out.
//
// Positions are the document's: UTF-16 code units, a paragraph mark counts 1. Character formats
// hold only the properties the RTF sets (so the control's default attributes fill the rest):
// face name and character set (RtfFaceName, RtfCharSet), point size, weight, italic, underline,
// strike-out, text and background colour, and RtfVerticalShift for superscript (+1) and
// subscript (-1). Block formats hold alignment, indents (left, right, first line), space before
// and after, line spacing, tab stops and a page break after the paragraph; every length is in
// twips (1440 an inch).
//
// Reading never fails: malformed RTF (unbalanced braces, truncated input, unknown or oversized
// control words, huge numbers, deep nesting) gives the text that could be read. Groups nested
// deeper than MaxGroupDepth share the state of the deepest one. Bytes that do not start with
// "{\rtf" are read as plain text instead (ReadPlainText). UTF-16 text (Utf16Text) that starts
// with "{\rtf" is read as the RTF it holds.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QTextFormat>
#include <optional>

class QTextDocument;

namespace platform {

// Character-format properties of our own (QTextFormat user properties).
inline constexpr int RtfFaceName = QTextFormat::UserProperty + 1;      // QString
inline constexpr int RtfCharSet = QTextFormat::UserProperty + 2;       // int, LOGFONT charset
inline constexpr int RtfVerticalShift = QTextFormat::UserProperty + 3; // +1 super, -1 sub

// Groups deeper than this share the deepest group's state.
inline constexpr int MaxRtfGroupDepth = 512;

// True when Data starts (after blanks and line breaks) with "{\rtf".
bool IsRtf(QByteArrayView Data);

// Data as UTF-16 text: after a byte-order mark, or little-endian without one when its first two
// characters are ASCII (a zero high byte each); nothing when Data is no such text.
std::optional<QString> Utf16Text(QByteArrayView Data);

// Replaces the content of Document with the RTF in Data (or its plain text when Data is no
// RTF), in one edit; the document keeps no undo steps.
void ReadRtf(QByteArrayView Data, QTextDocument& Document);

// Replaces the content of Document with Data as plain text: a byte-order mark selects UTF-8 or
// UTF-16, text without one is UTF-8 when valid, else Windows-1252; CR LF, LF and a lone CR end
// paragraphs; a form feed ends a paragraph and breaks the page after it.
void ReadPlainText(QByteArrayView Data, QTextDocument& Document);

// The Windows code page of a LOGFONT character set (0 for the document's code page).
int CodePageOfCharSet(int CharSet);

} // namespace platform
