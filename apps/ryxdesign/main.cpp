// The designer program "ryxdesign [FORM] [options]": opens the form file given (or a new form) in
// the designer window. The packages linked into the program register their components when it
// starts. The data sets of the forms it opens (a data set that opens as its form loads, a Run,
// the field lists of the Data Control Center) are guarded as "ryx run" guards them, and the
// user allows more with the same options.
#include "apps/guards/DataGuards.h"
#include "apps/handlers/RyxHandlers.h"
#include "apps/ryxdesign/DesignerWindow.h"
#include "apps/ryxdesign/StdReg.h"

#include "platform/designer/DesignRegistry.h"
#include "platform/forms/DisplayLost.h"
#include "platform/forms/Forms.h"
#include "platform/forms/FormsBridge.h"
#include "platform/forms/UiServices.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/MessageLines.h"
#include "platform/rtl/Properties.h"
#include "ryxide/JEXREG.h"

#include <QApplication>
#include <QFileInfo>
#include <QTextStream>
#include <memory>

namespace {

constexpr int ExitOk = 0;
constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

const char* const Usage =
    "Usage: ryxdesign [FORM] [--db-host HOST[:PORT]]... [--allow-cleartext-password]\n"
    "                 [--allow-superuser] [--statement-timeout SECONDS] [--allow-driver NAME]...\n"
    "                 [--memory-limit MIB] [--scratch-limit MIB] [--output-limit MIB]\n"
    "\n"
    "Opens the form file FORM (or a new form) in the designer: components from the palette,\n"
    "the form surface, the object inspector (F11). Errors shown in the designer are also\n"
    "written to stderr.\n"
    "\n"
    "A form's data sets (one that opens as the form loads, a Run, the field lists of the Data\n"
    "Control Center) read their databases as \"ryx run\" lets them: they connect only to this\n"
    "computer, PGHOST and the hosts of --db-host; the database credentials (PGPASSWORD, the\n"
    "password file) go only to PGHOST at PGPORT (or the default host and port) and the hosts\n"
    "of --db-host; a server that asks for the password in clear text is refused unless\n"
    "--allow-cleartext-password; a statement runs for at most --statement-timeout seconds\n"
    "(300; 0: no limit), a PostgreSQL one in a transaction that is rolled back and not as a\n"
    "role that could act as a superuser, replicate or call the server-file functions unless\n"
    "--allow-superuser; only the QSQLITE and QPSQL drivers open unless --allow-driver names\n"
    "another. A refused data set stays closed (the message names the option that allows it),\n"
    "and the form still opens for editing. The bounds of \"ryx run\" hold too: --memory-limit\n"
    "(512 MiB), --scratch-limit (4096 MiB) and --output-limit (4096 MiB); a statement that does\n"
    "not end when interrupted at its time limit, or memory past the bound, ends the designer\n"
    "with one line naming the bound. The pictures of a form hold at most --memory-limit\n"
    "together: the ones past it are left out as the form opens, and named.\n";

// One line of stderr; the control characters of a form's text quoted in it are escaped.
void Err(const QString& Text) {
  platform::WriteMessageLine(QStringLiteral("ryxdesign: ") + Text);
}

// Qt's own warnings are not the program's messages; a display that went away ends the program.
void QuietMessages(QtMsgType, const QMessageLogContext&, const QString& Text) {
  platform::EndOnDisplayLost(QStringLiteral("ryxdesign"), Text);
}

// Qt's dialogs; an error shown to the user is also written to stderr, once, for whoever started
// the designer from a terminal (where nobody sees a box, the line on stderr is all there is).
class TDesignerUiServices : public platform::TQtUiServices {
public:
  void ShowException(const QString& Message) override {
    Err(Message);
    if (CanAsk()) platform::TQtUiServices::ShowException(Message);
  }
};

} // namespace

int main(int argc, char** argv) {
  QStringList args;
  for (int i = 1; i < argc; ++i)
    args << QString::fromLocal8Bit(argv[i]);
  if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
    QTextStream(stdout) << Usage;
    return ExitOk;
  }
  const auto usageError = [](const QString& Text) {
    Err(Text);
    QTextStream(stderr) << Usage;
    return ExitUsage;
  };
  ryx::TDataGuards guards;
  QStringList forms;
  for (int i = 0; i < args.size(); ++i) {
    QString error;
    if (guards.TakeOption(args, i, error)) {
      if (!error.isEmpty()) return usageError(error);
    } else if (args[i].startsWith(QLatin1Char('-'))) {
      return usageError(QStringLiteral("unknown option %1").arg(args[i]));
    } else {
      forms << args[i];
    }
  }
  if (forms.size() > 1) return usageError(QStringLiteral("one form file at a time"));
  // Before any form is read: a data set opens as its form loads.
  guards.Apply(QStringLiteral("ryxdesign"));
  platform::TDataBounds::SetOnBoundReached([](const QString& Message) { Err(Message); });
  // Editing, previews and unsaved forms are the person's: only a form's statement is ended for
  // the memory it takes.
  platform::TDataBounds::SetMemoryWatchedInStatementsOnly(true);
  if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
      qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    Err(QStringLiteral("the designer needs a display (set DISPLAY, or QT_QPA_PLATFORM=offscreen "
                       "for a window nobody sees)"));
    return ExitFailure;
  }
  qInstallMessageHandler(QuietMessages);
  QApplication app(argc, argv);
  platform::Application()->SetTitle(QStringLiteral("Ryx Designer"));
  platform::SetUiServices(std::make_unique<TDesignerUiServices>());
  ryxdesign::RegisterStandardPackage();
  ryx::RegisterRyxidePackage();
  platform::DesignRegistry().LoadPackages();
  // The events of the forms designed here call the handlers "ryx run" gives a form, so a Run
  // in the designer prints what "ryx run" prints. The host outlives the window and its forms.
  const platform::TComponentPtr<ryx::TRyxHandlerForm> handlers(
      platform::TComponent::Create<ryx::TRyxHandlerForm>(nullptr));
  platform::SetDesignHandlerHost(handlers.get());
  struct THostGuard {
    ~THostGuard() { platform::SetDesignHandlerHost(nullptr); }
  } hostGuard;

  ryxdesign::TDesignerWindow window;
  // The pictures of one form hold at most what the process may hold.
  window.Session().SetPictureLimit(guards.MemoryLimit,
                                   QStringLiteral("allow more with ryxdesign --memory-limit MIB"));
  if (forms.isEmpty()) {
    window.NewModule(platform::TForm::StaticClass());
  } else {
    if (!QFileInfo::exists(forms.front())) {
      Err(QStringLiteral("%1: no such file").arg(forms.front()));
      return ExitFailure;
    }
    try {
      window.ShowModule(window.Session().Open(forms.front()));
    } catch (const platform::Exception& e) {
      Err(e.Message());
      return ExitFailure;
    }
  }
  window.show();
  return app.exec();
}
