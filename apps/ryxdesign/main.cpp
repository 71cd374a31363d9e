// The designer program "ryxdesign [FORM]": opens the form file given (or a new form) in the
// designer window. The packages linked into the program register their components when it
// starts.
#include "apps/handlers/RyxHandlers.h"
#include "apps/ryxdesign/DesignerWindow.h"
#include "apps/ryxdesign/StdReg.h"

#include "platform/designer/DesignRegistry.h"
#include "platform/forms/DisplayLost.h"
#include "platform/forms/Forms.h"
#include "platform/forms/FormsBridge.h"
#include "platform/forms/UiServices.h"
#include "platform/rtl/Exceptions.h"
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

const char* const Usage = "Usage: ryxdesign [FORM]\n"
                          "\n"
                          "Opens the form file FORM (or a new form) in the designer: components\n"
                          "from the palette, the form surface, the object inspector (F11).\n"
                          "Errors shown in the designer are also written to stderr.\n";

void Err(const QString& Text) {
  QTextStream(stderr) << "ryxdesign: " << Text << '\n';
}

// Qt's own warnings are not the program's messages; a display that went away ends the program.
void QuietMessages(QtMsgType, const QMessageLogContext&, const QString& Text) {
  platform::EndOnDisplayLost(QStringLiteral("ryxdesign"), Text);
}

// Qt's dialogs; an error shown to the user is also written to stderr, for whoever started the
// designer from a terminal.
class TDesignerUiServices : public platform::TQtUiServices {
public:
  void ShowException(const QString& Message) override {
    Err(Message);
    platform::TQtUiServices::ShowException(Message);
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
  for (const QString& a : args) {
    if (a.startsWith(QLatin1Char('-'))) {
      Err(QStringLiteral("unknown option %1").arg(a));
      QTextStream(stderr) << Usage;
      return ExitUsage;
    }
  }
  if (args.size() > 1) {
    Err(QStringLiteral("one form file at a time"));
    QTextStream(stderr) << Usage;
    return ExitUsage;
  }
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
  if (args.isEmpty()) {
    window.NewModule(platform::TForm::StaticClass());
  } else {
    if (!QFileInfo::exists(args.front())) {
      Err(QStringLiteral("%1: no such file").arg(args.front()));
      return ExitFailure;
    }
    try {
      window.ShowModule(window.Session().Open(args.front()));
    } catch (const platform::Exception& e) {
      Err(e.Message());
      return ExitFailure;
    }
  }
  window.show();
  return app.exec();
}
