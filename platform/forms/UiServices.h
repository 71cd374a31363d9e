// The single door through which the program asks the user anything modal: message boxes,
// exception messages, file open/save dialogs, running a form modally and the printer setup.
//
// On a desktop TQtUiServices shows Qt dialogs. Tests install a TScriptedUiServices, queue the
// answers they expect to be asked for, and get a failure (EUnexpectedQuestion, also recorded in
// Failures()) for any question they did not script.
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
};

RYX_DECLARE_EXCEPTION(EUnexpectedQuestion, Exception)

// Answers from a script: each Expect* queues one answer; questions must come in the queued order
// and of the queued kind. An unexpected question raises EUnexpectedQuestion (its message names
// the question) and is also recorded in Failures(), so a failure that a caller swallows is still
// seen by the test.
class TScriptedUiServices : public IUiServices {
public:
  // The next question is a message box; Answer is returned. When TextContains is not empty the
  // box's text must contain it.
  TScriptedUiServices& ExpectMessageBox(int Answer, const QString& TextContains = {});
  // The next question shows an exception whose message equals Message.
  TScriptedUiServices& ExpectException(const QString& Message);
  // The next question is a file dialog; Answer may change the request and says whether the
  // dialog was accepted.
  TScriptedUiServices& ExpectFileDialog(std::function<bool(TFileDialogRequest&)> Answer);
  TScriptedUiServices& ExpectPrintDialog(std::function<bool(TPrintDialogRequest&)> Answer);
  // The next question runs a form modally: Answer may work the form (click its buttons, fill its
  // fields) and answers the modal result to set (mrNone: keep what the form set itself).
  TScriptedUiServices& ExpectShowModal(std::function<int(TCustomForm&)> Answer);
  // Shorthand: the form (of that name when given) answers Result.
  TScriptedUiServices& ExpectShowModal(int Result, const QString& FormName = {});

  int MessageBox(const QString& Text, const QString& Caption, int Flags) override;
  void ShowException(const QString& Message) override;
  bool ExecuteFileDialog(TFileDialogRequest& Request) override;
  bool ExecutePrintDialog(TPrintDialogRequest& Request) override;
  int ShowModal(TCustomForm& Form) override;

  // Questions queued but not asked yet.
  int Pending() const { return static_cast<int>(FQueue.size()); }
  // Every question asked, as "MessageBox: <caption>: <text>", "Exception: <message>",
  // "FileDialog: <title>", "PrintDialog", "ShowModal: <form name>".
  const QStringList& Asked() const { return FAsked; }
  // Descriptions of the unexpected questions.
  const QStringList& Failures() const { return FFailures; }

private:
  enum class TKind { MessageBox, Exception, FileDialog, PrintDialog, ShowModal };
  struct TAnswer {
    TKind Kind = TKind::MessageBox;
    int Result = 0;
    QString Text;
    std::function<bool(TFileDialogRequest&)> File;
    std::function<bool(TPrintDialogRequest&)> Print;
    std::function<int(TCustomForm&)> Modal;
  };
  TAnswer Take(TKind Kind, const QString& Question);

  std::deque<TAnswer> FQueue;
  QStringList FAsked;
  QStringList FFailures;
};

} // namespace platform
