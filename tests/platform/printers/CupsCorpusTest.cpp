// Jobs on queues made from vendors' PPD files as the distribution ships them (cups-filters and
// openprinting-ppds): each tray a form can ask for against the tray of the queue that means it,
// papers the queue lists, papers only its custom range holds, a custom size with a tray, and a
// run of pages on mixed papers and trays. What counts is what the server hands the driver: the
// options the recording backend is started with (PageSize, InputSlot...), and the document as it
// was submitted, which the server keeps. One private cupsd serves every queue; the jobs of a test
// are submitted together and waited for together.
#include "platform/printers/CupsPrinter.h"
#include "platform/printers/Printer.h"

#include "tests/support/CupsTestDaemon.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <vector>

namespace platform {
namespace {

constexpr char CupsFiltersPpds[] = "/usr/share/ppd/cupsfilters/";
constexpr char OpenPrintingPpds[] = "openprinting-ppds:0/ppd/openprinting/";
constexpr int AllJobsWaitMs = 60000;

// A queue of the corpus and the PPD choice (InputSlot) each standard bin must reach; empty
// where the queue has no tray that means the bin (the job then names no tray).
struct TCorpusQueue {
  const char* Name;
  const char* Ppd; // under CupsFiltersPpds when it ends in .ppd without a folder, else a driver URI
  const char* Upper;
  const char* Lower;
  const char* Middle;
  const char* Manual;
  const char* Envelope;
  const char* LargeCapacity;
};

constexpr TCorpusQueue Corpus[] = {
    // "MP Tray", "Cassette 1", "Cassette 2", "Manual Feed 1st Page", "Manual Feed EachPage".
    {"EpsonAL2600", "Epson/epal2600.ppd", "Top", "Lower", "", "ManualFirst", "", ""},
    // "Cassette 1", "Cassette 2", "Multi Purpose Feeder" behind keywords that say nothing.
    {"KyoceraFSC5015N", "Kyocera/en/Kyocera_FS-C5015N_en.ppd", "Internal", "PF60A", "", "MF1", "",
     ""},
    // "Drawer 1" to "Drawer 4", "LCF", "Bypass Tray", and media types among the sources.
    {"ToshibaEST280", "Toshiba/TOSHIBA_EST280_282_CUPS.ppd", "UpperCassette", "LowerCassette",
     "PedestalUpperCassette", "SheetFeedBypass", "", "LCF"},
    // "Drawer 1" to "Drawer 4", "Drawer 2 (Envelope)", "Multi Purpose Tray".
    {"CanonIRADV400", "Canon/cnadv400x1g.ppd", "Tray1", "Tray2", "Tray3", "MPT", "EnvCas", ""},
    // "Tray 1" to "Tray 5", "Multipurpose Feeder", "Envelope Feeder", "Manual Paper".
    {"Lexmark6500e", "Lexmark/Lexmark_6500e_Series.ppd", "Tray1", "Tray2", "Tray3", "ManualPaper",
     "EnvFeeder", ""},
    {"BrotherHL2700CN", "Brother/BR2700_2_GPL.ppd", "Tray1", "Tray2", "", "", "", ""},
    // "Auto Select" and "Manual Feeder" only; one-sided.
    {"SamsungC140x", "Samsung/PS/Samsung_C140x_Series.ppd", "", "", "", "ManualFeed", "", ""},
    // "Bypass Tray" (MultiTray), "Tray 1" to "Tray 4", "Large Capacity Tray" (5Tray).
    {"RicohPdf", "Ricoh-PDF_Printer-PDF.ppd", "1Tray", "2Tray", "3Tray", "MultiTray", "", "5Tray"},
    {"FujiXeroxCM305", "Fuji_Xerox-DocuPrint_CM305_df-PDF.ppd", "1stTray", "2ndTray", "",
     "BypassTray", "", ""},
    // The PPD's own Upper, Middle and Lower are labelled "Tray 1" to "Tray 3".
    {"OceNC3145", "Oce/Oce-3145PS/1/OC3145_3.ppd", "Upper", "Lower", "Middle", "", "",
     "LargeCapacity"},
    {"PxlMono", "pxlmono.ppd", "Upper", "Lower", "", "Manual", "Envelope", "LargeCapacity"},
};

constexpr int CorpusBins[] = {DMBIN_UPPER,  DMBIN_LOWER,    DMBIN_MIDDLE,
                              DMBIN_MANUAL, DMBIN_ENVELOPE, DMBIN_LARGECAPACITY};

const char* ExpectedSlot(const TCorpusQueue& Q, int Bin) {
  switch (Bin) {
  case DMBIN_UPPER:
    return Q.Upper;
  case DMBIN_LOWER:
    return Q.Lower;
  case DMBIN_MIDDLE:
    return Q.Middle;
  case DMBIN_MANUAL:
    return Q.Manual;
  case DMBIN_ENVELOPE:
    return Q.Envelope;
  default:
    return Q.LargeCapacity;
  }
}

// A PPD of the corpus: under CupsFiltersPpds when it has no folder, a driver's URI as it is
// ("drv:///sample.drv/dymo.ppd"), else under OpenPrintingPpds.
QString PpdOf(const char* Ppd) {
  const QString ppd = QString::fromLatin1(Ppd);
  if (!ppd.contains(u'/')) return QString::fromLatin1(CupsFiltersPpds) + ppd;
  if (ppd.contains(u':')) return ppd;
  return QString::fromLatin1(OpenPrintingPpds) + ppd;
}

// Queues that name their papers in their own ways, with papers of other shapes: "11x17", "A4
// Small", "Letter Small" and a custom range (Lexmark); papers only, among them "B5JIS" and
// "HalfLetter" (Ricoh); papers only, among them a postcard of 284 x 419 pt and the double
// postcard upright (Kyocera) or turned (Lanier); sizes named "w162h288" only (Dymo); "w..h.."
// sizes, "A5Rotated" and a custom range (Zebra).
struct TPaperQueue {
  const char* Name;
  const char* Ppd;
};
constexpr TPaperQueue PaperCorpus[] = {
    {"LexmarkC910", "Lexmark/Lexmark_C910.ppd"},
    {"RicohSG3110", "Ricoh/PXL/Ricoh-AficioSG3110DN_PXL.ppd"},
    {"KyoceraFS1000", "Kyocera/en/Kyocera_FS-1000_en.ppd"},
    {"LanierSPC352", "Lanier/PDF/Lanier-SP_C352DN_PDF.ppd"},
    {"Dymo", "drv:///sample.drv/dymo.ppd"},
    {"Zebra", "drv:///sample.drv/zebra.ppd"},
};

// One page's settings: a standard paper or a custom size (tenths of a millimetre), a bin (0:
// none asked), the sides.
struct TPageAsk {
  int Paper = DMPAPER_A4;
  TPaperSize Custom{};
  int Bin = 0;
  int Duplex = DMDUP_SIMPLEX;
  int Orientation = DMORIENT_PORTRAIT;
};

TDeviceMode ModeFor(const TPageAsk& Ask) {
  TDeviceMode dm;
  dm.dmFields = DM_PAPERSIZE | DM_DUPLEX | DM_ORIENTATION;
  dm.dmOrientation = static_cast<std::int16_t>(Ask.Orientation);
  dm.dmPaperSize = static_cast<std::int16_t>(Ask.Paper);
  dm.dmDuplex = static_cast<std::int16_t>(Ask.Duplex);
  if (Ask.Paper == DMPAPER_USER) {
    dm.dmFields |= DM_PAPERWIDTH | DM_PAPERLENGTH;
    dm.dmPaperWidth = static_cast<std::int16_t>(Ask.Custom.Width);
    dm.dmPaperLength = static_cast<std::int16_t>(Ask.Custom.Length);
  }
  if (Ask.Bin != 0) {
    dm.dmFields |= DM_DEFAULTSOURCE;
    dm.dmDefaultSource = static_cast<std::int16_t>(Ask.Bin);
  }
  return dm;
}

class CupsCorpusTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    Daemon = new cups_test::TCupsTestDaemon;
    *SkipReason = Daemon->Start();
    if (!SkipReason->isEmpty()) return;
    const auto add = [](const char* Name, const char* Ppd) {
      const QString said = Daemon->AddRecordingQueue(QString::fromLatin1(Name), {}, PpdOf(Ppd));
      if (!said.isEmpty())
        *SkipReason = QStringLiteral("the queue %1 (%2) could not be added: %3")
                          .arg(QString::fromLatin1(Name), PpdOf(Ppd), said);
      return said.isEmpty();
    };
    for (const auto& q : Corpus)
      if (!add(q.Name, q.Ppd)) return;
    for (const auto& q : PaperCorpus)
      if (!add(q.Name, q.Ppd)) return;
  }
  static void TearDownTestSuite() {
    delete Daemon;
    Daemon = nullptr;
  }
  void SetUp() override {
    if (!SkipReason->isEmpty())
      GTEST_SKIP() << "no private CUPS daemon with the corpus queues: "
                   << SkipReason->toStdString();
    Daemon->ClearRecordedJobs();
  }

  // Prints one page per ask on the queue, as one print; answers the job numbers it became.
  static std::vector<int> Print(TPrinter& Prn, const char* QueueName,
                                const std::vector<TPageAsk>& Pages) {
    Prn.SetPrinterIndex(Prn.IndexOf(QString::fromLatin1(QueueName)));
    Prn.SetTitle(QString::fromLatin1(QueueName));
    for (size_t i = 0; i < Pages.size(); ++i) {
      Prn.SetDeviceMode(ModeFor(Pages[i]));
      if (i == 0)
        Prn.BeginDoc();
      else
        Prn.NewPage();
      Prn.Handle().TextOutW(100, 100, u"corpus page");
    }
    Prn.EndDoc();
    std::vector<int> ids;
    for (const QString& receipt : Prn.TakeJobReceipts())
      for (const QString& id :
           receipt.split(QRegularExpression(QStringLiteral("[^0-9]+")), Qt::SkipEmptyParts))
        ids.push_back(id.toInt());
    return ids;
  }

  // The recorded jobs by number, once all of Ids have arrived.
  static std::map<int, cups_test::TRecordedJob> Arrived(const std::vector<int>& Ids) {
    std::map<int, cups_test::TRecordedJob> byId;
    for (const auto& job : Daemon->WaitForJobs(int(Ids.size()), AllJobsWaitMs))
      byId[job.Id] = job;
    return byId;
  }

  // Prints each row's ask on its queue as a print of its own; answers, once all have arrived,
  // each recorded job with the index of the row it was printed for, in job order.
  template <typename TRows>
  static std::vector<std::pair<std::size_t, cups_test::TRecordedJob>> PrintRows(const TRows& Rows) {
    TPrinter prn;
    std::map<int, std::size_t> sent;
    for (std::size_t i = 0; i < std::size(Rows); ++i) {
      const std::vector<int> ids = Print(prn, Rows[i].Queue, {Rows[i].Ask});
      EXPECT_EQ(ids.size(), 1u) << Rows[i].Queue << " row " << i;
      if (ids.size() == 1) sent[ids[0]] = i;
    }
    std::vector<int> ids;
    for (const auto& [id, i] : sent)
      ids.push_back(id);
    const auto jobs = Arrived(ids);
    std::vector<std::pair<std::size_t, cups_test::TRecordedJob>> out;
    for (const auto& [id, i] : sent) {
      EXPECT_TRUE(jobs.count(id)) << "job " << id << " of row " << i << " did not arrive";
      if (jobs.count(id)) out.emplace_back(i, jobs.at(id));
    }
    return out;
  }

  static cups_test::TCupsTestDaemon* Daemon;
  static QString* SkipReason;
};

cups_test::TCupsTestDaemon* CupsCorpusTest::Daemon = nullptr;
QString* CupsCorpusTest::SkipReason = new QString;

// The pages of a submitted PDF by their media boxes, in points ("297.6x419.5").
QStringList MediaBoxes(const QString& File) {
  QFile f(File);
  if (!f.open(QIODevice::ReadOnly)) return {QStringLiteral("(no document %1)").arg(File)};
  const QString pdf = QString::fromLatin1(f.readAll());
  static const QRegularExpression box(
      QStringLiteral("/MediaBox\\s*\\[\\s*0\\s+0\\s+([0-9.]+)\\s+([0-9.]+)\\s*\\]"));
  QStringList out;
  for (auto it = box.globalMatch(pdf); it.hasNext();) {
    const auto m = it.next();
    out << QStringLiteral("%1x%2")
               .arg(m.captured(1).toDouble(), 0, 'f', 0)
               .arg(m.captured(2).toDouble(), 0, 'f', 0);
  }
  return out;
}

TEST_F(CupsCorpusTest, EachBinReachesTheTrayThatMeansIt) {
  TPrinter prn;
  struct TSent {
    const TCorpusQueue* Queue;
    int Bin;
  };
  std::map<int, TSent> sent;
  for (const auto& q : Corpus)
    for (const int bin : CorpusBins) {
      const std::vector<int> ids = Print(prn, q.Name, {{DMPAPER_A4, {}, bin}});
      ASSERT_EQ(ids.size(), 1u) << q.Name;
      sent[ids[0]] = {&q, bin};
    }
  std::vector<int> ids;
  for (const auto& [id, s] : sent)
    ids.push_back(id);
  const auto jobs = Arrived(ids);
  for (const auto& [id, s] : sent) {
    SCOPED_TRACE(::testing::Message()
                 << s.Queue->Name << " bin " << StandardBinName(s.Bin).toStdString());
    ASSERT_TRUE(jobs.count(id)) << "job " << id
                                << " did not arrive: " << Daemon->ErrorLog().toStdString();
    const auto& options = jobs.at(id).Options;
    EXPECT_EQ(options.value(QStringLiteral("InputSlot")).toStdString(),
              ExpectedSlot(*s.Queue, s.Bin));
    // The tray never costs the paper.
    EXPECT_EQ(options.value(QStringLiteral("PageSize")), QStringLiteral("A4"));
  }
}

// A paper the queue lists goes by the queue's name; one only its custom range holds goes as that
// custom size, as lp sends it; one the queue can make in no way is not among its papers; a
// custom size with a tray reaches the driver with both.
TEST_F(CupsCorpusTest, PapersOfTheListAndOfTheCustomRange) {
  const TPaperSize fiveByEight{1270, 2032}; // 5 x 8 in
  const struct {
    const char* Queue;
    TPageAsk Ask;
    const char* PageSize;
    const char* InputSlot;
    const char* Box; // the submitted page, points
  } rows[] = {
      {"EpsonAL2600", {DMPAPER_A4, {}, 0}, "A4", "", "595x842"},
      {"EpsonAL2600", {DMPAPER_A6, {}, 0}, "Custom.297x419", "", "298x420"},
      {"CanonIRADV400", {DMPAPER_FOLIO, {}, 0}, "Custom.612x936", "", "612x936"},
      {"BrotherHL2700CN", {DMPAPER_STATEMENT, {}, 0}, "Custom.396x612", "", "396x612"},
      {"BrotherHL2700CN", {DMPAPER_FOLIO, {}, 0}, "Custom.612x936", "", "612x936"},
      {"CanonIRADV400", {DMPAPER_A6, {}, DMBIN_LOWER}, "Custom.297x419", "Tray2", "298x420"},
      {"KyoceraFSC5015N", {DMPAPER_A6, {}, DMBIN_LOWER}, "A6", "PF60A", "298x420"},
      {"EpsonAL2600", {DMPAPER_USER, fiveByEight, DMBIN_UPPER}, "Custom.360x576", "Top", "360x576"},
      {"Lexmark6500e",
       {DMPAPER_USER, fiveByEight, DMBIN_ENVELOPE},
       "Custom.360x576",
       "EnvFeeder",
       "360x576"},
      {"RicohPdf", {DMPAPER_LETTER, {}, DMBIN_LARGECAPACITY}, "Letter", "5Tray", "612x792"},
  };
  for (const auto& [i, job] : PrintRows(rows)) {
    const auto& r = rows[i];
    SCOPED_TRACE(::testing::Message() << r.Queue << " row " << i);
    EXPECT_EQ(job.Options.value(QStringLiteral("PageSize")).toStdString(), r.PageSize);
    EXPECT_EQ(job.Options.value(QStringLiteral("InputSlot")).toStdString(), r.InputSlot);
    EXPECT_EQ(MediaBoxes(job.Submitted), QStringList{QString::fromLatin1(r.Box)});
  }

  // A3 is beyond the Epson's custom range and not among its papers: the queue cannot make it.
  TPrinter prn;
  prn.SetPrinterIndex(prn.IndexOf(QStringLiteral("EpsonAL2600")));
  const TPrinterCapabilities& caps = prn.Capabilities();
  EXPECT_EQ(caps.PaperByCode(DMPAPER_A3), nullptr);
  EXPECT_NE(caps.PaperByCode(DMPAPER_A6), nullptr);
  // Papers the queue names only by size read as sizes.
  prn.SetPrinterIndex(prn.IndexOf(QStringLiteral("RicohPdf")));
  for (const QString& name : prn.Capabilities().PaperNames())
    EXPECT_FALSE(name.startsWith(QLatin1String("custom_"))) << name.toStdString();
  EXPECT_TRUE(prn.Capabilities().PaperNames().contains(QStringLiteral("68.79 x 95.25 mm")));
}

// A run of pages on mixed papers and trays: each page reaches the driver with its own paper and
// tray, none with those of the page before; a page whose tray the queue lacks goes to the
// queue's own choice.
TEST_F(CupsCorpusTest, MixedPagesInheritNothingFromThePageBefore) {
  TPrinter prn;
  const std::vector<int> ids = Print(prn, "BrotherHL2700CN",
                                     {{DMPAPER_A4, {}, DMBIN_UPPER},
                                      {DMPAPER_USER, {1270, 2286}, DMBIN_LOWER}, // 5 x 9 in
                                      {DMPAPER_A4, {}, DMBIN_MIDDLE},
                                      {DMPAPER_LETTER, {}, DMBIN_LARGECAPACITY},
                                      {DMPAPER_A5, {}, DMBIN_UPPER}});
  ASSERT_EQ(ids.size(), 5u);
  const auto jobs = Arrived(ids);
  const struct {
    const char* PageSize;
    const char* InputSlot;
    const char* Box;
  } expected[] = {
      {"A4", "Tray1", "595x842"}, {"Custom.360x648", "Tray2", "360x648"},
      {"A4", "", "595x842"},      {"Letter", "", "612x792"},
      {"A5", "Tray1", "420x595"},
  };
  for (size_t i = 0; i < ids.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << "page " << i + 1);
    ASSERT_TRUE(jobs.count(ids[i]));
    const auto& job = jobs.at(ids[i]);
    EXPECT_EQ(job.Options.value(QStringLiteral("PageSize")).toStdString(), expected[i].PageSize);
    EXPECT_EQ(job.Options.value(QStringLiteral("InputSlot")).toStdString(), expected[i].InputSlot);
    EXPECT_EQ(MediaBoxes(job.Submitted), QStringList{QString::fromLatin1(expected[i].Box)});
  }
}

// The paper codes of the standard list that have a size of their own.
std::vector<int> StandardPaperCodes() {
  std::vector<int> codes;
  for (int code = 1; code < DMPAPER_USER; ++code)
    if (StandardPaperSize(code)) codes.push_back(code);
  return codes;
}

// Every standard paper on every queue of the corpus: a queue that has the paper's sheet among its
// own papers, upright or turned, or whose custom range holds it, takes the paper under its code,
// lays the page out on the paper's own size and asks its own sheet (or the custom size); only a
// paper it can make in no way is missing (and refused by the program). The queue's default
// never takes its place.
TEST_F(CupsCorpusTest, EveryStandardPaperIsTheQueuesSheetOrACustomSizeOrMissing) {
  TPrinter prn;
  std::vector<const char*> queues;
  for (const auto& q : Corpus)
    queues.push_back(q.Name);
  for (const auto& q : PaperCorpus)
    queues.push_back(q.Name);
  for (const char* queue : queues) {
    prn.SetPrinterIndex(prn.IndexOf(QString::fromLatin1(queue)));
    const TPrinterCapabilities& caps = prn.Capabilities();
    QStringList ownMedia;
    for (const TPaperInfo& p : caps.PaperList)
      if (p.Own) ownMedia << p.MediaKey;
    for (const int code : StandardPaperCodes()) {
      SCOPED_TRACE(::testing::Message() << queue << ": " << StandardPaperName(code).toStdString()
                                        << " (" << code << ")");
      const TPaperSize size = *StandardPaperSize(code);
      bool sheetListed = false;
      for (const TPaperInfo& p : caps.PaperList) {
        const TPaperSize sheet = p.Sheet.Width > 0 ? p.Sheet : p.Size;
        if (p.Own && p.Code != DMPAPER_USER &&
            (SameSheet(sheet, size, false) || SameSheet(sheet, size, true)))
          sheetListed = true;
      }
      const TPaperInfo* paper = caps.PaperByCode(code);
      if (paper && paper->Own) continue; // the queue names it by its code itself
      if (!sheetListed && !caps.CustomRangeHolds(size)) {
        EXPECT_EQ(paper, nullptr);
        continue;
      }
      ASSERT_NE(paper, nullptr) << "the queue has the sheet, yet not the paper";
      EXPECT_TRUE(ownMedia.contains(paper->MediaKey) ||
                  (!sheetListed && paper->MediaKey.contains(QLatin1String("_"))))
          << paper->MediaKey.toStdString();
      TPageAsk ask;
      ask.Paper = code;
      const TDeviceMode dm = prn.SetDeviceMode(ModeFor(ask));
      EXPECT_EQ(dm.dmPaperSize, code);
      EXPECT_EQ((TPaperSize{dm.dmPaperWidth, dm.dmPaperLength}), size);
    }
  }
}

// Papers the queues have under names of their own or the other way round, and custom sizes a
// queue has as papers of its own: each reaches the driver as the queue's own paper (or a custom
// size), the page turned onto it as its shape asks; what a queue receives, and the page as it
// was submitted.
TEST_F(CupsCorpusTest, APaperUnderAnotherNameOrTurnedGoesAsTheQueuesOwn) {
  const struct {
    const char* Queue;
    TPageAsk Ask;
    const char* PageSize;
    const char* Orientation; // orientation-requested
    const char* Box;         // the submitted page, points
  } rows[] = {
      {"LexmarkC910", {DMPAPER_LEDGER}, "11x17", "4", "1224x792"},
      {"LexmarkC910", {DMPAPER_A4SMALL}, "A4", "3", "595x842"},
      {"LexmarkC910", {DMPAPER_LETTERSMALL}, "Letter", "3", "612x792"},
      {"LexmarkC910", {DMPAPER_LETTER_TRANSVERSE}, "Letter", "3", "612x792"},
      {"LexmarkC910", {DMPAPER_A5_ROTATED}, "A5", "4", "595x420"},
      {"LexmarkC910", {DMPAPER_15X11}, "Custom.792x1080", "4", "1080x792"},
      {"LexmarkC910", {DMPAPER_A4, {}, 0, DMDUP_SIMPLEX, DMORIENT_LANDSCAPE}, "A4", "4", "842x595"},
      {"LexmarkC910",
       {DMPAPER_LEDGER, {}, 0, DMDUP_SIMPLEX, DMORIENT_LANDSCAPE},
       "11x17",
       "3",
       "792x1224"},
      // A custom page of 4 x 6 in laid out in landscape: the upright sheet, the page on it.
      {"LexmarkC910",
       {DMPAPER_USER, {1524, 1016}, 0, DMDUP_SIMPLEX, DMORIENT_LANDSCAPE},
       "Custom.288x432",
       "3",
       "288x432"},
      {"RicohSG3110", {DMPAPER_B5_JIS_ROTATED}, "B5JIS", "4", "729x516"},
      {"RicohSG3110", {DMPAPER_USER, {1397, 2159}}, "HalfLetter", "3", "396x612"},
      {"RicohSG3110", {DMPAPER_USER, {2159, 1397}}, "HalfLetter", "4", "612x396"},
      {"KyoceraFS1000", {DMPAPER_JAPANESE_POSTCARD_ROTATED}, "Postcard", "4", "420x283"},
      {"KyoceraFS1000", {DMPAPER_DBL_JAPANESE_POSTCARD}, "DoublePostcardRotated", "4", "567x420"},
      {"LanierSPC352", {DMPAPER_DBL_JAPANESE_POSTCARD}, "DoublePostCard", "3", "567x420"},
      {"LanierSPC352", {DMPAPER_DBL_JAPANESE_POSTCARD_ROTATED}, "DoublePostCard", "4", "420x567"},
      {"Dymo", {DMPAPER_USER, {572, 1016}}, "w162h288", "3", "162x288"},
      {"Dymo", {DMPAPER_USER, {1016, 572}}, "w162h288", "4", "288x162"},
      {"Zebra", {DMPAPER_A5_ROTATED}, "A5Rotated", "3", "595x420"},
      {"Zebra", {DMPAPER_USER, {1524, 1016}}, "w432h288", "3", "432x288"},
  };
  for (const auto& [i, job] : PrintRows(rows)) {
    const auto& r = rows[i];
    SCOPED_TRACE(::testing::Message() << r.Queue << " row " << i);
    EXPECT_EQ(job.Options.value(QStringLiteral("PageSize")).toStdString(), r.PageSize);
    EXPECT_EQ(job.Options.value(QStringLiteral("orientation-requested")).toStdString(),
              r.Orientation);
    EXPECT_EQ(MediaBoxes(job.Submitted), QStringList{QString::fromLatin1(r.Box)});
  }
}

} // namespace
} // namespace platform
