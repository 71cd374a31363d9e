// The report at design time: a report dropped on a form being designed creates its page, the page
// its five main bands with levels and caption panels; the delete guards; the caption panels'
// check boxes; the automatic variables; and what the page tells the form's designer.
#include "ryxcore/output/RyxUtil.h"
#include "ryxcore/report/JexCtrl.h"
#include "ryxcore/report/JexRep.h"
#include "ryxcore/report/JexVar.h"
#include "ryxcore/report/PSetup.h"
#include "ryxcore/resources/RyxConsts.h"

#include "platform/forms/Buttons.h"
#include "platform/forms/Forms.h"
#include "platform/forms/ScriptedUiServices.h"
#include "platform/forms/StdCtrls.h"
#include "platform/forms/UiServices.h"
#include "platform/gdi/RecordingDC.h"
#include "platform/rtl/Application.h"
#include "platform/rtl/FormFiles.h"

#include "tests/platform/forms/StdControlsSupport.h"
#include "tests/ryxcore/report/ReportFixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using namespace ryx;
using platform::TComponent;

// A designer that counts what the page tells it.
class TTestDesigner : public platform::IDesignerHook {
public:
  explicit TTestDesigner(TComponent* Root) : FRoot(Root) {}
  bool IsDesignMsg(platform::TControl*, platform::TMessage&) override { return false; }
  void Modified() override { ++ModifiedCount; }
  void Notification(TComponent*, platform::TOperation) override {}
  void ValidateRename(TComponent*, const QString&, const QString&) override {}
  QString UniqueName(const QString& BaseName) override { return BaseName + QStringLiteral("1"); }
  TComponent* GetRoot() override { return FRoot; }
  int ModifiedCount = 0;

private:
  TComponent* FRoot;
};

// A design object that records the calls it gets.
class TRecordingDsgn : public TJexRptDsgn {
public:
  void SetMinMax() override { ++MinMax; }
  int MinMax = 0;
};

class JexRepDesign : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterJexRepClasses();
    Form = TComponent::Create<platform::TForm>(nullptr);
    Form->SetName(QStringLiteral("Form1"));
    Form->SetBounds(0, 0, 900, 700);
    Designer = std::make_unique<TTestDesigner>(Form);
    Form->SetDesigner(Designer.get());
    Form->SetDesigning(true);
    JexDesignCreate = [this](TJexReport* R) {
      Dsgn = std::make_unique<TRecordingDsgn>();
      R->SetRepDesign(Dsgn.get());
    };
    Report = TComponent::Create<TJexReport>(Form);
    Report->SetName(QStringLiteral("Report1"));
    Report->SetParent(Form);
    Report->SetBounds(0, 0, 800, 600);
    platform::Application()->ProcessMessages(); // WM_USER+3: the first page
    platform::Application()->ProcessMessages(); // WM_USER+4: the main bands
    Page = Report->Page();
  }

  void TearDown() override {
    JexDesignCreate = nullptr;
    Form->SetDesigner(nullptr);
    Form->Free();
    EXPECT_TRUE(Script->Failures().isEmpty()) << Script->Failures().join('\n').toStdString();
  }

  platform::TScriptedUi Ui;
  platform::TScriptedUiServices* Script = Ui.Ui;

  platform::TForm* Form = nullptr;
  std::unique_ptr<TTestDesigner> Designer;
  std::unique_ptr<TRecordingDsgn> Dsgn;
  TJexReport* Report = nullptr;
  TJexPage* Page = nullptr;

  // A label of Var in the page footer.
  TJexvarlabel* PageFooterLabel(TJexVar* Var) {
    auto* label = TComponent::Create<TJexvarlabel>(Form);
    label->SetParent(Page->PageFoot());
    label->SetBounds(10, 0, 200, 17);
    label->SetVariable(Var);
    return label;
  }

  // A left click on the Run button (straight to the preview): the pages the preview gets.
  std::unique_ptr<TRyxRyxFile> PreviewRun() {
    Report->SetDesignPreview(true);
    CustomPreview = [](TJexPage*) {};
    Report->Run();
    CustomPreview = nullptr;
    return Page->TakeRyxFile();
  }

  // The page's data: three records of one integer field.
  void GiveThreeRecords() {
    auto* data = TComponent::Create<platform::TMemDataSet>(Form);
    data->FieldDefs()->Add(QStringLiteral("Id"), platform::ftInteger);
    data->CreateDataSet();
    for (int i = 1; i <= 3; ++i)
      data->AppendRecord({i});
    auto* source = TComponent::Create<platform::TDataSource>(Form);
    source->SetDataSet(data);
    Page->SetDataSource(source);
  }
};

TEST_F(JexRepDesign, ANewReportGetsItsPageAndTheFiveMainBands) {
  ASSERT_NE(Page, nullptr);
  EXPECT_EQ(Page->Name(), QStringLiteral("ReportPage"));
  EXPECT_EQ(Page->PageName(), QStringLiteral("Page: 1"));
  EXPECT_NE(Dsgn, nullptr);
  struct TExpected {
    TJexBand* Band;
    const char* Name;
    const char* BandName;
    int Height;
    bool Visible;
    bool HeaderLevel;
  };
  const TExpected rows[] = {
      {Page->Head(), "ReportHeaderBand", "Report Header", 5, false, true},
      {Page->PageHead(), "PageHeaderBand", "Page Header", 20, true, true},
      {Page->Detail(), "DetailBand", "Detail", 20, true, false},
      {Page->PageFoot(), "PageFooterBand", "Page Footer", 20, true, false},
      {Page->Foot(), "ReportFooterBand", "Report Footer", 20, true, false},
  };
  for (const auto& row : rows) {
    ASSERT_NE(row.Band, nullptr) << row.Name;
    EXPECT_EQ(row.Band->Name(), QString::fromLatin1(row.Name));
    EXPECT_EQ(row.Band->BandName(), QString::fromLatin1(row.BandName));
    EXPECT_EQ(row.Band->Height(), row.Height);
    EXPECT_EQ(row.Band->Visible(), row.Visible);
    ASSERT_NE(row.Band->Updatelevel(), nullptr);
    EXPECT_EQ(row.Band->Updatelevel()->Name(), QString::fromLatin1(row.Name) + "level");
    EXPECT_EQ(row.Band->Updatelevel()->IsHeader(), row.HeaderLevel);
  }
  EXPECT_EQ(Page->Bands().size(), 5u);
  EXPECT_EQ(Page->BandHeads().size(), 5u);
  // Each caption panel shows its band's name and check boxes.
  EXPECT_EQ(Page->BandHeads()[2]->Fnamelabel->Caption(), QStringLiteral("Detail"));
  EXPECT_FALSE(Page->BandHeads()[0]->Fvisiblecheck->Checked());
  EXPECT_TRUE(Page->BandHeads()[2]->Fvisiblecheck->Checked());
}

TEST_F(JexRepDesign, TheHeadsOfANewPageShowOnlyTheCheckBoxesThatApply) {
  struct TShown {
    const char* Band;
    bool NewPage, Repeat, Stretch;
  };
  constexpr TShown shown[] = {
      {"Report Header", false, true, true}, {"Page Header", false, false, true},
      {"Detail", true, true, true},         {"Page Footer", false, false, false},
      {"Report Footer", true, true, true},
  };
  ASSERT_EQ(Page->BandHeads().size(), std::size(shown));
  for (std::size_t i = 0; i < std::size(shown); ++i) {
    const TJexBandHead* head = Page->BandHeads()[i];
    EXPECT_EQ(head->Fnamelabel->Caption(), QString::fromLatin1(shown[i].Band));
    EXPECT_TRUE(head->Fvisiblecheck->Visible()) << shown[i].Band;
    EXPECT_EQ(head->FNewPageCheck->Visible(), shown[i].NewPage) << shown[i].Band;
    EXPECT_EQ(head->FNewPageRepeatCheck->Visible(), shown[i].Repeat) << shown[i].Band;
    EXPECT_EQ(head->FStretchCheck->Visible(), shown[i].Stretch) << shown[i].Band;
  }
}

TEST_F(JexRepDesign, TheBandsShowThePrintableWidthInEveryUnit) {
  const int printable = Page->getpagewidth();
  ASSERT_GT(printable, 100);
  for (const TJexUnits units : {unitInches, unitMiliMeters, unitCentiMeters, unitInches}) {
    Page->PageSetup()->SetUnits(units);
    platform::TRecordingDC dc;
    Page->Detail()->PaintTo(dc, 0, 0);
    // The guide: a vertical line from the band's top to its bottom, inside the band.
    std::vector<std::int64_t> guides;
    std::int64_t x = -1;
    for (const platform::TDcRecord& r : dc.Records()) {
      if (r.Op == QLatin1String("MoveToEx")) x = r.Args.at(0);
      if (r.Op == QLatin1String("LineTo") && x > 0 && r.Args.at(0) == x && r.Args.at(1) > 0)
        guides.push_back(x);
    }
    EXPECT_EQ(guides, std::vector<std::int64_t>{printable}) << int(units);
  }
}

TEST_F(JexRepDesign, PostingTheBandMessageAgainAddsNoBands) {
  PostMessage(Page, platform::WM_USER + 4);
  platform::Application()->ProcessMessages();
  EXPECT_EQ(Page->Bands().size(), 5u);
}

TEST_F(JexRepDesign, BandsAndGroupsAndThePageRefuseToBeDeletedOutsideTheManager) {
  TJexBand* detail = Page->Detail();
  try {
    detail->Free();
    FAIL() << "the band was deleted";
  } catch (const platform::Exception& e) {
    EXPECT_EQ(e.Message(), LoadRyxResString(SJexNoBandDelete));
  }
  EXPECT_EQ(Page->Detail(), detail);
  try {
    Page->Free();
    FAIL() << "the page was deleted";
  } catch (const platform::Exception& e) {
    EXPECT_EQ(e.Message(), LoadRyxResString(SJexNoGroupPageDelete));
  }
  detail->SafeDelete();
  EXPECT_EQ(Page->Detail(), nullptr);
  EXPECT_EQ(Page->Bands().size(), 4u);
  EXPECT_EQ(Page->BandHeads().size(), 4u);
}

TEST_F(JexRepDesign, DeletingTheReportAsksAndNoKeepsIt) {
  Script->ExpectMessageBox(platform::IDNO, LoadRyxResString(SJexDeleteReport));
  EXPECT_THROW(Report->Free(), platform::EAbort);
  EXPECT_EQ(Report->Page(), Page);
}

TEST_F(JexRepDesign, UncheckingVisibleHidesTheBandAndMarksTheFormModified) {
  TJexBandHead* head = Page->BandHeads()[2];
  const int before = Designer->ModifiedCount;
  head->Fvisiblecheck->SetChecked(false);
  Page->FlipVisible(head->Fvisiblecheck);
  EXPECT_FALSE(Page->Detail()->Visible());
  EXPECT_GT(Designer->ModifiedCount, before);
  // Setting the band in code updates the check box instead.
  Page->Detail()->SetVisible(true);
  EXPECT_TRUE(head->Fvisiblecheck->Checked());
}

TEST_F(JexRepDesign, TheVariableListGetsTheDateTimeAndPageVariablesOnce) {
  Page->UpdateVarList();
  Page->UpdateVarList();
  int dateTimes = 0;
  int pageVars = 0;
  for (TJexVar* v : Page->VarList()) {
    if (v->Id() == vidDateTimeVar) ++dateTimes;
    if (v->Id() == vidPageVar) {
      ++pageVars;
      EXPECT_EQ(v->Name(), QStringLiteral("jvarPage"));
      EXPECT_EQ(v->UpdateLevel(), Page->PageHead()->Updatelevel());
    }
  }
  EXPECT_EQ(dateTimes, 1);
  EXPECT_EQ(pageVars, 1);
}

TEST_F(JexRepDesign, GroupBandsAreNamedAfterTheGroup) {
  auto* group = TComponent::Create<TJexGroup>(Form);
  group->SetName(QStringLiteral("CityGroup"));
  group->SetParent(Page);
  group->AddBands(Page);
  ASSERT_NE(group->Header(), nullptr);
  EXPECT_EQ(group->Header()->Name(), QStringLiteral("CityGroupHeader"));
  EXPECT_EQ(group->Header()->BandName(), QStringLiteral("CityGroup Header"));
  EXPECT_EQ(group->Footer()->BandName(), QStringLiteral("CityGroup Footer"));
  EXPECT_EQ(group->Header()->Height(), 20);
  EXPECT_EQ(group->Header()->Updatelevel()->Name(), QStringLiteral("CityGroupHeaderLevel"));
  EXPECT_TRUE(group->Header()->Updatelevel()->IsHeader());
  EXPECT_FALSE(group->Footer()->Updatelevel()->IsHeader());
  EXPECT_THROW(group->Free(), platform::Exception);
  group->SafeDelete();
  EXPECT_TRUE(Page->Groups().empty());
  EXPECT_EQ(Form->FindComponent(QStringLiteral("CityGroupHeader")), nullptr);
}

TEST_F(JexRepDesign, PageLengthsAreTheSameInEveryUnit) {
  TJexPageSetup* setup = Page->PageSetup();
  setup->SetUnits(unitInches);
  const int width = Page->getpagewidth();
  const int height = Page->getpageheight();
  for (TJexUnits units : {unitMiliMeters, unitCentiMeters}) {
    setup->SetUnits(units);
    EXPECT_EQ(Page->getpagewidth(), width);
    EXPECT_EQ(Page->getpageheight(), height);
  }
}

TEST_F(JexRepDesign, EveryRunFromTheDesignerStartsFromTheSameState) {
  // The page number in the page footer and the page header's count of pages, on a form being
  // designed that is run again and again (the design view reads the variables in between).
  Page->UpdateVarList();
  TJexVar* pageVar = nullptr;
  for (TJexVar* v : Page->VarList())
    if (v->Id() == vidPageVar) pageVar = v;
  ASSERT_NE(pageVar, nullptr);
  TJexvarlabel* label = PageFooterLabel(pageVar);
  GiveThreeRecords();
  Report->SetDesignPreview(true); // a left click on the Run button: straight to the preview
  CustomPreview = [](TJexPage*) {};
  std::vector<QStringList> runs;
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    Report->Run();
    const std::unique_ptr<TRyxRyxFile> file = Page->TakeRyxFile();
    ASSERT_NE(file, nullptr);
    QStringList texts;
    for (const report_test::TPageTexts& page : report_test::DecodePages(*file))
      texts << report_test::Texts(page);
    runs.push_back(texts);
    // What the design view does between runs: it reads the variable to show it.
    (void)label->Caption();
    (void)pageVar->AsString();
  }
  CustomPreview = nullptr;
  ASSERT_FALSE(runs[0].isEmpty());
  EXPECT_EQ(runs[0].back(), QStringLiteral("1"));
  EXPECT_EQ(runs[1], runs[0]);
  EXPECT_EQ(runs[2], runs[0]);
}

TEST_F(JexRepDesign, AnExpressionVariablesHandlerRunsInARunFromTheDesigner) {
  // "Page n of m" in the page footer of a two-pass report, from an expression variable's
  // OnGetData: a run from the designer calls it as any run does; the design view, outside a
  // run, shows the variable's name and calls nothing.
  auto* var = TComponent::Create<TJexExprVar>(Form);
  var->SetName(QStringLiteral("PagesVar"));
  var->SetParent(Page);
  var->SetDataType(dtypeString);
  var->SetUpdateLevel(Page->PageHead()->Updatelevel());
  int calls = 0;
  var->OnGetData = [&calls](TJexVar* V) {
    ++calls;
    V->SetAsString(
        QStringLiteral("Page %1 of %2").arg(V->Page()->PageNumber()).arg(V->Page()->PageCount()));
  };
  TJexvarlabel* label = PageFooterLabel(var);
  EXPECT_FALSE(var->Active());
  GiveThreeRecords();
  Page->SetTwoPass(true);
  const std::unique_ptr<TRyxRyxFile> file = PreviewRun();
  ASSERT_NE(file, nullptr);
  const std::vector<report_test::TPageTexts> pages = report_test::DecodePages(*file);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_TRUE(report_test::Texts(pages[0]).contains(QStringLiteral("Page 1 of 1")))
      << report_test::Texts(pages[0]).join(u'|').toStdString();
  EXPECT_FALSE(var->Active());
  const int inRuns = calls;
  EXPECT_GT(inRuns, 0);
  (void)label->Caption();
  EXPECT_EQ(calls, inRuns);
}

TEST_F(JexRepDesign, ANewPageShowsThePaperItsRunsPrintOn) {
  // The page takes the printer's paper (Size psUseCurrent): what it shows is what a run pushes
  // to the printer and prints on.
  TJexPageSetup* setup = Page->PageSetup();
  ASSERT_EQ(setup->Size(), psUseCurrent);
  if (!setup->GetAnyPrinters()) GTEST_SKIP() << "no printer";
  const double shownWidth = setup->Width(), shownHeight = setup->Height();
  setup->LoadSettings();
  double width = 0, length = 0;
  RyxPageSizeInch(setup->RyxPrinterSetup(), width, length);
  EXPECT_NEAR(shownWidth, width, 1e-3);
  EXPECT_NEAR(shownHeight, length, 1e-3);
}

// The files under Folder and their bytes.
std::map<QString, QByteArray> Files(const QString& Folder) {
  std::map<QString, QByteArray> files;
  for (const QString& name : QDir(Folder).entryList(QDir::Files | QDir::Hidden)) {
    QFile file(QDir(Folder).filePath(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    files[name] = file.readAll();
  }
  return files;
}

TEST_F(JexRepDesign, ARunFromTheDesignerWritesItsRtfDocumentOnlyWhereThePersonSays) {
  // The form's RtfFile is offered (a relative name from the form file's folder, the home folder
  // for a form never saved); a cancelled question writes nothing and runs nothing, an accepted
  // one writes the file the person chose and nothing where the form said.
  QTemporaryDir folder, home;
  ASSERT_TRUE(folder.isValid() && home.isValid());
  const QByteArray savedHome = qgetenv("HOME");
  qputenv("HOME", QFile::encodeName(home.path()));
  QFile victim(folder.filePath(QStringLiteral(".bashrc")));
  ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
  victim.write("the user's own file\n");
  victim.close();
  GiveThreeRecords();
  Page->SetOutputType(otRichText);
  struct TCase {
    const char* Name;
    const char* RtfFile;
    bool Saved;          // the form has a file in the folder
    const char* Offered; // %F: the folder, %H: the home folder
    const char* Chosen;  // null: cancelled
  };
  constexpr TCase cases[] = {
      {"a file of the user's, cancelled", "%F/.bashrc", true, "%F/.bashrc", nullptr},
      {"a file of the user's, another chosen", "%F/.bashrc", true, "%F/.bashrc", "%F/chosen.rtf"},
      {"a relative name", "notes.rtf", true, "%F/notes.rtf", "%F/notes.rtf"},
      {"no name, a form never saved", "", false, "%H/RyxRtf.rtf", nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto filled = [&](const char* Text) {
      return QString::fromLatin1(Text)
          .replace(QLatin1String("%F"), folder.path())
          .replace(QLatin1String("%H"), home.path());
    };
    platform::SetFormFileName(Form,
                              c.Saved ? folder.filePath(QStringLiteral("work.form")) : QString());
    Page->SetRtfFile(filled(c.RtfFile));
    const auto before = Files(folder.path());
    platform::TFileDialogRequest asked;
    Script->ExpectFileDialog([&](platform::TFileDialogRequest& Request) {
      asked = Request;
      if (!c.Chosen) return false;
      Request.FileName = filled(c.Chosen);
      return true;
    });
    int runs = 0;
    Report->OnBeforePrint = [&](platform::TObject*) { ++runs; };
    Report->SetDesignPreview(true);
    Report->Run();
    Report->OnBeforePrint = nullptr;
    EXPECT_EQ(Script->Pending(), 0);
    EXPECT_EQ(asked.Title, QStringLiteral("Save RTF document"));
    EXPECT_TRUE(asked.Save);
    EXPECT_TRUE(asked.OverwritePrompt);
    EXPECT_EQ(asked.FileName, filled(c.Offered));
    EXPECT_EQ(Report->ExceptionText(), QString());
    EXPECT_EQ(Page->RtfFile(), filled(c.RtfFile)) << "the form keeps its own name";
    auto after = Files(folder.path());
    if (c.Chosen) {
      const QString chosen = QFileInfo(filled(c.Chosen)).fileName();
      ASSERT_EQ(after.count(chosen), 1u);
      EXPECT_TRUE(after[chosen].startsWith("{\\rtf1")) << after[chosen].left(40).toStdString();
      after.erase(chosen);
      EXPECT_EQ(runs, 1);
    } else {
      EXPECT_EQ(runs, 0) << "the run went on";
    }
    EXPECT_EQ(after, before);
    EXPECT_EQ(Files(home.path()), (std::map<QString, QByteArray>{}));
  }
  platform::SetFormFileName(Form, QString());
  qputenv("HOME", savedHome);
}

TEST_F(JexRepDesign, APageFileTheFormNamesIsOnlyOfferedByThePreviewInTheFormsFolder) {
  // A run from the designer previews: the page file the form names is not written, and the name
  // the preview's Save offers is the form's, a relative one in the form file's folder.
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  GiveThreeRecords();
  platform::SetFormFileName(Form, folder.filePath(QStringLiteral("work.form")));
  Page->PageSetup()->SetDestination(destFile);
  Page->SetRyxFileName(QStringLiteral("pages.ryx"));
  const std::unique_ptr<TRyxRyxFile> file = PreviewRun();
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->FileName().toStdString(),
            folder.filePath(QStringLiteral("pages.ryx")).toStdString());
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList());
  EXPECT_EQ(Page->RyxFileName(), QStringLiteral("pages.ryx"));
  platform::SetFormFileName(Form, QString());
}

// Services that nobody answers (no display).
class TUnansweredUiServices : public platform::TScriptedUiServices {
public:
  bool CanAsk() const override { return false; }
};

TEST_F(JexRepDesign, WithoutADisplayARunFromTheDesignerWritesNoRtfDocument) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  GiveThreeRecords();
  Page->SetOutputType(otRichText);
  Page->SetRtfFile(folder.filePath(QStringLiteral("out.rtf")));
  std::unique_ptr<platform::IUiServices> previous =
      platform::SetUiServices(std::make_unique<TUnansweredUiServices>());
  Report->SetDesignPreview(true);
  try {
    Report->Run();
    ADD_FAILURE() << "the run went on";
  } catch (const platform::Exception& e) {
    EXPECT_EQ(e.Message().toStdString(),
              "Cannot ask where to write the report's RTF document: there is no display to show "
              "the question on");
  }
  platform::SetUiServices(std::move(previous));
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList());
}

} // namespace
