// The single door through which the program asks the user anything modal: message boxes,
// exception messages, file open/save dialogs, running a form modally and the printer setup.
//
// On a desktop TQtUiServices shows Qt dialogs. A program may install its own services (a console
// program answering from its command line, a server logging what it would have shown). Code that
// would wait for a person asks CanAsk() first: without a display where a person sees the
// question (the offscreen or minimal platform) the Qt dialogs cannot be answered.
#pragma once

#include "platform/rtl/Exceptions.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

class TCustomForm;

// A file dialog question. Filter is "Text (*.txt)|*.txt|All Files (*.*)|*.*"; FilterIndex is
// 1-based. An accepted dialog leaves the chosen file in FileName and the chosen filter in
// FilterIndex; a name without extension gets DefaultExt (without dot) when that is set.
struct TFileDialogRequest {
  bool Save = false;
  QString Title;
  QString Filter;
  int FilterIndex = 1;
  QString DefaultExt;
  QString InitialDir;
  QString FileName;
  bool OverwritePrompt = false;
};

// A print or printer setup question. The caller fills the printers and current settings; an
// accepted dialog leaves the user's choices in the same fields.
struct TPrintDialogRequest {
  bool SetupOnly = false; // printer setup (no range, no copies)
  QStringList Printers;
  int PrinterIndex = -1;
  bool Landscape = false;
  int Copies = 1;
  bool Collate = false;
  bool PrintRange = false; // a page range was chosen
  int FromPage = 0;
  int ToPage = 0;
  int MinPage = 0;
  int MaxPage = 0;
};

class IUiServices {
public:
  virtual ~IUiServices() = default;
  // Answers IDOK, IDCANCEL, IDYES, IDNO, IDABORT, IDRETRY or IDIGNORE (MB_* flags of Forms.h).
  virtual int MessageBox(const QString& Text, const QString& Caption, int Flags) = 0;
  // Shows an exception's message.
  virtual void ShowException(const QString& Message) = 0;
  // True when the user accepted (the request then holds the choice).
  virtual bool ExecuteFileDialog(TFileDialogRequest& Request) = 0;
  virtual bool ExecutePrintDialog(TPrintDialogRequest& Request) = 0;
  // Runs Form modally until its ModalResult is set and Form.CloseModal() agrees; answers the
  // modal result. The form is already showing when this is called.
  virtual int ShowModal(TCustomForm& Form) = 0;
  // True when a question asked through these services gets an answer (a person sees it, or the
  // services answer by themselves).
  virtual bool CanAsk() const { return true; }
};

// The services in use (Qt dialogs unless replaced).
IUiServices& UiServices();
// Installs Services (null: back to Qt dialogs) and answers the previous ones.
std::unique_ptr<IUiServices> SetUiServices(std::unique_ptr<IUiServices> Services);

// Qt dialogs.
class TQtUiServices : public IUiServices {
public:
  int MessageBox(const QString& Text, const QString& Caption, int Flags) override;
  void ShowException(const QString& Message) override;
  bool ExecuteFileDialog(TFileDialogRequest& Request) override;
  bool ExecutePrintDialog(TPrintDialogRequest& Request) override;
  int ShowModal(TCustomForm& Form) override;
  // False without a display where a person sees the dialogs (the offscreen or minimal platform,
  // or no display to start one on), and on any thread but the Qt application object's.
  // ShowException then writes "<title>: <message>" to the standard error instead of showing a
  // box.
  bool CanAsk() const override;
};

} // namespace platform
