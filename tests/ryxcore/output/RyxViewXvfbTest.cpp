// The viewer on a real X server: starts Xvfb, shows a page file in the viewer window through the
// xcb platform, grabs the screen from the X server and compares the page area with the same page
// rendered to PNG by "ryx convert" at the screen's 96 dots per inch; and "ryx view" with and
// without a display. The parts that need Xvfb are skipped when it is not installed.
#include "ryxcore/output/RyxView.h"

#include "tests/apps/ryx/ProcessRun.h"
#include "tests/ryxcore/output/ViewerSupport.h"
#include "tests/support/CupsTestDaemon.h"
#include "tests/support/XServerSession.h"

#include "ryxcore/output/RyxDest.h"
#include "ryxcore/output/RyxPStat.h"
#include "ryxcore/output/RyxPrev.h"

#include "platform/forms/Buttons.h"
#include "platform/forms/Edits.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/FormsBridge.h"
#include "platform/forms/StdCtrls.h"
#include "platform/printers/Printer.h"
#include "platform/printers/ScriptedPrinter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

namespace ryx {
namespace {

// Pixels whose colour channels differ by more than this count as different: the two images are
// drawn by the same painter from the same records, so only the X server's colour handling may
// differ by a step.
constexpr int ChannelTolerance = 2;

bool Same(QRgb A, QRgb B) {
  return std::abs(qRed(A) - qRed(B)) <= ChannelTolerance &&
         std::abs(qGreen(A) - qGreen(B)) <= ChannelTolerance &&
         std::abs(qBlue(A) - qBlue(B)) <= ChannelTolerance;
}

// An X server of its own for the test's life, on a display number nobody uses.
class TXServer {
public:
  TXServer() {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) return;
    // Tests run side by side: a server that finds its display taken (another test's server
    // started there first) ends at once, and the next display is tried.
    for (int attempt = 0; attempt < 20 && !FRunning; ++attempt, ++FDisplay) {
      while (QFile::exists(Socket()) ||
             QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(FDisplay)))
        ++FDisplay;
      FServer.start(xvfb,
                    {Name(), QStringLiteral("-screen"), QStringLiteral("0"),
                     QStringLiteral("1280x1024x24"), QStringLiteral("-dpi"), QStringLiteral("96"),
                     QStringLiteral("-nolisten"), QStringLiteral("tcp")});
      if (!FServer.waitForStarted(5000)) return;
      for (int i = 0; i < 100 && !QFile::exists(Socket()) && FServer.state() == QProcess::Running;
           ++i)
        QThread::msleep(50);
      FRunning = QFile::exists(Socket()) && FServer.state() == QProcess::Running && OwnsLock();
      if (FRunning) return;
      FServer.kill();
      FServer.waitForFinished(5000);
    }
  }
  ~TXServer() {
    FServer.terminate();
    FServer.waitForFinished(5000);
  }
  bool Running() const { return FRunning; }
  // ":90".
  QString Name() const { return QStringLiteral(":%1").arg(FDisplay); }

private:
  QString Socket() const { return QStringLiteral("/tmp/.X11-unix/X%1").arg(FDisplay); }
  // The display's lock file names this server's process (not another test's server).
  bool OwnsLock() const {
    QFile lock(QStringLiteral("/tmp/.X%1-lock").arg(FDisplay));
    if (!lock.open(QIODevice::ReadOnly)) return false;
    return lock.readAll().trimmed().toLongLong() == FServer.processId();
  }

  QProcess FServer;
  int FDisplay = 90;
  bool FRunning = false;
};

// The program's Qt application on the X display Display (the xcb platform) at 96 pixels per
// inch.
class TXApplication {
public:
  explicit TXApplication(const QString& Display) {
    qputenv("DISPLAY", Display.toLatin1());
    qputenv("QT_QPA_PLATFORM", "xcb");
    FApplication = std::make_unique<QApplication>(FArgc, FArgv);
    platform::SetScreenPixelsPerInch(96);
  }

private:
  int FArgc = 1;
  char FName[16] = "RyxViewXvfbTest";
  char* FArgv[2] = {FName, nullptr};
  std::unique_ptr<QApplication> FApplication;
};

TEST(RyxViewXvfbTest, TheShownPageEqualsThePageRenderedByConvert) {
  ASSERT_EQ(QCoreApplication::instance(), nullptr) << "this program makes its own application";
  TXServer server;
  if (!server.Running()) GTEST_SKIP() << "no Xvfb (scripts/setup-deps.sh installs it)";

  QTemporaryDir dir;
  viewer_test::TFileOptions o;
  o.Pages = 2;
  o.Description = QStringLiteral("On a real display");
  const QString file =
      viewer_test::SaveFile(*viewer_test::MakeFile(o), dir.path(), QStringLiteral("shown.ryx"));
  QProcess convert;
  convert.start(QStringLiteral(RYX_BINARY),
                {QStringLiteral("convert"), file, dir.filePath(QStringLiteral("page.png"))});
  ASSERT_TRUE(convert.waitForFinished(30000));
  ASSERT_EQ(convert.exitCode(), 0) << convert.readAllStandardError().toStdString();
  const QImage expected(dir.filePath(QStringLiteral("page-1.png")));
  ASSERT_FALSE(expected.isNull());

  TXApplication app(server.Name());
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));

  platform::TComponentPtr<TRyxViewer> viewer(platform::TComponent::Create<TRyxViewer>(nullptr));
  viewer->SetBounds(0, 0, 900, 1000);
  viewer->LeftPreview->LoadFromFile(file);
  viewer->UpdatePage();
  viewer->SetZoom(rz100);
  viewer->Show();
  for (int i = 0; i < 40; ++i) {
    viewer_test::Pump();
    QThread::msleep(25);
  }
  QWidget* preview = viewer->LeftPreview->Handle();
  // The client area lies inside the preview's border.
  const int inset = viewer->LeftPreview->BorderInset();
  const QPoint origin = preview->mapToGlobal(QPoint(inset, inset));
  const QImage shown =
      QGuiApplication::primaryScreen()
          ->grabWindow(0, origin.x(), origin.y(), viewer->LeftPreview->ClientWidth(),
                       viewer->LeftPreview->ClientHeight())
          .toImage()
          .convertToFormat(QImage::Format_RGB32);
  viewer_test::SaveScreenshot(shown, QStringLiteral("viewer-xvfb"));
  ASSERT_FALSE(shown.isNull());
  // The page area on show: the top left of the page, as far as the preview shows it.
  const int width = std::min(shown.width(), expected.width());
  const int height = std::min(shown.height(), expected.height());
  ASSERT_GT(width, 300);
  ASSERT_GT(height, 300);
  int different = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (!Same(shown.pixel(x, y), expected.pixel(x, y))) ++different;
  EXPECT_EQ(different, 0) << "of " << width * height << " pixels";
  // Something was drawn: the frame of the page's box.
  EXPECT_EQ(QColor(shown.pixel(96, 120)), QColor(Qt::black));
}

// ----- a person at the viewer of "ryx view" ---------------------------------------------------

// A printer that needs a while for every page, so that a person can press Abort in the middle.
class TSlowJob : public platform::TPrintJob {
public:
  explicit TSlowJob(std::unique_ptr<platform::TPrintJob> Job) : FJob(std::move(Job)) {}
  platform::TDeviceContext& StartPage(const platform::TDeviceMode& dm,
                                      const platform::TPageGeometry& page) override {
    return FJob->StartPage(dm, page);
  }
  void EndPage() override {
    FJob->EndPage();
    QThread::msleep(PageMilliseconds);
  }
  void EndDoc() override { FJob->EndDoc(); }
  void Abort() noexcept override { FJob->Abort(); }
  static constexpr int PageMilliseconds = 150;

private:
  std::unique_ptr<platform::TPrintJob> FJob;
};

class TSlowBackend : public platform::TScriptedPrinterBackend {
public:
  std::unique_ptr<platform::TPrintJob> StartDoc(const QString& Printer,
                                                const platform::TJobInfo& Job) override {
    return std::make_unique<TSlowJob>(TScriptedPrinterBackend::StartDoc(Printer, Job));
  }
};

// The whole screen as a window: its coordinates are the screen's.
const xtest::TWindow Screen{0, QRect(0, 0, 1280, 1024)};

// Clicks Button Count times at a point of the screen.
bool ClickAt(xtest::TXServerSession& X, const QPoint& At, int Button = 1, int Count = 1) {
  return X.Click(Screen, At.x(), At.y(), Button, Count);
}

// The middle of a control on the screen.
QPoint Centre(platform::TControl& Control) {
  const platform::TPoint origin = Control.ClientToScreen(platform::TPoint{0, 0});
  return {origin.X + Control.Width() / 2, origin.Y + Control.Height() / 2};
}

// Waits, letting Qt run, until Done or WaitSteps times 25 ms have gone.
constexpr int WaitSteps = 800;
template <typename F> bool WaitFor(F Done) {
  for (int i = 0; i < WaitSteps; ++i) {
    if (Done()) return true;
    viewer_test::Pump();
    QThread::msleep(25);
  }
  return Done();
}

// The white page on Image inside Area: its bounding box.
QRect WhitePage(const QImage& Image, const QRect& Area) {
  QRect page;
  for (int y = Area.top(); y <= Area.bottom(); ++y)
    for (int x = Area.left(); x <= Area.right(); ++x)
      if (Image.pixel(x, y) == qRgb(255, 255, 255)) page |= QRect(x, y, 1, 1);
  return page;
}

// How long a person's whole session at the viewer may take.
constexpr int GiveUpMilliseconds = 60000;

// The viewer's print dialog on show; null when there is none.
TRyxPrintDestination* ShownPrintDialog() {
  TRyxPrintDestination* shown = nullptr;
  for (int i = 0; i < platform::Application()->ComponentCount(); ++i)
    if (auto* form = dynamic_cast<TRyxPrintDestination*>(platform::Application()->Components(i)))
      shown = form->Visible() ? form : shown;
  return shown;
}

// Ends a session that no longer answers the person (the test then fails): the print dialog and
// a message box are closed, then the viewer.
void GiveUp(TRyxViewer* Viewer) {
  if (QWidget* modal = QApplication::activeModalWidget()) {
    for (int i = 0; i < platform::Application()->ComponentCount(); ++i)
      if (auto* d = dynamic_cast<TRyxPrintDestination*>(platform::Application()->Components(i)))
        d->SetModalResult(platform::mrCancel);
    if (qobject_cast<QMessageBox*>(modal)) modal->close();
  }
  if (Viewer) Viewer->Close();
}

// A stored A4 file shown as "ryx view" shows it (a modal viewer), used with mouse and keys
// through the X server: the page box is A4 at "Whole Page", the tool bar shows its texts clean,
// the corner between the scroll bars is not left unpainted, a range past the last page is
// refused with a message,
// Abort in the print-status window stops a print, and after File > Close the status reads
// "Page: 0/0" with nothing left to print. Screenshots: viewer-real-*.png.
TEST(RyxViewXvfbTest, APersonViewsAnA4FileAbortsAPrintAndClosesTheFile) {
  xtest::TXServerSession x(QStringLiteral(RYX_TEST_OUTPUT_DIR));
  if (!x.Start(Screen.Geometry.width(), Screen.Geometry.height()))
    GTEST_SKIP() << x.Reason().toStdString();
  TXApplication app(x.Display());

  auto backend = std::make_unique<TSlowBackend>();
  TSlowBackend& printer = *backend;
  platform::TScriptedPrinter office;
  office.Name = QStringLiteral("Office");
  office.Caps = platform::TScriptedPrinterBackend::OfficeCapabilities();
  printer.AddPrinter(office);
  printer.SetDefaultPrinter(office.Name);
  std::vector<std::unique_ptr<platform::TPrinterBackend>> backends;
  backends.push_back(std::move(backend));
  std::unique_ptr<platform::TPrinter> previousPrinter =
      platform::SetPrinter(std::make_unique<platform::TPrinter>(std::move(backends)));

  QTemporaryDir dir;
  viewer_test::TFileOptions o;
  o.Pages = 30;
  o.PaperSize = platform::DMPAPER_A4;
  o.Description = QStringLiteral("A4 on a real display");
  const QString file =
      viewer_test::SaveFile(*viewer_test::MakeFile(o), dir.path(), QStringLiteral("a4.ryx"));

  static TRyxViewer* shown = nullptr;
  RyxViewEvent = [](TRyxViewer* Viewer) { shown = Viewer; };
  QImage start, whole, status, refused, closed;
  QColor corner, face;
  QRect page;
  QStringList seen;
  QTimer::singleShot(0, [&] {
    RyxViewEvent = nullptr;
    TRyxViewer& v = *shown;
    ASSERT_TRUE(WaitFor([&] { return v.Handle()->isVisible(); }));
    QThread::msleep(300);
    viewer_test::Pump();
    // At 100 % both scroll bars show; the corner between them has the tool bar's colour.
    start = x.Screenshot();
    const platform::TPoint bar = v.ToolBar->ClientToScreen(platform::TPoint{0, 0});
    const platform::TPoint inner = v.LeftPreview->ClientToScreen(
        platform::TPoint{v.LeftPreview->ClientWidth(), v.LeftPreview->ClientHeight()});
    corner = start.pixelColor(inner.X + 4, inner.Y + 4);
    face = start.pixelColor(bar.X + v.Stop->Left() + v.Stop->Width() + 30, bar.Y + 4);
    // A double click on the tool bar shows the whole page.
    EXPECT_TRUE(ClickAt(x, {bar.X + v.Stop->Left() + v.Stop->Width() + 30, bar.Y + 4}, 1, 2));
    WaitFor([&] { return v.LeftPreview->RyxZoom() == rzPage; });
    seen << QStringLiteral("zoom %1").arg(int(v.LeftPreview->RyxZoom()));
    viewer_test::Pump();
    QThread::msleep(300);
    viewer_test::Pump();
    whole = x.Screenshot();
    const platform::TPoint client = v.LeftPreview->ClientToScreen(platform::TPoint{0, 0});
    page = WhitePage(whole, QRect(client.X, client.Y, v.LeftPreview->ClientWidth(),
                                  v.LeftPreview->ClientHeight()));

    // The print button's right mouse button prints every page; Abort, then Yes, drops the job.
    // The print runs inside the click's handling: a timer acts for the person meanwhile.
    int step = 0;
    QTimer person;
    QObject::connect(&person, &QTimer::timeout, [&] {
      if (step == 0) {
        // The status window the viewer made for this print run.
        for (int i = 0; i < v.ComponentCount(); ++i) {
          auto* window = dynamic_cast<TRyxPreviewStatus*>(v.Components(i));
          if (!window || !window->Visible()) continue;
          step = 1;
          QThread::msleep(100);
          viewer_test::Pump();
          status = x.Screenshot();
          EXPECT_TRUE(ClickAt(x, Centre(*window->AbortButton)));
        }
      } else if (step == 1) {
        auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!question) return;
        step = 2;
        seen << question->windowTitle();
        QAbstractButton* yes = question->button(QMessageBox::Yes);
        EXPECT_TRUE(ClickAt(x, yes->mapToGlobal(yes->rect().center())));
      }
    });
    person.start(50);
    EXPECT_TRUE(ClickAt(x, Centre(*v.sendprinter), 3));
    WaitFor([&] { return step == 2 && !v.ViewerMode().Contains(vmPrinting); });
    person.stop();

    // The print button opens the print dialog: pages 31 to 63 of the 30 are refused with a
    // message, and the dialog stays open until Cancel.
    int dialogStep = 0;
    QTimer dialogPerson;
    QObject::connect(&dialogPerson, &QTimer::timeout, [&] {
      TRyxPrintDestination* d = ShownPrintDialog();
      auto* message = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      // One step a tick, each once the window shows the effect of the one before.
      if (dialogStep == 0 && d && d->Handle()->isActiveWindow()) {
        dialogStep = 1;
        EXPECT_TRUE(ClickAt(x, Centre(*d->rangePages)));
      } else if ((dialogStep == 1 || dialogStep == 4) && d) {
        platform::TEdit* edit = dialogStep == 1 ? d->StartRange : d->EndRange;
        if (!edit->Enabled()) return;
        ++dialogStep;
        EXPECT_TRUE(ClickAt(x, Centre(*edit)));
      } else if ((dialogStep == 2 || dialogStep == 5) && d) {
        platform::TEdit* edit = dialogStep == 2 ? d->StartRange : d->EndRange;
        if (!edit->Handle()->hasFocus()) return;
        ++dialogStep;
        EXPECT_TRUE(x.Key(QStringLiteral("ctrl+a")));
        EXPECT_TRUE(x.Type(QString::fromLatin1(dialogStep == 3 ? "31" : "63")));
      } else if ((dialogStep == 3 || dialogStep == 6) && d) {
        if ((dialogStep == 3 ? d->StartRange : d->EndRange)->Text() !=
            QLatin1String(dialogStep == 3 ? "31" : "63"))
          return;
        ++dialogStep;
        if (dialogStep == 7) {
          EXPECT_TRUE(ClickAt(x, Centre(*d->btnPrint)));
        }
      } else if (dialogStep == 7 && message) {
        dialogStep = 8;
        seen << message->text();
        refused = x.Screenshot();
        EXPECT_TRUE(x.Key(QStringLiteral("Return")));
      } else if (dialogStep == 8 && d && !message && d->Handle()->isActiveWindow()) {
        dialogStep = 9;
        EXPECT_TRUE(ClickAt(x, Centre(*d->btnCancel)));
      }
    });
    dialogPerson.start(50);
    EXPECT_TRUE(ClickAt(x, Centre(*v.sendprinter)));
    WaitFor([&] { return dialogStep == 9; });
    dialogPerson.stop();

    // File > Close by the keyboard, once the viewer has the keyboard again (a click on it; no
    // window manager hands it back when the dialog goes).
    EXPECT_TRUE(ClickAt(x, Centre(*v.PageNum)));
    viewer_test::Pump();
    EXPECT_TRUE(x.Key(QStringLiteral("alt+f")));
    WaitFor([] { return QApplication::activePopupWidget() != nullptr; });
    EXPECT_TRUE(x.Key(QStringLiteral("c")));
    WaitFor([&] { return v.LeftPreview->RyxFile() == nullptr; });
    viewer_test::Pump();
    QThread::msleep(200);
    viewer_test::Pump();
    closed = x.Screenshot();
    seen << v.PageNum->Caption();
    seen << (v.sendprinter->Enabled() ? QStringLiteral("print enabled")
                                      : QStringLiteral("print disabled"));
    EXPECT_TRUE(ClickAt(x, Centre(*v.btnClose)));
  });
  // A viewer that no longer answers the person still ends the test, which then fails.
  QTimer giveUp;
  QObject::connect(&giveUp, &QTimer::timeout, [] { GiveUp(shown); });
  giveUp.start(GiveUpMilliseconds);
  RyxFileView(file);
  shown = nullptr;
  // The printer (and with it the backend that recorded the job) lives until the test's end.
  const std::unique_ptr<platform::TPrinter> used = platform::SetPrinter(std::move(previousPrinter));

  EXPECT_FALSE(x.SaveImage(start, QStringLiteral("viewer-real-a4-100")).isEmpty());
  EXPECT_FALSE(x.SaveImage(whole, QStringLiteral("viewer-real-a4-whole-page")).isEmpty());
  EXPECT_EQ(corner, face) << "the corner between the scroll bars";
  EXPECT_FALSE(x.SaveImage(status, QStringLiteral("viewer-real-print-status")).isEmpty());
  EXPECT_FALSE(x.SaveImage(refused, QStringLiteral("viewer-real-range-refused")).isEmpty());
  EXPECT_FALSE(x.SaveImage(closed, QStringLiteral("viewer-real-closed")).isEmpty());
  EXPECT_EQ(seen, (QStringList{QStringLiteral("zoom %1").arg(int(rzPage)),
                               QStringLiteral("Abort Report?"),
                               QStringLiteral("The range from page 31 to page 63 holds no page: "
                                              "the file has 30 pages"),
                               QStringLiteral("Page: 0/0"), QStringLiteral("print disabled")}));
  // 210 x 297 mm: the page box is A4, not Letter (8.5 x 11 in, 0.773).
  ASSERT_GT(page.height(), 300);
  EXPECT_NEAR(double(page.width()) / page.height(), 210.0 / 297.0, 0.01)
      << page.width() << " x " << page.height();
  ASSERT_EQ(printer.Jobs().size(), 1u) << "the refused range printed nothing";
  EXPECT_TRUE(printer.Jobs()[0]->Aborted);
  EXPECT_LT(printer.Jobs()[0]->Pages.size(), 30u);
}

// The print server stops while the viewer is open on a queue it listed: Print in the viewer's
// print dialog is refused with a message that names the server, not a queue that does not exist.
TEST(RyxViewXvfbTest, APrintToAQueueWhoseServerStoppedNamesTheServer) {
  xtest::TXServerSession x(QStringLiteral(RYX_TEST_OUTPUT_DIR));
  if (!x.Start(Screen.Geometry.width(), Screen.Geometry.height()))
    GTEST_SKIP() << x.Reason().toStdString();
  TXApplication app(x.Display());
  QTemporaryDir dir;
  viewer_test::TFileOptions o;
  o.PaperSize = platform::DMPAPER_A4;
  o.Description = QStringLiteral("Server gone");
  const QString file =
      viewer_test::SaveFile(*viewer_test::MakeFile(o), dir.path(), QStringLiteral("a4.ryx"));

  cups_test::TCupsTestDaemon daemon;
  QString why = daemon.Start();
  if (why.isEmpty()) why = daemon.AddRecordingQueue(QStringLiteral("Office"));
  if (!why.isEmpty()) GTEST_SKIP() << "no private CUPS daemon: " << why.toStdString();
  cups_test::TCupsTestDaemon::Tool(QStringLiteral("/usr/sbin/lpadmin"),
                                   {QStringLiteral("-d"), QStringLiteral("Office")});
  // The printers of the system: the daemon's queues and the PDF-file printer.
  std::unique_ptr<platform::TPrinter> previousPrinter =
      platform::SetPrinter(std::make_unique<platform::TPrinter>());

  static TRyxViewer* shown = nullptr;
  RyxViewEvent = [](TRyxViewer* Viewer) { shown = Viewer; };
  QString printer, message;
  QImage refused;
  QTimer::singleShot(0, [&] {
    RyxViewEvent = nullptr;
    TRyxViewer& v = *shown;
    ASSERT_TRUE(WaitFor([&] { return v.Handle()->isVisible(); }));
    int step = 0, boxTicks = 0;
    QTimer person;
    QObject::connect(&person, &QTimer::timeout, [&] {
      TRyxPrintDestination* d = ShownPrintDialog();
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (step == 0 && d && d->Handle()->isActiveWindow()) {
        // The dialog is open on the queue; now the server goes away.
        step = 1;
        printer = platform::Printer()->PrinterName();
        daemon.Stop();
        EXPECT_TRUE(ClickAt(x, Centre(*d->btnPrint)));
      } else if (step == 1 && box && ++boxTicks == 4) {
        // A few ticks after the box came, so that anything the viewer does once the print run
        // has ended has happened: the box is still the window a person sees and points at.
        step = 2;
        message = box->text();
        refused = x.Screenshot();
        const QPoint centre = box->mapToGlobal(box->rect().center());
        QString under;
        EXPECT_TRUE(x.Xdotool({QStringLiteral("mousemove"), QString::number(centre.x()),
                               QString::number(centre.y()), QStringLiteral("getmouselocation"),
                               QStringLiteral("--shell")},
                              &under));
        EXPECT_TRUE(under.split(u'\n').contains(QStringLiteral("WINDOW=%1").arg(box->winId())))
            << "the message box (window " << box->winId() << ") is covered: under its centre is "
            << under.toStdString();
        EXPECT_TRUE(x.Key(QStringLiteral("Return")));
      } else if (step == 2 && !box && !v.ViewerMode().Contains(vmPrinting)) {
        step = 3;
      }
    });
    person.start(50);
    EXPECT_TRUE(ClickAt(x, Centre(*v.sendprinter)));
    WaitFor([&] { return step == 3; });
    person.stop();
    EXPECT_TRUE(ClickAt(x, Centre(*v.btnClose)));
  });
  QTimer giveUp;
  QObject::connect(&giveUp, &QTimer::timeout, [] { GiveUp(shown); });
  giveUp.start(GiveUpMilliseconds);
  RyxFileView(file);
  shown = nullptr;
  platform::SetPrinter(std::move(previousPrinter));

  EXPECT_FALSE(x.SaveImage(refused, QStringLiteral("viewer-real-server-stopped")).isEmpty());
  EXPECT_EQ(printer, QStringLiteral("Office"));
  EXPECT_EQ(message,
            QStringLiteral("Cannot print on \"Office\": the print server %1 is not running")
                .arg(daemon.Socket()));
}

using process_test::TRun;

TRun RunView(const QStringList& Arguments, const QProcessEnvironment& Environment) {
  return process_test::RunProgram(QStringLiteral(RYX_BINARY),
                                  QStringList{QStringLiteral("view")} + Arguments, {}, Environment);
}

TEST(RyxViewXvfbTest, RyxViewSaysWhenThereIsNoDisplayAndShowsAFileWhenThereIsOne) {
  QTemporaryDir dir;
  const QString file =
      viewer_test::SaveFile(*viewer_test::MakeFile(1), dir.path(), QStringLiteral("one.ryx"));
  QProcessEnvironment headless = QProcessEnvironment::systemEnvironment();
  headless.remove(QStringLiteral("DISPLAY"));
  headless.remove(QStringLiteral("WAYLAND_DISPLAY"));
  headless.remove(QStringLiteral("QT_QPA_PLATFORM"));
  TRun run = RunView({file}, headless);
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Err, QStringLiteral("ryx: %1: the viewer needs a window, and no display is "
                                    "available (set DISPLAY to an X display)\n")
                         .arg(file));
  headless.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  EXPECT_EQ(RunView({file}, headless).ExitCode, 1) << "an offscreen platform shows nobody";
  run = RunView({}, headless);
  EXPECT_EQ(run.ExitCode, 2);
  EXPECT_TRUE(run.Err.startsWith(QStringLiteral("ryx: view takes one page file\nUsage:")));

  TXServer server;
  if (!server.Running()) GTEST_SKIP() << "no Xvfb (scripts/setup-deps.sh installs it)";
  QProcessEnvironment x = headless;
  x.insert(QStringLiteral("DISPLAY"), server.Name());
  x.remove(QStringLiteral("QT_QPA_PLATFORM"));
  QFile junk(QDir(dir.path()).filePath(QStringLiteral("junk.ryx")));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("not a page file");
  junk.close();
  run = RunView({junk.fileName()}, x);
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Err, QStringLiteral("ryx: %1: ERROR: not an RYX file\n").arg(junk.fileName()));
  // A page file opens the viewer, which waits for the user.
  QProcess viewer;
  viewer.setProcessEnvironment(x);
  viewer.start(QStringLiteral(RYX_BINARY), {QStringLiteral("view"), file});
  ASSERT_TRUE(viewer.waitForStarted(5000));
  EXPECT_FALSE(viewer.waitForFinished(2000)) << viewer.readAllStandardError().toStdString();
  viewer.kill();
  viewer.waitForFinished(5000);
}

} // namespace
} // namespace ryx
