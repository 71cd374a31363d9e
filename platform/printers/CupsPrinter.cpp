// The CUPS backend. Queries use the default connection (CUPS_SERVER or the local spooler), each
// bounded by the backend's timeout; jobs render into a temporary PDF file that EndDoc submits as
// one document on a connection of its own, which gives up only when the server falls silent. CUPS
// measures media in hundredths of a millimetre; the printer layer in tenths.
#include "platform/printers/CupsPrinter.h"

#include "platform/printers/PdfPageWriter.h"
#include "platform/rtl/Exceptions.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <algorithm>
#include <cassert>
#include <chrono>
#include <condition_variable>
#include <cups/cups.h>
#include <exception>
#include <linux/sockios.h>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <thread>

namespace platform {

namespace {

constexpr int HundredthsPerTenth = 10;
constexpr double CentimetresPerInch = 2.54;
constexpr int MaxDeviceModeValue = 32767; // the device mode's fields are 16-bit

// Media whose size alone would find another standard code.
struct TMediaOverride {
  std::string_view Prefix;
  int Code;
};
constexpr TMediaOverride MediaOverrides[] = {
    {"iso_b4_", DMPAPER_ISO_B4},
    {"jis_b4_", DMPAPER_B4},
    {"na_ledger_", DMPAPER_TABLOID},
};

// What a queue's source keyword means, as a standard bin. Queues name their trays in their own
// ways ("tray-1", "1st-tray", "manual-feed", "env-feeder", "bypass-tray"): the words decide.
// Strong meanings take a bin before weak ones (a manual feed before a bypass tray).
struct TSourceMeaning {
  std::string_view Keyword; // the whole keyword, or a word of it
  bool Word;
  int Code;
  bool Strong;
};
constexpr TSourceMeaning SourceMeanings[] = {
    {"auto", false, DMBIN_AUTO, true},
    {"main", false, DMBIN_UPPER, true},
    {"top", false, DMBIN_UPPER, true},
    {"upper", false, DMBIN_UPPER, true},
    {"bottom", false, DMBIN_LOWER, true},
    {"lower", false, DMBIN_LOWER, true},
    {"middle", false, DMBIN_MIDDLE, true},
    {"large-capacity", false, DMBIN_LARGECAPACITY, true},
    {"manual", true, DMBIN_MANUAL, true},
    {"envelope", true, DMBIN_ENVELOPE, true},
    {"env", true, DMBIN_ENVELOPE, true},
    {"by-pass", false, DMBIN_MANUAL, false},
    {"bypass", true, DMBIN_MANUAL, false},
    {"mp", true, DMBIN_MANUAL, false},
    {"multipurpose", true, DMBIN_MANUAL, false},
};
// Numbered trays: the first is the upper bin, the second the lower, the third the middle.
constexpr int TrayBins[] = {DMBIN_UPPER, DMBIN_LOWER, DMBIN_MIDDLE};

struct TSourceCode {
  int Code = 0;
  bool Strong = false;
};

// The tray number of "tray-2", "tray2", "2nd-tray", "tray-2-a4"; 0 for others.
int TrayNumber(const QString& source) {
  static const QRegularExpression tray(
      QStringLiteral("(?:^|-)tray-?(\\d+)(?:-|$)|^(\\d+)(?:st|nd|rd|th)?-tray(?:-|$)"));
  const QRegularExpressionMatch m = tray.match(source);
  if (!m.hasMatch()) return 0;
  return (m.captured(1).isEmpty() ? m.captured(2) : m.captured(1)).toInt();
}

TSourceCode TrayBin(int Number) {
  if (Number >= 1 && Number <= int(std::size(TrayBins))) return {TrayBins[Number - 1], true};
  return {};
}

TSourceCode KeywordMeaning(const QString& source) {
  const QString key = source.toLower();
  const QStringList words = key.split(QLatin1Char('-'));
  if (words.contains(QLatin1String("manual")) &&
      (words.contains(QLatin1String("env")) || words.contains(QLatin1String("envelope"))))
    return {DMBIN_ENVMANUAL, true};
  for (const auto& m : SourceMeanings) {
    const QString keyword = QString::fromLatin1(m.Keyword.data(), qsizetype(m.Keyword.size()));
    if (key == keyword || (m.Word && words.contains(keyword)) ||
        (!m.Word && key.startsWith(keyword + QLatin1Char('-'))))
      return {m.Code, m.Strong};
  }
  return TrayBin(TrayNumber(key));
}

// What the label a queue shows for a tray means ("Cassette 2", "Multi Purpose Feeder", "Large
// Capacity Tray", "LCF", "Drawer 3", "Manual Envelope"). Whole words decide, never parts of
// them: letters and digits run together are two words ("5Tray", "Tray1").
TSourceCode LabelMeaning(const QString& label) {
  static const QRegularExpression wordRe(QStringLiteral("[a-z]+|\\d+"));
  QStringList words;
  for (auto it = wordRe.globalMatch(label.toLower()); it.hasNext();)
    words << it.next().captured(0);
  const auto has = [&](const char* w) { return words.contains(QLatin1String(w)); };
  const auto pair = [&](const char* a, const char* b) {
    for (qsizetype i = 0; i + 1 < words.size(); ++i)
      if (words[i] == QLatin1String(a) && words[i + 1] == QLatin1String(b)) return true;
    return false;
  };
  const bool envelope = has("envelope") || has("env");
  if (has("manual")) return {envelope ? DMBIN_ENVMANUAL : DMBIN_MANUAL, true};
  if (has("auto") || has("automatic") || has("automatically")) return {DMBIN_AUTO, true};
  if (envelope) return {DMBIN_ENVELOPE, true};
  if (pair("large", "capacity") || pair("high", "capacity") || has("lcf") || has("lct") ||
      has("lcc") || has("hcf") || has("hci"))
    return {DMBIN_LARGECAPACITY, true};
  if (has("bypass") || pair("by", "pass") || pair("multi", "purpose") || has("multipurpose") ||
      has("mp") || has("mpt") || has("mpf"))
    return {DMBIN_MANUAL, false};
  // "Tray 2", "Cassette 1", "Drawer 3", "2nd Tray", "Tray 1 (Upper)".
  static const QRegularExpression numbered(
      QStringLiteral("\\b(?:tray|cassette|drawer)\\s*(\\d+)\\b|\\b(\\d+)\\s*(?:st|nd|rd|th)?\\s*"
                     "(?:tray|cassette|drawer)\\b"));
  const QRegularExpressionMatch m = numbered.match(label.toLower());
  if (m.hasMatch())
    return TrayBin((m.captured(1).isEmpty() ? m.captured(2) : m.captured(1)).toInt());
  if (has("upper") || has("top")) return {DMBIN_UPPER, true};
  if (has("lower") || has("bottom")) return {DMBIN_LOWER, true};
  if (has("middle")) return {DMBIN_MIDDLE, true};
  return {};
}

// The keyword speaks first (a PPD's own Upper, Middle, Lower are positions); the label where the
// keyword says nothing.
TSourceCode SourceMeaning(const QString& source, const QString& label) {
  const TSourceCode byKeyword = KeywordMeaning(source);
  if (byKeyword.Code != 0 || label.isEmpty()) return byKeyword;
  return LabelMeaning(label);
}

QString Str(const char* s) {
  return s ? QString::fromUtf8(s) : QString();
}

// The destinations of the server, freed on scope exit.
class TDestList {
public:
  TDestList() { FCount = cupsGetDests2(CUPS_HTTP_DEFAULT, &FDests); }
  ~TDestList() { cupsFreeDests(FCount, FDests); }
  TDestList(const TDestList&) = delete;
  TDestList& operator=(const TDestList&) = delete;
  int Count() const { return FCount; }
  cups_dest_t* At(int i) const { return &FDests[i]; }

private:
  cups_dest_t* FDests = nullptr;
  int FCount = 0;
};

QString DestName(const cups_dest_t* d) {
  QString name = Str(d->name);
  if (d->instance) name += QLatin1Char('/') + Str(d->instance);
  return name;
}

// One destination and its capability information, freed on scope exit.
class TDest {
public:
  explicit TDest(const QString& printer, http_t* http = CUPS_HTTP_DEFAULT) : FHttp(http) {
    const QByteArray full = printer.toUtf8();
    const int slash = full.indexOf('/');
    const QByteArray name = slash < 0 ? full : full.left(slash);
    const QByteArray instance = slash < 0 ? QByteArray() : full.mid(slash + 1);
    FDest = cupsGetNamedDest(http, name.constData(),
                             instance.isEmpty() ? nullptr : instance.constData());
    if (FDest) FInfo = cupsCopyDestInfo(http, FDest);
  }
  ~TDest() {
    if (FInfo) cupsFreeDestInfo(FInfo);
    if (FDest) cupsFreeDests(1, FDest);
  }
  TDest(const TDest&) = delete;
  TDest& operator=(const TDest&) = delete;

  bool Valid() const { return FDest && FInfo; }
  http_t* Http() const { return FHttp; }
  cups_dest_t* Dest() const { return FDest; }
  cups_dinfo_t* Info() const { return FInfo; }
  ipp_attribute_t* Supported(const char* option) const {
    return cupsFindDestSupported(FHttp, FDest, FInfo, option);
  }
  ipp_attribute_t* Default(const char* option) const {
    return cupsFindDestDefault(FHttp, FDest, FInfo, option);
  }
  QStringList Keywords(const char* option) const {
    QStringList out;
    if (ipp_attribute_t* a = Supported(option))
      for (int i = 0; i < ippGetCount(a); ++i)
        out << Str(ippGetString(a, i, nullptr));
    return out;
  }
  QString DefaultKeyword(const char* option) const {
    ipp_attribute_t* a = Default(option);
    return a ? Str(ippGetString(a, 0, nullptr)) : QString();
  }

private:
  http_t* FHttp;
  cups_dest_t* FDest = nullptr;
  cups_dinfo_t* FInfo = nullptr;
};

[[noreturn]] void RaiseCups(const QString& what) {
  throw EPrinter(QStringLiteral("%1: %2").arg(what, Str(cupsLastErrorString())));
}

// Bytes of the spool file handed to libcups at a time.
constexpr qint64 SubmitBlockBytes = 64 * 1024;

// The server's last message without its closing full stop (it goes inside a sentence of ours).
QString ServerError() {
  QString text = Str(cupsLastErrorString());
  if (text.endsWith(QLatin1Char('.'))) text.chop(1);
  return text;
}

// A connection of our own, closed on scope exit.
struct THttpClose {
  void operator()(http_t* Http) const { httpClose(Http); }
};
using THttp = std::unique_ptr<http_t, THttpClose>;

// How often a connection of a job looks whether the server made progress.
constexpr int SilenceCheckMs = 250;

// Watches a job's connection for silence: every read and write on it fails once the server has
// neither taken any of our bytes nor sent any for the timeout. Bytes the server takes show as a
// shrinking send queue of the socket, so an upload to a slow server is waited for as long as it
// moves. Restart before each call that sends or waits (a call that completed was progress).
class TSilenceWatch {
public:
  TSilenceWatch(http_t* Http, int TimeoutMs) : FTimeoutMs(TimeoutMs) {
    const int checkMs = std::min(SilenceCheckMs, TimeoutMs);
    httpSetTimeout(Http, checkMs / 1000.0, &TSilenceWatch::Check, this);
    // A write that blocks comes back after a check interval, so the watch is asked.
    timeval limit{};
    limit.tv_sec = checkMs / 1000;
    limit.tv_usec = (checkMs % 1000) * 1000;
    ::setsockopt(httpGetFd(Http), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  }
  TSilenceWatch(const TSilenceWatch&) = delete;
  TSilenceWatch& operator=(const TSilenceWatch&) = delete;

  void Restart() { FQueued = -1; }
  // True once a call was given up for silence.
  bool GaveUp() const { return FGaveUp; }

private:
  // Called by libcups after a check interval without progress: 1 to wait on, 0 to give up.
  static int Check(http_t* Http, void* Data) {
    auto* watch = static_cast<TSilenceWatch*>(Data);
    int queued = 0;
    if (::ioctl(httpGetFd(Http), SIOCOUTQ, &queued) != 0) queued = 0;
    if (watch->FQueued < 0 || queued < watch->FQueued) {
      watch->FQueued = queued;
      watch->FSinceProgress.start();
      return 1;
    }
    if (watch->FSinceProgress.elapsed() < watch->FTimeoutMs) return 1;
    watch->FGaveUp = true;
    return 0;
  }

  int FTimeoutMs;
  // Bytes in the socket's send queue at the last check; -1 before the first check.
  int FQueued = -1;
  QElapsedTimer FSinceProgress;
  bool FGaveUp = false;
};

// The server the calling thread talks to, as cupsSetServer takes it ("host:port" or a socket).
QByteArray CurrentServer() {
  const QByteArray server = cupsServer();
  if (server.startsWith('/')) return server;
  return server + ':' + QByteArray::number(ippPort());
}

// A connection of our own to the calling thread's server; null when it takes none within
// TimeoutMs.
THttp Connect(int TimeoutMs) {
  const QByteArray server = cupsServer();
  return THttp(httpConnect2(server.constData(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                            TimeoutMs, nullptr));
}

// What a server that takes no connection is told as (libcups keeps no error of its own for it).
QString NotRunning() {
  return QStringLiteral("the print server %1 is not running")
      .arg(QString::fromUtf8(CurrentServer()));
}

// Runs Query against the calling thread's server on a thread of its own and waits at most
// TimeoutMs for its answer. libcups waits up to a minute for each answer and opens connections
// of its own that no timeout of ours reaches, so a server that accepts connections and never
// answers would hold the caller for minutes; past the deadline the caller gets EPrinter and the
// abandoned query ends by itself when libcups gives up. Query owns everything it uses.
template <class F> auto WithDeadline(int TimeoutMs, F Query) -> decltype(Query()) {
  using R = decltype(Query());
  struct TShared {
    std::mutex Lock;
    std::condition_variable Done;
    bool Finished = false;
    std::optional<R> Result;
    std::exception_ptr Error;
  };
  auto shared = std::make_shared<TShared>();
  const QByteArray server = CurrentServer();
  std::thread([shared, server, Query = std::move(Query)]() mutable {
    cupsSetServer(server.constData()); // libcups keeps its settings per thread
    std::optional<R> result;
    std::exception_ptr error;
    try {
      result.emplace(Query());
    } catch (...) {
      error = std::current_exception();
    }
    const std::lock_guard<std::mutex> lock(shared->Lock);
    shared->Result = std::move(result);
    shared->Error = error;
    shared->Finished = true;
    shared->Done.notify_all();
  }).detach();
  std::unique_lock<std::mutex> lock(shared->Lock);
  if (!shared->Done.wait_for(lock, std::chrono::milliseconds(TimeoutMs),
                             [&] { return shared->Finished; }))
    throw EPrinter(QStringLiteral("The print server %1 did not answer within %2 ms")
                       .arg(QString::fromUtf8(server))
                       .arg(TimeoutMs));
  if (shared->Error) std::rethrow_exception(shared->Error);
  return std::move(*shared->Result);
}

TPaperSize TenthsOf(int widthHundredths, int lengthHundredths) {
  return {(widthHundredths + HundredthsPerTenth / 2) / HundredthsPerTenth,
          (lengthHundredths + HundredthsPerTenth / 2) / HundredthsPerTenth};
}

int Tenths(int hundredths) {
  return (hundredths + HundredthsPerTenth / 2) / HundredthsPerTenth;
}

// A PWG self-describing name is class_name_size; media-col entries may add a variant suffix
// ("iso_a4_210x297mm_borderless"), which is dropped.
QString MediaKey(const QString& media) {
  const QStringList parts = media.split(QLatin1Char('_'));
  return parts.size() > 3 ? parts.mid(0, 3).join(QLatin1Char('_')) : media;
}

// A paper name of the queue that only gives a size ("custom_68.79x95.25mm_68.79x95.25mm") as
// one a person reads ("68.79 x 95.25 mm"); other names as they are.
QString SizeName(const QString& media) {
  static const QRegularExpression size(QStringLiteral("_([0-9.]+)x([0-9.]+)(mm|in)$"));
  const QRegularExpressionMatch m = size.match(media);
  if (!m.hasMatch()) return media;
  return QStringLiteral("%1 x %2 %3").arg(m.captured(1), m.captured(2), m.captured(3));
}

// The name a job asks a sheet by when the queue lists no paper of it: the PWG name of its size
// upright (as lp takes it), or a custom size; empty when it has none.
QByteArray UprightMediaName(TPaperSize size) {
  const int width = std::min(size.Width, size.Length) * HundredthsPerTenth;
  const int length = std::max(size.Width, size.Length) * HundredthsPerTenth;
  if (width <= 0) return {};
  if (const pwg_media_t* pwg = pwgMediaForSize(width, length)) return pwg->pwg;
  char name[IPP_MAX_NAME];
  if (!pwgFormatSizeName(name, sizeof name, "custom", nullptr, width, length, nullptr)) return {};
  return name;
}

// Every standard paper the queue does not name by its code but can print is offered under its
// code: on the queue's own paper of that sheet, upright or turned (Ledger on "11x17", A4 Small
// on A4, A5 Rotated on A5, a JIS B5 the driver gives in rounded points), else as a custom size
// when the queue's range holds it, as lp would send either. A form on such a paper keeps it and
// is laid out on its own size; the job asks the queue's sheet and turns the page onto it.
void AddStandardPapers(TPrinterCapabilities& caps) {
  for (int code = 1; code < DMPAPER_USER; ++code) {
    const std::optional<TPaperSize> size = StandardPaperSize(code);
    if (!size || caps.PaperByCode(code)) continue;
    TPaperInfo p;
    p.Code = code;
    p.Name = StandardPaperName(code);
    p.Size = *size;
    p.Own = false;
    bool turned = false;
    if (const TPaperInfo* sheet = caps.PaperForSheet(*size, &turned)) {
      if (sheet->MediaKey.isEmpty()) continue;
      p.MediaKey = sheet->MediaKey;
      p.MediaTurned = turned;
      p.Margins = turned ? TurnedMargins(sheet->Margins) : sheet->Margins;
    } else if (caps.CustomRangeHolds(*size)) {
      p.MediaKey = QString::fromLatin1(UprightMediaName(*size));
      if (p.MediaKey.isEmpty()) continue;
      p.MediaTurned = size->Width > size->Length;
    } else {
      continue;
    }
    caps.PaperList.push_back(p);
  }
}

void AddPapers(const TDest& d, TPrinterCapabilities& caps) {
  const int count = cupsGetDestMediaCount(d.Http(), d.Dest(), d.Info(), CUPS_MEDIA_FLAGS_DEFAULT);
  int nextOwnCode = DMPAPER_USER + 1;
  for (int i = 0; i < count; ++i) {
    cups_size_t size{};
    if (!cupsGetDestMediaByIndex(d.Http(), d.Dest(), d.Info(), i, CUPS_MEDIA_FLAGS_DEFAULT, &size))
      continue;
    const QString key = MediaKey(Str(size.media));
    TPaperInfo p;
    p.MediaKey = key;
    p.Size = TenthsOf(size.width, size.length);
    p.Margins = {Tenths(size.left), Tenths(size.top), Tenths(size.right), Tenths(size.bottom)};
    p.Code = PaperCodeForMedia(key);
    if (p.Code == 0) p.Code = StandardPaperForSize(p.Size);
    auto same =
        std::find_if(caps.PaperList.begin(), caps.PaperList.end(), [&](const TPaperInfo& o) {
          return o.MediaKey == key || (p.Code != 0 && o.Code == p.Code);
        });
    if (same != caps.PaperList.end()) {
      // The same medium again (another source or a borderless variant): keep the bordered one.
      const bool sameHasMargins = same->Margins != TPaperMargins{};
      if (!sameHasMargins && p.Margins != TPaperMargins{}) same->Margins = p.Margins;
      continue;
    }
    if (p.Code != 0) {
      // The spooler's sizes may be rounded through points; a standard paper keeps its own.
      p.Name = StandardPaperName(p.Code);
      p.Sheet = p.Size;
      p.Size = *StandardPaperSize(p.Code);
    } else {
      p.Code = nextOwnCode++;
      p.Name =
          Str(cupsLocalizeDestMedia(d.Http(), d.Dest(), d.Info(), CUPS_MEDIA_FLAGS_DEFAULT, &size));
      if (p.Name.isEmpty() || p.Name.startsWith(QLatin1String("custom_"))) p.Name = SizeName(key);
    }
    caps.PaperList.push_back(p);
  }
  // Custom sizes come as "custom_min_..." and "custom_max_..." values of media-supported.
  bool haveMin = false, haveMax = false;
  for (const QString& m : d.Keywords("media")) {
    const bool isMin = m.startsWith(QLatin1String("custom_min_"));
    const bool isMax = m.startsWith(QLatin1String("custom_max_"));
    if (!isMin && !isMax) continue;
    const pwg_media_t* pwg = pwgMediaForPWG(m.toUtf8().constData());
    if (!pwg) continue;
    const TPaperSize s = TenthsOf(pwg->width, pwg->length);
    if (isMin) {
      caps.MinCustomSize = s;
      haveMin = true;
    } else {
      caps.MaxCustomSize = {std::min(s.Width, MaxPaperSide), std::min(s.Length, MaxPaperSide)};
      haveMax = true;
    }
  }
  caps.CustomSizes =
      haveMin && haveMax && caps.MaxCustomSize.Width > 0 && caps.MaxCustomSize.Length > 0;
  AddStandardPapers(caps);
  caps.AddCustomPaperEntry();
}

// A file the server keeps for a queue ("/printers/Q.ppd", "/strings/Q.strings"); empty when it
// keeps none (a queue of another server, a driverless queue).
QByteArray ServerFile(const QByteArray& Resource) {
  QTemporaryFile file;
  if (!file.open() ||
      cupsGetFd(CUPS_HTTP_DEFAULT, Resource.constData(), file.handle()) != HTTP_STATUS_OK)
    return {};
  QFile copy(file.fileName());
  return copy.open(QIODevice::ReadOnly) ? copy.readAll() : QByteArray();
}

// What a queue shows its trays as: the label of each source keyword, from the localisation the
// server keeps for the queue (the PPD's own texts), and the label of the tray the queue takes
// when a job names none (the PPD's default input slot).
struct TTrayLabels {
  QMap<QString, QString> BySource;
  QString Default;
};

TTrayLabels TrayLabels(const TDest& d) {
  TTrayLabels labels;
  const QByteArray queue = d.Dest()->name;
  static const QRegularExpression entry(
      QStringLiteral("^\"media-source\\.([^\"]+)\"\\s*=\\s*\"((?:[^\"\\\\]|\\\\.)*)\";"),
      QRegularExpression::MultilineOption);
  const QString strings = QString::fromUtf8(ServerFile("/strings/" + queue + ".strings"));
  for (auto it = entry.globalMatch(strings); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    QString label = m.captured(2);
    label.replace(QLatin1String("\\\""), QLatin1String("\""))
        .replace(QLatin1String("\\\\"), QLatin1String("\\"));
    labels.BySource.insert(m.captured(1), label);
  }
  // The PPD names its default by choice; the choice's text is the label the strings give.
  const QString ppd = QString::fromLatin1(ServerFile("/printers/" + queue + ".ppd"));
  static const QRegularExpression defaultSlot(QStringLiteral("^\\*DefaultInputSlot:\\s*(\\S+)"),
                                              QRegularExpression::MultilineOption);
  const QString slot = defaultSlot.match(ppd).captured(1);
  if (!slot.isEmpty()) {
    const QRegularExpression choice(
        QStringLiteral("^\\*InputSlot\\s+%1/([^:]*):").arg(QRegularExpression::escape(slot)),
        QRegularExpression::MultilineOption);
    labels.Default = choice.match(ppd).captured(1).trimmed();
  }
  return labels;
}

void AddBins(const TDest& d, TPrinterCapabilities& caps) {
  const QStringList keys = d.Keywords("media-source");
  const TTrayLabels labels = keys.isEmpty() ? TTrayLabels() : TrayLabels(d);
  QStringList names;
  for (const QString& key : keys) {
    QString name = labels.BySource.value(key);
    if (name.isEmpty()) {
      const QByteArray k = key.toUtf8();
      name =
          Str(cupsLocalizeDestValue(d.Http(), d.Dest(), d.Info(), "media-source", k.constData()));
    }
    names << (name.isEmpty() ? key : name);
  }
  // Each standard bin goes to the first source that means it, strong meanings first; the rest
  // are numbered as the queue's own.
  std::vector<int> codes(size_t(keys.size()), 0);
  std::vector<int> taken;
  for (const bool strong : {true, false})
    for (qsizetype i = 0; i < keys.size(); ++i) {
      const TSourceCode meaning = SourceMeaning(keys[i], names[i]);
      if (meaning.Code == 0 || meaning.Strong != strong || codes[size_t(i)] != 0 ||
          std::find(taken.begin(), taken.end(), meaning.Code) != taken.end())
        continue;
      codes[size_t(i)] = meaning.Code;
      taken.push_back(meaning.Code);
    }
  // A queue that does not say which source it takes by default gets an entry for that default,
  // first, so that a job that names no tray leaves the queue's choice alone. It is named by the
  // tray the queue takes then, when the queue says which.
  if (!keys.isEmpty() && d.DefaultKeyword("media-source").isEmpty()) {
    const QString name = QString::fromUtf16(QueueDefaultBinName);
    const bool known = names.contains(labels.Default);
    caps.BinList.push_back({QueueDefaultBin,
                            known ? QStringLiteral("%1 (%2)").arg(name, labels.Default) : name,
                            QString()});
  }
  int nextOwnCode = QueueDefaultBin + 1;
  for (qsizetype i = 0; i < keys.size(); ++i) {
    TBinInfo b;
    b.SourceKey = keys[i];
    b.Code = codes[size_t(i)] != 0 ? codes[size_t(i)] : nextOwnCode++;
    b.Name = names[i];
    caps.BinList.push_back(b);
  }
  if (caps.BinList.empty())
    caps.BinList.push_back({DMBIN_AUTO, StandardBinName(DMBIN_AUTO), QString()});
}

TResolution ResolutionAt(ipp_attribute_t* a, int i) {
  ipp_res_t units = IPP_RES_PER_INCH;
  int y = 0;
  int x = ippGetResolution(a, i, &y, &units);
  if (units == IPP_RES_PER_CM) {
    x = static_cast<int>(x * CentimetresPerInch + 0.5);
    y = static_cast<int>(y * CentimetresPerInch + 0.5);
  }
  return {x, y};
}

void AddResolutions(const TDest& d, TPrinterCapabilities& caps) {
  if (ipp_attribute_t* a = d.Supported("printer-resolution")) {
    for (int i = 0; i < ippGetCount(a); ++i) {
      // Jobs are rendered into PDF at one resolution for both axes: only square ones are offered.
      const TResolution r = ResolutionAt(a, i);
      if (r.X > 0 && r.X == r.Y && r.X <= MaxDeviceModeValue &&
          std::find(caps.Resolutions.begin(), caps.Resolutions.end(), r) == caps.Resolutions.end())
        caps.Resolutions.push_back(r);
    }
  }
  std::sort(caps.Resolutions.begin(), caps.Resolutions.end(),
            [](const TResolution& a, const TResolution& b) {
              return a.X != b.X ? a.X < b.X : a.Y < b.Y;
            });
}

// The dest option "printer-type" carries the CUPS_PRINTER_* bits.
unsigned PrinterType(const TDest& d) {
  const char* t = cupsGetOption("printer-type", d.Dest()->num_options, d.Dest()->options);
  return t ? static_cast<unsigned>(std::strtoul(t, nullptr, 10)) : 0u;
}

class TCupsJob : public TPrintJob {
public:
  TCupsJob(QString printer, TJobInfo job, TPrinterCapabilities caps, int timeoutMs)
      : FPrinter(std::move(printer)), FJob(std::move(job)), FCaps(std::move(caps)),
        FTimeoutMs(timeoutMs) {}

  // A page whose job options differ from those of the page before (another paper, tray, side
  // setting...) begins a part of its own: each part becomes a job with its own options.
  TDeviceContext& StartPage(const TDeviceMode& dm, const TPageGeometry& page) override {
    const QByteArray key = TOptions(dm, page, FCaps).Key();
    if (FParts.empty() || FParts.back()->Key != key) {
      if (!FParts.empty()) FParts.back()->Writer->Finish();
      auto part = std::make_unique<TPart>();
      if (!part->File.open())
        throw EPrinter(QStringLiteral("Cannot create the spool file of the job: %1")
                           .arg(part->File.errorString()));
      part->Writer = std::make_unique<TPdfPageWriter>(&part->File, FJob.Title);
      part->First = dm;
      part->Geometry = page;
      part->Key = key;
      FParts.push_back(std::move(part));
    }
    return FParts.back()->Writer->StartPage(page);
  }
  void EndPage() override { FParts.back()->Writer->EndPage(); }

  void EndDoc() override {
    assert(!FParts.empty()); // beginning a job opens its first page
    FParts.back()->Writer->Finish();
    QStringList jobs;
    for (const auto& part : FParts) {
      part->File.flush();
      jobs << QString::number(Submit(*part, jobs));
    }
    FReceipt = Jobs(jobs);
    // A stopped queue keeps the jobs until someone starts it again: the user must know, or a
    // retry prints them twice.
    const QString stopped = StoppedReason();
    if (!stopped.isNull())
      throw EPrinter(
          QStringLiteral("Cannot print on \"%1\" now: the queue is stopped%2; %3 %4 in it and %5 "
                         "when the queue is started again")
              .arg(FPrinter, stopped.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(stopped),
                   FReceipt, jobs.size() == 1 ? QStringLiteral("waits") : QStringLiteral("wait"),
                   jobs.size() == 1 ? QStringLiteral("prints") : QStringLiteral("print")));
  }
  void Abort() noexcept override { FParts.clear(); }
  QString Receipt() const override { return FReceipt; }

private:
  // The pages of one job: its options are those of its first page.
  struct TPart {
    TDeviceMode First;
    TPageGeometry Geometry;
    QByteArray Key;
    QTemporaryFile File;
    std::unique_ptr<TPdfPageWriter> Writer;
  };

  // "job 12", or "jobs 12, 13, 14".
  static QString Jobs(const QStringList& Ids) {
    return (Ids.size() == 1 ? QStringLiteral("job ") : QStringLiteral("jobs ")) +
           Ids.join(QStringLiteral(", "));
  }

  // Hands one part's spooled PDF to the server as one job with its first page's job options, on
  // a connection of its own that gives up once the server has taken or sent nothing for the
  // backend's timeout (a slow server that keeps reading is waited for, however long the upload
  // takes). A job that was created and then given up is cancelled on the server, so that a retry
  // does not print it twice; the error says whether anything stays queued, the jobs of the
  // earlier parts (Queued) included. Answers the job's number.
  int Submit(TPart& Part, const QStringList& Queued) {
    const QString what = QStringLiteral("Cannot print on \"%1\"").arg(FPrinter);
    const QString before =
        Queued.isEmpty() ? QString()
                         : QStringLiteral("; %1 of this print %2 queued")
                               .arg(Jobs(Queued), Queued.size() == 1 ? QStringLiteral("was")
                                                                     : QStringLiteral("were"));
    const QString serverName = QString::fromUtf8(CurrentServer());
    THttp http = Connect(FTimeoutMs);
    if (!http)
      throw EPrinter(
          QStringLiteral("%1: %2; nothing was queued%3").arg(what, NotRunning(), before));
    TSilenceWatch watch(http.get(), FTimeoutMs);
    const auto cause = [&] {
      if (watch.GaveUp())
        return QStringLiteral("the print server %1 took and sent nothing for %2 ms")
            .arg(serverName)
            .arg(FTimeoutMs);
      if (cupsLastError() > IPP_STATUS_OK_CONFLICTING) return ServerError();
      return QStringLiteral("the print server %1 gave no answer").arg(serverName);
    };

    TOptions options(Part.First, Part.Geometry, FCaps);
    const QByteArray queue = Queue();
    const QByteArray title = FJob.Title.toUtf8();
    watch.Restart();
    const int jobId = cupsCreateJob(http.get(), queue.constData(), title.constData(), options.Count,
                                    options.List);
    if (jobId <= 0)
      throw EPrinter(QStringLiteral("%1: %2; nothing was queued%3").arg(what, cause(), before));

    QString failure;
    watch.Restart();
    if (cupsStartDocument(http.get(), queue.constData(), jobId, title.constData(), CUPS_FORMAT_PDF,
                          1) != HTTP_STATUS_CONTINUE) {
      failure = cause();
    } else {
      Part.File.seek(0);
      QByteArray block(SubmitBlockBytes, Qt::Uninitialized);
      for (;;) {
        const qint64 n = Part.File.read(block.data(), block.size());
        if (n < 0) {
          failure = QStringLiteral("cannot read the spool file: %1").arg(Part.File.errorString());
          break;
        }
        if (n == 0) break;
        watch.Restart();
        if (cupsWriteRequestData(http.get(), block.constData(), static_cast<size_t>(n)) !=
            HTTP_STATUS_CONTINUE) {
          failure = cause();
          break;
        }
      }
      // After a failure the connection is dropped as it is: finishing would only wait again.
      if (failure.isEmpty()) {
        // The end of the document, then the server's answer (libcups's cupsFinishDocument would
        // take a missing answer for success).
        watch.Restart();
        const QByteArray resource = "/printers/" + queue;
        ipp_t* answer = cupsGetResponse(http.get(), resource.constData());
        if (!answer || watch.GaveUp() || ippGetStatusCode(answer) > IPP_STATUS_OK_CONFLICTING)
          failure = cause();
        ippDelete(answer);
      }
    }
    if (failure.isEmpty()) return jobId;
    http.reset();
    throw EPrinter(
        QStringLiteral("%1: %2; %3%4").arg(what, failure, CancelJob(queue, jobId), before));
  }

  // An instance ("queue/instance") prints on its queue.
  QByteArray Queue() const { return FPrinter.section(QLatin1Char('/'), 0, 0).toUtf8(); }

  // Null while the queue prints (or when the server cannot say); for a stopped queue the reason
  // it gives (maybe empty).
  QString StoppedReason() const {
    THttp http = Connect(FTimeoutMs);
    if (!http) return {};
    TSilenceWatch watch(http.get(), FTimeoutMs);
    return StoppedReason(http.get(), Queue());
  }

  // Null while the queue prints; for a stopped queue the reason it gives (maybe empty).
  static QString StoppedReason(http_t* Http, const QByteArray& Queue) {
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0,
                     "/printers/%s", Queue.constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    static const char* const wanted[] = {"printer-state", "printer-state-message"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr,
                  wanted);
    ipp_t* answer = cupsDoRequest(Http, request, "/");
    QString reason;
    ipp_attribute_t* state = ippFindAttribute(answer, "printer-state", IPP_TAG_ENUM);
    if (state && ippGetInteger(state, 0) == IPP_PSTATE_STOPPED) {
      ipp_attribute_t* message = ippFindAttribute(answer, "printer-state-message", IPP_TAG_TEXT);
      reason = message ? Str(ippGetString(message, 0, nullptr)) : QStringLiteral("");
    }
    ippDelete(answer);
    return reason;
  }

  // Cancels a job given up, on a fresh connection (the old one may be stuck behind the upload),
  // and says what became of it.
  QString CancelJob(const QByteArray& queue, int jobId) const {
    try {
      const QString error = WithDeadline(FTimeoutMs, [queue, jobId, timeoutMs = FTimeoutMs] {
        THttp http = Connect(timeoutMs);
        if (!http) return NotRunning();
        TSilenceWatch watch(http.get(), timeoutMs);
        if (cupsCancelJob2(http.get(), queue.constData(), jobId, 0) > IPP_STATUS_OK_CONFLICTING)
          return ServerError();
        return QString();
      });
      if (error.isEmpty()) return QStringLiteral("job %1 was cancelled on the server").arg(jobId);
      return QStringLiteral("job %1 was queued and could not be cancelled: %2")
          .arg(jobId)
          .arg(error);
    } catch (const EPrinter& e) {
      return QStringLiteral("job %1 was queued and could not be cancelled: %2")
          .arg(jobId)
          .arg(e.Message());
    }
  }

  // Job options of the first page's settings, freed on scope exit. Every setting is named, so
  // that none of the queue's defaults takes the place of the job's own choice: the paper (the
  // queue's own name of it, or its PWG name), the tray, the orientation, the sides and the
  // colour mode; copies and collation only when there is more than one copy. The pages of the
  // document carry their own sizes, so a page on another paper keeps it.
  struct TOptions {
    TOptions(const TDeviceMode& Mode, const TPageGeometry& Page, const TPrinterCapabilities& Caps) {
      if (Mode.dmCopies > 1) {
        Add("copies", QByteArray::number(Mode.dmCopies));
        Add("multiple-document-handling", Mode.dmCollate == DMCOLLATE_TRUE
                                              ? "separate-documents-collated-copies"
                                              : "separate-documents-uncollated-copies");
      }
      const TMedia sheet = MediaFor(Mode, Page, Caps);
      const QByteArray& media = sheet.Name;
      if (!media.isEmpty()) Add("media", media);
      // cupsd hands the driver a source (the PPD's InputSlot) only from within media-col, and
      // once media-col is there it takes the size from it alone: the collection carries both.
      if (const TBinInfo* bin = Caps.BinByCode(Mode.dmDefaultSource);
          bin && !bin->SourceKey.isEmpty()) {
        QByteArray col = "{";
        if (const pwg_media_t* pwg = media.isEmpty() ? nullptr : pwgMediaForPWG(media.constData()))
          col += "media-size={x-dimension=" + QByteArray::number(pwg->width) +
                 " y-dimension=" + QByteArray::number(pwg->length) + "} ";
        Add("media-col", col + "media-source=" + bin->SourceKey.toUtf8() + "}");
      }
      // The page lies on the sheet asked as the form's orientation says, turned once more when
      // the sheet is the queue's paper turned.
      const bool landscape = (Mode.dmOrientation == DMORIENT_LANDSCAPE) != sheet.Turned;
      Add("orientation-requested",
          QByteArray::number(landscape ? IPP_ORIENT_LANDSCAPE : IPP_ORIENT_PORTRAIT));
      Add("sides", Mode.dmDuplex == DMDUP_VERTICAL     ? "two-sided-long-edge"
                   : Mode.dmDuplex == DMDUP_HORIZONTAL ? "two-sided-short-edge"
                                                       : "one-sided");
      Add("print-color-mode", Mode.dmColor == DMCOLOR_MONOCHROME ? "monochrome" : "color");
    }
    ~TOptions() { cupsFreeOptions(Count, List); }
    // The options as one text: pages with the same key print as one job.
    QByteArray Key() const {
      QByteArray key;
      for (int i = 0; i < Count; ++i)
        key += QByteArray(List[i].name) + '=' + List[i].value + ' ';
      return key;
    }
    TOptions(const TOptions&) = delete;
    TOptions& operator=(const TOptions&) = delete;

    void Add(const char* Name, const QByteArray& Value) {
      Count = cupsAddOption(Name, Value.constData(), Count, &List);
    }
    // The sheet a page asks: its name, and whether the page's paper lies on it turned.
    struct TMedia {
      QByteArray Name;
      bool Turned = false;
    };
    // The queue's name of the page's paper; else the queue's paper of its size, upright or
    // turned; else the PWG name of its size upright, or a custom size.
    static TMedia MediaFor(const TDeviceMode& Mode, const TPageGeometry& Page,
                           const TPrinterCapabilities& Caps) {
      if (const TPaperInfo* paper = Caps.PaperByCode(Mode.dmPaperSize);
          paper && !paper->MediaKey.isEmpty() && paper->Size == Page.Paper)
        return {paper->MediaKey.toUtf8(), paper->MediaTurned};
      bool turned = false;
      if (const TPaperInfo* own = Caps.PaperForSheet(Page.Paper, &turned);
          own && !own->MediaKey.isEmpty())
        return {own->MediaKey.toUtf8(), turned};
      return {UprightMediaName(Page.Paper), Page.Paper.Width > Page.Paper.Length};
    }
    int Count = 0;
    cups_option_t* List = nullptr;
  };

  QString FPrinter;
  TJobInfo FJob;
  TPrinterCapabilities FCaps;
  int FTimeoutMs;
  QString FReceipt;
  std::vector<std::unique_ptr<TPart>> FParts;
};

} // namespace

int PaperCodeForMedia(const QString& pwgName) {
  const QByteArray name = MediaKey(pwgName).toUtf8();
  for (const auto& o : MediaOverrides)
    if (std::string_view(name.constData(), static_cast<size_t>(name.size())).starts_with(o.Prefix))
      return o.Code;
  const pwg_media_t* pwg = pwgMediaForPWG(name.constData());
  if (!pwg) return 0;
  return StandardPaperForSize(TenthsOf(pwg->width, pwg->length));
}

QString PrintServerProblem(int TimeoutMs) {
  return Connect(TimeoutMs) ? QString() : NotRunning();
}

int BinCodeForSource(const QString& source, const QString& label) {
  return SourceMeaning(source, label).Code;
}

namespace {
TPrinterCapabilities QueryCapabilities(const QString& printer);
TDeviceMode QueryDefaultDeviceMode(const QString& printer);
} // namespace

std::vector<TPrinterEntry> TCupsPrinterBackend::Printers() {
  return WithDeadline(FTimeoutMs, [reserved = FReservedNames] {
    std::vector<TPrinterEntry> out;
    TDestList dests;
    for (int i = 0; i < dests.Count(); ++i) {
      const QString name = DestName(dests.At(i));
      if (reserved.contains(name, Qt::CaseInsensitive)) continue;
      out.push_back({name, dests.At(i)->is_default != 0, false});
    }
    return out;
  });
}

TPrinterCapabilities TCupsPrinterBackend::Capabilities(const QString& printer) {
  return WithDeadline(FTimeoutMs, [printer] { return QueryCapabilities(printer); });
}

TDeviceMode TCupsPrinterBackend::DefaultDeviceMode(const QString& printer) {
  return WithDeadline(FTimeoutMs, [printer] { return QueryDefaultDeviceMode(printer); });
}

namespace {

TPrinterCapabilities QueryCapabilities(const QString& printer) {
  TPrinterCapabilities caps;
  TDest d(printer);
  if (!d.Valid()) return caps;
  AddPapers(d, caps);
  AddBins(d, caps);
  AddResolutions(d, caps);
  caps.MaxCopies = 1;
  if (ipp_attribute_t* a = d.Supported("copies")) {
    int upper = 1;
    if (ippGetValueTag(a) == IPP_TAG_RANGE)
      ippGetRange(a, 0, &upper);
    else
      upper = ippGetInteger(a, 0);
    caps.MaxCopies = std::clamp(upper, 1, MaxDeviceModeValue);
    // The server refuses a job of more copies (lp -n): more made by printing the pages again
    // would pass that by.
    caps.CopiesLimit = std::max(upper, 1);
  }
  const QStringList sides = d.Keywords("sides");
  caps.Duplex = sides.contains(QLatin1String("two-sided-long-edge")) ||
                sides.contains(QLatin1String("two-sided-short-edge"));
  caps.Color = d.Keywords("print-color-mode").contains(QLatin1String("color")) ||
               (PrinterType(d) & CUPS_PRINTER_COLOR) != 0;
  caps.Collate = d.Keywords("multiple-document-handling")
                     .contains(QLatin1String("separate-documents-collated-copies"));
  caps.LandscapeAngle = 90;
  caps.TrueType = DCTT_DOWNLOAD;
  return caps;
}

TDeviceMode QueryDefaultDeviceMode(const QString& printer) {
  TDeviceMode dm;
  TDest d(printer);
  if (!d.Valid()) return dm;
  // Papers and bins are numbered as the capabilities number them; defaults are found there.
  const TPrinterCapabilities caps = QueryCapabilities(printer);
  // The media default of the queue; cupsGetDestMediaDefault only when there is none (it falls
  // back to the locale's paper when the default's size is not matched exactly).
  QString media = MediaKey(d.DefaultKeyword("media"));
  cups_size_t size{};
  if (media.isEmpty() &&
      cupsGetDestMediaDefault(d.Http(), d.Dest(), d.Info(), CUPS_MEDIA_FLAGS_DEFAULT, &size))
    media = MediaKey(Str(size.media));
  if (!media.isEmpty()) {
    int code = PaperCodeForMedia(media);
    for (const auto& p : caps.PaperList)
      if (p.Own && p.MediaKey == media) code = p.Code;
    if (code != 0) {
      dm.dmFields |= DM_PAPERSIZE;
      dm.dmPaperSize = static_cast<std::int16_t>(code);
    }
  }
  if (ipp_attribute_t* a = d.Default("orientation-requested")) {
    dm.dmFields |= DM_ORIENTATION;
    dm.dmOrientation =
        ippGetInteger(a, 0) == IPP_ORIENT_LANDSCAPE ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  }
  const QString sides = d.DefaultKeyword("sides");
  if (!sides.isEmpty()) {
    dm.dmFields |= DM_DUPLEX;
    dm.dmDuplex = sides == QLatin1String("two-sided-long-edge")    ? DMDUP_VERTICAL
                  : sides == QLatin1String("two-sided-short-edge") ? DMDUP_HORIZONTAL
                                                                   : DMDUP_SIMPLEX;
  }
  const QString color = d.DefaultKeyword("print-color-mode");
  if (!color.isEmpty()) {
    dm.dmFields |= DM_COLOR;
    dm.dmColor = color == QLatin1String("color") ? DMCOLOR_COLOR : DMCOLOR_MONOCHROME;
  }
  if (ipp_attribute_t* a = d.Default("printer-resolution")) {
    const TResolution r = ResolutionAt(a, 0);
    if (r.X > 0 && r.X <= MaxDeviceModeValue && r.Y > 0 && r.Y <= MaxDeviceModeValue) {
      dm.dmFields |= DM_PRINTQUALITY | DM_YRESOLUTION;
      dm.dmPrintQuality = static_cast<std::int16_t>(r.X);
      dm.dmYResolution = static_cast<std::int16_t>(r.Y);
    }
  }
  const QString source = d.DefaultKeyword("media-source");
  if (!source.isEmpty()) {
    for (const auto& b : caps.BinList)
      if (b.SourceKey == source) {
        dm.dmFields |= DM_DEFAULTSOURCE;
        dm.dmDefaultSource = static_cast<std::int16_t>(b.Code);
      }
  }
  return dm;
}

} // namespace

std::unique_ptr<TPrintJob> TCupsPrinterBackend::StartDoc(const QString& printer,
                                                         const TJobInfo& job) {
  TPrinterCapabilities caps = WithDeadline(FTimeoutMs, [printer, timeoutMs = FTimeoutMs] {
    {
      TDest d(printer);
      // A queue listed while the server ran is not found once the server has stopped: libcups
      // then says the queue does not exist, so a server that takes no connection is told first.
      if (!d.Dest()) {
        if (!Connect(timeoutMs))
          throw EPrinter(QStringLiteral("Cannot print on \"%1\": %2").arg(printer, NotRunning()));
        RaiseCups(QStringLiteral("Printer \"%1\" is not available").arg(printer));
      }
    }
    return QueryCapabilities(printer);
  });
  return std::make_unique<TCupsJob>(printer, job, std::move(caps), FTimeoutMs);
}

} // namespace platform
