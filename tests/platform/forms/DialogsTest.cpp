// File and printer-setup dialogs answered through scripted UI services.
#include "platform/forms/Dialogs.h"
#include "platform/printers/Printer.h"
#include "platform/printers/ScriptedPrinter.h"
#include "tests/platform/forms/StdControlsSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace platform;

namespace {

// Builds a save dialog with a two-entry filter, a default extension and the overwrite prompt, so
// each test can check that these settings reach the scripted request; the returned pointer owns
// the dialog.
TComponentPtr<TSaveDialog> MakeSaveDialog() {
  TComponentPtr<TSaveDialog> dialog(TComponent::Create<TSaveDialog>(nullptr));
  dialog->SetTitle(QStringLiteral("Save report"));
  dialog->SetFilter(QStringLiteral("Ryx File (*.ryx)|*.ryx|PDF (*.pdf)|*.pdf;*.PDF"));
  dialog->SetDefaultExt(QStringLiteral("ryx"));
  dialog->SetInitialDir(QStringLiteral("/data/out"));
  // The overwrite prompt is added to the options already set rather than replacing them.
  dialog->SetOptions(dialog->Options() + TOpenOptions{ofOverwritePrompt});
  return dialog;
}

// Qt's file dialog takes "description (patterns)"; a description that already shows its
// patterns is not given them twice.
TEST(FileDialogTest, FilterTextsBecomeQtNameFilters) {
  struct TCase {
    const char* Filter;
    QStringList Expected;
  };
  // Each row pairs a pipe-separated filter text with the Qt name filters expected. "Text|*.txt"
  // gains " (*.txt)" because its description shows no patterns. A ";" between patterns becomes a
  // space. An empty text, or a description with no pattern part, gives no filters at all. In the
  // PDF row the description shows only "*.pdf", not the whole list "*.pdf;*.PDF", so the list is
  // still appended.
  const TCase cases[] = {
      {"Ryx File (*.ryx)|*.ryx|All Files (*.*)|*.*", {"Ryx File (*.ryx)", "All Files (*.*)"}},
      {"Text|*.txt", {"Text (*.txt)"}},
      {"Web page (*.htm;*.html)|*.htm;*.html", {"Web page (*.htm *.html)"}},
      {"PDF (*.pdf)|*.pdf;*.PDF", {"PDF (*.pdf) (*.pdf *.PDF)"}},
      {"", {}},
      {"Lonely description", {}},
  };
  // Streaming the filter text into the failure message names the row that failed.
  for (const TCase& c : cases)
    EXPECT_EQ(QtNameFilters(QString::fromLatin1(c.Filter)), c.Expected) << c.Filter;
}

TEST(FileDialogTest, ASaveDialogAsksWithItsSettingsAndTakesTheAnswer) {
  TScriptedUi scripted;
  auto dialog = MakeSaveDialog();
  // FilterIndex counts filter entries from 1, so a fresh dialog asks with the first entry. The
  // answer "/data/out/march" has no extension, so the dialog adds DefaultExt and gives
  // "march.ryx". Because ".ryx" equals the default extension, ofExtensionDifferent stays off.
  scripted.Ui->ExpectFileDialog([](TFileDialogRequest& r) {
    EXPECT_TRUE(r.Save);
    EXPECT_EQ(r.Title, QStringLiteral("Save report"));
    EXPECT_EQ(r.Filter, QStringLiteral("Ryx File (*.ryx)|*.ryx|PDF (*.pdf)|*.pdf;*.PDF"));
    EXPECT_EQ(r.FilterIndex, 1);
    EXPECT_EQ(r.DefaultExt, QStringLiteral("ryx"));
    EXPECT_EQ(r.InitialDir, QStringLiteral("/data/out"));
    EXPECT_TRUE(r.OverwritePrompt);
    r.FileName = QStringLiteral("/data/out/march");
    return true;
  });
  ASSERT_TRUE(dialog->Execute());
  EXPECT_EQ(dialog->FileName(), QStringLiteral("/data/out/march.ryx")) << "DefaultExt added";
  EXPECT_FALSE(dialog->Options().Contains(ofExtensionDifferent));

  // The second run starts from the name the first run took. Answering ".pdf" with filter entry 2
  // sets ofExtensionDifferent, because "pdf" is not the DefaultExt "ryx".
  scripted.Ui->ExpectFileDialog([](TFileDialogRequest& r) {
    EXPECT_EQ(r.FileName, QStringLiteral("/data/out/march.ryx")) << "starts from the last name";
    r.FileName = QStringLiteral("/data/out/march.pdf");
    r.FilterIndex = 2;
    return true;
  });
  ASSERT_TRUE(dialog->Execute());
  EXPECT_EQ(dialog->FilterIndex(), 2);
  EXPECT_TRUE(dialog->Options().Contains(ofExtensionDifferent));

  // A cancelled run returns false and keeps the earlier FileName, even though the script wrote a
  // new name into the request.
  scripted.Ui->ExpectFileDialog([](TFileDialogRequest& r) {
    r.FileName = QStringLiteral("/elsewhere/x.ryx");
    return false;
  });
  EXPECT_FALSE(dialog->Execute());
  EXPECT_EQ(dialog->FileName(), QStringLiteral("/data/out/march.pdf")) << "a cancel keeps it";
  // Pending() of 0 shows every scripted answer was used, and an empty Failures() shows no
  // unscripted question was asked.
  EXPECT_EQ(scripted.Ui->Pending(), 0);
  EXPECT_TRUE(scripted.Ui->Failures().isEmpty());
}

TEST(FileDialogTest, ATypeChangeLetsTheHandlerRewriteTheNameInTheDialog) {
  TScriptedUi scripted;
  auto dialog = MakeSaveDialog();
  QStringList seen;
  // What a viewer does: the extension follows the chosen type.
  dialog->OnTypeChange = [&](TObject* sender) {
    auto* d = static_cast<TOpenDialog*>(sender);
    seen << d->FileName();
    const QString ext = d->FilterIndex() == 1 ? QStringLiteral(".ryx") : QStringLiteral(".pdf");
    // completeBaseName turns "/data/out/march.ryx" into "march", so the text set is "march.pdf".
    // The request is expected to read "/data/out/march.pdf" afterwards, which keeps the folder the
    // dialog is showing.
    d->SetFileNameText(QFileInfo(d->FileName()).completeBaseName() + ext);
  };
  // The script runs while Execute is still in progress, so it reaches the dialog through this raw
  // pointer to call TypeChanged, as the open dialog's type change would.
  TSaveDialog* raw = dialog.get();
  scripted.Ui->ExpectFileDialog([raw](TFileDialogRequest& r) {
    r.FileName = QStringLiteral("/data/out/march.ryx");
    // TypeChanged(2) stores the new filter index and runs OnTypeChange, and the handler's
    // rewritten name lands in the live request before the dialog returns.
    raw->TypeChanged(2);
    EXPECT_EQ(r.FileName, QStringLiteral("/data/out/march.pdf"));
    EXPECT_EQ(r.FilterIndex, 2);
    return true;
  });
  ASSERT_TRUE(dialog->Execute());
  // The handler ran exactly once, and it saw the name from before its own rewrite.
  EXPECT_EQ(seen, QStringList{"/data/out/march.ryx"});
  EXPECT_EQ(dialog->FileName(), QStringLiteral("/data/out/march.pdf"));
  EXPECT_EQ(dialog->FilterIndex(), 2);
  EXPECT_FALSE(dialog->Executing());
}

TEST(FileDialogTest, AnUnexpectedQuestionFails) {
  TScriptedUi scripted;
  auto dialog = MakeSaveDialog();
  // Only a message box is scripted, so the file dialog's question matches nothing. Execute throws,
  // one failure is recorded, and the dialog still leaves its executing state.
  scripted.Ui->ExpectMessageBox(IDYES);
  EXPECT_THROW(dialog->Execute(), EUnexpectedQuestion);
  EXPECT_EQ(scripted.Ui->Failures().size(), 1);
  EXPECT_FALSE(dialog->Executing());
}

TEST(FileDialogTest, AnOpenDialogWantsAnExistingFileWhenAsked) {
  TScriptedUi scripted;
  QTemporaryDir dir;
  const QString existing = dir.filePath(QStringLiteral("there.txt"));
  QFile file(existing);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  TComponentPtr<TOpenDialog> dialog(TComponent::Create<TOpenDialog>(nullptr));
  dialog->SetOptions(TOpenOptions{ofFileMustExist});
  // Two answers are queued in order: first a missing file, then the file created above. With
  // ofFileMustExist the first Execute returns false and the second succeeds.
  for (const QString& name : {dir.filePath(QStringLiteral("missing.txt")), existing})
    scripted.Ui->ExpectFileDialog([name](TFileDialogRequest& r) {
      EXPECT_FALSE(r.Save);
      r.FileName = name;
      return true;
    });
  EXPECT_FALSE(dialog->Execute());
  EXPECT_TRUE(dialog->Execute());
  EXPECT_EQ(dialog->FileName(), existing);
}

TEST(PrinterSetupDialogTest, TheChoiceGoesIntoThePrinter) {
  // One scripted backend holds two printers with Office as the default. SetPrinter installs the
  // new global printer and returns the one it replaces, which is put back at the end.
  auto backend = std::make_unique<TScriptedPrinterBackend>();
  for (const char* name : {"Office", "Label"}) {
    TScriptedPrinter p;
    p.Name = QString::fromLatin1(name);
    p.Caps = TScriptedPrinterBackend::OfficeCapabilities();
    backend->AddPrinter(p);
  }
  backend->SetDefaultPrinter(QStringLiteral("Office"));
  std::vector<std::unique_ptr<TPrinterBackend>> backends;
  backends.push_back(std::move(backend));
  auto previous = SetPrinter(std::make_unique<TPrinter>(std::move(backends)));

  TScriptedUi scripted;
  // A setup-only request lists the printers in the order they were added. Index 0 is the default
  // Office, in portrait. The answer picks Label in landscape, and Execute must copy both choices
  // into the global printer.
  scripted.Ui->ExpectPrintDialog([](TPrintDialogRequest& r) {
    EXPECT_TRUE(r.SetupOnly);
    EXPECT_EQ(r.Printers, (QStringList{"Office", "Label"}));
    EXPECT_EQ(r.PrinterIndex, 0);
    EXPECT_FALSE(r.Landscape);
    r.PrinterIndex = 1;
    r.Landscape = true;
    return true;
  });
  // The second answer switches to portrait but cancels, so the printer must keep landscape.
  scripted.Ui->ExpectPrintDialog([](TPrintDialogRequest& r) {
    r.Landscape = false;
    return false;
  });
  TComponentPtr<TPrinterSetupDialog> dialog(TComponent::Create<TPrinterSetupDialog>(nullptr));
  EXPECT_TRUE(dialog->Execute());
  EXPECT_EQ(Printer()->PrinterName(), QStringLiteral("Label"));
  EXPECT_EQ(Printer()->Orientation(), poLandscape);
  EXPECT_FALSE(dialog->Execute());
  EXPECT_EQ(Printer()->Orientation(), poLandscape) << "a cancel changes nothing";
  SetPrinter(std::move(previous));
}

} // namespace
