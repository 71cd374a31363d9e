// Scripted answers to the program's modal questions, for tests.
#include "platform/forms/ScriptedUiServices.h"

#include "platform/forms/Forms.h"

namespace platform {

// Each Expect* returns *this so that a script can chain calls, as in
// ExpectMessageBox(IDYES).ExpectShowModal(mrOk); answers are used in the order they were queued.
TScriptedUiServices& TScriptedUiServices::ExpectMessageBox(int Answer,
                                                           const QString& TextContains) {
  TAnswer a;
  a.Kind = TKind::MessageBox;
  a.Result = Answer;
  a.Text = TextContains;
  FQueue.push_back(std::move(a));
  return *this;
}

TScriptedUiServices& TScriptedUiServices::ExpectException(const QString& Message) {
  TAnswer a;
  a.Kind = TKind::Exception;
  a.Text = Message;
  FQueue.push_back(std::move(a));
  return *this;
}

TScriptedUiServices&
TScriptedUiServices::ExpectFileDialog(std::function<bool(TFileDialogRequest&)> Answer) {
  TAnswer a;
  a.Kind = TKind::FileDialog;
  a.File = std::move(Answer);
  FQueue.push_back(std::move(a));
  return *this;
}

TScriptedUiServices&
TScriptedUiServices::ExpectPrintDialog(std::function<bool(TPrintDialogRequest&)> Answer) {
  TAnswer a;
  a.Kind = TKind::PrintDialog;
  a.Print = std::move(Answer);
  FQueue.push_back(std::move(a));
  return *this;
}

TScriptedUiServices& TScriptedUiServices::ExpectShowModal(std::function<int(TCustomForm&)> Answer) {
  TAnswer a;
  a.Kind = TKind::ShowModal;
  a.Modal = std::move(Answer);
  FQueue.push_back(std::move(a));
  return *this;
}

// This shorthand leaves Modal empty. ShowModal uses that to treat Result as the answer and to
// check Text, when it is not empty, against the form's name.
TScriptedUiServices& TScriptedUiServices::ExpectShowModal(int Result, const QString& FormName) {
  TAnswer a;
  a.Kind = TKind::ShowModal;
  a.Result = Result;
  a.Text = FormName;
  FQueue.push_back(std::move(a));
  return *this;
}

// The question goes into FAsked before it is checked, so Asked() also lists the question that
// failed. Only the front answer is looked at. An answer of another kind is not skipped, and
// because the throw comes before pop_front it stays queued and Pending() still counts it.
TScriptedUiServices::TAnswer TScriptedUiServices::Take(TKind Kind, const QString& Question) {
  FAsked << Question;
  if (FQueue.empty() || FQueue.front().Kind != Kind) {
    const QString failure = QStringLiteral("Unexpected question: %1").arg(Question);
    FFailures << failure;
    throw EUnexpectedQuestion(failure);
  }
  TAnswer answer = std::move(FQueue.front());
  FQueue.pop_front();
  return answer;
}

int TScriptedUiServices::MessageBox(const QString& Text, const QString& Caption, int) {
  const QString question = QStringLiteral("MessageBox: %1: %2").arg(Caption, Text);
  TAnswer answer = Take(TKind::MessageBox, question);
  // An empty TextContains accepts any text. Otherwise the box's text must contain it, with case
  // counting.
  if (!answer.Text.isEmpty() && !Text.contains(answer.Text)) {
    const QString failure = QStringLiteral("Unexpected question: %1 (expected a text with \"%2\")")
                                .arg(question, answer.Text);
    FFailures << failure;
    throw EUnexpectedQuestion(failure);
  }
  return answer.Result;
}

void TScriptedUiServices::ShowException(const QString& Message) {
  const QString question = QStringLiteral("Exception: %1").arg(Message);
  TAnswer answer = Take(TKind::Exception, question);
  // The message must match exactly, so an empty expected message accepts only an empty message.
  if (answer.Text != Message) {
    const QString failure =
        QStringLiteral("Unexpected question: %1 (expected \"%2\")").arg(question, answer.Text);
    FFailures << failure;
    throw EUnexpectedQuestion(failure);
  }
}

bool TScriptedUiServices::ExecuteFileDialog(TFileDialogRequest& Request) {
  TAnswer answer = Take(TKind::FileDialog, QStringLiteral("FileDialog: %1").arg(Request.Title));
  // An answer queued with an empty callback acts as a cancelled dialog.
  return answer.File ? answer.File(Request) : false;
}

bool TScriptedUiServices::ExecutePrintDialog(TPrintDialogRequest& Request) {
  TAnswer answer = Take(TKind::PrintDialog, QStringLiteral("PrintDialog"));
  return answer.Print ? answer.Print(Request) : false;
}

int TScriptedUiServices::ShowModal(TCustomForm& Form) {
  const QString question = QStringLiteral("ShowModal: %1").arg(Form.Name());
  TAnswer answer = Take(TKind::ShowModal, question);
  // Only the shorthand with a form name checks the name, ignoring case. A callback answer accepts
  // any form.
  if (!answer.Modal && !answer.Text.isEmpty() &&
      answer.Text.compare(Form.Name(), Qt::CaseInsensitive) != 0) {
    const QString failure =
        QStringLiteral("Unexpected question: %1 (expected form %2)").arg(question, answer.Text);
    FFailures << failure;
    throw EUnexpectedQuestion(failure);
  }
  // If running the answer destroys the form, Get() becomes null and mrCancel comes back without
  // touching the form.
  TComponentRef<TCustomForm> form(&Form);
  const int result = answer.Modal ? answer.Modal(Form) : answer.Result;
  if (!form.Get()) return mrCancel;
  // mrNone keeps whatever result the form set itself, for example through a TButton click inside
  // the callback.
  if (result != mrNone) form->SetModalResult(result);
  // The form must end with a result and accept CloseModal. For example, ExpectShowModal(mrNone) on
  // a form that sets no result fails with "ShowModal: <name> did not close".
  if (form->ModalResult() == mrNone || !form->CloseModal()) {
    const QString failure = QStringLiteral("%1 did not close").arg(question);
    FFailures << failure;
    throw EUnexpectedQuestion(failure);
  }
  return form->ModalResult();
}

} // namespace platform
