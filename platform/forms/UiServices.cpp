// Modal questions: the Qt dialogs of a desktop.
#include "platform/forms/UiServices.h"

#include "platform/forms/Dialogs.h"
#include "platform/forms/Forms.h"
#include "platform/forms/FormsBridge.h"
#include "platform/rtl/Application.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QSpinBox>
#include <QTextStream>
#include <QThread>
#include <QTimer>

namespace platform {

namespace {

std::unique_ptr<IUiServices>& Services() {
  static std::unique_ptr<IUiServices> services = std::make_unique<TQtUiServices>();
  return services;
}

// How often (milliseconds) a modal loop looks at posted messages and the form's result.
constexpr int ModalPumpInterval = 10;

} // namespace

IUiServices& UiServices() {
  return *Services();
}

std::unique_ptr<IUiServices> SetUiServices(std::unique_ptr<IUiServices> Services) {
  if (!Services) Services = std::make_unique<TQtUiServices>();
  std::swap(Services, platform::Services());
  return Services;
}

// ---------------------------------------------------------------------------------------------
// Qt dialogs

bool TQtUiServices::CanAsk() const {
  // Windows live on the application object's thread: on any other a box would crash, so a
  // report run there (a server's worker) asks nothing and its messages go to the standard error.
  if (const QCoreApplication* app = QCoreApplication::instance();
      app && QThread::currentThread() != app->thread())
    return false;
  // Platforms that show nothing to a person: a dialog there waits for ever.
  const auto headless = [](const QString& Platform) {
    return Platform == QLatin1String("offscreen") || Platform == QLatin1String("minimal");
  };
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    return !headless(QGuiApplication::platformName());
  // A console application object cannot show windows at all.
  if (QCoreApplication::instance()) return false;
  // The application made for the first window (EnsureWidgetApplication) goes offscreen without
  // a display.
  const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
  if (!platform.isEmpty()) return !headless(platform.section(QLatin1Char(':'), 0, 0));
  return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

int TQtUiServices::MessageBox(const QString& Text, const QString& Caption, int Flags) {
  EnsureWidgetApplication();
  QMessageBox box;
  box.setWindowTitle(Caption);
  // The text is shown as it is: a message may quote a form from elsewhere, and read as HTML an
  // image in it would be loaded from the file it names (a FIFO would block the program).
  box.setTextFormat(Qt::PlainText);
  box.setText(Text);
  switch (Flags & MB_ICONMASK) {
  case MB_ICONHAND:
    box.setIcon(QMessageBox::Critical);
    break;
  case MB_ICONQUESTION:
    box.setIcon(QMessageBox::Question);
    break;
  case MB_ICONEXCLAMATION:
    box.setIcon(QMessageBox::Warning);
    break;
  case MB_ICONASTERISK:
    box.setIcon(QMessageBox::Information);
    break;
  default:
    break;
  }
  struct TButtonAnswer {
    QMessageBox::StandardButton Button;
    int Id;
  };
  std::vector<TButtonAnswer> buttons;
  switch (Flags & MB_TYPEMASK) {
  case MB_OKCANCEL:
    buttons = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    break;
  case MB_ABORTRETRYIGNORE:
    buttons = {{QMessageBox::Abort, IDABORT},
               {QMessageBox::Retry, IDRETRY},
               {QMessageBox::Ignore, IDIGNORE}};
    break;
  case MB_YESNOCANCEL:
    buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    break;
  case MB_YESNO:
    buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    break;
  case MB_RETRYCANCEL:
    buttons = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
    break;
  default:
    buttons = {{QMessageBox::Ok, IDOK}};
    break;
  }
  QMessageBox::StandardButtons standard;
  for (const auto& b : buttons)
    standard |= b.Button;
  box.setStandardButtons(standard);
  const std::size_t defaultIndex = static_cast<std::size_t>((Flags >> 8) & 0x3);
  if (defaultIndex < buttons.size()) box.setDefaultButton(buttons[defaultIndex].Button);
  const int answer = box.exec();
  for (const auto& b : buttons)
    if (b.Button == answer) return b.Id;
  // Closed without a button: Cancel when there is one, else the only answer there is.
  for (const auto& b : buttons)
    if (b.Id == IDCANCEL) return IDCANCEL;
  return buttons.size() == 1 ? buttons.front().Id : IDCANCEL;
}

void TQtUiServices::ShowException(const QString& Message) {
  // Nobody would see a box, and it would wait for ever: the message goes to the standard error.
  if (!CanAsk()) {
    QTextStream err(stderr);
    const QString title = Application()->Title();
    if (!title.isEmpty()) err << title << ": ";
    err << Message << '\n';
    return;
  }
  MessageBox(Message, Application()->Title(), MB_OK | MB_ICONHAND);
}

bool TQtUiServices::ExecuteFileDialog(TFileDialogRequest& Request) {
  EnsureWidgetApplication();
  QFileDialog dialog(nullptr, Request.Title, Request.InitialDir);
  dialog.setAcceptMode(Request.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(Request.Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (!Request.OverwritePrompt) dialog.setOption(QFileDialog::DontConfirmOverwrite);
  const QStringList filters = QtNameFilters(Request.Filter);
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    const int index = std::clamp(Request.FilterIndex, 1, static_cast<int>(filters.size()));
    dialog.selectNameFilter(filters[index - 1]);
  }
  if (!Request.DefaultExt.isEmpty()) dialog.setDefaultSuffix(Request.DefaultExt);
  if (!Request.FileName.isEmpty()) dialog.selectFile(Request.FileName);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  Request.FileName = dialog.selectedFiles().front();
  const int chosen = static_cast<int>(filters.indexOf(dialog.selectedNameFilter()));
  if (chosen >= 0) Request.FilterIndex = chosen + 1;
  return true;
}

bool TQtUiServices::ExecutePrintDialog(TPrintDialogRequest& Request) {
  EnsureWidgetApplication();
  QDialog dialog;
  dialog.setWindowTitle(Request.SetupOnly ? QStringLiteral("Print Setup")
                                          : QStringLiteral("Print"));
  auto* layout = new QFormLayout(&dialog);
  auto* printers = new QComboBox(&dialog);
  printers->addItems(Request.Printers);
  printers->setCurrentIndex(Request.PrinterIndex);
  layout->addRow(QStringLiteral("Printer"), printers);
  auto* landscape = new QCheckBox(&dialog);
  landscape->setChecked(Request.Landscape);
  layout->addRow(QStringLiteral("Landscape"), landscape);
  QSpinBox* copies = nullptr;
  QCheckBox* collate = nullptr;
  QCheckBox* range = nullptr;
  QSpinBox* from = nullptr;
  QSpinBox* to = nullptr;
  if (!Request.SetupOnly) {
    copies = new QSpinBox(&dialog);
    copies->setRange(1, 9999);
    copies->setValue(Request.Copies);
    layout->addRow(QStringLiteral("Copies"), copies);
    collate = new QCheckBox(&dialog);
    collate->setChecked(Request.Collate);
    layout->addRow(QStringLiteral("Collate"), collate);
    range = new QCheckBox(&dialog);
    range->setChecked(Request.PrintRange);
    layout->addRow(QStringLiteral("Pages"), range);
    from = new QSpinBox(&dialog);
    from->setRange(Request.MinPage, std::max(Request.MaxPage, Request.MinPage));
    from->setValue(Request.FromPage);
    layout->addRow(QStringLiteral("From"), from);
    to = new QSpinBox(&dialog);
    to->setRange(Request.MinPage, std::max(Request.MaxPage, Request.MinPage));
    to->setValue(Request.ToPage);
    layout->addRow(QStringLiteral("To"), to);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addRow(buttons);
  if (dialog.exec() != QDialog::Accepted) return false;
  Request.PrinterIndex = printers->currentIndex();
  Request.Landscape = landscape->isChecked();
  if (!Request.SetupOnly) {
    Request.Copies = copies->value();
    Request.Collate = collate->isChecked();
    Request.PrintRange = range->isChecked();
    Request.FromPage = from->value();
    Request.ToPage = to->value();
  }
  return true;
}

int TQtUiServices::ShowModal(TCustomForm& Form) {
  EnsureWidgetApplication();
  TComponentRef<TCustomForm> form(&Form);
  // Modality takes effect when the window is shown: a window not yet shown as a modal one is
  // shown again as one (a form made modal before it was shown is left mapped as it is).
  if (Form.HandleAllocated()) {
    QWidget* window = Form.Handle();
    if (!window->isVisible() || window->windowModality() != Qt::ApplicationModal) {
      window->hide();
      window->setWindowModality(Qt::ApplicationModal);
      window->show();
    }
  }
  QTimer pump;
  pump.start(ModalPumpInterval);
  for (;;) {
    if (!form.Get()) return mrCancel;
    // A modal form hidden by its own code (a Close button that only hides it) can no longer be
    // answered: its loop ends as if it had been cancelled.
    if ((Application()->Terminated() || !form->Visible()) && form->ModalResult() == mrNone)
      form->SetModalResult(mrCancel);
    if (form->ModalResult() != mrNone && form->CloseModal()) break;
    DeliverPostedMessages();
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  // Qt lifts a modal window's block on the other windows only when the window is hidden while
  // it is still modal: hide it first, then make it an ordinary window again, so that the window
  // under it takes input at once.
  if (form->HandleAllocated()) {
    QWidget* window = form->Handle();
    window->hide();
    window->setWindowModality(Qt::NonModal);
  }
  return form->ModalResult();
}

} // namespace platform
