// The RTF document writer of a report whose page prints as rich text: bands write their labels as
// tab-separated paragraphs into a body collected aside, and freeing the writer writes the
// document (the font table must precede the body and is complete only at the end). The body is
// held as the pages of a run are (TRyxStream: its most recent part in memory, the rest in an
// unnamed temporary file), and the document as a whole, font table and page settings included,
// holds at most RyxMaximumStreamSize bytes: a write past them raises EWriteError with
// RyxRtfSizeMessage, and the writer then leaves its file as it was created (empty).
//
// Document layout, written in this order when the writer is freed:
//   {\rtf1\ansi {\fonttbl <one entry a font, e.g. {\f1\fswiss\fcharset0\fprq2 Arial;}>}
//   paper (\paperw \paperh \psz, in twips, 1440 an inch), margins (\margl \margr \margt \margb),
//   \landscape when landscape, a blank, then the body, closed by "}" for every open group and one
//   more for the document's outer group.
// The body: "\pard\plain " and the first font's selection (\f1\fs<half points>), then per band
// row a paragraph that starts the same way ("\pard", " \page" or a border when asked, "\plain "
// and the first font's plain selection), its tab stops (\tx, \tqc, \tqr), its cells (\tab and a
// font group "{\fN\fsS[\b][\i][\ul] text" for each change of font) and "\par".
// Control words are written as they are; label text goes through TextOut, which escapes "\", "{"
// and "}" and writes characters outside Windows-1252 as \uN? (characters 128-255 of the code page
// as \'hh), so any text keeps the document well-formed.
#pragma once

#include "platform/rtl/Object.h"
#include "platform/rtl/TypeInfo.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {
class TFont;
class TStream;
class TMemoryStream;
} // namespace platform

namespace ryx {

class TJexPageSetup;
class TRyxStream;

RYX_ENUM(TJexRtfBorderType, rbtBox, rbtBottom)
RYX_ENUM(TJexTabAlignment, taLeft, taCenter, taRight)

// One entry of the document's font table.
class TJexRtfFont : public platform::TObject {
  RYX_CLASS(TJexRtfFont, platform::TObject)
public:
  TJexRtfFont();
  ~TJexRtfFont() override;

  int Number() const { return FNumber; }
  void SetNumber(int Value) { FNumber = Value; }
  std::uint8_t PitchAndFamily() const { return FPitchAndFamily; }
  std::uint8_t CharSet() const { return FCharSet; }
  const QString& Name() const { return FName; }
  platform::TFont* Font() const { return FFont.get(); }
  // Copies Value and takes its pitch-and-family byte, character set and face name.
  virtual void SetFont(platform::TFont* Value);
  virtual void Assign(platform::TObject* f);
  // Same style, size, colour, pitch and name, and the same pitch-and-family and character set.
  virtual bool FontSame(platform::TFont* f) const;
  // Same pitch and name, and the same pitch-and-family and character set.
  virtual bool DefinitionSame(platform::TFont* f) const;
  // This entry of the font table.
  virtual QByteArray WriteHeader() const;
  // The selection of this font in the body: \fN\fsS plus \b \i \ul and a blank.
  QByteArray WriteFont() const;

private:
  int FNumber = 0;
  std::uint8_t FPitchAndFamily = 0;
  std::uint8_t FCharSet = 0;
  QString FName;
  std::unique_ptr<platform::TFont> FFont;
};

class TJexRtfFile : public platform::TObject {
  RYX_CLASS(TJexRtfFile, platform::TObject)
public:
  // Creates (empties) FileName at once; raises the file-creation error when it cannot.
  explicit TJexRtfFile(const QString& FileName);
  // Closes open groups and the document, then writes the file (nothing after a refused write).
  ~TJexRtfFile() override;

  // A copy of Value's settings (sizes in inches during a run).
  void SetPageSetup(TJexPageSetup* Value);
  TJexPageSetup* PageSetup() const { return FPageSetup.get(); }
  virtual void SetRtfFont(TJexRtfFont* Value) { FRtfFont = Value; }
  TJexRtfFont* RtfFont() const { return FRtfFont; }
  virtual void AddFont(std::unique_ptr<TJexRtfFont> f);
  const std::vector<std::unique_ptr<TJexRtfFont>>& FontList() const { return FFontList; }
  platform::TFont* Font() const { return FFont.get(); }
  // Selects Value: a new group with its font-table entry's selection unless it is current.
  void SetFont(platform::TFont* Value);

  // Raw control words into the body; EWriteError with RyxRtfSizeMessage when the document would
  // pass RyxMaximumStreamSize bytes.
  void Write(const QByteArray& Text);
  void Write(const char* Text) { Write(QByteArray(Text)); }
  // Label text into the body, escaped (see the header comment).
  virtual void TextOut(const QString& Text);
  // The whole of s, from its start, into the body unchanged.
  virtual void TextOutStream(platform::TStream* s);
  virtual void StartBorder() { FBorder = true; }
  virtual void EndBorder();
  virtual void NewParagraph() { Write("\\par "); }
  virtual void PushBrace();
  virtual void PopBrace();
  // xPos in twips.
  virtual void DefineTab(int xPos, TJexTabAlignment t);
  virtual void Tab() { Write("\\tab "); }
  void ParagraphDefault();
  void StartFrame(int x, int y, int w, int h);
  void EndFrame();
  // The whole document into the file (called by the destructor).
  virtual void WriteFile();

  int BraceCount() const { return FBraceCount; }
  bool Border() const { return FBorder; }
  TJexRtfBorderType BorderType() const { return FBorderType; }
  void SetBorderType(TJexRtfBorderType Value) { FBorderType = Value; }
  bool PageBreak() const { return FPageBreak; }
  void SetPageBreak(bool Value) { FPageBreak = Value; }
  // The body collected so far (a copy).
  QByteArray Body() const;

private:
  // The document's text before the body: font table and page settings.
  QByteArray Header() const;

  std::unique_ptr<platform::TStream> FWriteStream;
  std::unique_ptr<TRyxStream> FBody;
  // Bytes of Header() as it stands (kept for the size bound, which counts the whole document).
  std::int64_t FHeaderSize = 0;
  // A write was refused: the document is not complete, and is not written.
  bool FRefused = false;
  // The document's own closing bracket is being written.
  bool FClosing = false;
  std::unique_ptr<platform::TFont> FFont;
  // The document's plain font, which every paragraph starts from (the first font entry's).
  std::unique_ptr<platform::TFont> FPlainFont;
  TJexRtfFont* FRtfFont = nullptr;
  std::vector<std::unique_ptr<TJexRtfFont>> FFontList;
  int FBraceCount = 0;
  std::unique_ptr<TJexPageSetup> FPageSetup;
  bool FBorder = false;
  TJexRtfBorderType FBorderType = rbtBox;
  bool FPageBreak = false;
};

} // namespace ryx
