// The variable-list report: the hidden form, its report built in code and the data events that
// walk the page's guides and the Center's item lists.
#include "ryxide/JEXVREP.h"
#include "ryxide/RyxideForms_p.h"

#include "ryxide/JexVOpt.h"
#include "ryxide/RyxOView_p.h"

#include "platform/data/DataSet.h"
#include "platform/graphics/GraphicsObjects.h"
#include "ryxcore/report/JexCtrl.h"
#include "ryxcore/report/JexCtrlKinds.h"
#include "ryxcore/report/JexVar.h"
#include "ryxcore/report/RyxDS.h"

namespace ryx {

using platform::TComponent;
using platform::TObject;
using namespace designreport;

namespace {

// Shown for a guide that lacks its data source or update level.
const QString NoDataSource = QStringLiteral("Empty");
const QString NoLevel = QStringLiteral("Fill in UpdateLevel.");

} // namespace

// Builds the whole report in code when the form is made, so Prepare and RunReport only have to
// point it at a page. UnusedFieldList is created here because the guide rows strike fields from it
// during the run.
TJEXVREPForm::TJEXVREPForm(TComponent* AOwner)
    : platform::TForm(AOwner), UnusedFieldList(std::make_unique<platform::TStringList>()) {
  SetName(ideforms::UniqueFormName(AOwner, QStringLiteral("JEXVREPForm")));
  SetCaption(QStringLiteral("Data Control Center Report"));
  SetPixelsPerInch(96);
  SetBounds(0, 0, 800, 600);
  BuildReport();
}

// Makes a 26-high title band that hangs on the page's foot, holding one centred, boxed,
// bold-italic label. Order sets the title's place among the four titles: 0 for guides, 1 for
// totals, 2 for expressions and 3 for database variables. Each label is kept in FTitles so that
// Prepare can colour it.
TJexBand* TJEXVREPForm::NewTitle(const QString& Name, const QString& Text, int Order) {
  auto* band = NewBand<TJexSubBand>(this, FReportPage, Name, 26, FReportPage->Foot());
  band->SetOrder(Order);
  TJexTextLabel* title = FixedText(this, band, Text, 285, 5, 150, laCenter, 12, BoldItalic, 17);
  // The label must be opaque, or the colour that Prepare gives the titles would not be painted.
  title->SetTransparent(false);
  title->SetBorderType(btSingle);
  FTitles.push_back(title);
  return band;
}

// Puts a heading band over Rows that repeats on every new page, with one underlined heading per
// column. Each column also gets one cell on the row band, placed at the column's Left. A Check
// column gets a check box 10 units into the column; any other column gets a variable label bound
// to the column's variable.
void TJEXVREPForm::AddColumns(TJexSubDataBand* Rows, std::initializer_list<TColumn> Columns) {
  auto* head = NewBand<TJexDataHeadBand>(this, FReportPage, Rows->Name() + QStringLiteral("Head"),
                                         18, Rows, true);
  head->SetNewPageRepeat(true);
  for (const TColumn& c : Columns) {
    FixedText(this, head, QString::fromLatin1(c.Head), c.Left, 2, c.Width, laLeft, 11,
              Bold + Underlined);
    if (c.Check) {
      Check(this, Rows, c.Variable, c.Left + 10, 3);
    } else {
      // The cell takes the row band's font, so a used variable's row is bold.
      PlaceLabel<TJexvarlabel>(this, Rows, c.Left, 1, c.Width, 16)->SetVariable(c.Variable);
    }
  }
}

// Builds a row band under Title that walks the index DataSpot from 0 up to Count() - 1. Count and
// Fill are closures that read the form's list pointers at run time, so the lists given to Prepare
// after the build are the ones shown. Fill loads the row's variables for one index and returns
// whether the row is bold. DataSpot is one member shared by every list, and each list resets it in
// its own DataStart.
TJexSubDataBand* TJEXVREPForm::NewList(const QString& Name, TJexBand* Title,
                                       std::initializer_list<TColumn> Columns,
                                       std::function<int()> Count, std::function<bool(int)> Fill) {
  auto* band =
      NewBand<TJexSubDataBand>(this, FReportPage, Name + QStringLiteral("Band"), 18, Title);
  // The row font is set before the cells are placed; SetBandBold later changes only its bold
  // style.
  SetBandFont(band);
  AddColumns(band, Columns);
  band->OnDataStart = [this, band, Count](TObject*) {
    DataSpot = 0;
    // An empty list is finished at once, so Fill is never called for it.
    band->SetDataIsFinished(Count() == 0);
  };
  band->OnDataSkip = [this, band, Count](TObject*) {
    // Example with Count() = 2: the skips take DataSpot to 1 and then to 2. The second skip
    // finishes the band, and the guard in OnAfterDataSkip keeps Fill from being called with index
    // 2.
    ++DataSpot;
    if (DataSpot >= Count()) band->SetDataIsFinished(true);
  };
  band->OnAfterDataSkip = [this, Count, Fill](TJexSubDataBand* Band) {
    if (DataSpot < Count()) SetBandBold(Band, Fill(DataSpot));
  };
  return band;
}

// Changes only fsBold in the band's font and keeps every other style. The cells take the band's
// font, so the whole row turns bold or plain.
void TJEXVREPForm::SetBandBold(TJexBand* Band, bool Bold) {
  platform::TFontStyles style = Band->Font()->Style();
  if (Bold)
    style.Include(platform::fsBold);
  else
    style.Exclude(platform::fsBold);
  Band->Font()->SetStyle(style);
}

void TJEXVREPForm::BuildReport() {
  FReportPage = NewReport(this, FReport1);
  FReport1->SetPrompt(true);
  // The page itself prints once. All repetition in this report comes from the events of the sub
  // data bands.
  FReportPage->SetDataRange(drSingleRecord);
  // Every value variable hangs on this one level. The events set their values in code; no data set
  // feeds them.
  FValueLevel = NewLevel(this, FReportPage, QStringLiteral("ValueLevel"), false);
  auto var = [this](const char* Name, TJexDataTypes Type) {
    return NewValueVar(this, FReportPage, FValueLevel, QString::fromLatin1(Name), Type);
  };
  DSNameVar = var("DSNameVar", dtypeString);
  UpdLevelVar = var("UpdLevelVar", dtypeString);
  CreateVarsVar = var("CreateVarsVar", dtypeBoolean);
  dsFieldNameVar = var("dsFieldNameVar", dtypeString);
  dsVarNameVar = var("dsVarNameVar", dtypeString);
  dsVarUsedVar = var("dsVarUsedVar", dtypeBoolean);
  TotalNameVar = var("TotalNameVar", dtypeString);
  TotalLevelVar = var("TotalLevelVar", dtypeString);
  TotalVarNameVar = var("TotalVarNameVar", dtypeString);
  TotalUsedVar = var("TotalUsedVar", dtypeBoolean);
  TotalLevelMatchVar = var("TotalLevelMatchVar", dtypeBoolean);
  ExprNameVar = var("ExprNameVar", dtypeString);
  ExprLevelVar = var("ExprLevelVar", dtypeString);
  ExprEventVar = var("ExprEventVar", dtypeString);
  ExprTypeVar = var("ExprTypeVar", dtypeString);
  ExprUsedVar = var("ExprUsedVar", dtypeBoolean);
  DBNameVar = var("DBNameVar", dtypeString);
  DBDataSourceVar = var("DBDataSourceVar", dtypeString);
  DBDataFieldVar = var("DBDataFieldVar", dtypeString);
  DBLevelVar = var("DBLevelVar", dtypeString);
  DBUsedVar = var("DBUsedVar", dtypeBoolean);
  DBLevelMatchVar = var("DBLevelMatchVar", dtypeBoolean);

  // Main bands.
  const TReportHead h = NewReportHead(this, FReportPage, 28);
  TJexBand* pageHead = h.PageHead;
  auto* detail = NewBand<TJexBand>(this, FReportPage, QStringLiteral("DetailBand"), 60, nullptr);
  FReportPage->SetDetail(detail);
  auto* pageFoot =
      NewBand<TJexBand>(this, FReportPage, QStringLiteral("PageFooterBand"), 5, nullptr);
  // The page footer is kept but hidden.
  pageFoot->SetVisible(false);
  FReportPage->SetPageFoot(pageFoot);
  auto* foot = NewBand<TJexBand>(this, FReportPage, QStringLiteral("ReportFooterBand"), 4, nullptr);
  FReportPage->SetFoot(foot);

  // Page header: page number, title, date and time.
  TJexPageVar* pageNumber = h.PageNumber;
  TJexDateTimeVar* now = h.Now;
  VarText(this, pageHead, pageNumber, 4, 4, 120)
      ->DataFormat()
      ->SetDisplayFormat(QStringLiteral("Page ##0"));
  FixedText(this, pageHead, QStringLiteral("Data Control Center Report"), 200, 4, 320, laCenter, 12,
            BoldItalic, 18);
  VarText(this, pageHead, now, 520, 4, 196, laRight)
      ->DataFormat()
      ->SetDisplayFormat(QStringLiteral("dd-mmm-yyyy  hh:mm AMPM"));

  // Detail, once: where the page lives.
  const std::pair<const char*, TJexTextLabel**> names[] = {
      {"Form Name", &FlbForm}, {"ReportName", &FlbRep}, {"Report Page Name", &FlbPage}};
  int y = 4;
  // Each caption row stores its value label through the pointer in names. The value reads
  // "Unknown" until Prepare sets it, and it keeps that text when Prepare has no page, no report or
  // no owning form. Rows are 18 apart, starting at y = 4.
  for (const auto& [caption, label] : names) {
    FixedText(this, detail, QString::fromLatin1(caption), 4, y, 130);
    *label = FixedText(this, detail, QStringLiteral("Unknown"), 140, y, 400, laLeft, 11,
                       platform::TFontStyles{});
    y += 18;
  }

  // Data-source guides: a row per guide, its automatic variables, then the fields without one.
  TJexBand* guides =
      NewTitle(QStringLiteral("GuidesTitle"), QStringLiteral("Data Source Guides"), 0);
  // The guide band walks pg->DataSourceList() with its own cursor, dsgSpot, so the nested variable
  // list can reuse DataSpot without disturbing it.
  FGuideBand = NewBand<TJexSubDataBand>(this, FReportPage, QStringLiteral("GuideBand"), 22, guides);
  FGuideBand->SetBorderType(btSmall);
  FGuideBand->OnDataStart = platform::TNotifyEvent(this, &TJEXVREPForm::GuideDataStart);
  FGuideBand->OnDataSkip = platform::TNotifyEvent(this, &TJEXVREPForm::GuideDataSkip);
  FGuideBand->OnAfterDataSkip = TJexBandAfterSkipEvent(this, &TJEXVREPForm::GuideAfterDataSkip);
  TJexTextLabel* autoCreate =
      FixedText(this, FGuideBand, QStringLiteral("AutoCreate"), 4, 3, 80, laCenter, 11, BoldItalic);
  autoCreate->SetColor(platform::clYellow);
  autoCreate->SetTransparent(false);
  // The yellow AutoCreate flag prints only for a guide that creates its variables.
  autoCreate->LabelPrintWhen = [this](TJexLabel*, bool& Result) {
    Result = CreateVarsVar->AsBoolean();
  };
  FixedText(this, FGuideBand, QStringLiteral("DataSource Name"), 90, 3, 110);
  SetLabelFont(VarText(this, FGuideBand, DSNameVar, 204, 3, 250), 11, Bold, platform::clBlack);
  FixedText(this, FGuideBand, QStringLiteral("Update Level"), 458, 3, 90);
  SetLabelFont(VarText(this, FGuideBand, UpdLevelVar, 552, 3, 164), 11, Bold, platform::clBlack);

  // The list hangs under the guide band, so it runs again for each guide. Each time it reads the
  // dsgvarlist that GuideAfterDataSkip has just filled.
  NewList(
      QStringLiteral("GuideVars"), FGuideBand,
      {{"Used", 30, 40, dsVarUsedVar, true},
       {"Field Name", 80, 200, dsFieldNameVar, false},
       {"Variable Name", 290, 250, dsVarNameVar, false}},
      [this] { return static_cast<int>(dsgvarlist.size()); },
      [this](int i) {
        // A null entry gives a row with an empty field and name, marked not used.
        TJexDBVar* v = dsgvarlist[static_cast<size_t>(i)].Get();
        dsFieldNameVar->SetAsString(v ? v->DataField() : QString());
        dsVarNameVar->SetAsString(v ? v->Name() : QString());
        // A variable counts as used only when there is a page and the page reports it as used.
        const bool used = v && pg && pg->VarUsed(v);
        dsVarUsedVar->SetAsBoolean(used);
        if (v)
          if (const int at = UnusedFieldList->IndexOf(v->DataField()); at >= 0)
            UnusedFieldList->Delete(at);
        return used;
      });

  auto* unusedBand =
      NewBand<TJexSubBand>(this, FReportPage, QStringLiteral("UnusedBand"), 40, FGuideBand);
  unusedBand->SetStretch(true);
  // The fields without a variable are listed only for a guide that does not create variables.
  unusedBand->OnPrintWhen = [this](TJexBand*, bool& Result) {
    Result = !CreateVarsVar->AsBoolean();
  };
  // The fields that no automatic variable covers, separated by three blanks.
  unusedBand->OnBeforePrint = [this](TJexBand*) {
    // Example: if the list holds Name and City, the comma text "Name,City" is shown as "Name
    // City".
    FlbUnused->SetCaption(
        UnusedFieldList->CommaText().replace(QLatin1Char(','), QStringLiteral("   ")));
  };
  FixedText(this, unusedBand, QStringLiteral("Fields Not defined as RYX Vars:"), 30, 2, 300,
            laLeft);
  FlbUnused =
      FixedText(this, unusedBand, QString(), 30, 20, 686, laLeft, 11, platform::TFontStyles{});
  FlbUnused->SetBorderType(btSmall);
  FlbUnused->SetWrapText(true);
  // The label wraps and stretches, together with the stretching band, so that a long field list
  // grows downward instead of being cut off.
  FlbUnused->SetStretch(true);
  FlbUnused->SetWrapHeightPercent(90);
  FlbUnused->SetAlignVertical(laTop);

  // Total, expression and database variables.
  NewList(
      QStringLiteral("Totals"),
      NewTitle(QStringLiteral("TotalsTitle"), QStringLiteral("Total Variables"), 1),
      {{"Used", 4, 40, TotalUsedVar, true},
       {"TotaLVar Name", 50, 160, TotalNameVar, false},
       {"Target Var Name", 214, 160, TotalVarNameVar, false},
       {"Update Level", 378, 160, TotalLevelVar, false},
       {"Levels Match?", 580, 100, TotalLevelMatchVar, true}},
      [this] { return totallist ? static_cast<int>(totallist->size()) : 0; },
      [this](int i) {
        // The item lists hold pointers, and the Count closure has already bounded i. When the list
        // pointer is null, Count returns 0, so this closure is never called.
        const TTotalItem& item = *(*totallist)[static_cast<size_t>(i)];
        TotalNameVar->SetAsString(item.TotalName);
        TotalLevelVar->SetAsString(item.TotalLevelName);
        TotalVarNameVar->SetAsString(item.TotalVarName);
        TotalUsedVar->SetAsBoolean(item.Used);
        TotalLevelMatchVar->SetAsBoolean(item.LevelMatch);
        return item.Used;
      });
  NewList(
      QStringLiteral("Expr"),
      NewTitle(QStringLiteral("ExprTitle"), QStringLiteral("Expression Variables"), 2),
      {{"Used", 4, 40, ExprUsedVar, true},
       {"Variable Name", 50, 160, ExprNameVar, false},
       {"Type", 214, 80, ExprTypeVar, false},
       {"Update Level", 298, 160, ExprLevelVar, false},
       {"Event", 462, 250, ExprEventVar, false}},
      [this] { return exprList ? static_cast<int>(exprList->size()) : 0; },
      [this](int i) {
        const TExprItem& item = *(*exprList)[static_cast<size_t>(i)];
        ExprNameVar->SetAsString(item.ExprName);
        ExprLevelVar->SetAsString(item.ExprLevelName);
        ExprEventVar->SetAsString(item.ExprEventName);
        ExprTypeVar->SetAsString(item.ExprTypeName);
        ExprUsedVar->SetAsBoolean(item.Used);
        return item.Used;
      });
  NewList(
      QStringLiteral("DB"),
      NewTitle(QStringLiteral("DBTitle"), QStringLiteral("Database Variables"), 3),
      {{"Used", 4, 40, DBUsedVar, true},
       {"Variable Name", 50, 140, DBNameVar, false},
       {"DataSource", 194, 130, DBDataSourceVar, false},
       {"DataField", 328, 130, DBDataFieldVar, false},
       {"Update Level", 462, 130, DBLevelVar, false},
       {"Levels Match?", 620, 96, DBLevelMatchVar, true}},
      [this] { return dblist ? static_cast<int>(dblist->size()) : 0; },
      [this](int i) {
        const TDBItem& item = *(*dblist)[static_cast<size_t>(i)];
        DBNameVar->SetAsString(item.DBName);
        DBDataSourceVar->SetAsString(item.DataSourceName);
        DBDataFieldVar->SetAsString(item.DataField);
        DBLevelVar->SetAsString(item.LevelName);
        DBUsedVar->SetAsBoolean(item.Used);
        DBLevelMatchVar->SetAsBoolean(item.LevelMatch);
        return item.Used;
      });
}

// Keeps pointers to the lists, not copies, so the lists must outlive the run. RunVReport meets
// this because it prepares and runs the report within one call. The form name is filled in only
// when the report's owner is a form.
void TJEXVREPForm::Prepare(TJexPage* Page, const TDsgItemList& DsgList,
                           const TExprItemList& ExprList, const TTotalItemList& TotalList,
                           const TDBItemList& DBList) {
  pg = Page;
  dsglist = &DsgList;
  exprList = &ExprList;
  totallist = &TotalList;
  dblist = &DBList;
  for (TJexTextLabel* title : FTitles)
    title->SetColor(platform::clMoneyGreen);
  TJexReport* report = Page ? Page->Report() : nullptr;
  if (report) {
    FlbRep->SetCaption(report->Name());
    if (auto* form = dynamic_cast<platform::TForm*>(report->Owner()))
      FlbForm->SetCaption(form->Name());
  }
  if (Page) FlbPage->SetCaption(Page->Name());
}

void TJEXVREPForm::RunReport() {
  // Both cursors are reset before each run, so running the report again starts from the first
  // guide and the first row.
  dsgSpot = 0;
  DataSpot = 0;
  FReport1->Run();
}

// ---------------------------------------------------------------------------------------------
// The guide section

void TJEXVREPForm::GuideDataStart(TObject*) {
  dsgSpot = 0;
  // With no page, or a page without guides, the guide band prints no rows. Every list nested under
  // it then stays silent too.
  FGuideBand->SetDataIsFinished(!pg || pg->DataSourceList().empty());
}

void TJEXVREPForm::GuideDataSkip(TObject*) {
  ++dsgSpot;
  if (!pg || dsgSpot >= static_cast<int>(pg->DataSourceList().size()))
    FGuideBand->SetDataIsFinished(true);
}

void TJEXVREPForm::GuideAfterDataSkip(TJexSubDataBand*) {
  // The guard stops a read past the last guide after the final skip has finished the band.
  if (!pg || dsgSpot >= static_cast<int>(pg->DataSourceList().size())) return;
  TJexDSGuide* guide = pg->DataSourceList()[static_cast<size_t>(dsgSpot)];
  // A guide whose data source or level has gone is listed as such rather than read through.
  platform::TDataSource* source = guide->DataSource();
  DSNameVar->SetAsString(source ? source->Name() : NoDataSource);
  CreateVarsVar->SetAsBoolean(guide->CreateVariables());
  UpdLevelVar->SetAsString(guide->UpdateLevel() ? guide->UpdateLevel()->Name() : NoLevel);
  std::vector<TJexDBVar*> vars;
  FillDsgVarList(guide, vars);
  // The guide's variables are copied into dsgvarlist, which the GuideVars list's Count and Fill
  // closures read.
  dsgvarlist.assign(vars.begin(), vars.end());
  // The variable rows strike their fields off; the undefined-fields line shows what is left.
  FillDsgFieldList(guide, UnusedFieldList.get());
}

// ---------------------------------------------------------------------------------------------

void RunVReport(TJexPage* Page, const TDsgItemList& DsgList, const TExprItemList& ExprList,
                const TTotalItemList& TotalList, const TDBItemList& DBList) {
  // The form is made with no owner and freed on both paths: it is freed when the run ends, and if
  // preparing or running throws, it is freed before the exception is thrown on.
  auto* form = TComponent::Create<TJEXVREPForm>(nullptr);
  try {
    form->Prepare(Page, DsgList, ExprList, TotalList, DBList);
    form->RunReport();
  } catch (...) {
    form->Free();
    throw;
  }
  form->Free();
}

} // namespace ryx
