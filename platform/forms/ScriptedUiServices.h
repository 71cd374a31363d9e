// Scripted answers to the program's modal questions, for tests: each Expect* queues one answer;
// an unexpected question fails the test even when the code under test swallows the exception.
// Not part of the installed library.
#pragma once

#include "platform/forms/UiServices.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

namespace platform {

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
