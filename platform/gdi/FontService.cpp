// The outline font service and the fixed-metrics service for tests. Advances come straight from
// the font's horizontal metrics table (design units), scaled to the em height in device pixels
// and rounded to whole pixels one character at a time: no hinting, no kerning, additive.
// Ascent, descent and leading come from the OS/2 and hhea tables the way GDI reads them. Text
// that needs more than one glyph per character from one font goes through QTextLayout. Each
// thread realizes and caches its own fonts, as Qt's font engines are the thread's.
#include "platform/gdi/FontService.h"
#include "platform/gdi/FixedFontService.h"

#include "platform/gdi/DeviceContext.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QPaintDevice>
#include <QPointer>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QThread>
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <mutex>
#include <unordered_map>

namespace platform {

namespace {

// Text needs the platform's font database, which lives in a QGuiApplication. Programs without
// one (tests, command-line tools) get an offscreen one on first use.
void EnsureGuiApplication() {
  if (QCoreApplication* app = QCoreApplication::instance()) {
    if (!qobject_cast<QGuiApplication*>(app))
      throw EGdiError(QStringLiteral(
          "Fonts: text needs a QGuiApplication, but the program made a QCoreApplication"));
    return;
  }
  static std::once_flag once;
  std::call_once(once, [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "ryx";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
  });
}

struct TFaceAlias {
  const char* Windows;
  const char* Installed;
};

// Windows face names and the installed metric-compatible (or closest) families.
constexpr TFaceAlias FaceAliases[] = {
    {"arial", "Liberation Sans"},
    {"helvetica", "Liberation Sans"},
    {"ms sans serif", "Liberation Sans"},
    {"ms shell dlg", "Liberation Sans"},
    {"ms shell dlg 2", "Liberation Sans"},
    {"system", "Liberation Sans"},
    {"arial narrow", "Liberation Sans Narrow"},
    {"times new roman", "Liberation Serif"},
    {"times", "Liberation Serif"},
    {"ms serif", "Liberation Serif"},
    {"courier new", "Liberation Mono"},
    {"courier", "Liberation Mono"},
    {"tahoma", "DejaVu Sans"},
    {"verdana", "DejaVu Sans"},
    {"segoe ui", "DejaVu Sans"},
    {"lucida console", "DejaVu Sans Mono"},
    {"consolas", "DejaVu Sans Mono"},
};

constexpr const char* DefaultSans[] = {"Liberation Sans", "DejaVu Sans"};

std::uint16_t U16(const QByteArray& T, int At) {
  if (At + 2 > T.size()) return 0;
  return std::uint16_t((std::uint8_t(T[At]) << 8) | std::uint8_t(T[At + 1]));
}
std::int16_t I16(const QByteArray& T, int At) {
  return std::int16_t(U16(T, At));
}

// The font-wide tables of one face, read once.
struct TFace {
  QRawFont Raw; // at an arbitrary size
  int UnitsPerEm = 2048;
  int WinAscent = 0;
  int WinDescent = 0;
  int HheaAscender = 0;
  int HheaDescender = 0;
  int LineGap = 0;
  int AvgCharWidth = 0;
  int MaxAdvance = 0;
  int UnderlinePos = 0;
  int UnderlineThickness = 0;
  int StrikeoutPos = 0;
  int StrikeoutSize = 0;
  bool FixedPitch = false;
  std::vector<std::uint16_t> Advances; // per glyph, design units
};

std::shared_ptr<const TFace> LoadFace(const QString& Family, int Weight, bool Italic) {
  QFont font;
  font.setFamilies({Family});
  font.setPixelSize(64);
  font.setWeight(QFont::Weight(std::clamp(Weight, 1, 1000)));
  font.setItalic(Italic);
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setStyleStrategy(QFont::NoFontMerging);
  auto face = std::make_shared<TFace>();
  face->Raw = QRawFont::fromFont(font);
  if (!face->Raw.isValid()) return face;
  const QByteArray head = face->Raw.fontTable("head");
  const QByteArray os2 = face->Raw.fontTable("OS/2");
  const QByteArray hhea = face->Raw.fontTable("hhea");
  const QByteArray hmtx = face->Raw.fontTable("hmtx");
  const QByteArray post = face->Raw.fontTable("post");
  face->UnitsPerEm = U16(head, 18) ? U16(head, 18) : 2048;
  face->HheaAscender = I16(hhea, 4);
  face->HheaDescender = I16(hhea, 6);
  face->LineGap = I16(hhea, 8);
  face->MaxAdvance = U16(hhea, 10);
  if (os2.size() >= 78) {
    face->AvgCharWidth = I16(os2, 2);
    face->StrikeoutSize = I16(os2, 26);
    face->StrikeoutPos = I16(os2, 28);
    face->WinAscent = U16(os2, 74);
    face->WinDescent = U16(os2, 76);
  } else {
    face->WinAscent = face->HheaAscender;
    face->WinDescent = -face->HheaDescender;
  }
  if (face->WinAscent + face->WinDescent <= 0) {
    face->WinAscent = face->UnitsPerEm * 4 / 5;
    face->WinDescent = face->UnitsPerEm / 5;
  }
  face->UnderlinePos = I16(post, 8);
  face->UnderlineThickness = I16(post, 10);
  face->FixedPitch = post.size() >= 16 && (U16(post, 12) | U16(post, 14)) != 0;
  const int metrics = U16(hhea, 34);
  face->Advances.reserve(std::size_t(metrics));
  for (int i = 0; i < metrics && 4 * i + 2 <= hmtx.size(); ++i)
    face->Advances.push_back(U16(hmtx, 4 * i));
  return face;
}

// Scripts whose characters stand alone, one glyph each, left to right.
bool StandsAlone(char32_t Char) {
  if (Char > 0xFFFF || QChar::isSurrogate(Char)) return false;
  switch (QChar::category(Char)) {
  case QChar::Mark_NonSpacing:
  case QChar::Mark_SpacingCombining:
  case QChar::Mark_Enclosing:
  case QChar::Other_Format:
    return false;
  default:
    break;
  }
  switch (QChar::direction(Char)) {
  case QChar::DirR:
  case QChar::DirAL:
  case QChar::DirAN:
  case QChar::DirNSM:
  case QChar::DirLRE:
  case QChar::DirLRO:
  case QChar::DirRLE:
  case QChar::DirRLO:
  case QChar::DirPDF:
  case QChar::DirLRI:
  case QChar::DirRLI:
  case QChar::DirFSI:
  case QChar::DirPDI:
    return false;
  default:
    break;
  }
  switch (QChar::script(Char)) {
  case QChar::Script_Common:
  case QChar::Script_Latin:
  case QChar::Script_Greek:
  case QChar::Script_Cyrillic:
  case QChar::Script_Armenian:
  case QChar::Script_Georgian:
  case QChar::Script_Han:
  case QChar::Script_Hiragana:
  case QChar::Script_Katakana:
  case QChar::Script_Bopomofo:
    return true;
  case QChar::Script_Hangul: // precomposed syllables only; jamo are composed by shaping
    return Char >= 0xAC00 && Char <= 0xD7A3;
  default:
    return false;
  }
}

// The tallest em an outline font is realized with, in pixels; a taller one (any int32 may be
// asked for) is drawn at this size, so that its metrics and their sums stay far inside an int.
constexpr double MaxEmPixels = 16777215;

class TOutlineFont : public TRealizedFont {
public:
  TOutlineFont(std::shared_ptr<const TFace> Face, const QString& Family, const LOGFONTW& LogFont,
               int DpiY)
      : FFace(std::move(Face)) {
    FFamily = Family;
    FLogFont = LogFont;
    const TFace& f = *FFace;
    const double upem = f.UnitsPerEm;
    const int cellUnits = f.WinAscent + f.WinDescent;
    double em;
    if (LogFont.lfHeight < 0)
      em = -double(LogFont.lfHeight);
    else if (LogFont.lfHeight > 0)
      em = LogFont.lfHeight * upem / cellUnits;
    else
      em = std::round(12.0 * DpiY / 72.0);
    em = std::min(em, MaxEmPixels);
    FEmPixels = em;
    FScale = em / upem;
    TEXTMETRICW& m = FMetrics;
    m.tmAscent = int(std::lround(f.WinAscent * FScale));
    if (LogFont.lfHeight > 0)
      m.tmDescent = LogFont.lfHeight - m.tmAscent;
    else
      m.tmDescent = int(std::lround(f.WinDescent * FScale));
    m.tmHeight = m.tmAscent + m.tmDescent;
    m.tmInternalLeading = std::max(0, m.tmHeight - int(std::lround(em)));
    const int hheaCell = f.HheaAscender - f.HheaDescender;
    m.tmExternalLeading =
        std::max(0, int(std::lround((f.LineGap - (cellUnits - hheaCell)) * FScale)));
    const int naturalAve = std::max(1, int(std::lround(f.AvgCharWidth * FScale)));
    if (LogFont.lfWidth > 0) FStretch = double(LogFont.lfWidth) / naturalAve;
    FHorizontalScale = FStretch;
    m.tmAveCharWidth = LogFont.lfWidth > 0 ? LogFont.lfWidth : naturalAve;
    m.tmMaxCharWidth = int(std::lround(f.MaxAdvance * FScale * FStretch));
    m.tmWeight = LogFont.lfWeight ? LogFont.lfWeight : FW_NORMAL;
    m.tmDigitizedAspectX = DpiY;
    m.tmDigitizedAspectY = DpiY;
    m.tmFirstChar = 0x20;
    m.tmLastChar = 0xFFFC;
    m.tmDefaultChar = 0x1F;
    m.tmBreakChar = 0x20;
    m.tmItalic = LogFont.lfItalic ? 1 : 0;
    m.tmUnderlined = LogFont.lfUnderline ? 1 : 0;
    m.tmStruckOut = LogFont.lfStrikeOut ? 1 : 0;
    // Outline (0x02 vector, 0x04 TrueType); bit 0 set means variable pitch.
    m.tmPitchAndFamily =
        std::uint8_t(0x06 | (f.FixedPitch ? 0 : 1) | (LogFont.lfPitchAndFamily & 0xF0));
    m.tmCharSet = LogFont.lfCharSet;
    FUnderlinePos = std::max(1, int(std::lround(-f.UnderlinePos * FScale)));
    FUnderlineThickness = std::max(1, int(std::lround(f.UnderlineThickness * FScale)));
    FStrikeoutPos = std::max(1, int(std::lround(f.StrikeoutPos * FScale)));
    FStrikeoutThickness = std::max(1, int(std::lround(f.StrikeoutSize * FScale)));
    FRaw = f.Raw;
    if (FRaw.isValid()) FRaw.setPixelSize(em);
    for (char32_t c = 0; c < FLatin.size(); ++c) {
      FLatinGlyph[c] = LookupGlyph(c);
      FLatin[c] = AdvanceOfGlyph(FLatinGlyph[c]);
    }
    SetLatinSimple(FLatinGlyph);
  }

  int Advance(char32_t Char) const override {
    if (Char < FLatin.size()) return FLatin[Char];
    return AdvanceOfGlyph(GlyphIndex(Char));
  }

  const QRawFont& RawFont() const override { return FRaw; }

  quint32 GlyphIndex(char32_t Char) const override {
    if (Char < FLatin.size()) return FLatinGlyph[Char];
    return Wide(Char).Glyph;
  }

protected:
  bool SimpleWideChar(char32_t Char) const override { return Wide(Char).Simple; }

private:
  struct TWideChar {
    quint32 Glyph = 0;
    bool Simple = false; // shown alone by this font
  };

  TWideChar Wide(char32_t Char) const {
    std::lock_guard guard(FLock);
    auto it = FGlyphs.find(Char);
    if (it != FGlyphs.end()) return it->second;
    TWideChar wide;
    wide.Glyph = LookupGlyph(Char);
    wide.Simple = wide.Glyph != 0 && StandsAlone(Char);
    FGlyphs.emplace(Char, wide);
    return wide;
  }

  quint32 LookupGlyph(char32_t Char) const {
    if (!FRaw.isValid()) return 0;
    QChar units[2];
    int n = 1;
    if (Char >= 0x10000) {
      units[0] = QChar::highSurrogate(Char);
      units[1] = QChar::lowSurrogate(Char);
      n = 2;
    } else {
      units[0] = QChar(char16_t(Char));
    }
    quint32 glyphs[2] = {0, 0};
    int count = 2;
    FRaw.glyphIndexesForChars(units, n, glyphs, &count);
    return glyphs[0];
  }

  int AdvanceOfGlyph(quint32 Glyph) const {
    const auto& adv = FFace->Advances;
    if (adv.empty()) return 0;
    const std::uint16_t units = Glyph < adv.size() ? adv[Glyph] : adv.back();
    return int(std::lround(units * FScale * FStretch));
  }

  std::shared_ptr<const TFace> FFace;
  double FScale = 1;
  double FStretch = 1;
  QRawFont FRaw;
  std::array<int, 256> FLatin{};
  std::array<quint32, 256> FLatinGlyph{};
  mutable std::mutex FLock;
  mutable std::unordered_map<char32_t, TWideChar> FGlyphs;
};

QByteArray FontKey(const LOGFONTW& LogFont, int DpiY) {
  QByteArray key(reinterpret_cast<const char*>(&LogFont), sizeof(LOGFONTW));
  key.append(reinterpret_cast<const char*>(&DpiY), sizeof(DpiY));
  return key;
}

constexpr std::size_t MaxCachedFonts = 512;

// Bumped when the service is replaced and when an application ends: contexts realize their fonts
// again, and each thread's caches start afresh.
std::atomic<std::uint64_t> Generation{1};
// The last number handed to a thread as its generation (FontServiceGeneration).
std::atomic<std::uint64_t> LastThreadGeneration{0};

// Realized fonts hold Qt's font engines, whose FreeType faces Qt closes when its application
// ends: a font realized under one application draws garbage or crashes under the next. When an
// application ends, contexts holding fonts realize them again.
void ApplicationEnded() {
  ++Generation;
}

// Notes the application the fonts are realized under; a new one (the last one ended) starts the
// caches afresh.
void NoteApplication() {
  static std::mutex lock;
  // Cleared when the application goes, so that a new one at the same address is told apart.
  static QPointer<QCoreApplication> known;
  std::lock_guard guard(lock);
  QCoreApplication* current = QCoreApplication::instance();
  if (known == current) return;
  known = current;
  ++Generation;
  qAddPostRoutine(ApplicationEnded);
}

// The faces and fonts one thread has realized. Qt's font engines, and the FreeType faces under
// them, belong to the thread that made them: Qt closes the faces when that thread ends, and an
// engine drawn with afterwards, on any thread, reads freed memory. So every thread realizes its
// own fonts and drops them when it ends, before Qt's font data of the thread goes.
struct TThreadFonts {
  std::uint64_t Generation = 0; // the generation the caches were filled under
  QHash<QString, std::shared_ptr<const TFace>> Faces;
  QHash<QByteArray, std::shared_ptr<const TRealizedFont>> Fonts;
};

// Plain values, readable while the thread ends, also after its holder of fonts has gone.
thread_local bool ThreadFontsGone = false;
thread_local std::uint64_t ThreadSeenGeneration = 0;
thread_local std::uint64_t ThreadGeneration = 0;

// Holds the calling thread's fonts; its destructor drops them when a thread that Qt did not start
// (std::thread) ends, which happens before Qt ends its data of the thread.
struct TThreadFontsHolder {
  std::unique_ptr<TThreadFonts> Fonts;
  // To the thread's finished signal while it holds fonts. The connection holds the thread's Qt
  // data, which an ended thread would keep for ever: it goes with the fonts.
  QMetaObject::Connection Finished;

  void Drop() {
    QObject::disconnect(Finished);
    Fonts.reset();
    ThreadSeenGeneration = 0; // contexts on this thread realize their fonts again
  }
  ~TThreadFontsHolder() {
    Drop();
    ThreadFontsGone = true;
  }
};
thread_local TThreadFontsHolder ThreadFontsHolder;

// A QThread (a pool's too) ends its Qt data right after it says it has finished, before its
// thread-local objects go: its fonts go when it says so, on the thread itself.
void ThreadFinished() {
  if (!ThreadFontsGone) ThreadFontsHolder.Drop();
}

// The calling thread's caches, emptied when the generation has changed since they were filled.
TThreadFonts& ThreadFonts() {
  TThreadFontsHolder& holder = ThreadFontsHolder;
  if (!holder.Fonts) {
    holder.Fonts = std::make_unique<TThreadFonts>();
    holder.Finished =
        QObject::connect(QThread::currentThread(), &QThread::finished, ThreadFinished);
  }
  TThreadFonts& fonts = *holder.Fonts;
  const std::uint64_t generation = Generation.load();
  if (fonts.Generation != generation) {
    fonts.Faces.clear();
    fonts.Fonts.clear();
    fonts.Generation = generation;
  }
  return fonts;
}

// Every outline service realizes the same font from the same description: they share the
// calling thread's caches.
class TOutlineFontService : public TFontService {
public:
  std::shared_ptr<const TRealizedFont> Realize(const LOGFONTW& LogFont, int DpiY) override {
    EnsureGuiApplication();
    NoteApplication();
    TThreadFonts& cache = ThreadFonts();
    const QByteArray key = FontKey(LogFont, DpiY);
    if (auto it = cache.Fonts.constFind(key); it != cache.Fonts.constEnd()) return *it;
    const QString family = ResolveFaceName(LogFont.FaceName());
    const int weight = LogFont.lfWeight ? LogFont.lfWeight : FW_NORMAL;
    const QString faceKey =
        QStringLiteral("%1|%2|%3").arg(family).arg(weight).arg(LogFont.lfItalic ? 1 : 0);
    auto& face = cache.Faces[faceKey];
    if (!face) face = LoadFace(family, weight, LogFont.lfItalic != 0);
    auto font = std::make_shared<TOutlineFont>(face, family, LogFont, DpiY);
    if (std::size_t(cache.Fonts.size()) >= MaxCachedFonts) cache.Fonts.clear();
    cache.Fonts.insert(key, font);
    return font;
  }
};

class TFixedFont : public TRealizedFont {
public:
  TFixedFont(std::shared_ptr<const TRealizedFont> Outline, const LOGFONTW& LogFont, int DpiY,
             int Percent)
      : FOutline(std::move(Outline)) {
    FFamily = ResolveFaceName(LogFont.FaceName());
    FLatinSimple.fill(true);
    FLogFont = LogFont;
    int em = std::abs(LogFont.lfHeight);
    if (em == 0) em = int(std::lround(12.0 * DpiY / 72.0));
    FEmPixels = em;
    FAdvance = int(std::lround(em * Percent / 100.0));
    TEXTMETRICW& m = FMetrics;
    m.tmAscent = int(std::lround(em * 0.8));
    m.tmDescent = em - m.tmAscent;
    m.tmHeight = em;
    m.tmAveCharWidth = FAdvance;
    m.tmMaxCharWidth = FAdvance;
    m.tmWeight = LogFont.lfWeight ? LogFont.lfWeight : FW_NORMAL;
    m.tmDigitizedAspectX = DpiY;
    m.tmDigitizedAspectY = DpiY;
    m.tmFirstChar = 0x20;
    m.tmLastChar = 0xFFFC;
    m.tmDefaultChar = 0x1F;
    m.tmBreakChar = 0x20;
    m.tmItalic = LogFont.lfItalic ? 1 : 0;
    m.tmUnderlined = LogFont.lfUnderline ? 1 : 0;
    m.tmStruckOut = LogFont.lfStrikeOut ? 1 : 0;
    m.tmPitchAndFamily = 0x06;
    m.tmCharSet = LogFont.lfCharSet;
    FUnderlinePos = std::max(1, em / 10);
    FUnderlineThickness = std::max(1, em / 16);
    FStrikeoutPos = std::max(1, em / 4);
    FStrikeoutThickness = FUnderlineThickness;
  }
  int Advance(char32_t) const override { return FAdvance; }
  const QRawFont& RawFont() const override { return FOutline->RawFont(); }
  quint32 GlyphIndex(char32_t Char) const override { return FOutline->GlyphIndex(Char); }

protected:
  // Fixed metrics are for layout tests: every character keeps its fixed advance.
  bool SimpleWideChar(char32_t) const override { return true; }

private:
  std::shared_ptr<const TRealizedFont> FOutline;
  int FAdvance = 0;
};

class TFixedFontService : public TFontService {
public:
  explicit TFixedFontService(int Percent) : FPercent(Percent) {}
  std::shared_ptr<const TRealizedFont> Realize(const LOGFONTW& LogFont, int DpiY) override {
    LOGFONTW em = LogFont;
    em.lfHeight = -std::abs(LogFont.lfHeight);
    em.lfWidth = 0;
    return std::make_shared<TFixedFont>(FOutline.Realize(em, DpiY), LogFont, DpiY, FPercent);
  }

private:
  int FPercent;
  TOutlineFontService FOutline;
};

std::mutex ServiceLock;
std::unique_ptr<TFontService> Service;

// A paint device of 72 dots per inch: a font sized in points on it is sized in pixels.
class TPixelDevice : public QPaintDevice {
public:
  QPaintEngine* paintEngine() const override { return nullptr; }

protected:
  int metric(PaintDeviceMetric Metric) const override {
    switch (Metric) {
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
      return PointsPerInch;
    case PdmDevicePixelRatio:
    case PdmDevicePixelRatioScaled:
      return 1;
    case PdmDepth:
      return 32;
    default:
      return 0;
    }
  }

private:
  static constexpr int PointsPerInch = 72;
};

constexpr std::size_t ShapedCacheSize = 64;
constexpr qreal UnboundedLine = 1e7; // pixels: one line never wraps
constexpr double SmallestEm = 0.1;   // pixels

bool IsBlank(QChar C) {
  return C == QLatin1Char(' ');
}

// The x positions (pixels from the line's start) of the cursor before each unit and after the
// last, as the layout's line answers them.
std::vector<double> CursorPositions(const QTextLine& Line, qsizetype Count) {
  std::vector<double> x(std::size_t(Count) + 1);
  for (qsizetype i = 0; i <= Count; ++i)
    x[std::size_t(i)] = Line.cursorToX(int(i));
  return x;
}

} // namespace

void TRealizedFont::SetLatinSimple(const std::array<quint32, 256>& Glyphs) {
  for (std::size_t c = 0; c < Glyphs.size(); ++c)
    FLatinSimple[c] = Glyphs[c] != 0 || QChar::category(char32_t(c)) == QChar::Other_Control;
}

bool TRealizedFont::NeedsLayout(QStringView Text) const {
  for (const QChar c : Text)
    if (!SimpleChar(c.unicode())) return true;
  return false;
}

std::shared_ptr<const TShapedText> TRealizedFont::Shaped(QStringView Text,
                                                         std::span<const int> BlankExtra) const {
  const bool extra = std::any_of(BlankExtra.begin(), BlankExtra.end(), [](int e) { return e; });
  {
    std::lock_guard guard(FShapedLock);
    for (const TShapedEntry& e : FShapedCache)
      if (e.Text == Text && (extra ? std::ranges::equal(e.Extra, BlankExtra) : e.Extra.empty()))
        return e.Shaped;
  }
  EnsureGuiApplication();
  auto shaped = std::make_shared<TShapedText>();
  shaped->FText = Text.toString();
  const QString& text = shaped->FText;
  const qsizetype n = text.size();
  shaped->FAdvances.assign(std::size_t(n), 0);

  QFont font;
  font.setFamilies({FFamily});
  font.setPointSizeF(std::max(FEmPixels, SmallestEm));
  font.setWeight(QFont::Weight(std::clamp<int>(FLogFont.lfWeight ? FLogFont.lfWeight : FW_NORMAL,
                                               QFont::Thin, QFont::Black)));
  font.setItalic(FLogFont.lfItalic != 0);
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setKerning(false);
  static const TPixelDevice device;
  QTextLayout layout(text, font, &device);
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
  option.setUseDesignMetrics(true);
  layout.setTextOption(option);
  if (extra) {
    QList<QTextLayout::FormatRange> formats;
    for (qsizetype i = 0; i < n && std::size_t(i) < BlankExtra.size(); ++i) {
      if (!BlankExtra[std::size_t(i)] || !IsBlank(text[i])) continue;
      QTextLayout::FormatRange range;
      range.start = int(i);
      range.length = 1;
      range.format.setFontWordSpacing(BlankExtra[std::size_t(i)] / FHorizontalScale);
      formats.append(range);
    }
    layout.setFormats(formats);
  }
  layout.beginLayout();
  QTextLine line = layout.createLine();
  if (line.isValid()) line.setLineWidth(UnboundedLine);
  layout.endLayout();

  if (line.isValid() && n > 0) {
    const double advance = line.horizontalAdvance();
    shaped->FWidth = int(std::lround(advance * FHorizontalScale));
    const QPointF baseline(line.x(), line.y() + line.ascent());
    for (QGlyphRun run : layout.glyphRuns()) {
      QList<QPointF> positions = run.positions();
      for (QPointF& p : positions)
        p -= baseline;
      run.setPositions(positions);
      shaped->FRuns.append(run);
    }

    // Words and blanks where the layout put their glyphs; each word's width shared among its
    // graphemes by the cursor positions around them, the shares scaled so that the whole-pixel
    // advances add up to the width.
    const std::vector<double> x = CursorPositions(line, n);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    std::vector<std::pair<qsizetype, double>> shares;
    double total = 0;
    for (qsizetype a = 0; a < n;) {
      qsizetype b = a + 1;
      if (!IsBlank(text[a]))
        while (b < n && !IsBlank(text[b]))
          ++b;
      TShapedText::TSpan span{a, b, 0, 0, false};
      double left = UnboundedLine, right = -UnboundedLine;
      const QList<QGlyphRun> runs = layout.glyphRuns(int(a), int(b - a));
      for (const QGlyphRun& run : runs) {
        span.RightToLeft = span.RightToLeft || run.isRightToLeft();
        const QList<QPointF> positions = run.positions();
        const QList<QPointF> advances = run.rawFont().advancesForGlyphIndexes(run.glyphIndexes());
        for (qsizetype g = 0; g < positions.size() && g < advances.size(); ++g) {
          left = std::min(left, positions[g].x());
          right = std::max(right, positions[g].x() + advances[g].x());
        }
      }
      if (right > left) {
        span.Left = left - baseline.x();
        span.Width = right - left;
      }
      shaped->FSpans.push_back(span);

      const std::size_t first = shares.size();
      double weights = 0;
      for (qsizetype g = a; g < b;) {
        graphemes.setPosition(g);
        qsizetype next = graphemes.toNextBoundary();
        if (next <= g || next > b) next = b;
        const double weight = std::abs(x[std::size_t(next)] - x[std::size_t(g)]);
        shares.emplace_back(g, weight);
        weights += weight;
        g = next;
      }
      const std::size_t count = shares.size() - first;
      for (std::size_t k = first; k < shares.size(); ++k)
        shares[k].second =
            weights > 0 ? span.Width * shares[k].second / weights : span.Width / double(count);
      total += span.Width;
      a = b;
    }
    if (total <= 0) {
      shaped->FAdvances[0] = shaped->FWidth;
    } else {
      double sum = 0;
      int placed = 0;
      for (const auto& [at, share] : shares) {
        sum += share;
        const int end = int(std::lround(sum * shaped->FWidth / total));
        shaped->FAdvances[std::size_t(at)] = end - placed;
        placed = end;
      }
    }
  }

  std::lock_guard guard(FShapedLock);
  TShapedEntry entry{
      text, extra ? std::vector<int>(BlankExtra.begin(), BlankExtra.end()) : std::vector<int>(),
      shaped};
  if (FShapedCache.size() < ShapedCacheSize)
    FShapedCache.push_back(std::move(entry));
  else
    FShapedCache[FNextShaped++ % ShapedCacheSize] = std::move(entry);
  return shaped;
}

const QPainterPath& TShapedText::Outline() const {
  std::call_once(FOutlineMade, [this] {
    for (const QGlyphRun& run : FRuns) {
      const QList<quint32> glyphs = run.glyphIndexes();
      const QList<QPointF> positions = run.positions();
      for (qsizetype i = 0; i < glyphs.size(); ++i)
        FOutline.addPath(run.rawFont().pathForGlyph(glyphs[i]).translated(positions[i]));
    }
  });
  return FOutline;
}

const std::vector<TShapedText::TReadingChar>& TShapedText::ReadingChars() const {
  std::call_once(FReadingMade, [this] {
    for (const TSpan& span : FSpans) {
      struct TChar {
        QRawFont Font;
        quint32 Glyph = 0;
        double Advance = 0;
      };
      std::vector<TChar> chars;
      int spaced = 0; // characters that take room; marks sit on the one before them
      for (qsizetype i = span.Start; i < span.End; ++i) {
        char32_t c = FText[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < span.End && FText[i + 1].isLowSurrogate()) {
          c = QChar::surrogateToUcs4(FText[i].unicode(), FText[i + 1].unicode());
          ++i;
        }
        for (const QGlyphRun& run : FRuns) {
          if (!run.rawFont().supportsCharacter(c)) continue;
          const QList<quint32> glyph =
              run.rawFont().glyphIndexesForString(QString::fromUcs4(&c, 1));
          if (glyph.isEmpty() || !glyph[0]) break;
          const double advance = run.rawFont().advancesForGlyphIndexes(glyph).value(0).x();
          chars.push_back({run.rawFont(), glyph[0], advance});
          if (advance > 0) ++spaced;
          break;
        }
      }
      const double part = spaced ? span.Width / spaced : 0;
      int placed = 0;
      for (const TChar& c : chars) {
        const bool room = c.Advance > 0 && part > 0;
        const double left = span.RightToLeft
                                ? span.Left + span.Width - (placed + (room ? 1 : 0)) * part
                                : span.Left + placed * part;
        if (room) ++placed;
        FReading.push_back({c.Font, c.Glyph, left, room ? part / c.Advance : 1.0});
      }
    }
  });
  return FReading;
}

int TRealizedFont::Advances(QStringView Text, int* Out) const {
  int sum = 0;
  const qsizetype n = Text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = Text[i].unicode();
    if (!SimpleChar(c)) { // the whole text goes through the layout instead
      const auto shaped = Shaped(Text);
      if (Out) std::copy(shaped->Advances().begin(), shaped->Advances().end(), Out);
      return shaped->Width();
    }
    int a;
    if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(Text[i + 1].unicode())) {
      a = Advance(QChar::surrogateToUcs4(c, Text[i + 1].unicode()));
      if (Out) {
        Out[i] = a;
        Out[i + 1] = 0;
      }
      ++i;
    } else {
      a = Advance(c);
      if (Out) Out[i] = a;
    }
    sum += a;
  }
  return sum;
}

int TRealizedFont::TextWidth(QStringView Text) const {
  return Advances(Text, nullptr);
}

TFontService& FontService() {
  std::lock_guard guard(ServiceLock);
  if (!Service) Service = CreateOutlineFontService();
  return *Service;
}

std::unique_ptr<TFontService> SetFontService(std::unique_ptr<TFontService> NewService) {
  std::lock_guard guard(ServiceLock);
  std::unique_ptr<TFontService> old = std::move(Service);
  Service = NewService ? std::move(NewService) : CreateOutlineFontService();
  ++Generation;
  return old;
}

std::uint64_t FontServiceGeneration() {
  const std::uint64_t generation = Generation.load();
  if (ThreadSeenGeneration != generation) {
    ThreadSeenGeneration = generation;
    ThreadGeneration = ++LastThreadGeneration;
  }
  return ThreadGeneration;
}

std::unique_ptr<TFontService> CreateOutlineFontService() {
  return std::make_unique<TOutlineFontService>();
}

std::unique_ptr<TFontService> CreateFixedFontService(int AdvancePercent) {
  return std::make_unique<TFixedFontService>(AdvancePercent);
}

QString ResolveFaceName(const QString& FaceName) {
  EnsureGuiApplication();
  static std::mutex lock;
  static QHash<QString, QString> cache;
  std::lock_guard guard(lock);
  const QString key = FaceName.trimmed().toLower();
  if (auto it = cache.constFind(key); it != cache.constEnd()) return *it;
  QString result;
  for (const auto& alias : FaceAliases) {
    if (key == QLatin1String(alias.Windows) &&
        QFontDatabase::hasFamily(QLatin1String(alias.Installed))) {
      result = QLatin1String(alias.Installed);
      break;
    }
  }
  if (result.isEmpty() && !key.isEmpty() && QFontDatabase::hasFamily(FaceName.trimmed()))
    result = FaceName.trimmed();
  if (result.isEmpty()) {
    for (const char* family : DefaultSans) {
      if (QFontDatabase::hasFamily(QLatin1String(family))) {
        result = QLatin1String(family);
        break;
      }
    }
  }
  if (result.isEmpty()) result = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
  cache.insert(key, result);
  return result;
}

} // namespace platform
