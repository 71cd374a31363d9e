// The CUPS backend: media and source mapping, and a private cupsd with a file-backed queue that
// the printer list, the capabilities and a two-page job are checked against. Without root or
// the CUPS packages the daemon tests skip and say why.
#include "platform/printers/CupsPrinter.h"
#include "platform/printers/PdfFilePrinter.h"
#include "platform/printers/Printer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <arpa/inet.h>
#include <cstdlib>
#include <cups/cups.h>
#include <functional>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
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

  EXPECT_EQ(BinCodeForSource(QStringLiteral("manual")), DMBIN_MANUAL);
  EXPECT_EQ(BinCodeForSource(QStringLiteral("auto")), DMBIN_AUTO);
  EXPECT_EQ(BinCodeForSource(QStringLiteral("tray-7")), 0);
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
  const QByteArray previousServer = cupsServer();
  const int previousPort = ippPort();
  cupsSetServer(server.constData());

  TCupsPrinterBackend backend({}, 300);
  const QString expected =
      QStringLiteral("The print server %1 did not answer within 300 ms").arg(server);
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
      ADD_FAILURE() << "answered";
    } catch (const EPrinter& e) {
      EXPECT_EQ(e.Message(), expected);
    }
    EXPECT_LT(timer.elapsed(), 3000);
  }
  // The printer object reports it too, instead of waiting minutes on its first use.
  std::vector<std::unique_ptr<TPrinterBackend>> backends;
  backends.push_back(std::make_unique<TCupsPrinterBackend>(QStringList{}, 300));
  TPrinter printer(std::move(backends));
  try {
    printer.Printers();
    ADD_FAILURE() << "answered";
  } catch (const EPrinter& e) {
    EXPECT_EQ(e.Message(), expected);
  }
  // Closing the socket ends the abandoned queries.
  ::close(listener);
  cupsSetServer(previousServer.constData());
  ippSetPort(previousPort);
}

constexpr char QueueName[] = "RyxTestQueue";
constexpr char PdfPpd[] = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";
constexpr char Cupsd[] = "/usr/sbin/cupsd";
constexpr char Lpadmin[] = "/usr/sbin/lpadmin";
constexpr char Lpstat[] = "/usr/bin/lpstat";
constexpr int DaemonWaitMs = 20000;
constexpr int JobWaitMs = 90000;

// A private cupsd in a temporary folder, listening on a Unix socket there and a free loopback
// port, with one queue whose device is a file. Stopped by its pid.
class TCupsDaemon {
public:
  ~TCupsDaemon() { Stop(); }

  // Empty when the daemon runs and the queue exists; otherwise why not.
  QString Start() {
    if (geteuid() != 0) return QStringLiteral("the private cupsd runs as root (User lp)");
    for (const char* path : {Cupsd, Lpadmin, Lpstat, PdfPpd})
      if (!QFileInfo::exists(QString::fromLatin1(path)))
        return QStringLiteral("%1 is missing (cups-daemon, cups-client, printer-driver-cups-pdf)")
            .arg(QString::fromLatin1(path));
    if (!FDir.isValid()) return QStringLiteral("no temporary directory");
    const QString d = FDir.path();
    for (const char* sub : {"etc", "spool", "cache", "log", "run", "out"})
      QDir(d).mkpath(QString::fromLatin1(sub));
    if (std::system(QStringLiteral("chmod -R a+rwx '%1'").arg(d).toUtf8().constData()) != 0)
      return QStringLiteral("cannot open the test folder to the lp user");
    const int port = FreePort();
    if (port <= 0) return QStringLiteral("no free loopback port");
    Write(d + QStringLiteral("/etc/cupsd.conf"),
          QStringLiteral("Listen %1/run/cups.sock\nListen 127.0.0.1:%2\nLogLevel warn\n"
                         "WebInterface No\nDefaultAuthType None\n"
                         "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                         "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                         "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                         "</Policy>\n")
              .arg(d)
              .arg(port));
    Write(d + QStringLiteral("/etc/cups-files.conf"),
          QStringLiteral("FileDevice Yes\nServerRoot %1/etc\nRequestRoot %1/spool\n"
                         "CacheDir %1/cache\nStateDir %1/run\nTempDir %1/spool\n"
                         "AccessLog %1/log/access_log\nErrorLog %1/log/error_log\n"
                         "PageLog %1/log/page_log\nUser lp\nGroup lp\n")
              .arg(d));
    FSocket = d + QStringLiteral("/run/cups.sock");
    FDaemon.start(QString::fromLatin1(Cupsd),
                  {QStringLiteral("-f"), QStringLiteral("-c"),
                   d + QStringLiteral("/etc/cupsd.conf"), QStringLiteral("-s"),
                   d + QStringLiteral("/etc/cups-files.conf")});
    if (!FDaemon.waitForStarted()) return QStringLiteral("cupsd did not start");
    // libcups and the lp tools talk to this daemon from now on.
    qputenv("CUPS_SERVER", FSocket.toUtf8());
    cupsSetServer(FSocket.toUtf8().constData());
    QElapsedTimer t;
    t.start();
    while (!Tool(QString::fromLatin1(Lpstat), {QStringLiteral("-r")})
                .contains(QLatin1String("scheduler is running"))) {
      if (FDaemon.state() == QProcess::NotRunning || t.elapsed() > DaemonWaitMs)
        return QStringLiteral("cupsd is not answering: %1").arg(ErrorLog());
      QThread::msleep(100);
    }
    const QString queue = QString::fromLatin1(QueueName);
    Tool(QString::fromLatin1(Lpadmin),
         {QStringLiteral("-p"), queue, QStringLiteral("-E"), QStringLiteral("-v"),
          QStringLiteral("file://%1").arg(OutFile()), QStringLiteral("-P"),
          QString::fromLatin1(PdfPpd)});
    Tool(QString::fromLatin1(Lpadmin), {QStringLiteral("-d"), queue});
    if (!Tool(QString::fromLatin1(Lpstat), {QStringLiteral("-d")}).contains(queue))
      return QStringLiteral("the test queue could not be added: %1").arg(ErrorLog());
    return {};
  }

  void Stop() {
    if (FDaemon.state() == QProcess::NotRunning) return;
    ::kill(static_cast<pid_t>(FDaemon.processId()), SIGTERM);
    if (!FDaemon.waitForFinished(10000)) {
      ::kill(static_cast<pid_t>(FDaemon.processId()), SIGKILL);
      FDaemon.waitForFinished(5000);
    }
  }

  QString OutFile() const { return FDir.path() + QStringLiteral("/out/job.out"); }
  QString ErrorLog() const {
    QFile f(FDir.path() + QStringLiteral("/log/error_log"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }

  static QString Tool(const QString& program, const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAll());
  }

private:
  static void Write(const QString& path, const QString& text) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(text.toUtf8());
  }

  static int FreePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = -1;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
      port = ntohs(a.sin_port);
    ::close(s);
    return port;
  }

  QTemporaryDir FDir;
  QString FSocket;
  QProcess FDaemon;
};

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
  void SetUp() override {
    if (!SkipReason->isEmpty())
      GTEST_SKIP() << "no private CUPS daemon: " << SkipReason->toStdString();
  }

  static TCupsDaemon* Daemon;
  static QString* SkipReason;
};

TCupsDaemon* CupsPrinterTest::Daemon = nullptr;
QString* CupsPrinterTest::SkipReason = new QString;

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
  EXPECT_EQ(a4->Size, (TPaperSize{2100, 2970}));
  EXPECT_EQ(a4->Name, QStringLiteral("A4"));
  EXPECT_EQ(a4->MediaKey, QStringLiteral("iso_a4_210x297mm"));
  EXPECT_EQ(letter->Size, (TPaperSize{2159, 2794}));
  // The queue takes custom sizes from half an inch square on.
  EXPECT_TRUE(caps.CustomSizes);
  EXPECT_EQ(caps.MinCustomSize, (TPaperSize{127, 127}));
  EXPECT_NE(caps.PaperByCode(DMPAPER_USER), nullptr);
  std::vector<int> codes = caps.Papers();
  std::sort(codes.begin(), codes.end());
  EXPECT_EQ(std::adjacent_find(codes.begin(), codes.end()), codes.end()) << "paper codes repeat";
  EXPECT_NE(std::find(caps.Resolutions.begin(), caps.Resolutions.end(), TResolution{600, 600}),
            caps.Resolutions.end());
  EXPECT_GE(caps.Query(DC_COPIES), 1);
  EXPECT_GE(caps.Query(DC_BINS), 1);
  EXPECT_EQ(caps.Query(DC_PAPERNAMES), caps.Query(DC_PAPERS));

  const TDeviceMode dm = prn.GetDeviceMode();
  EXPECT_EQ(dm.dmFields, DM_ALLFIELDS);
  EXPECT_NE(caps.PaperByCode(dm.dmPaperSize), nullptr);
  EXPECT_GT(prn.Handle().GetDeviceCaps(LOGPIXELSX), 0);
}

TEST_F(CupsPrinterTest, TwoPageJobArrives) {
  TPrinter prn;
  prn.SetTitle(QStringLiteral("RyxCupsJob"));
  TDeviceMode dm;
  dm.dmFields = DM_PAPERSIZE;
  dm.dmPaperSize = DMPAPER_A4;
  prn.SetDeviceMode(dm);
  prn.BeginDoc();
  prn.Handle().TextOutW(100, 100, u"first page");
  dm.dmFields = DM_PAPERSIZE | DM_ORIENTATION;
  dm.dmPaperSize = DMPAPER_LETTER;
  dm.dmOrientation = DMORIENT_LANDSCAPE;
  prn.SetDeviceMode(dm);
  prn.NewPage();
  prn.Handle().TextOutW(100, 100, u"second page");
  prn.EndDoc();

  QElapsedTimer t;
  t.start();
  QString completed;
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
  EXPECT_EQ(ps.count("\n%%Page: "), 2) << ps.left(400).toStdString();
}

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

} // namespace
} // namespace platform
