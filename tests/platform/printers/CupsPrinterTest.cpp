// The CUPS backend: media and source mapping, and a private cupsd with a file-backed queue that
// the printer list, the capabilities and a two-page job are checked against. Without root or
// the CUPS packages the daemon tests skip and say why.
#include "platform/printers/CupsPrinter.h"
#include "platform/printers/PdfFilePrinter.h"
#include "platform/printers/Printer.h"

#include "tests/support/CupsTestDaemon.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <cups/cups.h>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace platform {
namespace {

TEST(CupsMappingTest, MediaNamesToPaperCodes) {
  struct Row {
    const char* Media;
    int Code;
  };
  constexpr Row rows[] = {
      {"iso_a4_210x297mm", DMPAPER_A4},
      {"iso_a4_210x297mm_borderless", DMPAPER_A4},
      {"na_letter_8.5x11in", DMPAPER_LETTER},
      {"na_legal_8.5x14in", DMPAPER_LEGAL},
      {"na_executive_7.25x10.5in", DMPAPER_EXECUTIVE},
      {"iso_a3_297x420mm", DMPAPER_A3},
      {"iso_a5_148x210mm", DMPAPER_A5},
      {"iso_a6_105x148mm", DMPAPER_A6},
      {"na_number-10_4.125x9.5in", DMPAPER_ENV_10},
      {"iso_dl_110x220mm", DMPAPER_ENV_DL},
      {"iso_c5_162x229mm", DMPAPER_ENV_C5},
      {"na_ledger_11x17in", DMPAPER_TABLOID},
      {"iso_b4_250x353mm", DMPAPER_ISO_B4},
      {"jis_b4_257x364mm", DMPAPER_B4},
      {"jis_b5_182x257mm", DMPAPER_B5},
      {"na_index-4x6_4x6in", 0},
      {"not a media name", 0},
  };
  for (const auto& r : rows)
    EXPECT_EQ(PaperCodeForMedia(QString::fromLatin1(r.Media)), r.Code) << r.Media;

  // Sources as queues name them, by what they mean.
  const struct {
    const char* Source;
    int Code;
  } sources[] = {
      {"manual", DMBIN_MANUAL},
      {"manual-feed", DMBIN_MANUAL},
      {"by-pass-tray", DMBIN_MANUAL},
      {"bypass-tray", DMBIN_MANUAL},
      {"auto", DMBIN_AUTO},
      {"top", DMBIN_UPPER},
      {"main", DMBIN_UPPER},
      {"tray-1", DMBIN_UPPER},
      {"tray1", DMBIN_UPPER},
      {"1st-tray", DMBIN_UPPER},
      {"bottom", DMBIN_LOWER},
      {"tray-2", DMBIN_LOWER},
      {"2nd-tray", DMBIN_LOWER},
      {"tray-3", DMBIN_MIDDLE},
      {"envelope", DMBIN_ENVELOPE},
      {"env-feeder", DMBIN_ENVELOPE},
      {"tray-7", 0},
      {"photo", 0},
      {"mid-tray-x", 0},
      {"large-capacity", DMBIN_LARGECAPACITY},
  };
  for (const auto& r : sources)
    EXPECT_EQ(BinCodeForSource(QString::fromLatin1(r.Source)), r.Code) << r.Source;

  // Where the keyword says nothing, the label the queue shows decides, by whole words.
  const struct {
    const char* Source;
    const char* Label;
    int Code;
  } labelled[] = {
      {"internal", "Cassette 1", DMBIN_UPPER},
      {"pf-60-a", "Cassette 2", DMBIN_LOWER},
      {"pedestal-upper-cassette", "Drawer 3", DMBIN_MIDDLE},
      {"mf-1", "Multi Purpose Feeder", DMBIN_MANUAL},
      {"mpt", "Multi Purpose Tray", DMBIN_MANUAL},
      {"multi-tray", "Bypass Tray", DMBIN_MANUAL},
      {"msi", "MP Tray", DMBIN_MANUAL},
      {"5-tray", "Large Capacity Tray", DMBIN_LARGECAPACITY},
      {"lcf", "LCF", DMBIN_LARGECAPACITY},
      {"x-lct", "LCT", DMBIN_LARGECAPACITY},
      {"manual-env", "Manual Envelope", DMBIN_ENVMANUAL},
      {"t2", "2nd Tray", DMBIN_LOWER},
      {"t1", "Tray1", DMBIN_UPPER},
      {"s", "Auto Select", DMBIN_AUTO},
      // The keyword speaks first: a PPD's own Middle stays the middle bin.
      {"middle", "Tray 2", DMBIN_MIDDLE},
      // No guesses inside words or from unrelated labels.
      {"thick-1", "Thick 1", 0},
      {"x", "Cassettes", 0},
      {"x", "Trayless", 0},
      {"x", "Tray 7", 0},
  };
  for (const auto& r : labelled)
    EXPECT_EQ(BinCodeForSource(QString::fromLatin1(r.Source), QString::fromLatin1(r.Label)), r.Code)
        << r.Source << " " << r.Label;
}

// A server that accepts connections (the kernel completes them on a listening socket) and never
// answers: every query of the backend must give up at its deadline and say so.
TEST(CupsTimeoutTest, AServerThatNeverAnswersIsReportedWithinTheTimeout) {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 16), 0);
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const QByteArray server = "127.0.0.1:" + QByteArray::number(ntohs(address.sin_port));
  // cupsSetServer changes the CUPS server for the whole process, so the previous server and port
  // are kept here and put back at the end for the tests that follow.
  const QByteArray previousServer = cupsServer();
  const int previousPort = ippPort();
  cupsSetServer(server.constData());

  // The second argument is the deadline in milliseconds, and it is the 300 that appears in the
  // expected message.
  TCupsPrinterBackend backend({}, 300);
  const QString expected =
      QStringLiteral("The print server %1 did not answer within 300 ms").arg(server);
  // Each entry names one backend call. All four must throw EPrinter with the same message, and
  // each must do so well before any long wait.
  const std::pair<const char*, std::function<void()>> calls[] = {
      {"Printers", [&] { backend.Printers(); }},
      {"Capabilities", [&] { backend.Capabilities(QStringLiteral("Queue")); }},
      {"DefaultDeviceMode", [&] { backend.DefaultDeviceMode(QStringLiteral("Queue")); }},
      {"StartDoc", [&] { backend.StartDoc(QStringLiteral("Queue"), TJobInfo{}); }},
  };
  for (const auto& [name, call] : calls) {
    SCOPED_TRACE(name);
    QElapsedTimer timer;
    timer.start();
    try {
      call();
      // Reached only when the call returned instead of throwing.
      ADD_FAILURE() << "answered";
    } catch (const EPrinter& e) {
      EXPECT_EQ(e.Message(), expected);
    }
    // The bound of 3000 ms is ten times the deadline. It leaves room for a slow machine, yet a
    // call that ignored the deadline would fail it.
    EXPECT_LT(timer.elapsed(), 3000);
  }
  // The printer object reports it too, instead of waiting minutes on its first use.
  std::vector<std::unique_ptr<TPrinterBackend>> backends;
  backends.push_back(std::make_unique<TCupsPrinterBackend>(QStringList{}, 300));
  // A printer with only the CUPS backend passes the backend's error on to its caller from
  // Printers().
  TPrinter printer(std::move(backends));
  try {
    printer.Printers();
    ADD_FAILURE() << "answered";
  } catch (const EPrinter& e) {
    EXPECT_EQ(e.Message(), expected);
  }
  // Beside the PDF-file printer, which still prints, the server's silence is told.
  {
    std::vector<std::unique_ptr<TPrinterBackend>> both;
    both.push_back(std::make_unique<TCupsPrinterBackend>(QStringList{}, 300));
    both.push_back(std::make_unique<TPdfFilePrinterBackend>());
    // With a second backend beside it, Printers() lists what the working backend offers and does
    // not throw. The CUPS message is kept and can be read from BackendProblem().
    TPrinter withPdf(std::move(both));
    EXPECT_EQ(withPdf.Printers(), QStringList{QString::fromUtf16(PdfPrinterName)});
    EXPECT_EQ(withPdf.BackendProblem(), expected);
  }
  // Closing the socket ends the abandoned queries.
  ::close(listener);
  // The server and the port are restored separately, as the two values read before the test began.
  cupsSetServer(previousServer.constData());
  ippSetPort(previousPort);
}

// The name under which the private daemon's queue is added and made the default. The listing and
// job tests look for it in lpstat output.
constexpr char QueueName[] = "RyxTestQueue";
// The daemon tests need this PPD file. Start() reports its absence as the reason to skip.
constexpr char PdfPpd[] = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";
constexpr char Lpadmin[] = "/usr/sbin/lpadmin";
constexpr char Lpstat[] = "/usr/bin/lpstat";
// The longest the job test polls for the job to finish: 90 seconds for the filters and the file
// device.
constexpr int JobWaitMs = 90000;

// The private daemon with one default queue whose device is a file, through the PDF printer's
// PPD (its filters turn jobs into PostScript).
class TCupsDaemon : public cups_test::TCupsTestDaemon {
public:
  // Returns an empty string when the daemon is ready, or else the reason the suite skips. The
  // steps go in order: check for the PPD, start the daemon, add the file queue, make it the
  // default. The lpadmin result is not checked itself; instead lpstat -d must then name the queue,
  // and if not, the error log is returned.
  QString Start() {
    if (!QFileInfo::exists(QString::fromLatin1(PdfPpd)))
      return QStringLiteral("%1 is missing (printer-driver-cups-pdf)").arg(QLatin1String(PdfPpd));
    QString why = TCupsTestDaemon::Start();
    if (why.isEmpty())
      why = AddFileQueue(QString::fromLatin1(QueueName), OutFile(), QString::fromLatin1(PdfPpd));
    if (!why.isEmpty()) return why;
    Tool(QString::fromLatin1(Lpadmin), {QStringLiteral("-d"), QString::fromLatin1(QueueName)});
    if (!Tool(QString::fromLatin1(Lpstat), {QStringLiteral("-d")})
             .contains(QLatin1String(QueueName)))
      return QStringLiteral("the test queue is not the default: %1").arg(ErrorLog());
    return {};
  }
  // The file that backs the queue's device. The job test polls its size to know that output
  // arrived.
  QString OutFile() const { return OutDir() + QStringLiteral("/job.out"); }
};

// One daemon serves every test of the suite. It starts in SetUpTestSuite and is deleted in
// TearDownTestSuite.
class CupsPrinterTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    Daemon = new TCupsDaemon;
    *SkipReason = Daemon->Start();
  }
  static void TearDownTestSuite() {
    delete Daemon;
    Daemon = nullptr;
  }
  // When the daemon could not start, each test skips and shows the reason Start() gave.
  void SetUp() override {
    if (!SkipReason->isEmpty())
      GTEST_SKIP() << "no private CUPS daemon: " << SkipReason->toStdString();
  }

  static TCupsDaemon* Daemon;
  static QString* SkipReason;
};

TCupsDaemon* CupsPrinterTest::Daemon = nullptr;
// Allocated during static initialisation, so that SetUpTestSuite can assign through it before any
// test runs.
QString* CupsPrinterTest::SkipReason = new QString;

// The CUPS destinations come before the PDF-file printer, so index 0 is the queue, which is also
// the default printer.
TEST_F(CupsPrinterTest, ListsTheQueueWithItsCapabilities) {
  TPrinter prn; // the CUPS destinations and the PDF-file printer
  EXPECT_EQ(prn.Printers(),
            (QStringList{QString::fromLatin1(QueueName), QString::fromUtf16(PdfPrinterName)}));
  EXPECT_EQ(prn.DefaultPrinter(), QString::fromLatin1(QueueName));
  EXPECT_EQ(prn.PrinterIndex(), 0);

  const TPrinterCapabilities& caps = prn.Capabilities();
  const TPaperInfo* a4 = caps.PaperByCode(DMPAPER_A4);
  const TPaperInfo* letter = caps.PaperByCode(DMPAPER_LETTER);
  ASSERT_NE(a4, nullptr);
  ASSERT_NE(letter, nullptr);
  // Sizes are in tenths of a millimetre. A4 at 210 x 297 mm gives 2100 x 2970. Letter at 8.5 x 11
  // in, which is 215.9 x 279.4 mm, gives 2159 x 2794.
  EXPECT_EQ(a4->Size, (TPaperSize{2100, 2970}));
  EXPECT_EQ(a4->Name, QStringLiteral("A4"));
  EXPECT_EQ(a4->MediaKey, QStringLiteral("iso_a4_210x297mm"));
  EXPECT_EQ(letter->Size, (TPaperSize{2159, 2794}));
  // The queue takes custom sizes from half an inch square on.
  EXPECT_TRUE(caps.CustomSizes);
  // Half an inch is 12.7 mm, which is 127 tenths.
  EXPECT_EQ(caps.MinCustomSize, (TPaperSize{127, 127}));
  EXPECT_NE(caps.PaperByCode(DMPAPER_USER), nullptr);
  std::vector<int> codes = caps.Papers();
  std::sort(codes.begin(), codes.end());
  // Once the codes are sorted, adjacent_find returns end only when no two neighbours are equal, so
  // each paper code is listed just once.
  EXPECT_EQ(std::adjacent_find(codes.begin(), codes.end()), codes.end()) << "paper codes repeat";
  EXPECT_NE(std::find(caps.Resolutions.begin(), caps.Resolutions.end(), TResolution{600, 600}),
            caps.Resolutions.end());
  // The most copies a job of the queue may ask (the server's copies-supported).
  EXPECT_EQ(caps.Query(DC_COPIES), cups_test::MaxCopies);
  EXPECT_EQ(caps.CopiesLimit, cups_test::MaxCopies);
  EXPECT_GE(caps.Query(DC_BINS), 1);
  // Every paper has a name, so the two counts must agree.
  EXPECT_EQ(caps.Query(DC_PAPERNAMES), caps.Query(DC_PAPERS));

  const TDeviceMode dm = prn.GetDeviceMode();
  // The default device mode fills all fields, and its paper must be one the queue offers.
  EXPECT_EQ(dm.dmFields, DM_ALLFIELDS);
  EXPECT_NE(caps.PaperByCode(dm.dmPaperSize), nullptr);
  // A positive LOGPIXELSX shows that the handle has a resolution from the queue.
  EXPECT_GT(prn.Handle().GetDeviceCaps(LOGPIXELSX), 0);
}

TEST_F(CupsPrinterTest, TwoPageJobArrives) {
  TPrinter prn;
  prn.SetTitle(QStringLiteral("RyxCupsJob"));
  TDeviceMode dm;
  // Only the paper field is set, so the remaining settings come from the queue's defaults.
  dm.dmFields = DM_PAPERSIZE;
  dm.dmPaperSize = DMPAPER_A4;
  prn.SetDeviceMode(dm);
  prn.BeginDoc();
  prn.Handle().TextOutW(100, 100, u"first page");
  // Pages on the same paper go as one job (another paper would begin a job of its own).
  prn.NewPage();
  prn.Handle().TextOutW(100, 100, u"second page");
  prn.EndDoc();
  // One receipt, because both pages are on A4. Its text must read "job" followed by the job
  // number.
  const QStringList receipts = prn.TakeJobReceipts();
  ASSERT_EQ(receipts.size(), 1);
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^job \\d+$")).match(receipts[0]).hasMatch())
      << receipts[0].toStdString();

  QElapsedTimer t;
  t.start();
  QString completed;
  // Polls every 250 ms until lpstat lists the queue among completed jobs and the output file is
  // not empty. After JobWaitMs, ASSERT_LT ends the test and shows lpstat's output and the daemon's
  // error log.
  for (;;) {
    completed = TCupsDaemon::Tool(QString::fromLatin1(Lpstat),
                                  {QStringLiteral("-W"), QStringLiteral("completed"),
                                   QStringLiteral("-o"), QString::fromLatin1(QueueName)});
    if (completed.contains(QLatin1String(QueueName)) && QFileInfo(Daemon->OutFile()).size() > 0)
      break;
    ASSERT_LT(t.elapsed(), JobWaitMs)
        << "the job did not complete; lpstat: " << completed.toStdString()
        << "\nerror_log: " << Daemon->ErrorLog().toStdString();
    QThread::msleep(250);
  }
  // The filters turn the PDF into PostScript: one page each.
  QFile out(Daemon->OutFile());
  ASSERT_TRUE(out.open(QIODevice::ReadOnly));
  const QByteArray ps = out.readAll();
  // Each page in the PostScript begins with a %%Page: comment on a line of its own, so two pages
  // give a count of 2.
  EXPECT_EQ(ps.count("\n%%Page: "), 2) << ps.left(400).toStdString();
}

// The TPrinter has already picked the queue before lpadmin -x deletes it from the shared daemon.
// BeginDoc must then fail with the "is not available" prefix and leave no job in progress. No
// queue is left for any test of the suite that runs after this one.
TEST_F(CupsPrinterTest, JobOnAVanishedQueueFails) {
  TPrinter prn;
  ASSERT_EQ(prn.PrinterName(), QString::fromLatin1(QueueName));
  TCupsDaemon::Tool(QString::fromLatin1(Lpadmin),
                    {QStringLiteral("-x"), QString::fromLatin1(QueueName)});
  try {
    prn.BeginDoc();
    ADD_FAILURE() << "BeginDoc on a deleted queue";
  } catch (const EPrinter& e) {
    EXPECT_TRUE(e.Message().startsWith(
        QStringLiteral("Printer \"%1\" is not available: ").arg(QString::fromLatin1(QueueName))))
        << e.Message().toStdString();
  }
  EXPECT_FALSE(prn.Printing());
}

// A print server of the test's own on a loopback port that speaks just enough IPP over HTTP for
// a job: the printer lookup of StartDoc, Create-Job, Send-Document and Cancel-Job, each
// connection on a thread of its own. It reads the document at a set pace, or stops reading it
// after a set number of bytes, or never answers Create-Job; and it records what arrived.
class TSlowIppServer {
public:
  // Settings fixed when the server is built. The serving threads only read them.
  struct TBehaviour {
    int BytesPerStep = 0; // document bytes read per step (0: as fast as they come)
    // The pause after each document read step, in milliseconds (0: none).
    int StepMs = 0;
    qint64 StallAfter = -1;    // stops reading the document after this many bytes (-1: never)
    bool SilentCreate = false; // never answers Create-Job
  };

  // If socket, bind, listen or getsockname fails, FPort stays 0 and no acceptor thread starts.
  explicit TSlowIppServer(TBehaviour Behaviour) : FBehaviour(Behaviour) {
    FListener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (FListener < 0 || ::bind(FListener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(FListener, 16) != 0 ||
        ::getsockname(FListener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      return;
    FPort = ntohs(address.sin_port);
    FAcceptor = std::thread([this] { Accept(); });
  }

  // FStopping is set and open connections are shut down under the lock, so blocked reads return.
  // Notifying FWake releases any thread in Hang(). Shutting down the listener makes accept() fail,
  // which ends Accept(). The acceptor is joined before the serving threads, because until it
  // returns it may still add to FServing.
  ~TSlowIppServer() {
    {
      const std::lock_guard<std::mutex> lock(FLock);
      FStopping = true;
      for (int fd : FConnections)
        ::shutdown(fd, SHUT_RDWR);
    }
    FWake.notify_all();
    ::shutdown(FListener, SHUT_RDWR);
    ::close(FListener);
    if (FAcceptor.joinable()) FAcceptor.join();
    for (std::thread& t : FServing)
      t.join();
  }

  // The host:port form that both cupsSetServer and the expected error messages take.
  QByteArray Address() const { return "127.0.0.1:" + QByteArray::number(FPort); }
  // These getters take the lock because serving threads update the counters while a test runs.
  int JobsCreated() {
    const std::lock_guard<std::mutex> lock(FLock);
    return FJobsCreated;
  }
  qint64 DocumentBytes() {
    const std::lock_guard<std::mutex> lock(FLock);
    return FDocumentBytes;
  }
  std::vector<int> Cancelled() {
    const std::lock_guard<std::mutex> lock(FLock);
    return FCancelled;
  }

private:
  // The first Create-Job gets job id 41 and the next gets 42. Send-Document always answers with
  // 41, and the tests expect 41 to be cancelled.
  static constexpr int FirstJobId = 41;

  // Runs on FAcceptor until accept() fails or the server is stopping. Each connection gets its own
  // thread, which serves one request after another on it until Serve returns false, and then
  // closes it.
  void Accept() {
    for (;;) {
      const int fd = ::accept(FListener, nullptr, nullptr);
      if (fd < 0) return;
      const std::lock_guard<std::mutex> lock(FLock);
      if (FStopping) {
        ::close(fd);
        return;
      }
      FConnections.push_back(fd);
      FServing.emplace_back([this, fd] {
        while (Serve(fd)) {
        }
        ::close(fd);
      });
    }
  }

  // Waits until the server stops (the test is over).
  void Hang() {
    std::unique_lock<std::mutex> lock(FLock);
    // Only the destructor notifies FWake. The predicate keeps a spurious wakeup from returning
    // early.
    FWake.wait(lock, [this] { return FStopping; });
  }

  // Receives up to Max bytes into Buffer; false at the end of the connection.
  static bool Receive(int Fd, QByteArray& Buffer, int Max) {
    char chunk[16384];
    // Max caps a single recv, which lets the document loop read in paced steps. A return of zero
    // (peer closed) or of an error both end the connection.
    const ssize_t n = ::recv(Fd, chunk, std::min<std::size_t>(sizeof chunk, std::size_t(Max)), 0);
    if (n <= 0) return false;
    Buffer.append(chunk, n);
    return true;
  }

  // One request and its answer; false when the connection is done.
  bool Serve(int Fd) {
    // Bytes read past the previous request on this connection are kept in FPending and start the
    // next request.
    QByteArray in = std::exchange(FPending[Fd], QByteArray());
    while (!in.contains("\r\n\r\n"))
      if (!Receive(Fd, in, 16384)) return false;
    // headEnd points just past the blank line. The head is lowercased so that header names match
    // whatever case the client used.
    const qsizetype headEnd = in.indexOf("\r\n\r\n") + 4;
    const QByteArray head = in.left(headEnd).toLower();
    in.remove(0, headEnd);
    // A client that sent Expect: 100-continue may hold the body back until this interim answer
    // arrives.
    if (head.contains("expect: 100-continue")) Send(Fd, "HTTP/1.1 100 Continue\r\n\r\n");
    // The body, chunked (Send-Document) or of a given length.
    QByteArray body;
    if (head.contains("transfer-encoding: chunked")) {
      for (;;) {
        // The chunk-size line is read 64 bytes at a time, so little document data is taken in
        // outside the paced loop below.
        while (!in.contains("\r\n"))
          if (!Receive(Fd, in, 64)) return false;
        const qsizetype lineEnd = in.indexOf("\r\n");
        // Chunk sizes are hexadecimal: a line of "8000" means 32768 bytes. The data is then
        // followed by a CRLF, which is why size + 2 bytes are needed.
        const qint64 size = in.left(lineEnd).trimmed().toLongLong(nullptr, 16);
        in.remove(0, lineEnd + 2);
        while (in.size() < size + 2) {
          // With StallAfter set to 128 KiB, the server stops reading once the body so far plus the
          // buffered bytes reach 131072. Its thread then waits in Hang(), so the client sees the
          // server take nothing.
          if (FBehaviour.StallAfter >= 0 && body.size() + in.size() >= FBehaviour.StallAfter) {
            Hang();
            return false;
          }
          // Without pacing, a step is 1 MiB (1 << 20). Either way a read never goes beyond the end
          // of the current chunk and its CRLF.
          const int step = FBehaviour.BytesPerStep > 0 ? FBehaviour.BytesPerStep : 1 << 20;
          if (!Receive(Fd, in, int(std::min<qint64>(step, size + 2 - in.size())))) return false;
          if (FBehaviour.StepMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(FBehaviour.StepMs));
        }
        body.append(in.left(size));
        in.remove(0, size + 2);
        // The zero-size chunk ends the body. Removing size + 2 above has already dropped its CRLF.
        if (size == 0) break;
      }
    } else {
      const qsizetype at = head.indexOf("content-length:");
      // 15 is the length of "content-length:". Without that header, the body length is taken as 0.
      const qint64 length =
          at < 0 ? 0 : head.mid(at + 15, head.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
      while (in.size() < length)
        if (!Receive(Fd, in, 16384)) return false;
      body = in.left(length);
      in.remove(0, length);
    }
    // Whatever followed this request's body is kept for the next Serve on this connection.
    FPending[Fd] = in;
    return Answer(Fd, body);
  }

  // Parses the IPP request from the body, answers it by operation, and returns whether the answer
  // was sent. If the body is not a complete IPP request, it returns false, which closes the
  // connection.
  bool Answer(int Fd, const QByteArray& Body) {
    ipp_t* request = ippNew();
    TReadCursor cursor{Body, 0};
    // ippReadIO stops after the attribute groups. The cursor position then marks where the
    // document data begins.
    if (ippReadIO(&cursor, &TReadCursor::Read, 1, nullptr, request) != IPP_STATE_DATA) {
      ippDelete(request);
      return false;
    }
    // For example, a 600000-byte body whose IPP header took 300 bytes carries 599700 document
    // bytes.
    const qint64 document = Body.size() - cursor.At;
    ipp_t* response = ippNewResponse(request);
    const ipp_op_t op = ippGetOperation(request);
    {
      std::unique_lock<std::mutex> lock(FLock);
      if (op == IPP_OP_CREATE_JOB) {
        // The lock is released first because Hang() takes FLock itself and std::mutex is not
        // recursive. No answer is ever sent, so the client gets no job id.
        if (FBehaviour.SilentCreate) {
          lock.unlock();
          ippDelete(request);
          ippDelete(response);
          Hang();
          return false;
        }
        // Ids count up from FirstJobId: the first job gets 41, the second 42.
        ++FJobsCreated;
        ippAddInteger(response, IPP_TAG_JOB, IPP_TAG_INTEGER, "job-id",
                      FirstJobId + FJobsCreated - 1);
        ippAddInteger(response, IPP_TAG_JOB, IPP_TAG_ENUM, "job-state", IPP_JSTATE_HELD);
      } else if (op == IPP_OP_SEND_DOCUMENT) {
        // Only Send-Document adds to the document count.
        FDocumentBytes += document;
        ippAddInteger(response, IPP_TAG_JOB, IPP_TAG_INTEGER, "job-id", FirstJobId);
        ippAddInteger(response, IPP_TAG_JOB, IPP_TAG_ENUM, "job-state", IPP_JSTATE_PENDING);
      } else if (op == IPP_OP_CANCEL_JOB) {
        ipp_attribute_t* id = ippFindAttribute(request, "job-id", IPP_TAG_INTEGER);
        // Records the job id the client asked to cancel, or 0 when the request carries none.
        FCancelled.push_back(id ? ippGetInteger(id, 0) : 0);
      } else {
        // The printer lookup.
        const QByteArray uri = "ipp://" + Address() + "/printers/" + QueueName;
        ippAddString(response, IPP_TAG_PRINTER, IPP_TAG_NAME, "printer-name", nullptr, QueueName);
        ippAddString(response, IPP_TAG_PRINTER, IPP_TAG_URI, "printer-uri-supported", nullptr,
                     uri.constData());
        ippAddInteger(response, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state", IPP_PSTATE_IDLE);
        ippAddBoolean(response, IPP_TAG_PRINTER, "printer-is-accepting-jobs", 1);
        ippAddInteger(response, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-type", 0);
      }
    }
    QByteArray out;
    // The response is serialised in full first, so that Content-Length is exact.
    ippWriteIO(&out, &WriteTo, 1, nullptr, response);
    ippDelete(request);
    ippDelete(response);
    return Send(Fd, "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: " +
                        QByteArray::number(out.size()) + "\r\n\r\n" + out);
  }

  // Feeds the body to ippReadIO from position At. It returns 0 once the data is used up.
  struct TReadCursor {
    const QByteArray& Data;
    qsizetype At;
    static ssize_t Read(void* Context, ipp_uchar_t* Buffer, size_t Bytes) {
      auto* c = static_cast<TReadCursor*>(Context);
      const qsizetype n = std::min<qsizetype>(qsizetype(Bytes), c->Data.size() - c->At);
      std::memcpy(Buffer, c->Data.constData() + c->At, std::size_t(n));
      c->At += n;
      return n;
    }
  };
  // Appends what ippWriteIO produces to the QByteArray passed as context, and reports every byte
  // as written.
  static ssize_t WriteTo(void* Context, ipp_uchar_t* Buffer, size_t Bytes) {
    static_cast<QByteArray*>(Context)->append(reinterpret_cast<const char*>(Buffer),
                                              qsizetype(Bytes));
    return ssize_t(Bytes);
  }
  static bool Send(int Fd, const QByteArray& Data) {
    // MSG_NOSIGNAL keeps a client that has already closed from raising SIGPIPE in the test
    // process. A short or failed write returns false.
    return ::send(Fd, Data.constData(), std::size_t(Data.size()), MSG_NOSIGNAL) == Data.size();
  }

  TBehaviour FBehaviour;
  int FListener = -1;
  int FPort = 0;
  std::thread FAcceptor;
  std::vector<std::thread> FServing;
  std::mutex FLock;
  std::condition_variable FWake;
  // Set once, by the destructor under FLock. Accept() and Hang() check it.
  bool FStopping = false;
  std::vector<int> FConnections;
  // Per connection, the bytes received beyond the last request handled.
  std::map<int, QByteArray> FPending;
  int FJobsCreated = 0;
  qint64 FDocumentBytes = 0;
  std::vector<int> FCancelled;
};

// Talks to the given server for the test's life.
class TServerScope {
public:
  // Points CUPS at the given server. The destructor puts back the previous server and port even
  // when a test leaves early through an assertion or an exception.
  explicit TServerScope(const QByteArray& Server) : FServer(cupsServer()), FPort(ippPort()) {
    cupsSetServer(Server.constData());
  }
  ~TServerScope() {
    cupsSetServer(FServer.constData());
    ippSetPort(FPort);
  }

private:
  QByteArray FServer;
  int FPort;
};

// A job of more than half a megabyte: a page with a picture of noise, which compresses badly.
void PrintNoisePage(TPrinter& Printer) {
  // 800 x 800 pixels, each from the top 24 bits of a linear congruential generator with a fixed
  // seed. The image is the same on every run and barely compresses, which lets the tests expect
  // more than 500000 document bytes.
  QImage noise(800, 800, QImage::Format_RGB32);
  std::uint32_t seed = 12345;
  for (int y = 0; y < noise.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(noise.scanLine(y));
    for (int x = 0; x < noise.width(); ++x) {
      seed = seed * 1664525u + 1013904223u;
      line[x] = 0xFF000000u | (seed >> 8);
    }
  }
  Printer.BeginDoc();
  Printer.Handle().StretchImage(TRect{0, 0, 3000, 3000}, noise);
  Printer.EndDoc();
}

// A printer with only the CUPS backend, using the given silence limit. Index 0 selects the one
// queue that the fake server's lookup reports.
std::unique_ptr<TPrinter> CupsPrinterOn(int SilenceMs) {
  std::vector<std::unique_ptr<TPrinterBackend>> backends;
  backends.push_back(std::make_unique<TCupsPrinterBackend>(QStringList{}, SilenceMs));
  auto printer = std::make_unique<TPrinter>(std::move(backends));
  printer->SetPrinterIndex(0);
  return printer;
}

constexpr int SilenceMs = 700;
// The job at 32 KB every 50 ms takes well over the silence limit, and is never silent that long.
constexpr TSlowIppServer::TBehaviour SteadyButSlow{32 * 1024, 50, -1, false};

// The backend must keep waiting while data keeps moving: one job is created, the full document
// arrives, and nothing is cancelled.
TEST(CupsSubmissionTest, ASlowUploadThatKeepsMovingIsWaitedFor) {
  TSlowIppServer server(SteadyButSlow);
  const TServerScope scope(server.Address());
  auto printer = CupsPrinterOn(SilenceMs);
  QElapsedTimer timer;
  timer.start();
  EXPECT_NO_THROW(PrintNoisePage(*printer));
  EXPECT_GT(timer.elapsed(), 2 * SilenceMs) << "the upload was not slow";
  EXPECT_EQ(server.JobsCreated(), 1);
  EXPECT_GT(server.DocumentBytes(), 500000);
  EXPECT_TRUE(server.Cancelled().empty());
}

TEST(CupsSubmissionTest, ASilentServerIsGivenUpAndTheJobCancelled) {
  struct Row {
    const char* Name;
    TSlowIppServer::TBehaviour Behaviour;
    const char* Ending; // how the error ends
    bool Cancels;
  };
  // The first row reads in 16 KiB steps and stops at 128 KiB, after Create-Job gave id 41. Its
  // thread never reads again, so the Cancel-Job that the test expects must arrive on another
  // connection. The second row never answers Create-Job, so there is no job id and nothing to
  // cancel.
  const Row rows[] = {
      {"stops reading the document",
       {16 * 1024, 0, 128 * 1024, false},
       "job 41 was cancelled on the server",
       true},
      {"never answers Create-Job", {0, 0, -1, true}, "nothing was queued", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    TSlowIppServer server(row.Behaviour);
    const TServerScope scope(server.Address());
    auto printer = CupsPrinterOn(SilenceMs);
    QElapsedTimer timer;
    timer.start();
    try {
      PrintNoisePage(*printer);
      ADD_FAILURE() << "the job was reported printed";
    } catch (const EPrinter& e) {
      // The message names the queue, the server and the silence limit. It then ends with what
      // happened to the job.
      EXPECT_EQ(e.Message(), QStringLiteral("Cannot print on \"%1\": the print server %2 took "
                                            "and sent nothing for %3 ms; %4")
                                 .arg(QLatin1String(QueueName))
                                 .arg(QString::fromLatin1(server.Address()))
                                 .arg(SilenceMs)
                                 .arg(QLatin1String(row.Ending)));
    }
    // Giving up must come within ten times the silence limit, 7000 ms. Afterwards no job may be
    // left in progress.
    EXPECT_LT(timer.elapsed(), 10 * SilenceMs);
    EXPECT_FALSE(printer->Printing());
    EXPECT_EQ(server.Cancelled(), row.Cancels ? std::vector<int>{41} : std::vector<int>{});
  }
}

} // namespace
} // namespace platform
