// The RTF reader: a byte scanner with an explicit stack of group states (no recursion), a font
// and a colour table, code-page decoding of 8-bit text, and the paragraph and table structure
// written into a QTextDocument through a cursor.
#include "platform/richedit/RtfReader.h"

#include "platform/rtl/Ansi.h"

#include <QHash>
#include <QStringDecoder>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>
#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <string_view>
#include <vector>

namespace platform {

namespace {

// Control words longer than this are read whole but match nothing.
constexpr int MaxWordLength = 32;
// Digits of a parameter beyond this are read but do not change its value.
constexpr int MaxParameterDigits = 10;
// The document's code page until \ansi, \mac, \pc, \pca or \ansicpg changes it. Decode never looks
// this page up by name: its bytes go straight to AnsiToUnicode.
constexpr int DefaultCodePage = 1252;
// Superscript and subscript text is set at two thirds of its size by the layout.
constexpr int SuperShift = 1;
// Only the sign matters: \super and \sub store these values under RtfVerticalShift, and
// \nosupersub clears the property.
constexpr int SubShift = -1;

// A font's \fcharset value paired with the code page its 8-bit text is decoded in. A CodePage of 0
// names no page, so CodePage() falls back to the document's page.
struct TCharSetCodePage {
  int CharSet;
  int CodePage;
};

// CodePageOfCharSet scans this table in order; a charset that is not listed also yields 0.
constexpr std::array<TCharSetCodePage, 19> CharSetCodePages{{
    {0, 0},      {1, 0},      {2, 0},      {77, 10000}, {128, 932},  {129, 949},  {130, 1361},
    {134, 936},  {136, 950},  {161, 1253}, {162, 1254}, {163, 1258}, {177, 1255}, {178, 1256},
    {186, 1257}, {204, 1251}, {222, 874},  {238, 1250}, {255, 437},
}};

// Names handed to QStringDecoder for a code page. Decode scans every entry and keeps the last
// match. A page with no entry gets an invalid decoder, which makes it fall back to AnsiToUnicode.
struct TCodePageName {
  int CodePage;
  const char* Name;
};

constexpr std::array<TCodePageName, 20> CodePageNames{{
    {437, "IBM437"},        {850, "IBM850"},        {874, "windows-874"},   {932, "Shift_JIS"},
    {936, "GBK"},           {949, "windows-949"},   {950, "Big5"},          {1250, "windows-1250"},
    {1251, "windows-1251"}, {1253, "windows-1253"}, {1254, "windows-1254"}, {1255, "windows-1255"},
    {1256, "windows-1256"}, {1257, "windows-1257"}, {1258, "windows-1258"}, {1361, "johab"},
    {10000, "macintosh"},   {65001, "UTF-8"},       {20127, "US-ASCII"},    {28591, "ISO-8859-1"},
}};

// What the text of a group is for.
enum class TDest : std::uint8_t {
  Text,       // document text
  Skip,       // an ignored destination: text and control words are dropped
  FontTable,  // font entries: names ended by ';'
  ColorTable, // colour entries ended by ';'
  Pn,         // a legacy bullet or numbering definition
  // Text of \pntxtb, appended to TPara::BulletBefore.
  PnTextBefore,
  // Text of \pntxta, appended to TPara::BulletAfter.
  PnTextAfter,
};

// The words the reader acts on. LookUp maps every name that is not in WordTable to Unknown, which
// Apply ignores.
enum class TWord : std::uint8_t {
  Unknown,
  // destinations
  Rtf,
  FontTable,
  ColorTable,
  // No table entry maps to this word: "\*" is handled by ControlSymbol through FStar.
  Star,
  PnText,
  ListText,
  Pn,
  PnTxtB,
  PnTxtA,
  Field,
  FldRslt,
  // Every destination whose content is dropped maps here, and Apply switches the group to
  // TDest::Skip.
  Skip,
  // document
  Ansi,
  Mac,
  Pc,
  Pca,
  AnsiCpg,
  DefFont,
  Uc,
  Unicode,
  Bin,
  // font table
  Font,
  FCharSet,
  Cpg,
  // colour table
  Red,
  Green,
  Blue,
  // special characters
  Par,
  Line,
  Page,
  Sect,
  Tab,
  Cell,
  Row,
  NestCell,
  NestRow,
  Special, // a character named by a word: \emdash, \bullet...
  // character formatting
  Plain,
  Bold,
  Italic,
  Underline,
  UnderlineNone,
  Strike,
  Cf,
  Cb,
  Highlight,
  FontSize,
  Super,
  Sub,
  NoSuperSub,
  Hidden,
  // paragraph formatting
  Pard,
  Ql,
  Qc,
  Qr,
  Qj,
  Qd,
  Li,
  Ri,
  Fi,
  Sb,
  Sa,
  Sl,
  SlMult,
  Tx,
  Tqr,
  Tqc,
  TqDec,
  Tb,
  InTbl,
  Trowd,
  CellX,
  // legacy bullets
  PnLvlBlt,
  PnLvlBody,
  PnLvlCont,
  PnStart,
};

// Name is matched exactly, case included, against the letters of a control word.
struct TWordEntry {
  std::string_view Name;
  TWord Word;
  char16_t Char = 0; // the character of a TWord::Special
};

// Several names share one word (the underline styles, \lin and \li, \chcbpat and \cb), so styles
// that RTF tells apart read as the same formatting here. LookUp indexes this table once.
constexpr TWordEntry WordTable[] = {
    {"rtf", TWord::Rtf},
    {"fonttbl", TWord::FontTable},
    {"colortbl", TWord::ColorTable},
    {"pntext", TWord::PnText},
    {"listtext", TWord::ListText},
    {"pn", TWord::Pn},
    {"pntxtb", TWord::PnTxtB},
    {"pntxta", TWord::PnTxtA},
    {"field", TWord::Field},
    {"fldrslt", TWord::FldRslt},
    // destinations whose content is not document text
    {"stylesheet", TWord::Skip},
    {"info", TWord::Skip},
    {"pict", TWord::Skip},
    {"object", TWord::Skip},
    {"shp", TWord::Skip},
    {"nonshppict", TWord::Skip},
    {"header", TWord::Skip},
    {"headerl", TWord::Skip},
    {"headerr", TWord::Skip},
    {"headerf", TWord::Skip},
    {"footer", TWord::Skip},
    {"footerl", TWord::Skip},
    {"footerr", TWord::Skip},
    {"footerf", TWord::Skip},
    {"footnote", TWord::Skip},
    {"annotation", TWord::Skip},
    {"fldinst", TWord::Skip},
    {"xe", TWord::Skip},
    {"tc", TWord::Skip},
    {"txe", TWord::Skip},
    {"rxe", TWord::Skip},
    {"listtable", TWord::Skip},
    {"listoverridetable", TWord::Skip},
    {"revtbl", TWord::Skip},
    {"rsidtbl", TWord::Skip},
    {"filetbl", TWord::Skip},
    {"pgdsctbl", TWord::Skip},
    {"pnseclvl", TWord::Skip},
    {"themedata", TWord::Skip},
    {"colorschememapping", TWord::Skip},
    {"latentstyles", TWord::Skip},
    {"datastore", TWord::Skip},
    {"xmlnstbl", TWord::Skip},
    {"mmathPr", TWord::Skip},
    {"generator", TWord::Skip},
    {"bkmkstart", TWord::Skip},
    {"bkmkend", TWord::Skip},
    {"docvar", TWord::Skip},
    {"userprops", TWord::Skip},
    {"background", TWord::Skip},
    {"ftnsep", TWord::Skip},
    {"ftnsepc", TWord::Skip},
    {"ftncn", TWord::Skip},
    {"aftnsep", TWord::Skip},
    {"aftnsepc", TWord::Skip},
    {"aftncn", TWord::Skip},
    {"template", TWord::Skip},
    {"author", TWord::Skip},
    {"operator", TWord::Skip},
    {"title", TWord::Skip},
    {"subject", TWord::Skip},
    {"keywords", TWord::Skip},
    {"comment", TWord::Skip},
    {"doccomm", TWord::Skip},
    {"company", TWord::Skip},
    {"ansi", TWord::Ansi},
    {"mac", TWord::Mac},
    {"pc", TWord::Pc},
    {"pca", TWord::Pca},
    {"ansicpg", TWord::AnsiCpg},
    {"deff", TWord::DefFont},
    {"uc", TWord::Uc},
    {"u", TWord::Unicode},
    {"bin", TWord::Bin},
    {"f", TWord::Font},
    {"fcharset", TWord::FCharSet},
    {"cpg", TWord::Cpg},
    {"red", TWord::Red},
    {"green", TWord::Green},
    {"blue", TWord::Blue},
    {"par", TWord::Par},
    {"line", TWord::Line},
    {"page", TWord::Page},
    {"sect", TWord::Sect},
    {"tab", TWord::Tab},
    {"cell", TWord::Cell},
    {"row", TWord::Row},
    {"nestcell", TWord::NestCell},
    {"nestrow", TWord::NestRow},
    {"emdash", TWord::Special, 0x2014},
    {"endash", TWord::Special, 0x2013},
    {"bullet", TWord::Special, 0x2022},
    {"lquote", TWord::Special, 0x2018},
    {"rquote", TWord::Special, 0x2019},
    {"ldblquote", TWord::Special, 0x201C},
    {"rdblquote", TWord::Special, 0x201D},
    {"emspace", TWord::Special, 0x2003},
    {"enspace", TWord::Special, 0x2002},
    {"qmspace", TWord::Special, 0x2005},
    {"plain", TWord::Plain},
    {"b", TWord::Bold},
    {"i", TWord::Italic},
    {"ul", TWord::Underline},
    {"uld", TWord::Underline},
    {"uldb", TWord::Underline},
    {"uldash", TWord::Underline},
    {"ulth", TWord::Underline},
    {"ulw", TWord::Underline},
    {"ulwave", TWord::Underline},
    {"ulnone", TWord::UnderlineNone},
    {"strike", TWord::Strike},
    {"striked", TWord::Strike},
    {"cf", TWord::Cf},
    {"cb", TWord::Cb},
    {"chcbpat", TWord::Cb},
    {"highlight", TWord::Highlight},
    {"fs", TWord::FontSize},
    {"super", TWord::Super},
    {"sub", TWord::Sub},
    {"nosupersub", TWord::NoSuperSub},
    {"v", TWord::Hidden},
    {"pard", TWord::Pard},
    {"ql", TWord::Ql},
    {"qc", TWord::Qc},
    {"qr", TWord::Qr},
    {"qj", TWord::Qj},
    {"qd", TWord::Qd},
    {"li", TWord::Li},
    {"lin", TWord::Li},
    {"ri", TWord::Ri},
    {"rin", TWord::Ri},
    {"fi", TWord::Fi},
    {"sb", TWord::Sb},
    {"sa", TWord::Sa},
    {"sl", TWord::Sl},
    {"slmult", TWord::SlMult},
    {"tx", TWord::Tx},
    {"tqr", TWord::Tqr},
    {"tqc", TWord::Tqc},
    {"tqdec", TWord::TqDec},
    {"tb", TWord::Tb},
    {"intbl", TWord::InTbl},
    {"trowd", TWord::Trowd},
    {"cellx", TWord::CellX},
    {"pnlvlblt", TWord::PnLvlBlt},
    {"pnlvlbody", TWord::PnLvlBody},
    {"pnlvlcont", TWord::PnLvlCont},
    {"pnstart", TWord::PnStart},
};

// Text goes into the document as one edit without undo: a cursor places itself on the laid-out
// line after each insertion outside an edit, which lays the whole paragraph out again every
// time (the square of a long paragraph's length), and every insertion would be kept for undo.
class TReading {
public:
  // Undo stays disabled after reading: the destructor only closes the edit block.
  TReading(QTextDocument& Document, QTextCursor& Cursor) : FCursor(Cursor) {
    Document.setUndoRedoEnabled(false);
    FCursor.beginEditBlock();
  }
  TReading(const TReading&) = delete;
  TReading& operator=(const TReading&) = delete;
  ~TReading() { FCursor.endEditBlock(); }

private:
  // A reference: the cursor must outlive this object, as the locals in Run and ReadPlainText do.
  QTextCursor& FCursor;
};

// Text as the document may hold it inside a paragraph: line and paragraph separators become
// line breaks, the document's structure marks become replacement characters.
QString SafeText(QString Text) {
  // QTextCursor::insertText turns '\n' and U+2029 into block separators, so converting them to
  // line separators keeps one inserted run in one paragraph. For example, "a\rb" becomes a single
  // paragraph with two lines.
  for (QChar& c : Text) {
    switch (c.unicode()) {
    case u'\r':
    case u'\n':
    case 0x2029:
      c = QChar::LineSeparator;
      break;
    case 0xFDD0:
    case 0xFDD1:
    case 0xFFFC:
      c = QChar::ReplacementCharacter;
      break;
    default:
      break;
    }
  }
  return Text;
}

// A name that ControlWord emptied for being too long matches no entry and so gives Unknown.
const TWordEntry& LookUp(std::string_view Name) {
  static const TWordEntry unknown{{}, TWord::Unknown};
  // Built on the first call (static initialisation runs once). The map holds pointers into
  // WordTable, which has static storage.
  static const QHash<QByteArray, const TWordEntry*> words = [] {
    QHash<QByteArray, const TWordEntry*> map;
    for (const TWordEntry& e : WordTable)
      map.insert(QByteArray(e.Name.data(), qsizetype(e.Name.size())), &e);
    return map;
  }();
  // fromRawData wraps the name without copying it. A miss returns the shared Unknown entry.
  return *words.value(QByteArray::fromRawData(Name.data(), qsizetype(Name.size())), &unknown);
}

// Paragraph properties (they belong to the group state, as in RTF).
struct TPara {
  Qt::Alignment Align = Qt::AlignLeft;
  int Left = 0, Right = 0, First = 0, Before = 0, After = 0; // twips
  int LineSpacing = 0;                                       // \sl, twips or 240ths
  // With \slmult1, LineSpacing counts 240ths of a line (240 means single). Otherwise it is twips:
  // a positive value is a minimum, a negative value an exact height.
  bool LineMultiple = false;
  QList<QTextOption::Tab> Tabs;
  // The kind of the next \tx or \tb stop; it goes back to left after each stop.
  QTextOption::TabType NextTabType = QTextOption::LeftTab;
  // Legacy bullets and numbering (\pn).
  bool Bullet = false;
  bool Numbered = false;
  QString BulletBefore, BulletAfter;
  // The first number of a numbered list (\pnstart).
  int NumberStart = 1;
  bool InTable = false; // \intbl: a paragraph mark ends a paragraph of a table cell
};

// '{' copies the whole state and '}' drops it, so anything set inside a group ends with the group.
// The only exception is the bullet fields that PopGroup carries out of \pn groups.
struct TState {
  TDest Dest = TDest::Text;
  QTextCharFormat Format; // only what the RTF sets explicitly
  int Font = -1;          // font number; -1: the default font (\deff)
  int Uc = 1;             // fallback characters after \u
  // \v: text in the Text destination is dropped, not stored with a hidden attribute.
  bool Hidden = false;
  TPara Para;
};

// One font-table entry. In CodePage(), \cpg (CodePage) takes precedence over \fcharset (CharSet).
struct TFontEntry {
  QString Name;
  int CharSet = 0;
  int CodePage = 0;
};

// Used once per document: construct it over the bytes, then call Run. FStates always holds at
// least one state, because PopGroup never pops the last one.
class TRtfReader {
public:
  // FData is a view, so the bytes must stay alive until Run returns.
  TRtfReader(QByteArrayView Data, QTextDocument& Document)
      : FData(Data), FDocument(Document), FCursor(&Document) {}

  void Run();

private:
  // Always valid, since the stack is never empty.
  TState& State() { return FStates.back(); }
  void PushGroup();
  void PopGroup();
  void ControlWord();
  void ControlSymbol(char C);
  void Apply(TWord Word, std::string_view Name, bool HasParam, int Param);
  void EnterDestination(TDest Dest);
  void Byte(unsigned char B);
  void Emit(const QString& Text);
  void EmitChar(QChar C) { Emit(QString(C)); }
  void FlushBytes();
  void Dispatch(const QString& Text);
  void AppendText(const QString& Text);
  void StartParagraph();
  void EndParagraph(bool PageBreak, bool RowEnd = false);
  QTextBlockFormat BlockFormat(const TPara& Para, bool PageBreak, bool RowEnd) const;
  void CellEnd();
  QTextCharFormat ResolvedFormat();
  int CodePage();
  QString Decode(const QByteArray& Bytes, int Page);
  QColor ColorAt(int Index) const;
  void SetColor(int Property, int Index);

  QByteArrayView FData;
  qsizetype FPos = 0;
  QTextDocument& FDocument;
  QTextCursor FCursor;
  std::vector<TState> FStates{TState{}};
  int FOverflowDepth = 0; // groups opened beyond MaxRtfGroupDepth and not closed
  bool FStar = false;     // "\*" read; the next control word names a destination
  int FSkipFallback = 0;  // fallback characters of a \u still to skip
  int FDocCodePage = DefaultCodePage;
  int FDefaultFont = 0;
  // Keyed by font number; a \f inside the font table replaces any earlier entry with that number.
  std::map<int, TFontEntry> FFonts;
  int FFontEntry = -1; // the font-table entry being read
  std::vector<QColor> FColors;
  // Components of the colour-table entry being read, reset to 0 at each ';'.
  int FRed = 0, FGreen = 0, FBlue = 0;
  // Whether any of \red, \green or \blue came since the last ';'. A lone ';' stores an invalid
  // QColor, so SetColor clears the property for it.
  bool FColorSet = false;
  QByteArray FBytes; // 8-bit text not yet decoded
  // One decoder per code page, cached even when invalid, so a page without a name is looked up
  // only once.
  std::map<int, QStringDecoder> FDecoders;
  // Whether StartParagraph has already run for the current block (and inserted any bullet label).
  bool FParagraphStarted = false;
  bool FListTextSeen = false;   // the paragraph carries its own bullet text (\pntext, \listtext)
  int FNumber = 0;              // the last legacy number given
  bool FCellPending = false;    // a cell ended; its tab is written before the next cell's text
  bool FCellParPending = false; // a cell's paragraph ended; more text in the cell starts a line
  std::vector<int> FCellX;      // right edges of the row's cells (twips)
};

// Scans the bytes once: braces push or pop states, backslashes start words or symbols, and other
// bytes gather into FBytes for decoding.
void TRtfReader::Run() {
  FDocument.clear();
  // The cursor built in the constructor is replaced after clear() so that it points into the
  // emptied document.
  FCursor = QTextCursor(&FDocument);
  const TReading reading(FDocument, FCursor);
  const qsizetype n = FData.size();
  while (FPos < n) {
    const char c = FData[FPos];
    switch (c) {
    // Pending bytes are flushed before the push or pop. This way they are decoded with the code
    // page of the group they were read in and reach that group's destination.
    case '{':
      ++FPos;
      FlushBytes();
      PushGroup();
      break;
    case '}':
      ++FPos;
      FlushBytes();
      PopGroup();
      break;
    case '\\':
      ++FPos;
      // A backslash as the last byte is dropped.
      if (FPos >= n) break;
      if (std::isalpha(static_cast<unsigned char>(FData[FPos])))
        ControlWord();
      else
        ControlSymbol(FData[FPos++]);
      break;
    // Raw line ends and NUL bytes in RTF are not text; only "\" followed by a line end makes a
    // paragraph.
    case '\r':
    case '\n':
    case '\0':
      ++FPos;
      break;
    // A raw tab acts as \tab.
    case '\t':
      ++FPos;
      Apply(TWord::Tab, "tab", false, 0);
      break;
    default:
      ++FPos;
      // Any text byte ends the window in which "\*" marks the next word as a destination.
      FStar = false;
      Byte(static_cast<unsigned char>(c));
      break;
    }
  }
  FlushBytes();
  // The last paragraph takes the properties in force at the end.
  FCursor.setBlockFormat(BlockFormat(State().Para, false, false));
  FCursor.setBlockCharFormat(ResolvedFormat());
}

void TRtfReader::PushGroup() {
  FStar = false;
  FSkipFallback = 0;
  // Beyond MaxRtfGroupDepth no state is pushed, and deeper groups share the deepest state. The
  // count lets the matching '}' close nothing, so no real state is popped.
  if (FStates.size() >= size_t(MaxRtfGroupDepth)) {
    ++FOverflowDepth;
    return;
  }
  FStates.push_back(FStates.back());
}

void TRtfReader::PopGroup() {
  FStar = false;
  FSkipFallback = 0;
  if (FOverflowDepth > 0) {
    --FOverflowDepth;
    return;
  }
  if (FStates.size() <= 1) return; // an unbalanced '}' closes nothing
  // Copied before pop_back destroys it.
  const TState closed = FStates.back();
  FStates.pop_back();
  TState& outer = State();
  // A bullet definition reaches the paragraph that holds it.
  if (closed.Dest == TDest::Pn || closed.Dest == TDest::PnTextBefore ||
      closed.Dest == TDest::PnTextAfter) {
    outer.Para.Bullet = closed.Para.Bullet;
    outer.Para.Numbered = closed.Para.Numbered;
    outer.Para.BulletBefore = closed.Para.BulletBefore;
    outer.Para.BulletAfter = closed.Para.BulletAfter;
    outer.Para.NumberStart = closed.Para.NumberStart;
  }
  // Leaving the font table ends any entry still open. A nested group inside the table keeps it.
  if (closed.Dest == TDest::FontTable && outer.Dest != TDest::FontTable) FFontEntry = -1;
}

void TRtfReader::ControlWord() {
  const qsizetype n = FData.size();
  const qsizetype start = FPos;
  while (FPos < n && std::isalpha(static_cast<unsigned char>(FData[FPos])))
    ++FPos;
  std::string_view name(FData.data() + start, size_t(FPos - start));
  // An empty name finds no entry, so an overlong word is consumed and ignored.
  if (name.size() > size_t(MaxWordLength)) name = {};
  bool negative = false;
  // A '-' counts as a sign only when a digit follows it. Otherwise it is left for the next read.
  if (FPos < n && FData[FPos] == '-' && FPos + 1 < n &&
      std::isdigit(static_cast<unsigned char>(FData[FPos + 1]))) {
    negative = true;
    ++FPos;
  }
  bool hasParam = false;
  std::int64_t value = 0;
  int digits = 0;
  while (FPos < n && std::isdigit(static_cast<unsigned char>(FData[FPos]))) {
    // At most 10 digits count, which always fits in 64 bits before the clamp to int. For example,
    // \fs99999999999 gives 9999999999, which is clamped to 2147483647.
    if (digits++ < MaxParameterDigits) value = value * 10 + (FData[FPos] - '0');
    hasParam = true;
    ++FPos;
  }
  if (FPos < n && FData[FPos] == ' ') ++FPos; // the delimiting blank belongs to the word
  if (negative) value = -value;
  const int param = int(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                 std::numeric_limits<int>::max()));
  const TWordEntry& entry = LookUp(name);
  const TWord word = entry.Word;
  if (word != TWord::Unicode) {
    if (FSkipFallback > 0) {
      --FSkipFallback;
      return;
    }
    // Flushing before the word is applied makes formatting or destination changes affect only the
    // text after it.
    FlushBytes();
  }
  // After "\*", only a few known words are acted on; any other word turns the group into a skipped
  // destination.
  if (FStar) {
    FStar = false;
    // An ignorable destination that this reader does not know is skipped whole.
    if (word != TWord::Pn && word != TWord::ListText && word != TWord::PnText &&
        word != TWord::FldRslt) {
      EnterDestination(TDest::Skip);
      return;
    }
  }
  // \bin is handled before the Skip check because its bytes must be passed over in every
  // destination; otherwise they would be scanned as RTF. A negative count skips nothing, and the
  // skip stops at the end of the data.
  if (word == TWord::Bin) {
    // Binary data: skipped, never read as RTF.
    const qsizetype left = FData.size() - FPos;
    FPos += std::min<qsizetype>(left, std::max(param, 0));
    return;
  }
  if (State().Dest == TDest::Skip) return;
  // Named characters appear only in document text; in the tables they are dropped.
  if (word == TWord::Special) {
    if (State().Dest == TDest::Text) EmitChar(QChar(entry.Char));
    return;
  }
  Apply(word, name, hasParam, param);
}

void TRtfReader::ControlSymbol(char C) {
  // For example, "\'e9" gives the byte 233, which is decoded later with the current code page.
  // With fewer than two hex digits, the digits read are consumed and no byte is stored.
  if (C == '\'') {
    // \'hh: one byte in the current code page.
    const qsizetype n = FData.size();
    int value = 0, digits = 0;
    while (digits < 2 && FPos < n && std::isxdigit(static_cast<unsigned char>(FData[FPos]))) {
      const char h = FData[FPos++];
      value =
          value * 16 +
          (std::isdigit(static_cast<unsigned char>(h)) ? h - '0' : (std::tolower(h) - 'a' + 10));
      ++digits;
    }
    FStar = false;
    if (digits == 2) Byte(static_cast<unsigned char>(value));
    return;
  }
  // The flag stays set only until the next word, symbol or text byte.
  if (C == '*') {
    FStar = true;
    return;
  }
  FStar = false;
  if (FSkipFallback > 0) {
    --FSkipFallback;
    return;
  }
  switch (C) {
  case '\\':
  case '{':
  case '}':
    // Escaped braces and backslashes join the pending 8-bit run like any other text byte.
    Byte(static_cast<unsigned char>(C));
    break;
  case '~':
    FlushBytes();
    EmitChar(QChar(0x00A0));
    break;
  case '_':
    FlushBytes();
    EmitChar(QChar(0x2011));
    break;
  // A backslash followed by a line end is a paragraph mark.
  case '\r':
  case '\n':
    FlushBytes();
    Apply(TWord::Par, "par", false, 0);
    break;
  case '\t':
    FlushBytes();
    Apply(TWord::Tab, "tab", false, 0);
    break;
  default:
    break; // "\-" (optional hyphen), "\|", "\:" and unknown symbols show nothing
  }
}

void TRtfReader::EnterDestination(TDest Dest) {
  State().Dest = Dest;
}

void TRtfReader::Byte(unsigned char B) {
  // A fallback character may be a literal byte or a \'hh, so both are counted here.
  if (FSkipFallback > 0) {
    --FSkipFallback;
    return;
  }
  const TDest dest = State().Dest;
  if (dest == TDest::Skip) return;
  // In the colour table only ';' matters: it stores the colour gathered so far. For example,
  // "\red255\green0\blue0;" adds QColor(255, 0, 0).
  if (dest == TDest::ColorTable) {
    if (B == ';') {
      FColors.push_back(FColorSet ? QColor(FRed, FGreen, FBlue) : QColor());
      FRed = FGreen = FBlue = 0;
      FColorSet = false;
    }
    return;
  }
  FBytes.append(char(B));
}

// The current font's \cpg comes first, then the code page of its \fcharset, then the document's
// page. Inside the font table the document's page is always used.
int TRtfReader::CodePage() {
  const TState& s = State();
  const int number = s.Font >= 0 ? s.Font : FDefaultFont;
  if (s.Dest != TDest::FontTable) {
    const auto it = FFonts.find(number);
    if (it != FFonts.end()) {
      if (it->second.CodePage > 0) return it->second.CodePage;
      if (const int page = CodePageOfCharSet(it->second.CharSet)) return page;
    }
  }
  return FDocCodePage;
}

QString TRtfReader::Decode(const QByteArray& Bytes, int Page) {
  // The default page never goes through QStringDecoder.
  if (Page != DefaultCodePage) {
    auto it = FDecoders.find(Page);
    if (it == FDecoders.end()) {
      const char* name = nullptr;
      for (const TCodePageName& e : CodePageNames)
        if (e.CodePage == Page) name = e.Name;
      QStringDecoder decoder;
      // Stateless: each flushed run is decoded on its own, with no state carried over from the
      // previous run.
      if (name) decoder = QStringDecoder(name, QStringConverter::Flag::Stateless);
      it = FDecoders.emplace(Page, std::move(decoder)).first;
    }
    if (it->second.isValid()) return it->second.decode(Bytes);
  }
  return AnsiToUnicode(Bytes);
}

void TRtfReader::FlushBytes() {
  if (FBytes.isEmpty()) return;
  // The buffer is emptied before Dispatch. Because the code page comes from the current state,
  // callers flush before anything changes the font or the group.
  const QByteArray bytes = std::exchange(FBytes, {});
  Dispatch(Decode(bytes, CodePage()));
}

void TRtfReader::Emit(const QString& Text) {
  // Bytes read before the character are flushed first, so they keep their order in the text.
  if (State().Dest == TDest::Skip) return;
  FlushBytes();
  Dispatch(Text);
}

void TRtfReader::Dispatch(const QString& Text) {
  TState& s = State();
  switch (s.Dest) {
  case TDest::Text:
    // Hidden text is dropped here, so it never takes up positions in the document.
    if (!s.Hidden) AppendText(Text);
    break;
  case TDest::FontTable:
    // Characters build the open entry's name up to ';', where the name is trimmed. For
    // "{\f0\fswiss Arial;}", \fswiss is an unknown word, so the name is "Arial". Text before any
    // \f is ignored.
    for (const QChar c : Text) {
      if (c == QLatin1Char(';')) {
        if (FFontEntry >= 0) FFonts[FFontEntry].Name = FFonts[FFontEntry].Name.trimmed();
        FFontEntry = -1;
      } else if (FFontEntry >= 0) {
        FFonts[FFontEntry].Name.append(c);
      }
    }
    break;
  case TDest::PnTextBefore:
    s.Para.BulletBefore += Text;
    break;
  case TDest::PnTextAfter:
    s.Para.BulletAfter += Text;
    break;
  case TDest::Pn:
  case TDest::ColorTable:
  case TDest::Skip:
    break;
  }
}

// An index past the table, such as \cf5 when only three colours are defined, gives an invalid
// colour.
QColor TRtfReader::ColorAt(int Index) const {
  if (Index < 0 || size_t(Index) >= FColors.size()) return {};
  return FColors[size_t(Index)];
}

// An invalid colour clears the property, so the default colour applies.
void TRtfReader::SetColor(int Property, int Index) {
  const QColor color = ColorAt(Index);
  if (color.isValid())
    State().Format.setProperty(Property, QBrush(color));
  else
    State().Format.clearProperty(Property);
}

// Face and charset are added at insertion rather than stored in State().Format. Only a font with a
// non-blank name sets them.
QTextCharFormat TRtfReader::ResolvedFormat() {
  QTextCharFormat format = State().Format;
  const int number = State().Font >= 0 ? State().Font : FDefaultFont;
  const auto it = FFonts.find(number);
  if (it != FFonts.end() && !it->second.Name.trimmed().isEmpty()) {
    format.setProperty(RtfFaceName, it->second.Name.trimmed());
    format.setProperty(RtfCharSet, it->second.CharSet);
  }
  return format;
}

// Inserts the bullet or number label of a legacy list paragraph before its first text.
void TRtfReader::StartParagraph() {
  FParagraphStarted = true;
  const TPara& para = State().Para;
  // A paragraph that brings its own label (\pntext, \listtext) gets none generated.
  if (FListTextSeen || !(para.Bullet || para.Numbered)) return;
  QString label = para.BulletBefore;
  if (para.Numbered) {
    // Numbers continue from the previous paragraph; only the first one uses NumberStart. For
    // example, \pnstart3 over three numbered paragraphs gives 3, 4 and 5. EndParagraph resets
    // FNumber after any paragraph that is not numbered.
    FNumber = FNumber > 0 ? FNumber + 1 : para.NumberStart;
    label += QString::number(FNumber);
  } else if (label.isEmpty()) {
    label = QString(QChar(0x2022));
  }
  label += para.BulletAfter;
  // A tab separates the label from the paragraph's text.
  label += QLatin1Char('\t');
  FCursor.insertText(label, ResolvedFormat());
}

void TRtfReader::AppendText(const QString& Text) {
  if (Text.isEmpty()) return;
  if (!FParagraphStarted) StartParagraph();
  QString text = SafeText(Text);
  // The line break is prepended first and the cell's tab second, so the tab comes before the
  // break.
  if (FCellParPending) {
    text.prepend(QChar::LineSeparator);
    FCellParPending = false;
  }
  if (FCellPending) {
    text.prepend(QLatin1Char('\t'));
    FCellPending = false;
  }
  FCursor.insertText(text, ResolvedFormat());
}

// The tab of an ended cell is written only when more of the row follows, so a row adds no trailing
// tab. For example, "a\cell b\cell\row" gives "a\tb", and an empty cell before "x" gives "\t\tx".
void TRtfReader::CellEnd() {
  if (!FParagraphStarted) StartParagraph();
  if (FCellPending) FCursor.insertText(QStringLiteral("\t"), ResolvedFormat());
  FCellPending = true;
  FCellParPending = false;
}

// Lengths go into the block format as twips, the units the layout works in.
QTextBlockFormat TRtfReader::BlockFormat(const TPara& para, bool PageBreak, bool RowEnd) const {
  QTextBlockFormat block;
  block.setAlignment(para.Align);
  block.setLeftMargin(para.Left);
  block.setRightMargin(para.Right);
  block.setTextIndent(para.First);
  block.setTopMargin(para.Before);
  block.setBottomMargin(para.After);
  // For example, \sl360\slmult1 gives 150% proportional height, \sl360 alone a minimum of 360
  // twips, and \sl-360 exactly 360 twips.
  if (para.LineSpacing > 0 && para.LineMultiple)
    block.setLineHeight(para.LineSpacing * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
  else if (para.LineSpacing > 0)
    block.setLineHeight(para.LineSpacing, QTextBlockFormat::MinimumHeight);
  else if (para.LineSpacing < 0)
    block.setLineHeight(-double(para.LineSpacing), QTextBlockFormat::FixedHeight);
  QList<QTextOption::Tab> tabs = para.Tabs;
  // Tab stops are placed at every \cellx except the last. For example, \cellx2000\cellx4000 gives
  // one stop at 2000.
  if (RowEnd) {
    // A table row reads as one paragraph whose cells start at the previous cells' right edges.
    tabs.clear();
    for (size_t i = 0; i + 1 < FCellX.size(); ++i)
      tabs.append(QTextOption::Tab(FCellX[i], QTextOption::LeftTab));
  }
  if (!tabs.isEmpty()) block.setTabPositions(tabs);
  if (PageBreak) block.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysAfter);
  return block;
}

// The formats are set before insertBlock so that they land on the block being ended, not on the
// new one.
void TRtfReader::EndParagraph(bool PageBreak, bool RowEnd) {
  if (!FParagraphStarted) StartParagraph();
  const TPara& para = State().Para;
  FCursor.setBlockFormat(BlockFormat(para, PageBreak, RowEnd));
  FCursor.setBlockCharFormat(ResolvedFormat());
  FCursor.insertBlock();
  FParagraphStarted = false;
  FListTextSeen = false;
  FCellPending = false;
  FCellParPending = false;
  if (!(para.Numbered)) FNumber = 0;
}

void TRtfReader::Apply(TWord Word, std::string_view, bool HasParam, int Param) {
  TState& s = State();
  // A flag word is on without a parameter or with a nonzero one, so \b0 turns bold off.
  const bool on = !HasParam || Param != 0;
  const TDest dest = s.Dest;
  // Inside the tables only their own words count.
  if (dest == TDest::FontTable) {
    switch (Word) {
    case TWord::Font:
      FFontEntry = Param;
      // A repeated font number starts that entry again from empty.
      FFonts[Param] = TFontEntry{};
      break;
    case TWord::FCharSet:
      if (FFontEntry >= 0) FFonts[FFontEntry].CharSet = Param;
      break;
    case TWord::Cpg:
      if (FFontEntry >= 0) FFonts[FFontEntry].CodePage = Param;
      break;
    case TWord::Skip:
      EnterDestination(TDest::Skip);
      break;
    default:
      break;
    }
    return;
  }
  if (dest == TDest::ColorTable) {
    // Colour components are clamped to 0..255.
    const int component = std::clamp(Param, 0, 255);
    if (Word == TWord::Red) FRed = component;
    if (Word == TWord::Green) FGreen = component;
    if (Word == TWord::Blue) FBlue = component;
    if (Word == TWord::Red || Word == TWord::Green || Word == TWord::Blue) FColorSet = true;
    return;
  }
  switch (Word) {
  case TWord::Unknown:
  case TWord::Special:
  case TWord::Rtf:
  case TWord::Field:
  case TWord::FldRslt:
  case TWord::Star:
    break;
  case TWord::Skip:
    EnterDestination(TDest::Skip);
    break;
  case TWord::FontTable:
    EnterDestination(TDest::FontTable);
    break;
  case TWord::ColorTable:
    // A second \colortbl replaces the first one's entries.
    FColors.clear();
    FColorSet = false;
    EnterDestination(TDest::ColorTable);
    break;
  case TWord::PnText:
  case TWord::ListText:
    FListTextSeen = true;
    break;
  case TWord::Pn:
    // \pn starts a fresh definition; what its group sets reaches the paragraph through PopGroup.
    s.Para.Bullet = s.Para.Numbered = false;
    s.Para.BulletBefore.clear();
    s.Para.BulletAfter.clear();
    s.Para.NumberStart = 1;
    EnterDestination(TDest::Pn);
    break;
  case TWord::PnTxtB:
    if (dest == TDest::Pn) EnterDestination(TDest::PnTextBefore);
    break;
  case TWord::PnTxtA:
    if (dest == TDest::Pn) EnterDestination(TDest::PnTextAfter);
    break;
  case TWord::PnLvlBlt:
    s.Para.Bullet = true;
    s.Para.Numbered = false;
    break;
  case TWord::PnLvlBody:
  case TWord::PnLvlCont:
    s.Para.Numbered = Word == TWord::PnLvlBody;
    s.Para.Bullet = false;
    break;
  case TWord::PnStart:
    s.Para.NumberStart = Param;
    break;
  case TWord::Ansi:
    FDocCodePage = DefaultCodePage;
    break;
  case TWord::Mac:
    FDocCodePage = 10000;
    break;
  case TWord::Pc:
    FDocCodePage = 437;
    break;
  case TWord::Pca:
    FDocCodePage = 850;
    break;
  case TWord::AnsiCpg:
    // A nonpositive \ansicpg is ignored.
    if (Param > 0) FDocCodePage = Param;
    break;
  case TWord::DefFont:
    FDefaultFont = Param;
    break;
  case TWord::Uc:
    s.Uc = std::clamp(Param, 0, 16);
    break;
  case TWord::Unicode: {
    if (!HasParam) break;
    const char16_t unit = char16_t(Param & 0xFFFF);
    Emit(QString(QChar(unit)));
    // Set after Emit so that only the fallback characters that follow are skipped.
    FSkipFallback = s.Uc;
    break;
  }
  case TWord::Bin:
  case TWord::Cpg:
  case TWord::FCharSet:
  case TWord::Red:
  case TWord::Green:
  case TWord::Blue:
    break;
  case TWord::Font:
    s.Font = Param;
    break;
  case TWord::Par:
  case TWord::Sect:
    // A table row reads as one paragraph: the paragraphs of its cells are kept as lines.
    if (s.Para.InTable && dest == TDest::Text) {
      if (!FParagraphStarted) StartParagraph();
      FCellParPending = true;
    } else {
      EndParagraph(false);
    }
    break;
  case TWord::Page:
    EndParagraph(true);
    break;
  case TWord::Line:
    EmitChar(QChar::LineSeparator);
    break;
  case TWord::Tab:
    EmitChar(QLatin1Char('\t'));
    break;
  case TWord::Cell:
  case TWord::NestCell:
    if (dest == TDest::Text) CellEnd();
    break;
  case TWord::Row:
  case TWord::NestRow:
    // The row becomes one paragraph with cell tab stops (see BlockFormat). \pard also clears
    // InTable.
    if (dest == TDest::Text) EndParagraph(false, true);
    s.Para.InTable = false;
    break;
  case TWord::Plain:
    // Resets character formatting only; paragraph properties stay.
    s.Format = QTextCharFormat();
    s.Font = -1;
    s.Hidden = false;
    break;
  case TWord::Bold:
    s.Format.setFontWeight(on ? QFont::Bold : QFont::Normal);
    break;
  case TWord::Italic:
    s.Format.setFontItalic(on);
    break;
  case TWord::Underline:
    s.Format.setFontUnderline(on);
    break;
  case TWord::UnderlineNone:
    s.Format.setFontUnderline(false);
    break;
  case TWord::Strike:
    s.Format.setFontStrikeOut(on);
    break;
  case TWord::Cf:
    SetColor(QTextFormat::ForegroundBrush, Param);
    break;
  case TWord::Cb:
  case TWord::Highlight:
    SetColor(QTextFormat::BackgroundBrush, Param);
    break;
  case TWord::FontSize:
    // Half points; \fs0 or nonsense sizes fall back to the default.
    if (HasParam && Param > 0 && Param <= 3276)
      s.Format.setFontPointSize(Param / 2.0);
    else
      s.Format.clearProperty(QTextFormat::FontPointSize);
    break;
  case TWord::Super:
    s.Format.setProperty(RtfVerticalShift, SuperShift);
    break;
  case TWord::Sub:
    s.Format.setProperty(RtfVerticalShift, SubShift);
    break;
  case TWord::NoSuperSub:
    s.Format.clearProperty(RtfVerticalShift);
    break;
  case TWord::Hidden:
    s.Hidden = on;
    break;
  case TWord::Pard: {
    s.Para = TPara{};
    break;
  }
  case TWord::Ql:
    s.Para.Align = Qt::AlignLeft;
    break;
  case TWord::Qc:
    s.Para.Align = Qt::AlignHCenter;
    break;
  case TWord::Qr:
    s.Para.Align = Qt::AlignRight;
    break;
  case TWord::Qj:
  case TWord::Qd:
    s.Para.Align = Qt::AlignJustify;
    break;
  case TWord::Li:
    s.Para.Left = Param;
    break;
  case TWord::Ri:
    s.Para.Right = Param;
    break;
  case TWord::Fi:
    s.Para.First = Param;
    break;
  case TWord::Sb:
    // Negative spacing before and after is clamped to 0.
    s.Para.Before = std::max(Param, 0);
    break;
  case TWord::Sa:
    s.Para.After = std::max(Param, 0);
    break;
  case TWord::Sl:
    // A bare \sl gives 0, which sets no line height.
    s.Para.LineSpacing = HasParam ? Param : 0;
    break;
  case TWord::SlMult:
    s.Para.LineMultiple = on;
    break;
  case TWord::Tqr:
    s.Para.NextTabType = QTextOption::RightTab;
    break;
  case TWord::Tqc:
    s.Para.NextTabType = QTextOption::CenterTab;
    break;
  case TWord::TqDec:
    s.Para.NextTabType = QTextOption::DelimiterTab;
    break;
  case TWord::Tx:
  case TWord::Tb: {
    QTextOption::Tab tab(std::max(Param, 0), s.Para.NextTabType);
    // A decimal stop becomes a delimiter stop on '.'.
    if (s.Para.NextTabType == QTextOption::DelimiterTab) tab.delimiter = QLatin1Char('.');
    // Stops come in ascending order as a rule: one is put after those at or before it, without
    // sorting the list again for every stop.
    s.Para.Tabs.insert(std::upper_bound(s.Para.Tabs.begin(), s.Para.Tabs.end(), tab,
                                        [](const QTextOption::Tab& a, const QTextOption::Tab& b) {
                                          return a.position < b.position;
                                        }),
                       tab);
    s.Para.NextTabType = QTextOption::LeftTab;
    break;
  }
  case TWord::InTbl:
    s.Para.InTable = true;
    break;
  case TWord::Trowd:
    // Each row definition starts its cell edges again.
    FCellX.clear();
    break;
  case TWord::CellX:
    FCellX.push_back(std::max(Param, 0));
    break;
  }
}

} // namespace

// Returns 0 for a charset that is not listed.
int CodePageOfCharSet(int CharSet) {
  for (const TCharSetCodePage& e : CharSetCodePages)
    if (e.CharSet == CharSet) return e.CodePage;
  return 0;
}

// Leading blanks and line ends are skipped; the data must then start with "{\rtf".
bool IsRtf(QByteArrayView Data) {
  qsizetype i = 0;
  while (i < Data.size() &&
         (Data[i] == ' ' || Data[i] == '\t' || Data[i] == '\r' || Data[i] == '\n'))
    ++i;
  return Data.sliced(i).startsWith("{\\rtf");
}

// With a byte-order mark, the rest is decoded in that order. Without one, only little-endian text
// is recognised, by an even length of at least 4 bytes in which bytes 0 and 2 are nonzero and
// bytes 1 and 3 are zero.
std::optional<QString> Utf16Text(QByteArrayView Data) {
  const bool le = Data.startsWith("\xFF\xFE");
  const bool be = Data.startsWith("\xFE\xFF");
  if (le || be)
    return QStringDecoder(le ? QStringConverter::Utf16LE : QStringConverter::Utf16BE)
        .decode(Data.sliced(2));
  // Without a byte-order mark: text in the first two characters, each with a zero high byte.
  if (Data.size() < 4 || Data.size() % 2 != 0 || Data[0] == 0 || Data[1] != 0 || Data[2] == 0 ||
      Data[3] != 0)
    return std::nullopt;
  return QStringDecoder(QStringConverter::Utf16LE).decode(Data);
}

void ReadRtf(QByteArrayView Data, QTextDocument& Document) {
  // RTF held as UTF-16 text (a string value's bytes) is that RTF: its characters outside ASCII
  // become \u escapes.
  if (const std::optional<QString> text = Utf16Text(Data);
      text && IsRtf(QByteArrayView(text->left(64).toLatin1()))) {
    QByteArray rtf;
    rtf.reserve(text->size());
    for (const QChar c : *text) {
      if (c.unicode() < 0x80)
        rtf += char(c.unicode());
      else
        rtf += "\\u" + QByteArray::number(std::int16_t(c.unicode())) + '?';
    }
    TRtfReader(rtf, Document).Run();
    return;
  }
  // Data that is not RTF loads as plain text.
  if (!IsRtf(Data)) {
    ReadPlainText(Data, Document);
    return;
  }
  TRtfReader(Data, Document).Run();
}

void ReadPlainText(QByteArrayView Data, QTextDocument& Document) {
  QString text;
  // The encoding is tried in this order: a UTF-8 byte-order mark, UTF-16, strict UTF-8, and
  // finally AnsiToUnicode when UTF-8 decoding reports an error.
  if (Data.startsWith("\xEF\xBB\xBF")) {
    text = QString::fromUtf8(Data.sliced(3));
  } else if (const std::optional<QString> utf16 = Utf16Text(Data)) {
    text = *utf16;
  } else {
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    text = utf8.decode(Data);
    if (utf8.hasError()) text = AnsiToUnicode(Data);
  }
  Document.clear();
  QTextCursor cursor(&Document);
  const TReading reading(Document, cursor);
  qsizetype start = 0;
  const qsizetype n = text.size();
  // Splits the text at CR, LF, CR LF and form feed. The pass at i == n inserts the last piece,
  // which may be empty. For example, "a\r\nb\fc" gives the blocks "a", "b" (with a page break
  // after it) and "c".
  for (qsizetype i = 0; i <= n; ++i) {
    const bool end = i == n;
    const QChar c = end ? QChar() : text[i];
    if (!end && c != QLatin1Char('\r') && c != QLatin1Char('\n') && c != QChar(0x0C)) continue;
    cursor.insertText(SafeText(text.mid(start, i - start)));
    if (end) break;
    // CR LF counts as one paragraph mark.
    if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n')) ++i;
    // A form feed ends its block with a page break after it.
    if (c == QChar(0x0C)) {
      QTextBlockFormat block = cursor.blockFormat();
      block.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysAfter);
      cursor.setBlockFormat(block);
    }
    cursor.insertBlock();
    start = i + 1;
  }
}

} // namespace platform
