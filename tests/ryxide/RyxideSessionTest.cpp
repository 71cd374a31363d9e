// A design session as a person works it, in the designer program's window, offscreen: a report
// dropped from the palette over the example database, its Band Manager opened by a double click
// on the page, groups and bands added, moved and deleted, labels placed and aligned, the report
// run from its overlay, the form saved, read back and run by "ryx run" to a PDF. A second test
// works on a form inherited from a report form: what the ancestor brought cannot be deleted.
#include "DesignerWindowFixture.h"
#include "RyxDropGestures.h"
#include "tests/apps/ryx/ProcessRun.h"
#include "tests/ryxcore/report/ReportFixture.h"

#include "platform/data/DataSet.h"
#include "platform/data/SqlDataSet.h"
#include "platform/designer/DesignRegistry.h"
#include "platform/designer/DesignSession.h"
#include "platform/forms/Forms.h"
#include "platform/forms/UiServices.h"
#include "platform/forms/WindowMessages.h"
#include "platform/rtl/Application.h"
#include "ryxcore/output/RyxFile.h"
#include "ryxcore/report/JexCtrl.h"
#include "ryxcore/report/JexRep.h"
#include "ryxcore/report/JexVar.h"
#include "ryxide/JEXREG.h"
#include "ryxide/JexVOpt.h"
#include "ryxide/Jexrepds.h"
#include "ryxide/PAGEMAN.h"
#include "ryxide/RyxDrop.h"
#include "ryxide/RyxFAsk.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

inline void PrintTo(const QString& Text, std::ostream* Out) {
  *Out << '"' << Text.toStdString() << '"';
}

namespace {

using namespace platform;
using namespace ryxdesign;
using ryxidetest::Choose;
using ryxidetest::Drag;
using ryxidetest::Select;

// A report form and a form inherited from it.
class TShopReportForm : public TForm {
  RYX_CLASS(TShopReportForm, TForm)
public:
  explicit TShopReportForm(TComponent* Owner) : TForm(Owner) {}
};

class TCityReportForm : public TShopReportForm {
  RYX_CLASS(TCityReportForm, TShopReportForm)
public:
  explicit TCityReportForm(TComponent* Owner) : TShopReportForm(Owner) {}
};

const QString AncestorRefusal = QStringLiteral(
    "Selection contains a component introduced in an ancestor form which cannot be deleted");

struct RyxideSessionTest : ryxidetest::TDesignerWindowFixture {
  static inline QTemporaryDir* Examples = nullptr;

  static void SetUpTestSuite() {
    TDesignerWindowFixture::SetUpTestSuite();
    RegisterClasses({TShopReportForm::StaticClass(), TCityReportForm::StaticClass()});
    Examples = new QTemporaryDir;
    const auto made = process_test::RunProgram(
        QStringLiteral("python3"), {QStringLiteral(RYX_EXAMPLES_SCRIPT), Examples->path()});
    ASSERT_EQ(made.ExitCode, 0) << made.Err.toStdString();
  }
  static void TearDownTestSuite() {
    delete Examples;
    Examples = nullptr;
  }
  void SetUp() override {
    WindowSize = QSize(1100, 760);
    TDesignerWindowFixture::SetUp();
  }

  // The customers of the example database, in city order, and their data source.
  TDataSource* CustomersSource() {
    auto* data = static_cast<TSqlDataSet*>(
        Designer()->CreateComponent(TSqlDataSet::StaticClass(), nullptr, 820, 10, 0, 0));
    data->SetName(QStringLiteral("Customers"));
    data->SetDatabaseName(Examples->filePath(QStringLiteral("shop.db")));
    data->SQL()->SetText(QStringLiteral("SELECT name, city, credit_limit FROM customers "
                                        "ORDER BY city, name"));
    auto* source = static_cast<TDataSource*>(
        Designer()->CreateComponent(TDataSource::StaticClass(), nullptr, 860, 10, 0, 0));
    source->SetName(QStringLiteral("CustomersSource"));
    source->SetDataSet(data);
    return source;
  }
  // A database variable of the page on Field of Source, made as the designer makes components.
  ryx::TJexVar* DBVar(ryx::TJexPage* Page, TDataSource* Source, const QString& Name,
                      const QString& Field) {
    auto* v = static_cast<ryx::TJexDBVar*>(
        Designer()->CreateComponent(ryx::TJexDBVar::StaticClass(), Page, 0, 0, 0, 0));
    v->SetName(Name);
    v->SetDataSource(Source);
    v->SetDataField(Field);
    v->SetUpdateLevel(Page->Detail()->Updatelevel());
    return v;
  }
  // A point of the form where Control itself (not a child) takes the mouse.
  TPoint PointOn(TControl* Control) const {
    for (int y = Control->Height() - 2; y > 0; y -= 3)
      for (int x = 2; x < Control->Width(); x += 7) {
        const TPoint p = Designer()->RootPoint(Control, TPoint{x, y});
        if (Designer()->ComponentAt(p) == Control) return p;
      }
    ADD_FAILURE() << "no free point on " << Control->Name().toStdString();
    return {};
  }
  // The report viewers open, oldest first.
  static std::vector<TComponent*> Viewers() {
    std::vector<TComponent*> viewers;
    for (int i = 0; i < Application()->ComponentCount(); ++i)
      if (Application()->Components(i)->ClassName() == QLatin1String("TJexViewer"))
        viewers.push_back(Application()->Components(i));
    return viewers;
  }

  // The page's "Page Manager" verb, as the Component menu runs it.
  void ExecutePageManagerVerb(ryx::TJexPage* Page) {
    Designer()->SelectComponent(Page);
    Application()->ProcessMessages();
    ASSERT_TRUE(Window->ComponentMenu()->isEnabled());
    emit Window->ComponentMenu()->aboutToShow();
    ASSERT_EQ(Window->ComponentMenu()->actions().size(), 1);
    Window->ComponentMenu()->actions()[0]->trigger();
    Application()->ProcessMessages();
  }
  static int RowOf(ryx::TJexPageManager* Manager, ryx::TJexBand* Band) {
    return Manager->BandList()->Items()->IndexOfObject(Band);
  }
};

TEST_F(RyxideSessionTest, APersonDesignsAGroupedReportSavesItAndRunsIt) {
  Window->NewModule(TForm::StaticClass());
  As<TControl>(Designer()->GetRoot())->SetBounds(0, 0, 900, 640);
  TDataSource* source = CustomersSource();

  // The report from the palette: 400 x 200 px, its page and the five main bands.
  DropFromPalette(QStringLiteral("TJexReport"), 8, 8);
  auto* report = Find<ryx::TJexReport>(QStringLiteral("JexReport1"));
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(report->Width(), 400);
  EXPECT_EQ(report->Height(), 200);
  ryx::TJexPage* page = report->Page();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->Name(), "ReportPage");
  ASSERT_EQ(page->Bands().size(), 5u);
  for (ryx::TJexBand* band : page->Bands())
    EXPECT_NE(band->Updatelevel(), nullptr);
  page->SetDataSource(source);
  // Made larger, the report shows the page below its bands.
  Designer()->SelectComponent(report);
  Designer()->SizeSelection(400, 320);
  Application()->ProcessMessages();

  // A click on the page selects it (its editor's verb "Page Manager" is offered when the menu
  // opens; the selection alone makes no Band Manager). The first double click makes the Band
  // Manager and leaves it hidden; the second shows it.
  const TPoint onPage = PointOn(page);
  Click(onPage.X, onPage.Y);
  EXPECT_TRUE(Designer()->IsSelected(page));
  EXPECT_TRUE(Window->ComponentMenu()->isEnabled());
  EXPECT_EQ(page->PageManager(), nullptr);
  QTest::mouseDClick(Window->CurrentSurface(), Qt::LeftButton, {}, At(onPage.X, onPage.Y));
  Application()->ProcessMessages();
  auto* manager = dynamic_cast<ryx::TJexPageManager*>(page->PageManager());
  ASSERT_NE(manager, nullptr);
  EXPECT_FALSE(manager->Visible());
  emit Window->ComponentMenu()->aboutToShow();
  ASSERT_EQ(Window->ComponentMenu()->actions().size(), 1);
  EXPECT_EQ(Window->ComponentMenu()->actions()[0]->text(), "Page Manager");
  QTest::mouseDClick(Window->CurrentSurface(), Qt::LeftButton, {}, At(onPage.X, onPage.Y));
  Application()->ProcessMessages();
  EXPECT_EQ(page->PageManager(), manager);
  EXPECT_TRUE(manager->Visible());
  EXPECT_TRUE(manager->Caption().endsWith(QStringLiteral("Band Manager for ReportPage")));
  page->UpdateVarList();
  Application()->ProcessMessages();
  ryx::TJexVar* city = DBVar(page, source, QStringLiteral("CityVar"), QStringLiteral("city"));
  DBVar(page, source, QStringLiteral("NameVar"), QStringLiteral("name"));
  DBVar(page, source, QStringLiteral("CreditVar"), QStringLiteral("credit_limit"));

  // A group by city with its header and footer.
  manager->GroupAddClick(nullptr);
  ASSERT_EQ(page->Groups().size(), 1u);
  ryx::TJexGroup* group = page->Groups()[0];
  ASSERT_NE(group->Header(), nullptr);
  ASSERT_NE(group->Footer(), nullptr);
  group->SetVariable(city);

  // Below the detail band a sub band, a sub-data band with a data header and footer; an
  // overlay band printed first.
  manager->BandList()->SetItemIndex(RowOf(manager, page->Detail()));
  manager->AddSubBand(false);
  ASSERT_EQ(page->SubBands().size(), 1u);
  ryx::TJexBand* sub = page->SubBands()[0];
  manager->BandList()->SetItemIndex(RowOf(manager, page->Detail()));
  manager->AddDataBand(0);
  ASSERT_EQ(page->SubDataBands().size(), 1u);
  ryx::TJexBand* subData = page->SubDataBands()[0];
  manager->BandList()->SetItemIndex(RowOf(manager, subData));
  manager->AddHeadFootBand(true);
  manager->BandList()->SetItemIndex(RowOf(manager, subData));
  manager->AddHeadFootBand(false);
  EXPECT_EQ(page->DataHFBands().size(), 2u);
  manager->AddOverlay(true);
  EXPECT_EQ(page->OverLayBands().size(), 1u);
  Screenshot(manager->Handle(), QStringLiteral("ryxide-session-band-manager.png"));

  // Moving: the sub band goes above the detail band; a main band does not move.
  manager->BandList()->SetItemIndex(RowOf(manager, sub));
  TMenuItem up(nullptr);
  up.SetTag(0);
  manager->MoveUp1Click(&up);
  EXPECT_LT(RowOf(manager, sub), RowOf(manager, page->Detail()));

  // Deleting: the page header is a main band and stays; the sub-data band carries its data
  // header and footer, so the question comes first (No keeps it, Yes deletes all three).
  const std::size_t bands = page->Bands().size();
  manager->BandList()->SetItemIndex(RowOf(manager, page->PageHead()));
  manager->DeleteBand();
  EXPECT_EQ(page->Bands().size(), bands);
  manager->BandList()->SetItemIndex(RowOf(manager, subData));
  Script->ExpectMessageBox(IDNO, QStringLiteral("Delete Anyway?"));
  manager->DeleteBand();
  EXPECT_EQ(page->SubDataBands().size(), 1u);
  manager->BandList()->SetItemIndex(RowOf(manager, subData));
  Script->ExpectMessageBox(IDYES, QStringLiteral("Delete Anyway?"));
  manager->DeleteBand();
  EXPECT_TRUE(page->SubDataBands().empty());
  EXPECT_TRUE(page->DataHFBands().empty());
  manager->Hide();

  auto* design = dynamic_cast<ryx::TJexReportDesign*>(report->RepDesign());
  ASSERT_NE(design, nullptr);
  // The FAST Label Utility from the overlay's "Fast" button: the city on the group header with
  // its caption to the left; name and credit limit in a row on the detail band with their
  // captions on the page header; a row dropped too far right is wrapped.
  Click(report->Left() + 157, report->Top() + 17);
  ryx::TRyxDropLabels* fast = design->DropForm();
  ASSERT_NE(fast, nullptr);
  EXPECT_TRUE(fast->Visible());
  Screenshot(fast->Handle(), QStringLiteral("ryxide-session-fast.png"));
  fast->sbVert()->SetDown(true);
  fast->sbLeft()->SetDown(true);
  Choose(fast->TextBand(), group->Header()->Name());
  Select(fast, {QStringLiteral("CityVar")});
  Drag(group->Header(), fast->SList(), 80, 2);
  ASSERT_EQ(fast->VarLabelList().size(), 1u);
  ryx::TJexLabel* cityLabel = fast->VarLabelList()[0].Get();
  ASSERT_EQ(fast->TextLabelList().size(), 1u);
  EXPECT_LT(fast->TextLabelList()[0]->Left(), cityLabel->Left());

  fast->sbHoriz()->SetDown(true);
  Choose(fast->TextBand(), page->PageHead()->Name());
  fast->SList()->ClearSelection();
  Select(fast, {QStringLiteral("NameVar"), QStringLiteral("CreditVar")});
  Drag(page->Detail(), fast->SList(), 20, 2);
  ASSERT_EQ(fast->VarLabelList().size(), 2u);
  ryx::TJexLabel* nameLabel = fast->VarLabelList()[0].Get();
  ryx::TJexLabel* creditLabel = fast->VarLabelList()[1].Get();
  EXPECT_EQ(nameLabel->Parent(), page->Detail());
  EXPECT_GT(creditLabel->Left(), nameLabel->Left() + nameLabel->Width());
  ASSERT_EQ(fast->TextLabelList().size(), 2u);
  EXPECT_EQ(fast->TextLabelList()[0]->Parent(), page->PageHead());
  // Made by a drop, the labels are the designer's selection.
  EXPECT_TRUE(Designer()->IsSelected(nameLabel));
  EXPECT_TRUE(Designer()->IsSelected(creditLabel));

  Script->ExpectShowModal([](TCustomForm& F) {
    auto& ask = dynamic_cast<ryx::TRyxFastAskForm&>(F);
    ask.Wrap()->SetChecked(true);
    ask.OkBtn()->Click();
    return mrNone;
  });
  fast->SList()->ClearSelection();
  Select(fast, {QStringLiteral("NameVar"), QStringLiteral("CityVar"), QStringLiteral("CreditVar")});
  Drag(page->PageFoot(), fast->SList(), page->getpagewidth() - 150, 2);
  ASSERT_EQ(fast->VarLabelList().size(), 3u);
  EXPECT_GT(fast->VarLabelList()[2]->Top(), fast->VarLabelList()[0]->Top());
  fast->SpeedButton1Click(nullptr); // undo
  EXPECT_TRUE(fast->VarLabelList().empty() || !fast->VarLabelList()[0]);
  fast->Hide();

  // The four alignment buttons on the city label and the name label.
  const int cityLeft = cityLabel->Left();
  TDesignerSelectionList both;
  both.Add(nameLabel);
  both.Add(cityLabel);
  Designer()->SetSelections(both);
  design->AlignMouseUp(design->RightAlignButton(), mbLeft, {}, 0, 0);
  EXPECT_EQ(cityLabel->Left() + cityLabel->Width(), nameLabel->Left() + nameLabel->Width());
  design->AlignMouseUp(design->PageCenterButton(), mbLeft, {}, 0, 0);
  EXPECT_GT(nameLabel->Left(), 70);
  design->AlignMouseUp(design->CenterAlignButton(), mbLeft, {}, 0, 0);
  EXPECT_EQ(cityLabel->Left() + cityLabel->Width() / 2, nameLabel->Left() + nameLabel->Width() / 2);
  nameLabel->SetLeft(cityLeft);
  design->AlignMouseUp(design->LeftAlignButton(), mbLeft, {}, 0, 0);
  EXPECT_EQ(cityLabel->Left(), cityLeft);
  Screenshot(Window.get(), QStringLiteral("ryxide-session-designer.png"));

  // The report runs from its overlay into the viewer, without the destination question.
  design->RunButtonMouseUp(design->RunButton(), mbLeft, {}, 0, 0);
  Application()->ProcessMessages();
  EXPECT_TRUE(report->DesignPreview());
  ASSERT_EQ(Viewers().size(), 1u);
  TComponent* viewer = Viewers().back();
  Screenshot(As<TForm>(viewer)->Handle(), QStringLiteral("ryxide-session-preview.png"));
  viewer->Free();

  // "Data" opens the Data Control Center on the page; "Overview" and "Diagnostic" run the two
  // design reports into viewers, on forms made for the run and gone after it.
  Click(report->Left() + 122, report->Top() + 17);
  auto* center = dynamic_cast<ryx::TJexDSVariableOptions*>(manager->DataControl.Get());
  ASSERT_NE(center, nullptr);
  EXPECT_TRUE(center->Visible());
  EXPECT_EQ(center->Page(), page);
  center->Hide();
  for (const char* button : {"Overview", "Diagnostic"}) {
    SCOPED_TRACE(button);
    const std::size_t viewers = Viewers().size();
    Click(report->Left() + 300, report->Top() + (button[0] == 'O' ? 8 : 25));
    ASSERT_EQ(Viewers().size(), viewers + 1);
    for (int i = 0; i < Application()->ComponentCount(); ++i) {
      EXPECT_NE(Application()->Components(i)->ClassName(), "TRyxOverview");
      EXPECT_NE(Application()->Components(i)->ClassName(), "TRyxDiagForm");
    }
    Viewers().back()->Free();
  }

  // Saved, the form holds the report's own values and none of the design tools.
  const QString formFile = Examples->filePath(QStringLiteral("session.form"));
  Window->Session().Save(Designer(), formFile);
  QFile saved(formFile);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(saved.readAll());
  for (const char* value : {"PixelsPerInch = ", "STop = ", "SLeft = ", "SWidth = ", "SHeight = ",
                            "MTop = ", "MLeft = ", "SAlign = ", "Version = "})
    EXPECT_TRUE(text.contains(QLatin1String(value))) << value;
  for (const char* tool : {"TSpeedButton", "TJexRuler", "TJexBandHead", "TJexPageManager"})
    EXPECT_FALSE(text.contains(QLatin1String(tool))) << tool;

  // Read back, it has what was designed.
  ASSERT_TRUE(Window->CloseCurrent());
  TFormDesigner* reopened = Window->Session().Open(formFile);
  auto* again = dynamic_cast<ryx::TJexReport*>(
      reopened->GetRoot()->FindComponent(QStringLiteral("JexReport1")));
  ASSERT_NE(again, nullptr);
  ASSERT_NE(again->Page(), nullptr);
  EXPECT_EQ(again->Page()->Groups().size(), 1u);
  EXPECT_EQ(again->Page()->SubBands().size(), 1u);
  EXPECT_EQ(again->Page()->OverLayBands().size(), 1u);

  // And "ryx run" prints it to a PDF: every city's header, every customer.
  const QString pdf = Examples->filePath(QStringLiteral("session.pdf"));
  const auto run = process_test::RunProgram(
      QStringLiteral(RYX_CLI_PATH), {QStringLiteral("run"), formFile, QStringLiteral("--to"), pdf});
  ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
  const auto pdfText =
      process_test::RunProgram(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
  ASSERT_EQ(pdfText.ExitCode, 0);
  int cities = 0;
  for (const char* c : {"Aberdeen", "Bergen", "Cork", "Dijon", "Eindhoven", "Faro", "Graz"})
    cities += pdfText.Out.contains(QLatin1String(c)) ? 1 : 0;
  EXPECT_GE(cities, 5) << pdfText.Out.left(2000).toStdString();
  // The captions on the page header, the money of the credit limits.
  EXPECT_TRUE(pdfText.Out.contains(QStringLiteral("credit_limit")));
  EXPECT_TRUE(pdfText.Out.contains(QStringLiteral("$20,700.00")));
}

TEST_F(RyxideSessionTest, OnAnInheritedFormWhatTheAncestorBroughtStays) {
  // The ancestor: a report with a group and a sub band below the detail band.
  Window->NewModule(TShopReportForm::StaticClass());
  DropFromPalette(QStringLiteral("TJexReport"), 8, 8);
  ryx::TJexPage* page = Find<ryx::TJexReport>(QStringLiteral("JexReport1"))->Page();
  ASSERT_NE(page, nullptr);
  ExecutePageManagerVerb(page);
  auto* manager = dynamic_cast<ryx::TJexPageManager*>(page->PageManager());
  ASSERT_NE(manager, nullptr);
  manager->GroupAddClick(nullptr);
  manager->BandList()->SetItemIndex(RowOf(manager, page->Detail()));
  manager->AddSubBand(false);
  const QString baseFile = Examples->filePath(QStringLiteral("shop-report.form"));
  Window->Session().Save(Designer(), baseFile);
  ASSERT_TRUE(Window->CloseCurrent());

  // The inherited form adds a sub band of its own.
  const QString derivedFile = Examples->filePath(QStringLiteral("city-report.form"));
  QFile derived(derivedFile);
  ASSERT_TRUE(derived.open(QIODevice::WriteOnly));
  derived.write("inherited ShopReportForm1: TCityReportForm\nend\n");
  derived.close();
  TFormDesigner* form = Window->Session().Open(derivedFile);
  Window->ShowModule(form);
  page = Find<ryx::TJexReport>(QStringLiteral("JexReport1"))->Page();
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->Groups().size(), 1u);
  ASSERT_EQ(page->SubBands().size(), 1u);
  ryx::TJexBand* inheritedSub = page->SubBands()[0];
  ExecutePageManagerVerb(page);
  manager = dynamic_cast<ryx::TJexPageManager*>(page->PageManager());
  ASSERT_NE(manager, nullptr);
  manager->UpdateLists();
  manager->BandList()->SetItemIndex(RowOf(manager, page->Detail()));
  manager->AddSubBand(true);
  ASSERT_EQ(page->SubBands().size(), 2u);

  // Neither the inherited group nor the inherited sub band can be deleted; the form's own
  // sub band can.
  manager->GroupList()->SetItemIndex(0);
  Script->ExpectMessageBox(IDOK, AncestorRefusal);
  manager->GroupDeleteClick(nullptr);
  EXPECT_EQ(page->Groups().size(), 1u);
  manager->BandList()->SetItemIndex(RowOf(manager, inheritedSub));
  Script->ExpectMessageBox(IDOK, AncestorRefusal);
  manager->DeleteBand();
  EXPECT_EQ(page->SubBands().size(), 2u);
  ryx::TJexBand* own =
      page->SubBands()[0] == inheritedSub ? page->SubBands()[1] : page->SubBands()[0];
  manager->BandList()->SetItemIndex(RowOf(manager, own));
  manager->DeleteBand();
  ASSERT_EQ(page->SubBands().size(), 1u);
  EXPECT_EQ(page->SubBands()[0], inheritedSub);
}

} // namespace

namespace {

// The texts of every page, one line per page, texts joined by "|".
QStringList PageLines(ryx::TRyxRyxFile& File) {
  QStringList lines;
  for (const report_test::TPageTexts& page : report_test::DecodePages(File))
    lines << report_test::Texts(page).join(QLatin1Char('|'));
  return lines;
}

} // namespace

TEST_F(RyxideSessionTest, TheDesignersRunAndRyxRunPrintTheSame) {
  // A form made in the designer: a sub-data band under the detail band on the page's own data
  // source; the detail labels show variables updated at the sub-data band's level.
  const QString form = Examples->filePath(QStringLiteral("subdata-same-source.form"));
  QFile::remove(form);
  ASSERT_TRUE(
      QFile::copy(QStringLiteral(RYX_TEST_DATA_DIR "/forms/subdata-same-source.txt"), form));

  const QString ryx = Examples->filePath(QStringLiteral("subdata-same-source.ryx"));
  const auto run = process_test::RunProgram(
      QStringLiteral(RYX_CLI_PATH), {QStringLiteral("run"), form, QStringLiteral("--to"), ryx});
  ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
  ryx::TRyxRyxFile fromCli;
  fromCli.LoadFromFile(ryx);
  const QStringList cli = PageLines(fromCli);

  // The designer runs beside the database, as a person starts it in the examples' folder.
  const QString saved = QDir::currentPath();
  QDir::setCurrent(Examples->path());
  struct TRestore {
    QString Folder;
    ~TRestore() { QDir::setCurrent(Folder); }
  } restore{saved};
  TFormDesigner* designer = Window->OpenFile(form);
  ASSERT_NE(designer, nullptr);
  auto* report = Find<ryx::TJexReport>(QStringLiteral("Report"));
  ASSERT_NE(report, nullptr);
  auto* design = dynamic_cast<ryx::TJexReportDesign*>(report->RepDesign());
  ASSERT_NE(design, nullptr);
  ryx::CustomPreview = [](ryx::TJexPage*) {};
  design->RunButtonMouseUp(design->RunButton(), mbLeft, {}, 0, 0);
  ryx::CustomPreview = nullptr;
  std::unique_ptr<ryx::TRyxRyxFile> fromDesigner = report->Page()->TakeRyxFile();
  ASSERT_NE(fromDesigner, nullptr);
  EXPECT_EQ(PageLines(*fromDesigner), cli);
  // The detail band prints before the sub-data band has updated its level: the variables hold
  // the fresh values of the run (blank, 0). Then the sub-data band walks the shared data set to
  // its end, one empty band a record, and the page's data ends with it.
  ASSERT_EQ(cli.size(), 7);
  EXPECT_EQ(cli.front(), "name|order_date|quantity|amount|city|0|$0.00");
}

// Each example form opens showing its whole report, with the data sets' icons on the form and
// clear of the report (and so of its tool buttons).
TEST_F(RyxideSessionTest, ExampleFormsOpenShowingTheirReportWithTheIconsBesideIt) {
  const QStringList forms = QDir(Examples->path()).entryList({QStringLiteral("*.form")});
  ASSERT_FALSE(forms.isEmpty());
  for (const QString& name : forms) {
    SCOPED_TRACE(name.toStdString());
    TFormDesigner* designer = Window->OpenFile(Examples->filePath(name));
    ASSERT_NE(designer, nullptr);
    auto* form = dynamic_cast<TControl*>(designer->GetRoot());
    auto* report = dynamic_cast<ryx::TJexReport*>(designer->GetRoot()->FindComponent("Report"));
    ASSERT_NE(form, nullptr);
    ASSERT_NE(report, nullptr);
    const TRect client = Rect(0, 0, form->ClientWidth(), form->ClientHeight());
    const TRect shown = designer->DesignRect(report);
    EXPECT_LE(shown.Right, client.Right);
    EXPECT_LE(shown.Bottom, client.Bottom);
    const std::vector<TComponent*> icons = designer->NonVisualComponents();
    EXPECT_FALSE(icons.empty());
    for (TComponent* icon : icons) {
      const TRect r = designer->DesignRect(icon);
      EXPECT_TRUE(r.Left >= 0 && r.Top >= 0 && r.Right <= client.Right && r.Bottom <= client.Bottom)
          << icon->Name().toStdString() << " is off the form";
      EXPECT_TRUE(r.Right <= shown.Left || r.Left >= shown.Right || r.Bottom <= shown.Top ||
                  r.Top >= shown.Bottom)
          << icon->Name().toStdString() << " lies on the report";
    }
    ASSERT_TRUE(Window->CloseCurrent());
  }
}

TEST_F(RyxideSessionTest, AReportFormThatFailsToLoadSaysWhyAndAsksNothing) {
  // The report is read, then a line of its page is wrong: the reader takes back what it made
  // without the question a person gets when deleting a report.
  const QString form = Examples->filePath(QStringLiteral("broken-report.form"));
  const QByteArray text = "object Broken: TForm\n"
                          "  object Report: TJexReport\n"
                          "    Width = 400\n"
                          "    object ReportPage: TJexGrouppage\n"
                          "      Nope = 1\n"
                          "    end\n"
                          "  end\n"
                          "end\n";
  QFile file(form);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
  file.close();
  Script->ExpectException(form + QStringLiteral(": Line 5: Property Nope does not exist"));
  EXPECT_EQ(Window->OpenFile(form), nullptr);
  EXPECT_EQ(Window->Session().ModuleCount(), 0);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), text);
}
