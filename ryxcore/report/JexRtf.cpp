// The RTF document writer: font table, body collected aside, document written when freed.
#include "ryxcore/report/JexRtf.h"

#include "ryxcore/output/RyxSetup.h"
#include "ryxcore/output/RyxStr.h"
#include "ryxcore/report/PSetup.h"

#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/Ansi.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/Streams.h"

#include <algorithm>

namespace ryx {

using namespace platform;

namespace {

// Bytes of the body copied into the document at a time.
constexpr std::int64_t CopyChunk = 1 << 16;

QByteArray Num(long long n) {
  return QByteArray::number(n);
}

constexpr double TwipsPerInch = 1440.0;
// The leftmost tab stop a cell can reach (twips from the paragraph's start).
constexpr int MinTabStop = 1;

long long InchesToTwips(double inches) {
  return Round(inches * TwipsPerInch);
}

// Inches as twips; a value that rounds to 0 writes its control word without a number.
QByteArray Twips(const char* word, double inches) {
  const long long twips = InchesToTwips(inches);
  QByteArray out(word);
  if (twips != 0) out += Num(twips);
  return out;
}

const char* FamilyName(std::uint8_t pitchAndFamily) {
  if (pitchAndFamily >= 16 && pitchAndFamily <= 31) return "roman";
  if (pitchAndFamily >= 32 && pitchAndFamily <= 47) return "swiss";
  if (pitchAndFamily >= 48 && pitchAndFamily <= 63) return "modern";
  if (pitchAndFamily >= 64 && pitchAndFamily <= 79) return "script";
  if (pitchAndFamily >= 80 && pitchAndFamily <= 95) return "decor";
  return "nil";
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TJexRtfFont

TJexRtfFont::TJexRtfFont() : FFont(std::make_unique<TFont>()) {}
TJexRtfFont::~TJexRtfFont() = default;

void TJexRtfFont::SetFont(TFont* Value) {
  FFont->Assign(Value);
  const LOGFONTW lf = FFont->LogFont();
  FPitchAndFamily = lf.lfPitchAndFamily;
  FCharSet = lf.lfCharSet;
  FName = FFont->Name();
}

void TJexRtfFont::Assign(TObject* f) {
  if (auto* other = dynamic_cast<TJexRtfFont*>(f)) SetFont(other->Font());
}

bool TJexRtfFont::DefinitionSame(TFont* f) const {
  const LOGFONTW lf = f->LogFont();
  return f->Pitch() == FFont->Pitch() && f->Name() == FFont->Name() &&
         lf.lfPitchAndFamily == FPitchAndFamily && lf.lfCharSet == FCharSet;
}

bool TJexRtfFont::FontSame(TFont* f) const {
  return DefinitionSame(f) && f->Style() == FFont->Style() && f->Size() == FFont->Size() &&
         f->Color() == FFont->Color();
}

QByteArray TJexRtfFont::WriteHeader() const {
  const int pitch = FFont->Pitch() == fpFixed ? 1 : FFont->Pitch() == fpVariable ? 2 : 0;
  return "{\\f" + Num(FNumber) + "\\f" + FamilyName(FPitchAndFamily) + "\\fcharset0\\fprq" +
         Num(pitch) + " " + UnicodeToAnsi(FName) + ";}";
}

QByteArray TJexRtfFont::WriteFont() const {
  QByteArray out = "\\f" + Num(FNumber) + "\\fs" + Num(FFont->Size() * 2);
  if (FFont->Style().Contains(fsBold)) out += "\\b";
  if (FFont->Style().Contains(fsItalic)) out += "\\i";
  if (FFont->Style().Contains(fsUnderline)) out += "\\ul";
  return out + " ";
}

// ---------------------------------------------------------------------------------------------
// TJexRtfFile

TJexRtfFile::TJexRtfFile(const QString& FileName)
    : FBody(std::make_unique<TRyxStream>()), FFont(std::make_unique<TFont>()),
      FPlainFont(std::make_unique<TFont>()), FPageSetup(std::make_unique<TJexPageSetup>()) {
  FWriteStream = std::make_unique<TFileStream>(FileName, fmCreate);
  auto first = std::make_unique<TJexRtfFont>();
  first->SetFont(FFont.get());
  AddFont(std::move(first));
  FHeaderSize = Header().size();
  Write("\\pard\\plain ");
  Write(FRtfFont->WriteFont());
}

TJexRtfFile::~TJexRtfFile() {
  try {
    while (FBraceCount > 0)
      PopBrace();
    FClosing = true;
    Write("}");
    if (!FRefused) WriteFile();
  } catch (const std::exception&) {
    // A destructor never throws; the file keeps what was written.
  }
}

void TJexRtfFile::SetPageSetup(TJexPageSetup* Value) {
  FPageSetup->Assign(Value);
  FHeaderSize = Header().size();
}

void TJexRtfFile::AddFont(std::unique_ptr<TJexRtfFont> f) {
  FFontList.push_back(std::move(f));
  FFontList.back()->SetNumber(static_cast<int>(FFontList.size()));
  FRtfFont = FFontList.back().get();
}

void TJexRtfFile::SetFont(TFont* Value) {
  if (FRtfFont && FRtfFont->FontSame(Value)) return;
  TJexRtfFont* found = nullptr;
  for (const auto& entry : FFontList)
    if (entry->DefinitionSame(Value)) {
      found = entry.get();
      break;
    }
  if (found)
    FRtfFont = found;
  else
    AddFont(std::make_unique<TJexRtfFont>());
  FFont->Assign(Value);
  FRtfFont->SetFont(Value);
  if (!found) FHeaderSize = Header().size();
  PopBrace();
  PushBrace();
  Write(FRtfFont->WriteFont());
}

void TJexRtfFile::Write(const QByteArray& Text) {
  // The closing brackets still to come count too: the last ones are written when the writer is
  // freed, where a refusal could not end the run.
  const std::int64_t closers = FBraceCount + (FClosing ? 0 : 1);
  const std::int64_t bound = RyxMaximumStreamSize;
  if (bound > 0 && FHeaderSize + FBody->Size() + Text.size() + closers > bound) {
    FRefused = true;
    throw EWriteError(RyxRtfSizeMessage);
  }
  FBody->WriteBuffer(Text.constData(), Text.size());
}

QByteArray TJexRtfFile::Body() const {
  QByteArray bytes(qsizetype(FBody->Size()), '\0');
  FBody->Seek(0, soBeginning);
  FBody->ReadBuffer(bytes.data(), bytes.size());
  return bytes;
}

void TJexRtfFile::TextOut(const QString& Text) {
  QByteArray out;
  out.reserve(Text.size());
  for (int i = 0; i < Text.size(); ++i) {
    char32_t c = Text[i].unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < Text.size() && Text[i + 1].isLowSurrogate()) {
      c = QChar::surrogateToUcs4(Text[i], Text[i + 1]);
      ++i;
    }
    if (c == '\\' || c == '{' || c == '}') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (const int ansi = UnicodeToAnsiChar(c); ansi >= 0) {
      out += "\\'" + QByteArray::number(ansi, 16).rightJustified(2, '0');
    } else {
      // RTF's \u takes a signed 16-bit value: one per UTF-16 unit.
      const QString units = QString::fromUcs4(&c, 1);
      for (QChar unit : units)
        out += "\\u" + Num(static_cast<std::int16_t>(unit.unicode())) + "?";
    }
  }
  Write(out);
}

void TJexRtfFile::TextOutStream(TStream* s) {
  if (!s) return;
  s->SetPosition(0);
  QByteArray bytes(qsizetype(CopyChunk), '\0');
  for (std::int64_t read; (read = s->Read(bytes.data(), bytes.size())) > 0;)
    Write(bytes.first(qsizetype(read)));
}

void TJexRtfFile::EndBorder() {
  FBorder = false;
  if (FBorderType == rbtBox) {
    ParagraphDefault();
    NewParagraph();
  }
}

void TJexRtfFile::PushBrace() {
  ++FBraceCount;
  Write("{");
}

void TJexRtfFile::PopBrace() {
  if (FBraceCount <= 0) return;
  --FBraceCount;
  Write("}");
}

void TJexRtfFile::DefineTab(int xPos, TJexTabAlignment t) {
  if (t == taCenter) Write("\\tqc");
  if (t == taRight) Write("\\tqr");
  // A tab from the paragraph's start never reaches a stop at its start: the cell would move on
  // to the next stop. A stop at the left edge stands one twip inside it.
  Write("\\tx" + Num(std::max(xPos, MinTabStop)) + " ");
}

void TJexRtfFile::ParagraphDefault() {
  PopBrace();
  Write("\\pard");
  if (FPageBreak) Write(" \\page");
  if (FBorder) Write(FBorderType == rbtBox ? "\\box\\brdrs " : "\\brdrb\\brdrs ");
  // Every paragraph starts from plain characters in the document's first font: the first
  // entry may since describe a bold or larger label of the same face, and a selection outside
  // any group would carry that into the rest of the document.
  FRtfFont = FFontList.front().get();
  FRtfFont->SetFont(FPlainFont.get());
  Write("\\plain ");
  Write(FRtfFont->WriteFont());
}

void TJexRtfFile::StartFrame(int x, int y, int w, int h) {
  ParagraphDefault();
  Write("\\posyt\\phmrg\\posx" + Num(x) + "\\posy" + Num(y));
  if (w > 0) Write("\\absw" + Num(w));
  if (h > 0) Write("\\absh" + Num(h));
  Write("\\dxfrtext180\\dfrmtxtx180\\dfrmtxty0 ");
}

void TJexRtfFile::EndFrame() {
  NewParagraph();
  ParagraphDefault();
}

QByteArray TJexRtfFile::Header() const {
  QByteArray doc = "{\\rtf1\\ansi {\\fonttbl";
  for (const auto& entry : FFontList)
    doc += entry->WriteHeader();
  doc += "}";
  const TJexPageSetup& ps = *FPageSetup;
  const int paper = ps.RyxPrinterSetup().PaperSize();
  if (ps.Size() == psCustom) {
    doc += "\\paperw" + Num(InchesToTwips(ps.Width())) + "\\paperh" +
           Num(InchesToTwips(ps.Height())) + "\\psz" + Num(paper);
  } else if (ps.Size() != psUseCurrent) {
    doc += Twips("\\paperh", ps.Height()) + Twips("\\paperw", ps.Width()) + "\\psz" + Num(paper);
  }
  // A margin always has its number: a bare word would leave the reader's default margin.
  doc += "\\margl" + Num(InchesToTwips(ps.LeftMargin())) + "\\margr" +
         Num(InchesToTwips(ps.RightMargin())) + "\\margt" + Num(InchesToTwips(ps.TopMargin())) +
         "\\margb" + Num(InchesToTwips(ps.BottomMargin()));
  if (ps.Orientation() == poLandscape) doc += "\\landscape";
  return doc + " ";
}

void TJexRtfFile::WriteFile() {
  const QByteArray header = Header();
  FWriteStream->WriteBuffer(header.constData(), header.size());
  QByteArray chunk(qsizetype(CopyChunk), '\0');
  FBody->Seek(0, soBeginning);
  for (std::int64_t read; (read = FBody->Read(chunk.data(), chunk.size())) > 0;)
    FWriteStream->WriteBuffer(chunk.constData(), read);
  FWriteStream.reset();
}

} // namespace ryx
