// TRichEdit: the rich-edit control's stand-in. It holds rich text read by our RTF reader into a
// QTextDocument and offers what the system asks of a rich-edit control: loading a stream, the
// text length, default character attributes, and the format-range operation that measures how
// many characters of a range fit into a rectangle (and how tall they are) or draws them on a
// device context.
//
// Layout works at a fixed reference resolution of one twip (1440 per inch), independent of any
// device: fonts are sized in twips and laid out by Qt's text layout with design metrics, so the
// same text breaks at the same places on screen, in a page file and on paper, and measuring
// needs no printer. Drawing converts twips to the logical units of the context with its
// LOGPIXELSX/Y and emits one ExtTextOutW per run of equal formatting, with the advances of the
// layout, so every device (and the recording context of tests) sees the same positions.
//
// Positions are the document's: UTF-16 code units, a paragraph mark counts 1. The text length
// leaves out the mark that ends the last paragraph.
#pragma once

#include "platform/forms/Controls.h"
#include "platform/gdi/GdiTypes.h"

#include <QString>
#include <memory>

class QTextDocument;

namespace platform {

class TFont;
class TStream;

// A character range: cpMax -1 means to the end of the text.
struct TCharRange {
  int cpMin = 0;
  int cpMax = -1;
};

// The arguments of a format-range call. rc and rcPage are in twips in the logical coordinates
// of hdc (converted with its LOGPIXELSX/Y); hdc is only needed for drawing. On return rc.Bottom
// holds the bottom of the last line laid out (rc.Top - 1 when none was).
struct TFormatRange {
  HDC hdc = nullptr;
  HDC hdcTarget = nullptr;
  TRect rc;
  TRect rcPage;
  TCharRange chrg;
  // Take the range's first line even when it is taller than rc (so that a caller starting on
  // an empty page always makes progress); otherwise only lines that fit are taken.
  bool AtLeastOneLine = false;
};

class TRichEdit : public TWinControl {
  RYX_CLASS(TRichEdit, TWinControl)
public:
  explicit TRichEdit(TComponent* AOwner);
  ~TRichEdit() override;

  // Replaces the text with the stream's bytes from its position to its end, read as RTF (plain
  // text when they are no RTF). Leaves the stream at its end.
  void LoadFromStream(TStream& Stream);
  // Replaces the text with RTF (or plain text) bytes.
  void LoadFromBytes(QByteArrayView Data);
  void Clear();

  // Characters of the text (the final paragraph mark left out).
  int GetTextLength() const;
  // The text of [First, Last) with paragraph marks as "\r" and line breaks as "\v"; Last -1
  // means to the end.
  QString GetTextRange(int First, int Last) const;

  // The attributes of characters whose format does not set them: face, size, colour and
  // style. A new control has the platform font's defaults.
  void SetDefaultAttributes(const TFont& Font);

  // Measures (Render false) or draws (Render true, on Range->hdc) the characters of
  // Range->chrg from its start while their lines fit into Range->rc; answers the first
  // character not laid out. A null Range clears the format cache.
  int FormatRange(TFormatRange* Range, bool Render);

  // Characters and tabs of a paragraph laid out at a time (8192 and 8; at least 1 each): a long
  // paragraph is laid out a window at a time, each window's last line (which may end otherwise
  // in the whole paragraph) laid out again at the start of the next, so that measuring a page
  // costs the page and not the rest of the paragraph. The lines are those of the whole
  // paragraph.
  void SetLayoutWindow(int Characters, int Tabs);

  QTextDocument& Document() const;

private:
  class TLayout;
  std::unique_ptr<QTextDocument> FDocument;
  std::unique_ptr<TLayout> FLayout;
};

} // namespace platform
