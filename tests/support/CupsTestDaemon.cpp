// The private CUPS daemon of the printing tests (see CupsTestDaemon.h).
#include "tests/support/CupsTestDaemon.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <arpa/inet.h>
#include <cups/cups.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cups_test {

namespace {

// Fixed system locations of the CUPS programs. Start checks them first and names any that is
// missing.
constexpr char Cupsd[] = "/usr/sbin/cupsd";
constexpr char Lpadmin[] = "/usr/sbin/lpadmin";
constexpr char Lpstat[] = "/usr/bin/lpstat";
// The system's server bin folder. Its subfolders and backends are linked into the private bin
// folder.
constexpr char CupsServerBin[] = "/usr/lib/cups";
// Start waits up to 20 seconds for the scheduler to answer, checking every 100 ms. WaitForJobs
// polls at the same step.
constexpr int DaemonWaitMs = 20000;
constexpr int PollMs = 100;

// The recording backend: without arguments it lists its device; with a job it writes the
// document, then the copies, then the options (the options file last: a job is complete once it
// is there), into the folder of its device URI.
constexpr char RecordBackend[] =
    "#!/bin/sh\n"
    "[ $# -eq 0 ] && { echo 'direct record \"Unknown\" \"Recording device\"'; exit 0; }\n"
    "dir=${DEVICE_URI#record:}\n"
    "if [ -n \"$6\" ]; then cat \"$6\" > \"$dir/$1.doc\"; else cat > \"$dir/$1.doc\"; fi\n"
    "printf '%s\\n' \"$4\" > \"$dir/$1.copies\"\n"
    "printf '%s\\n' \"$5\" > \"$dir/$1.options.part\"\n"
    "mv \"$dir/$1.options.part\" \"$dir/$1.options\"\n";

// A file that cannot be opened is skipped with no error. Later steps, such as cupsd starting, show
// the result.
void Write(const QString& Path, const QByteArray& Bytes) {
  QFile f(Path);
  if (f.open(QIODevice::WriteOnly)) f.write(Bytes);
}

int FreePort() {
  // Returns -1 when the socket cannot be created. It also returns -1 when the bind or the address
  // lookup fails.
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) return -1;
  // The zeroed address has port 0, so the kernel chooses a free loopback port, and getsockname
  // reads back which one.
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

} // namespace

// A PostScript printer description for a color printer. It offers four page sizes with A4 as the
// default, paper sources, duplex, color model and collate options. Its cupsFilter2 line passes PDF
// through with no filter program.
QString OfficePpd() {
  return QStringLiteral("*PPD-Adobe: \"4.3\"\n"
                        "*FormatVersion: \"4.3\"\n"
                        "*FileVersion: \"1.0\"\n"
                        "*LanguageVersion: English\n"
                        "*LanguageEncoding: ISOLatin1\n"
                        "*PCFileName: \"RYXOFF.PPD\"\n"
                        "*Manufacturer: \"Ryx\"\n"
                        "*Product: \"(Ryx Office Test)\"\n"
                        "*ModelName: \"Ryx Office Test\"\n"
                        "*ShortNickName: \"Ryx Office Test\"\n"
                        "*NickName: \"Ryx Office Test\"\n"
                        "*PSVersion: \"(3010.000) 0\"\n"
                        "*LanguageLevel: \"3\"\n"
                        "*ColorDevice: True\n"
                        "*DefaultColorSpace: RGB\n"
                        "*FileSystem: False\n"
                        "*Throughput: \"1\"\n"
                        "*LandscapeOrientation: Plus90\n"
                        "*TTRasterizer: Type42\n"
                        "*cupsVersion: 2.4\n"
                        "*cupsManualCopies: False\n"
                        "*cupsFilter2: \"application/pdf application/pdf 0 -\"\n"
                        "*OpenUI *PageSize/Media Size: PickOne\n"
                        "*OrderDependency: 10 AnySetup *PageSize\n"
                        "*DefaultPageSize: A4\n"
                        "*PageSize Letter/US Letter: \"<</PageSize[612 792]>>setpagedevice\"\n"
                        "*PageSize Legal/US Legal: \"<</PageSize[612 1008]>>setpagedevice\"\n"
                        "*PageSize A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
                        "*PageSize A5/A5: \"<</PageSize[420 595]>>setpagedevice\"\n"
                        "*CloseUI: *PageSize\n"
                        "*OpenUI *PageRegion/Media Size: PickOne\n"
                        "*OrderDependency: 10 AnySetup *PageRegion\n"
                        "*DefaultPageRegion: A4\n"
                        "*PageRegion Letter/US Letter: \"<</PageSize[612 792]>>setpagedevice\"\n"
                        "*PageRegion Legal/US Legal: \"<</PageSize[612 1008]>>setpagedevice\"\n"
                        "*PageRegion A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
                        "*PageRegion A5/A5: \"<</PageSize[420 595]>>setpagedevice\"\n"
                        "*CloseUI: *PageRegion\n"
                        "*DefaultImageableArea: A4\n"
                        "*ImageableArea Letter/US Letter: \"18 18 594 774\"\n"
                        "*ImageableArea Legal/US Legal: \"18 18 594 990\"\n"
                        "*ImageableArea A4/A4: \"18 18 577 824\"\n"
                        "*ImageableArea A5/A5: \"18 18 402 577\"\n"
                        "*DefaultPaperDimension: A4\n"
                        "*PaperDimension Letter/US Letter: \"612 792\"\n"
                        "*PaperDimension Legal/US Legal: \"612 1008\"\n"
                        "*PaperDimension A4/A4: \"595 842\"\n"
                        "*PaperDimension A5/A5: \"420 595\"\n"
                        "*OpenUI *InputSlot/Paper Source: PickOne\n"
                        "*OrderDependency: 20 AnySetup *InputSlot\n"
                        "*DefaultInputSlot: Auto\n"
                        "*InputSlot Auto/Automatic: \"\"\n"
                        "*InputSlot Upper/Upper Tray: \"\"\n"
                        "*InputSlot Lower/Lower Tray: \"\"\n"
                        "*InputSlot Manual/Manual Feed: \"\"\n"
                        "*CloseUI: *InputSlot\n"
                        "*OpenUI *Duplex/2-Sided Printing: PickOne\n"
                        "*OrderDependency: 30 AnySetup *Duplex\n"
                        "*DefaultDuplex: None\n"
                        "*Duplex None/Off: \"\"\n"
                        "*Duplex DuplexNoTumble/Long Edge: \"\"\n"
                        "*Duplex DuplexTumble/Short Edge: \"\"\n"
                        "*CloseUI: *Duplex\n"
                        "*OpenUI *ColorModel/Color Mode: PickOne\n"
                        "*OrderDependency: 40 AnySetup *ColorModel\n"
                        "*DefaultColorModel: RGB\n"
                        "*ColorModel Gray/Grayscale: \"\"\n"
                        "*ColorModel RGB/Color: \"\"\n"
                        "*CloseUI: *ColorModel\n"
                        "*OpenUI *Collate/Collate: Boolean\n"
                        "*OrderDependency: 50 AnySetup *Collate\n"
                        "*DefaultCollate: True\n"
                        "*Collate True/On: \"\"\n"
                        "*Collate False/Off: \"\"\n"
                        "*CloseUI: *Collate\n"
                        "*DefaultFont: Courier\n"
                        "*Font Courier: Standard \"(002.004S)\" Standard ROM\n");
}

TCupsTestDaemon::TCupsTestDaemon() = default;

// Stop returns at once when no daemon is running, so destroying an object that was never started
// or was already stopped does nothing more.
TCupsTestDaemon::~TCupsTestDaemon() {
  Stop();
}

QString TCupsTestDaemon::Start() {
  // cupsd is configured with User lp and has to be started as root.
  if (geteuid() != 0) return QStringLiteral("the private cupsd runs as root (User lp)");
  for (const char* path : {Cupsd, Lpadmin, Lpstat})
    if (!QFileInfo::exists(QString::fromLatin1(path)))
      return QStringLiteral("%1 is missing (cups-daemon, cups-client)").arg(QLatin1String(path));
  // FDir is the temporary folder that holds the whole private installation and is removed with the
  // object.
  if (!FDir.isValid()) return QStringLiteral("no temporary directory");
  const QString d = FDir.path();
  // Everything but the programs is the lp user's to write.
  for (const char* sub : {"etc", "spool", "cache", "log", "run", "out", "record"}) {
    // Each working folder is opened to everyone (0777) so that cupsd, running as lp, can write
    // there.
    QDir(d).mkpath(QString::fromLatin1(sub));
    ::chmod(QFile::encodeName(d + QLatin1Char('/') + QLatin1String(sub)).constData(), 0777);
  }
  ::chmod(QFile::encodeName(d).constData(), 0755);
  // The programs cupsd runs: the system's, and the recording backend beside its backends. cupsd
  // runs only programs that no one but root can change.
  const QString bin = d + QStringLiteral("/bin");
  QDir(d).mkpath(QStringLiteral("bin/backend"));
  // The system's filters and helper programs are linked in folder by folder. The backend folder is
  // created as a real folder so that the recording backend can sit beside the linked system
  // backends.
  for (const char* sub : {"filter", "cgi-bin", "daemon", "notifier", "monitor", "driver"})
    QFile::link(QStringLiteral("%1/%2").arg(QLatin1String(CupsServerBin), QLatin1String(sub)),
                bin + QLatin1Char('/') + QLatin1String(sub));
  const QDir systemBackends(QStringLiteral("%1/backend").arg(QLatin1String(CupsServerBin)));
  // Each system backend is linked one by one into that folder.
  for (const QString& name : systemBackends.entryList(QDir::Files))
    QFile::link(systemBackends.filePath(name), bin + QStringLiteral("/backend/") + name);
  Write(bin + QStringLiteral("/backend/record"), RecordBackend);
  ::chmod(QFile::encodeName(bin + QStringLiteral("/backend/record")).constData(), 0755);
  // The port is chosen before the configuration is written, because cupsd.conf names it.
  FPort = FreePort();
  if (FPort <= 0) return QStringLiteral("no free loopback port");
  // The daemon listens on the private socket and on the loopback port and allows everyone, without
  // authentication. MaxCopies comes from the member. PreserveJobFiles keeps the spooled documents
  // that RecordedJobs points at through Submitted.
  Write(d + QStringLiteral("/etc/cupsd.conf"),
        QStringLiteral("Listen %1/run/cups.sock\nListen 127.0.0.1:%2\nLogLevel warn\nMaxCopies %3\n"
                       "WebInterface No\nDefaultAuthType None\nPreserveJobFiles Yes\n"
                       "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                       "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                       "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                       "</Policy>\n")
            .arg(d)
            .arg(FPort)
            .arg(MaxCopies)
            .toUtf8());
  Write(d + QStringLiteral("/etc/cups-files.conf"),
        QStringLiteral("FileDevice Yes\nServerRoot %1/etc\nServerBin %1/bin\nRequestRoot %1/spool\n"
                       "CacheDir %1/cache\nStateDir %1/run\nTempDir %1/spool\n"
                       "AccessLog %1/log/access_log\nErrorLog %1/log/error_log\n"
                       "PageLog %1/log/page_log\nUser lp\nGroup lp\n")
            .arg(d)
            .toUtf8());
  // The text is written as Latin-1, the encoding the PPD declares.
  Write(d + QStringLiteral("/etc/office.ppd"), OfficePpd().toLatin1());
  FSocket = d + QStringLiteral("/run/cups.sock");
  // -f keeps cupsd in the foreground, so it stays a child of FDaemon that Stop can signal. -c and
  // -s point it at the private configuration files.
  FDaemon.start(QString::fromLatin1(Cupsd),
                {QStringLiteral("-f"), QStringLiteral("-c"), d + QStringLiteral("/etc/cupsd.conf"),
                 QStringLiteral("-s"), d + QStringLiteral("/etc/cups-files.conf")});
  if (!FDaemon.waitForStarted()) return QStringLiteral("cupsd did not start");
  // The environment variable reaches child processes such as lpadmin and lpstat. cupsSetServer
  // points this process's own CUPS library calls at the same socket.
  qputenv("CUPS_SERVER", FSocket.toUtf8());
  cupsSetServer(FSocket.toUtf8().constData());
  QElapsedTimer t;
  t.start();
  // lpstat -r is run until it reports a running scheduler.
  while (!Tool(QString::fromLatin1(Lpstat), {QStringLiteral("-r")})
              .contains(QLatin1String("scheduler is running"))) {
    // The loop gives up as soon as cupsd has exited or the wait has run out, and returns the error
    // log so the reason can be seen.
    if (FDaemon.state() == QProcess::NotRunning || t.elapsed() > DaemonWaitMs)
      return QStringLiteral("cupsd is not answering: %1").arg(ErrorLog());
    QThread::msleep(PollMs);
  }
  // An empty string means the daemon is up.
  return {};
}

void TCupsTestDaemon::Stop() {
  if (FDaemon.state() == QProcess::NotRunning) return;
  ::kill(static_cast<pid_t>(FDaemon.processId()), SIGTERM);
  if (!FDaemon.waitForFinished(10000)) {
    ::kill(static_cast<pid_t>(FDaemon.processId()), SIGKILL);
    FDaemon.waitForFinished(5000);
  }
}

QString TCupsTestDaemon::AddRecordingQueue(const QString& Name, const QStringList& Defaults,
                                           const QString& Ppd) {
  // -E enables the queue and lets it accept jobs. The record: URI holds RecordDir, which the
  // backend strips to find its folder. An empty Ppd uses the office PPD with -P, an absolute path
  // is passed as a file with -P, and anything else goes to -m as a model name.
  QStringList args{QStringLiteral("-p"),
                   Name,
                   QStringLiteral("-E"),
                   QStringLiteral("-v"),
                   QStringLiteral("record:%1").arg(RecordDir()),
                   Ppd.startsWith(u'/') || Ppd.isEmpty() ? QStringLiteral("-P")
                                                         : QStringLiteral("-m"),
                   Ppd.isEmpty() ? FDir.path() + QStringLiteral("/etc/office.ppd") : Ppd};
  // Each default becomes its own -o option, for example "Duplex=DuplexNoTumble".
  for (const QString& option : Defaults)
    args << QStringLiteral("-o") << option;
  const QString said = Tool(QString::fromLatin1(Lpadmin), args);
  // Success is judged by lpstat listing the queue. Otherwise lpadmin's output is returned as the
  // reason.
  if (!Tool(QString::fromLatin1(Lpstat), {QStringLiteral("-p"), Name}).contains(Name)) return said;
  return {};
}

QString TCupsTestDaemon::AddFileQueue(const QString& Name, const QString& File,
                                      const QString& Ppd) {
  const QString said = Tool(QString::fromLatin1(Lpadmin),
                            {QStringLiteral("-p"), Name, QStringLiteral("-E"), QStringLiteral("-v"),
                             QStringLiteral("file://%1").arg(File), QStringLiteral("-P"), Ppd});
  if (!Tool(QString::fromLatin1(Lpstat), {QStringLiteral("-p"), Name}).contains(Name)) return said;
  return {};
}

QString TCupsTestDaemon::Tool(const QString& Program, const QStringList& Arguments) {
  QProcess p;
  // Standard output and error are merged, so a failing tool's message comes back in the result.
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(Program, Arguments);
  // Waits at most 30 seconds and returns whatever has been read by then. A program that does not
  // start gives empty text.
  p.waitForFinished(30000);
  return QString::fromUtf8(p.readAll());
}

QProcessEnvironment TCupsTestDaemon::Environment() const {
  // For child processes that are started with an environment of their own, which would not see the
  // CUPS_SERVER set by Start.
  QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
  e.insert(QStringLiteral("CUPS_SERVER"), FSocket);
  return e;
}

QString TCupsTestDaemon::ErrorLog() const {
  QFile f(FDir.path() + QStringLiteral("/log/error_log"));
  // Empty until cupsd has written its error log.
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QString TCupsTestDaemon::OutDir() const {
  return FDir.path() + QStringLiteral("/out");
}

QString TCupsTestDaemon::RecordDir() const {
  return FDir.path() + QStringLiteral("/record");
}

std::vector<TRecordedJob> TCupsTestDaemon::RecordedJobs() const {
  std::vector<TRecordedJob> jobs;
  QDir dir(RecordDir());
  // Only jobs with an .options file count. The backend writes that file last and moves it into
  // place, so every job listed here has all of its files.
  for (const QString& name : dir.entryList({QStringLiteral("*.options")}, QDir::Files)) {
    TRecordedJob job;
    // The job number is the base name, for example 12 for "12.options".
    job.Id = QFileInfo(name).baseName().toInt();
    QFile options(dir.filePath(name));
    if (options.open(QIODevice::ReadOnly))
      for (const QString& item : QString::fromUtf8(options.readAll()).trimmed().split(u' ')) {
        const qsizetype eq = item.indexOf(u'=');
        if (eq > 0) job.Options.insert(item.left(eq), item.mid(eq + 1));
      }
    QFile copies(dir.filePath(QStringLiteral("%1.copies").arg(job.Id)));
    if (copies.open(QIODevice::ReadOnly)) job.Copies = copies.readAll().trimmed().toInt();
    job.Document = dir.filePath(QStringLiteral("%1.doc").arg(job.Id));
    // The spool name is d, the job number padded to five digits, then -001. Job 7 gives
    // d00007-001, the job's first document as kept by PreserveJobFiles.
    job.Submitted =
        QStringLiteral("%1/spool/d%2-001").arg(FDir.path()).arg(job.Id, 5, 10, QChar(u'0'));
    jobs.push_back(job);
  }
  // The entries are sorted by number because entryList sorts names as text, which would put
  // "10.options" before "9.options".
  std::sort(jobs.begin(), jobs.end(),
            [](const TRecordedJob& a, const TRecordedJob& b) { return a.Id < b.Id; });
  return jobs;
}

std::vector<TRecordedJob> TCupsTestDaemon::WaitForJobs(int Count, int WaitMs) const {
  QElapsedTimer t;
  t.start();
  // The folder is read once before waiting, so jobs that are already there return at once.
  std::vector<TRecordedJob> jobs = RecordedJobs();
  // Stops at Count jobs or after WaitMs. It may return fewer jobs than asked for, so callers check
  // the size.
  while (int(jobs.size()) < Count && t.elapsed() < WaitMs) {
    QThread::msleep(PollMs);
    jobs = RecordedJobs();
  }
  return jobs;
}

void TCupsTestDaemon::ClearRecordedJobs() const {
  QDir dir(RecordDir());
  // Every file in the record folder is removed, including documents, copies and any half-written
  // .part files. The spooled copies in the spool folder stay.
  for (const QString& name : dir.entryList(QDir::Files))
    dir.remove(name);
}

} // namespace cups_test
