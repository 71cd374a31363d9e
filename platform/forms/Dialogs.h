// Common dialogs as components: file open and save (TOpenDialog, TSaveDialog) and the printer
// setup (TPrinterSetupDialog). Execute asks through UiServices (platform/forms/UiServices.h), so
// tests answer with a script; on a desktop Qt's dialogs show.
//
// While a file dialog is open, choosing another file type sets FilterIndex and fires
// OnTypeChange; its handler may read the name in the dialog (FileName) and replace it
// (SetFileNameText, a name without folder, as if typed into the dialog's name box). Scripted
// answers drive the same path with TypeChanged.
#pragma once

#include "platform/rtl/Component.h"

#include <QString>
#include <QStringList>

class QFileDialog;

namespace platform {

struct TFileDialogRequest;

RYX_ENUM(TOpenOption, ofReadOnly, ofOverwritePrompt, ofHideReadOnly, ofNoChangeDir, ofShowHelp,
         ofNoValidate, ofAllowMultiSelect, ofExtensionDifferent, ofPathMustExist, ofFileMustExist,
         ofCreatePrompt, ofShareAware, ofNoReadOnlyReturn, ofNoTestFileCreate, ofNoNetworkButton,
         ofNoLongNames, ofOldStyleDialog, ofNoDereferenceLinks, ofEnableIncludeNotify,
         ofEnableSizing)
using TOpenOptions = TSet<TOpenOption>;

// The name filters of Qt's file dialog for a filter text of pairs "description|patterns|..."
// (patterns separated by ";"): "description (patterns)", or the description alone when it
// already ends in those patterns in brackets ("Ryx File (*.ryx)|*.ryx" gives "Ryx File
// (*.ryx)"). Qt separates patterns by blanks.
QStringList QtNameFilters(const QString& Filter);

class TOpenDialog : public TComponent {
  RYX_CLASS(TOpenDialog, TComponent)
public:
  explicit TOpenDialog(TComponent* AOwner);

  // The chosen file (full path after Execute). While the dialog is open: the name in it.
  QString FileName() const;
  void SetFileName(const QString& Value) { FFileName = Value; }
  // "Text files (*.txt)|*.txt|All files (*.*)|*.*": description and pattern pairs.
  QString Filter() const { return FFilter; }
  void SetFilter(const QString& Value) { FFilter = Value; }
  // 1-based.
  int FilterIndex() const { return FFilterIndex; }
  void SetFilterIndex(int Value) { FFilterIndex = Value; }
  // Extension (without dot) given to a chosen name that has none.
  QString DefaultExt() const { return FDefaultExt; }
  void SetDefaultExt(const QString& Value) { FDefaultExt = Value; }
  QString InitialDir() const { return FInitialDir; }
  void SetInitialDir(const QString& Value) { FInitialDir = Value; }
  QString Title() const { return FTitle; }
  void SetTitle(const QString& Value) { FTitle = Value; }
  TOpenOptions Options() const { return FOptions; }
  void SetOptions(TOpenOptions Value) { FOptions = Value; }

  // Asks for a file; true when one was chosen (FileName and FilterIndex then hold the choice;
  // ofExtensionDifferent tells whether its extension differs from DefaultExt). With
  // ofFileMustExist a name of a file that does not exist is not accepted.
  virtual bool Execute();

  // The dialog's file type changed to Index (1-based): sets FilterIndex, fires OnTypeChange.
  void TypeChanged(int Index);
  // While the dialog is open: puts Name (without folder) into its file-name box; the folder
  // shown stays.
  void SetFileNameText(const QString& Name);
  bool Executing() const { return FRequest != nullptr || FQtDialog != nullptr; }

  TNotifyEvent OnTypeChange;
  TNotifyEvent OnShow;
  TNotifyEvent OnClose;

  static void Publish(TPublisher<TOpenDialog>& P);

protected:
  virtual bool IsSave() const { return false; }

private:
  bool ExecuteQt(TFileDialogRequest& Request);

  QString FFileName;
  QString FFilter;
  int FFilterIndex = 1;
  QString FDefaultExt;
  QString FInitialDir;
  QString FTitle;
  TOpenOptions FOptions{ofHideReadOnly, ofEnableSizing};
  TFileDialogRequest* FRequest = nullptr; // the scripted or service request while open
  QFileDialog* FQtDialog = nullptr;       // the Qt dialog while open
};

class TSaveDialog : public TOpenDialog {
  RYX_CLASS(TSaveDialog, TOpenDialog)
public:
  explicit TSaveDialog(TComponent* AOwner) : TOpenDialog(AOwner) {}

protected:
  bool IsSave() const override { return true; }
};

// Lets the user choose the printer and its orientation and copies; the choice goes into the
// process-wide Printer() (its device mode). True when accepted.
class TPrinterSetupDialog : public TComponent {
  RYX_CLASS(TPrinterSetupDialog, TComponent)
public:
  explicit TPrinterSetupDialog(TComponent*) {}
  virtual bool Execute();
};

} // namespace platform
