// The overflow question of the FAST Label Utility: its layout, and what each way of closing it
// leaves in Canceled.
#include "ryxide/RyxFAsk.h"

#include "platform/rtl/Application.h"
#include "tests/platform/forms/StdControlsSupport.h"

#include <QCoreApplication>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using namespace ryx;
using platform::TComponentPtr;

// Each test gets a question form owned by the application and a scripted UI. TearDown frees the
// form before checking the script, so anything its destruction asks is counted too.
struct RyxFAskTest : ::testing::Test {
  void TearDown() override {
    Ask.reset();
    EXPECT_TRUE(Script->Failures().isEmpty()) << Script->Failures().join('\n').toStdString();
  }
  platform::TScriptedUi Ui;
  platform::TScriptedUiServices* Script = Ui.Ui;
  TComponentPtr<TRyxFastAskForm> Ask{
      platform::TComponent::Create<TRyxFastAskForm>(platform::Application())};
};

TEST_F(RyxFAskTest, LaysOutTheQuestionAndItsFourOptions) {
  EXPECT_EQ(Ask->Name(), "RyxFastAskForm");
  EXPECT_EQ(Ask->Caption(), "Ryx Reporter");
  EXPECT_EQ(Ask->BorderStyle(), platform::bsDialog);
  EXPECT_EQ(Ask->Position(), platform::poScreenCenter);
  EXPECT_EQ(Ask->Font()->Name(), "Arial");
  EXPECT_EQ(Ask->Font()->Height(), -13);
  EXPECT_EQ(Ask->Label1()->Caption(), "Labels will be placed beyond the printable width.");
  EXPECT_EQ(Ask->Label2()->Caption(), "Choose one of the following options.");
  struct TRow {
    platform::TRadioButton* Button;
    const char* Caption;
    int Top;
  };
  // The four options are 24 px apart from 72, all at left 16, with Wrap checked at first.
  const TRow rows[] = {{Ask->Wrap(), "Wrap labels?", 72},
                       {Ask->Shrink(), "Shrink labels to fit?", 96},
                       {Ask->Delete(), "Delete excess labels?", 120},
                       {Ask->Ignore(), "Ignore?", 144}};
  for (const TRow& row : rows) {
    EXPECT_EQ(row.Button->Caption(), row.Caption);
    EXPECT_EQ(row.Button->Left(), 16);
    EXPECT_EQ(row.Button->Top(), row.Top);
    EXPECT_EQ(row.Button->Checked(), row.Button == Ask->Wrap());
  }
  EXPECT_EQ(Ask->OkBtn()->Caption(), "Ok");
  EXPECT_TRUE(Ask->OkBtn()->Default());
  EXPECT_EQ(Ask->CancelBtn()->Caption(), "Cancel");
  EXPECT_TRUE(Ask->CancelBtn()->Cancel());
  // The window's client size is expected as these sums.
  EXPECT_EQ(Ask->ClientWidth(), 264 + 75 + 15);
  EXPECT_EQ(Ask->ClientHeight(), 138 + 25 + 15);
  // Canceled starts true before the window is ever shown.
  EXPECT_TRUE(Ask->Canceled());

  // Checking one option unchecks the others.
  Ask->Delete()->SetChecked(true);
  EXPECT_FALSE(Ask->Wrap()->Checked());

  // Shown first so the grab has painted content to save.
  Ask->Show();
  const QString file =
      QCoreApplication::applicationDirPath() + QStringLiteral("/ryxide-fast-overflow-question.png");
  EXPECT_TRUE(Ask->Handle()->grab().save(file)) << file.toStdString();
}

// Each way of closing gets a new form shown modally through the script.
TEST_F(RyxFAskTest, OnlyOkClearsCanceled) {
  struct TRow {
    const char* Name;
    std::function<void(TRyxFastAskForm&)> Close;
    bool Canceled;
  };
  const TRow rows[] = {
      {"Ok", [](TRyxFastAskForm& a) { a.OkBtn()->Click(); }, false},
      {"Cancel", [](TRyxFastAskForm& a) { a.CancelBtn()->Click(); }, true},
      {"closed otherwise", [](TRyxFastAskForm& a) { a.Close(); }, true},
  };
  for (const TRow& row : rows) {
    TComponentPtr<TRyxFastAskForm> ask(platform::TComponent::Create<TRyxFastAskForm>(nullptr));
    Script->ExpectShowModal([&row](platform::TCustomForm& F) {
      row.Close(dynamic_cast<TRyxFastAskForm&>(F));
      return platform::mrNone;
    });
    ask->ShowModal();
    // Only OK leaves Canceled false; Cancel and a plain Close keep it true.
    EXPECT_EQ(ask->Canceled(), row.Canceled) << row.Name;
  }
}

} // namespace
