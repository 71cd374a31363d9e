// A private CUPS daemon for printing tests: a cupsd of its own in a temporary folder, listening
// on a Unix socket there and a free loopback port, with queues the test adds. Besides file
// devices it has a recording device ("record:"): each job's document, the options cupsd hands
// the backend and its copies are kept, so a test sees what would reach a printer. One PPD of
// an office printer is built in: Letter, Legal, A4 and A5, the trays Auto, Upper, Lower and
// Manual, duplex, collation and colour. The daemon runs as root (User lp); Start says why it
// cannot run elsewhere. It is stopped by its pid.
#pragma once

#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <vector>

namespace cups_test {

// The most copies of one job the daemon's queues take (their copies-supported).
inline constexpr int MaxCopies = 20;

// The PPD of the printer every recording queue describes.
QString OfficePpd();

// One job as the recording backend received it.
struct TRecordedJob {
  int Id = 0;
  QMap<QString, QString> Options; // name=value of the backend's options argument
  int Copies = 0;                 // the backend's copies argument
  QString Document;               // the file holding the document as the backend got it
  QString Submitted;              // the document as it was submitted (kept by the server)
};

class TCupsTestDaemon {
public:
  TCupsTestDaemon();
  ~TCupsTestDaemon();
  TCupsTestDaemon(const TCupsTestDaemon&) = delete;
  TCupsTestDaemon& operator=(const TCupsTestDaemon&) = delete;

  // Empty when the daemon answers; otherwise why it does not. From here on this process's libcups
  // (and the programs it starts, through CUPS_SERVER) talk to it.
  QString Start();
  void Stop();

  // A queue printing through the office PPD (or the PPD file Ppd, or the driver's PPD that the
  // server's drivers know by the name Ppd, "openprinting-ppds:0/ppd/...") onto the recording
  // device, where each job's document arrives as it was sent; Defaults are lpadmin -o options
  // ("sides-default=two-sided-long-edge"). Empty when the queue is there, else lpadmin's answer.
  QString AddRecordingQueue(const QString& Name, const QStringList& Defaults = {},
                            const QString& Ppd = {});
  // A queue onto a file device with the given PPD.
  QString AddFileQueue(const QString& Name, const QString& File, const QString& Ppd);

  // Runs a CUPS tool (lpadmin, cupsreject...) against the daemon; answers what it printed.
  static QString Tool(const QString& Program, const QStringList& Arguments);
  // The environment of a program that prints through the daemon.
  QProcessEnvironment Environment() const;
  QString Socket() const { return FSocket; }
  int Port() const { return FPort; }
  QString ErrorLog() const;
  // A folder the daemon's programs may write into (a file device's file goes there).
  QString OutDir() const;

  // The jobs the recording device has received, in job order.
  std::vector<TRecordedJob> RecordedJobs() const;
  // Waits until at least Count jobs are recorded (at most WaitMs); answers them.
  std::vector<TRecordedJob> WaitForJobs(int Count, int WaitMs = 60000) const;
  // Forgets the recorded jobs.
  void ClearRecordedJobs() const;

private:
  QString RecordDir() const;

  QTemporaryDir FDir;
  QString FSocket;
  int FPort = 0;
  QProcess FDaemon;
};

} // namespace cups_test
