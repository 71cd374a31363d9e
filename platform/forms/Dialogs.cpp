// Common dialogs through UiServices.
#include "platform/forms/Dialogs.h"

#include "platform/forms/FormsBridge.h"
#include "platform/forms/UiServices.h"
#include "platform/printers/Printer.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <algorithm>

namespace platform {

// Splits Filter into description and pattern pairs and turns each pair into one Qt name filter.
// For example, "Text (*.txt)|*.txt|All|*.*;*.bak" gives "Text (*.txt)" and "All (*.* *.bak)". A
// last part with no patterns after it is dropped, and an empty Filter gives no filters.
QStringList QtNameFilters(const QString& Filter) {
  const QStringList parts = Filter.split(QLatin1Char('|'));
  QStringList filters;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    const QString description = parts[i].trimmed();
    const QString shown = QStringLiteral("(%1)").arg(patterns);
    QString ending = description.right(shown.size());
    // Semicolons in the description's ending are blanked as well, so a description ending in
    // "(*.a;*.b)" matches shown "(*.a *.b)". Its ending is then replaced by the blank-separated
    // form.
    ending.replace(QLatin1Char(';'), QLatin1Char(' '));
    filters << (ending == shown ? description.left(description.size() - shown.size()) + shown
                                : QStringLiteral("%1 %2").arg(description, shown));
  }
  return filters;
}

TOpenDialog::TOpenDialog(TComponent*) {}

QString TOpenDialog::FileName() const {
  // While the Qt dialog is open, the name is its first selected file. While a service request is
  // open, the name is the request's, which SetFileNameText may rewrite. Otherwise it is the stored
  // property.
  if (FQtDialog) return FQtDialog->selectedFiles().value(0);
  if (FRequest) return FRequest->FileName;
  return FFileName;
}

void TOpenDialog::TypeChanged(int Index) {
  FFilterIndex = Index;
  // The request is updated too, so a type change made during a service dialog survives when
  // Execute copies request.FilterIndex back.
  if (FRequest) FRequest->FilterIndex = Index;
  OnTypeChange(this);
}

void TOpenDialog::SetFileNameText(const QString& Name) {
  if (FQtDialog) {
    FQtDialog->selectFile(Name);
    return;
  }
  if (!FRequest) return;
  const QString current = FRequest->FileName;
  // The new name goes into the folder of the name already there. For example, current
  // "/home/u/a.txt" and Name "b.csv" give "/home/u/b.csv". With no current name and an empty
  // InitialDir, Name is used bare.
  const QString folder = current.isEmpty() ? FRequest->InitialDir : QFileInfo(current).path();
  FRequest->FileName = folder.isEmpty() ? Name : QDir(folder).filePath(Name);
}

bool TOpenDialog::ExecuteQt(TFileDialogRequest& Request) {
  EnsureWidgetApplication();
  QFileDialog dialog(nullptr, Request.Title, Request.InitialDir);
  dialog.setAcceptMode(Request.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // Save dialogs, and open dialogs without ofFileMustExist, take any typed name; only the
  // remaining case needs an existing file.
  dialog.setFileMode(Request.Save || !FOptions.Contains(ofFileMustExist)
                         ? QFileDialog::AnyFile
                         : QFileDialog::ExistingFile);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  if (!Request.OverwritePrompt) dialog.setOption(QFileDialog::DontConfirmOverwrite);
  const QStringList filters = QtNameFilters(Request.Filter);
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    // The 1-based FilterIndex is clamped into range. With 2 filters, index 0 picks the first and 5
    // picks the second.
    dialog.selectNameFilter(filters[std::clamp(Request.FilterIndex, 1, int(filters.size())) - 1]);
  }
  if (!Request.FileName.isEmpty()) dialog.selectFile(Request.FileName);
  // Maps the chosen filter text back to its 1-based position before TypeChanged fires
  // OnTypeChange; a text not in the list is ignored.
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& filter) {
    const int index = static_cast<int>(filters.indexOf(filter));
    if (index >= 0) GuardedEntry([&] { TypeChanged(index + 1); });
  });
  // FQtDialog points at the stack dialog only while exec runs, so FileName and SetFileNameText
  // reach it from OnTypeChange.
  FQtDialog = &dialog;
  // An accepted dialog with no selected file counts as cancelled.
  const bool accepted = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
  FQtDialog = nullptr;
  if (!accepted) return false;
  Request.FileName = dialog.selectedFiles().front();
  const int chosen = static_cast<int>(filters.indexOf(dialog.selectedNameFilter()));
  if (chosen >= 0) Request.FilterIndex = chosen + 1;
  return true;
}

bool TOpenDialog::Execute() {
  TFileDialogRequest request;
  request.Save = IsSave();
  request.Title = FTitle;
  request.Filter = FFilter;
  request.FilterIndex = FFilterIndex;
  request.DefaultExt = FDefaultExt;
  request.InitialDir = FInitialDir;
  request.FileName = FFileName;
  request.OverwritePrompt = FOptions.Contains(ofOverwritePrompt);
  OnShow(this);
  bool accepted = false;
  try {
    // Only the Qt services get a real QFileDialog. Other services get the request itself, with
    // FRequest set so handlers can read and change it while it is open.
    if (dynamic_cast<TQtUiServices*>(&UiServices())) {
      accepted = ExecuteQt(request);
    } else {
      FRequest = &request;
      accepted = UiServices().ExecuteFileDialog(request);
    }
  } catch (...) {
    // FRequest must not outlive the stack request, and OnClose fires even when the dialog throws.
    FRequest = nullptr;
    OnClose(this);
    throw;
  }
  FRequest = nullptr;
  OnClose(this);
  if (!accepted || request.FileName.isEmpty()) return false;
  QString name = request.FileName;
  // For example, DefaultExt "txt" turns "notes" into "notes.txt", while "notes.md" stays as it is.
  if (!FDefaultExt.isEmpty() && QFileInfo(name).suffix().isEmpty())
    name += QLatin1Char('.') + FDefaultExt;
  // The existence check comes after the extension is added, so "notes" is accepted when
  // "notes.txt" exists.
  if (!IsSave() && FOptions.Contains(ofFileMustExist) && !QFileInfo::exists(name)) return false;
  FFileName = name;
  FFilterIndex = request.FilterIndex;
  // The compare ignores case. With DefaultExt "txt", "a.TXT" clears ofExtensionDifferent and
  // "a.md" sets it.
  if (!FDefaultExt.isEmpty() &&
      QFileInfo(name).suffix().compare(FDefaultExt, Qt::CaseInsensitive) != 0)
    FOptions.Include(ofExtensionDifferent);
  else
    FOptions.Exclude(ofExtensionDifferent);
  return true;
}

void TOpenDialog::Publish(TPublisher<TOpenDialog>& P) {
  P.Property("DefaultExt", &TOpenDialog::DefaultExt, &TOpenDialog::SetDefaultExt);
  P.Property("FileName", &TOpenDialog::FileName, &TOpenDialog::SetFileName);
  P.Property("Filter", &TOpenDialog::Filter, &TOpenDialog::SetFilter);
  // These defaults equal the fields' initial values in the header.
  P.Property("FilterIndex", &TOpenDialog::FilterIndex, &TOpenDialog::SetFilterIndex).Default(1);
  P.Property("InitialDir", &TOpenDialog::InitialDir, &TOpenDialog::SetInitialDir);
  P.Property("Options", &TOpenDialog::Options, &TOpenDialog::SetOptions)
      .Default(TOpenOptions{ofHideReadOnly, ofEnableSizing});
  P.Property("Title", &TOpenDialog::Title, &TOpenDialog::SetTitle);
  P.Event("OnClose", &TOpenDialog::OnClose);
  P.Event("OnShow", &TOpenDialog::OnShow);
  P.Event("OnTypeChange", &TOpenDialog::OnTypeChange);
}

bool TPrinterSetupDialog::Execute() {
  TPrinter& printer = *Printer();
  TPrintDialogRequest request;
  request.SetupOnly = true;
  request.Printers = printer.Printers();
  // With no printers the index is -1, so landscape is false and copies is 1 without asking the
  // printer.
  request.PrinterIndex = request.Printers.isEmpty() ? -1 : printer.PrinterIndex();
  request.Landscape = request.PrinterIndex >= 0 && printer.Orientation() == poLandscape;
  request.Copies = request.PrinterIndex >= 0 ? printer.Copies() : 1;
  if (!UiServices().ExecutePrintDialog(request)) return false;
  // Only an index inside the offered list is applied; otherwise the dialog still answers true but
  // the printer is left unchanged.
  if (request.PrinterIndex >= 0 && request.PrinterIndex < request.Printers.size()) {
    if (request.PrinterIndex != printer.PrinterIndex())
      printer.SetPrinterIndex(request.PrinterIndex);
    printer.SetOrientation(request.Landscape ? poLandscape : poPortrait);
    // At least one copy is kept, so an answer of 0 copies sets 1.
    printer.SetCopies(std::max(request.Copies, 1));
  }
  return true;
}

namespace {

// Form files name these classes.
[[maybe_unused]] const bool ClassesRegistered =
    (RegisterClasses({TOpenDialog::StaticClass(), TSaveDialog::StaticClass(),
                      TPrinterSetupDialog::StaticClass()}),
     true);

} // namespace

} // namespace platform
