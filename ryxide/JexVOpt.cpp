// The Data Control Center: see JexVOpt.h.
#include "ryxide/JexVOpt.h"

#include "platform/data/DataSet.h"
#include "platform/forms/WindowMessages.h"
#include "platform/graphics/Graphic.h"
#include "platform/rtl/Numbers.h"
#include "ryxcore/output/RyxUtil.h"
#include "ryxcore/report/JexUtil.h"
#include "ryxide/JEXVREP.h"
#include "ryxide/RyxideForms_p.h"
#include "ryxide/jexvhelp.h"

#include <algorithm>
#include <optional>

namespace ryx {

using namespace platform;

namespace {

using ideforms::AncestorRefusal;
using ideforms::MakeLabel;
using ideforms::MakePanel;
using ideforms::MenuItem;

// Text shown in every list and in the report wherever a guide or variable has no update level;
// LevelName answers it for a null level.
const QString FillInLevel = QStringLiteral("Fill in UpdateLevel.");

// Most automatic variables a refresh creates unasked; more are left to the user.
constexpr int MaxMissingFields = 99;
// A refresh asked for while one runs runs once more afterwards, at most this many times in a row.
constexpr int MaxRefreshRounds = 4;

// Names of the variables' data types, by ordinal.
constexpr std::array<const char*, 10> DataTypeNames = {"Unknown", "String",   "Float", "Integer",
                                                       "Boolean", "DateTime", "Blob",  "Memo",
                                                       "Graphic", "Currency"};

// Sets Flag in State for the scope, cleared on every way out.
class TStateScope {
public:
  // Sets the flag on entry. UpdateVars and RefreshLists test the flag before making a scope, so a
  // nested call sees the outer one still running.
  TStateScope(TRyxDSOptionsState& State, TRyxDSOptionsStateFlag Flag) : FState(State), FFlag(Flag) {
    FState.Include(FFlag);
  }
  // Clears the flag on every way out of the scope, including an exception thrown by the refresh or
  // update it guards.
  ~TStateScope() { FState.Exclude(FFlag); }
  // Copying is barred because a copy would clear the flag again when it dies, possibly while the
  // first scope still holds it.
  TStateScope(const TStateScope&) = delete;
  TStateScope& operator=(const TStateScope&) = delete;

private:
  TRyxDSOptionsState& FState;
  TRyxDSOptionsStateFlag FFlag;
};

// An automatic database variable of Guide: made by the design tools for the guide's data source.
TJexDBVar* AsAutoVarOf(TJexVar* Var, const TJexDSGuide* Guide) {
  // All three tests must pass: a database variable, with the automatic id, bound to the guide's
  // own data source. An automatic variable of another source answers null. Guide is dereferenced
  // only when the first two tests pass, so a null Guide is safe only for lists holding no
  // automatic database variables.
  auto* DBVar = dynamic_cast<TJexDBVar*>(Var);
  if (DBVar == nullptr || DBVar->Id() != vidAutoDataVar ||
      DBVar->DataSource() != Guide->DataSource())
    return nullptr;
  return DBVar;
}

// Adds the field names of the guide's data set to List, when the guide, its data source and the
// data set are there. False when listing them failed part way: List then holds those listed so
// far, which must not decide which variables go.
bool AddFieldNames(TJexDSGuide* Guide, TStrings* List) {
  // A missing guide, data source or data set counts as complete with no names, and List is left
  // untouched. Only std::exception is caught; anything else thrown by GetFieldNames goes on to the
  // caller.
  if (!Guide || !Guide->DataSource() || !Guide->DataSource()->DataSet()) return true;
  try {
    Guide->DataSource()->DataSet()->GetFieldNames(List);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

// The field names of the guide's data set; false when they are incomplete (see AddFieldNames).
bool ListFieldNames(TJexDSGuide* Guide, QStringList& Names) {
  // A fresh string list each call means Names is always replaced, never appended to. On failure it
  // holds the partial list, and the false result tells callers not to delete by it.
  TStringList list;
  const bool complete = AddFieldNames(Guide, &list);
  Names = list.ToStringList();
  return complete;
}

// The full name under which the page lists Guide's data source; empty when it is not listed.
QString FullNameOf(TJexPage* Page, TJexDSGuide* Guide) {
  // FullDSList and FullDSNames are read as parallel lists: the source's position in the first
  // picks its name from the second. The null test comes after the search because a null source
  // could match a null entry. The index test covers a names list shorter than the source list.
  const auto& sources = Page->FullDSList();
  const auto at = std::find(sources.begin(), sources.end(), Guide->DataSource());
  const auto index = at - sources.begin();
  if (!Guide->DataSource() || at == sources.end() || index >= Page->FullDSNames().size()) return {};
  return Page->FullDSNames()[index];
}

// Field names are compared without case, so a variable on field "ID" covers a data-set field "Id".
bool ContainsText(const QStringList& List, const QString& S) {
  return List.contains(S, Qt::CaseInsensitive);
}

// A null level reads as the FillInLevel prompt rather than an empty cell.
QString LevelName(const TJexLevel* Level) {
  return Level ? Level->Name() : FillInLevel;
}

// The selected row texts of List, in order.
QStringList SelectedTexts(const TListBox* List) {
  // Copies the texts, so commands can create or delete variables and refresh the lists without
  // walking a list box that changes under them.
  QStringList out;
  for (int i = 0; i < List->Count(); ++i)
    if (List->Selected(i)) out << List->Items()->Strings(i);
  return out;
}

// The 12 x 12 check box of a guide row whose first cell is Cell.
TRect CheckBoxOf(const TRect& Cell) {
  // Bounds gives left, top, width and height, so for a cell whose top-left corner is (0, 17) the
  // box runs from (5, 20) to (17, 32). Drawing and the mouse hit test both use this, so clicks
  // land where the box is painted.
  return Bounds(Cell.Left + 5, Cell.Top + 3, 12, 12);
}

// A magnifying glass with a "+" (In) or a "-" on a fuchsia ground, which the button leaves
// transparent (16 x 16 px).
void DrawZoomGlyph(TBitmap& Bitmap, bool In) {
  // The glyph is painted from scratch: first the ground, then the handle, then the lens and its
  // sign on top.
  Bitmap.SetSize(16, 16);
  TCanvas* c = Bitmap.Canvas();
  // The fuchsia fill covers the whole 16 x 16 square so that only the glass shows once the ground
  // is made transparent.
  c->Brush()->SetColor(clFuchsia);
  c->FillRect(Rect(0, 0, 16, 16));
  c->Pen()->SetColor(clBlack);
  // The thick handle is drawn before the lens so the white ellipse covers its inner end.
  c->Pen()->SetWidth(3);
  c->MoveTo(10, 10);
  c->LineTo(15, 15);
  c->Pen()->SetWidth(1);
  c->Brush()->SetColor(clWhite);
  // The white lens spans 1..12 on both axes, so the plus and minus strokes at 4..9 lie inside it.
  c->Ellipse(1, 1, 12, 12);
  // The horizontal bar alone draws the minus.
  c->MoveTo(4, 6);
  c->LineTo(9, 6);
  // Only the zoom-in glyph gets the vertical bar that turns the minus into a plus.
  if (In) {
    c->MoveTo(6, 4);
    c->LineTo(6, 9);
  }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Unit routines

void FillDsgFieldList(TJexDSGuide* Guide, TStrings* List) {
  // AddFieldNames only appends, so the list is emptied first.
  List->Clear();
  // A data set that cannot list its fields counts as having those listed so far.
  AddFieldNames(Guide, List);
}

// The list is emptied first. Without a guide, data source or page it stays empty; otherwise every
// variable of the page is tested with AsAutoVarOf, in the page's order.
void FillDsgVarList(TJexDSGuide* Guide, std::vector<TJexDBVar*>& List) {
  List.clear();
  if (Guide == nullptr || Guide->DataSource() == nullptr || Guide->Page() == nullptr) return;
  for (TJexVar* Var : Guide->Page()->VarList())
    if (TJexDBVar* DBVar = AsAutoVarOf(Var, Guide)) List.push_back(DBVar);
}

// ---------------------------------------------------------------------------------------------
// Model

TJexDSVariableOptions::TJexDSVariableOptions(TComponent* AOwner) : TForm(AOwner) {
  SetName(ideforms::UniqueFormName(AOwner, QStringLiteral("JexDSVariableOptions")));
  // BuildWindow must run before FormCreate. FormCreate calls the zoom handlers, which set glyphs
  // on the zoom buttons and lay out the panels and button panel that BuildWindow makes.
  BuildWindow();
  FormCreate(this);
}

TJexDSVariableOptions::~TJexDSVariableOptions() = default;

// Everything else reaches the page and the designer through this manager. Until it is set,
// GetGroupPage and Designer answer null and the commands do nothing.
void TJexDSVariableOptions::SetPageManager(TJexPageManager* Value) {
  FPageManager = Value;
}

// Null when no manager is set or the manager has no page; every command tests for that first.
TJexPage* TJexDSVariableOptions::GetGroupPage() const {
  return FPageManager ? FPageManager->Page() : nullptr;
}

IDesigner* TJexDSVariableOptions::Designer() const {
  return FPageManager ? FPageManager->PageDesigner() : nullptr;
}

// Marks the form modified in the designer; without a designer nothing happens.
void TJexDSVariableOptions::Changed() {
  if (IDesigner* d = Designer()) d->Modified();
}

// A null component selects the page itself, so the designer is never left with no selection.
void TJexDSVariableOptions::SelectComponent(TComponent* Component) {
  if (IDesigner* d = Designer()) d->SelectComponent(Component ? Component : GetGroupPage());
}

// The refresh is queued as WM_USER rather than run here. RyxRefreshVarLists runs it when the
// message is handled, outside the caller that reported the change.
void TJexDSVariableOptions::ObjectChanged() {
  PostMessage(this, WM_USER);
}

// WM_USER refreshes the lists; CM_DIALOGKEY lets Escape close the window.
void TJexDSVariableOptions::Messages(TMessageMap<TJexDSVariableOptions>& M) {
  M.On(WM_USER, &TJexDSVariableOptions::RyxRefreshVarLists);
  M.On(CM_DIALOGKEY, &TJexDSVariableOptions::CMDialogKey);
}

void TJexDSVariableOptions::CMDialogKey(TMessage& Message) {
  ideforms::CloseOnEscape(this, Message);
}

void TJexDSVariableOptions::RyxRefreshVarLists(TMessage&) {
  RefreshLists();
}

// The returned vector is a snapshot. Loops that delete variables walk this copy, not the page's
// own variable list.
std::vector<TJexDBVar*> TJexDSVariableOptions::AutoVars(TJexDSGuide* Guide) const {
  std::vector<TJexDBVar*> vars;
  FillDsgVarList(Guide, vars);
  return vars;
}

// Answers the first automatic variable of Guide whose field matches FieldName without case; null
// for a null guide, no page or no match.
TJexDBVar* TJexDSVariableOptions::GetDbVar(TJexDSGuide* Guide, const QString& FieldName) const {
  TJexPage* page = GetGroupPage();
  if (!Guide || !page) return nullptr;
  for (TJexVar* var : page->VarList()) {
    TJexDBVar* v = AsAutoVarOf(var, Guide);
    if (v && v->DataField().compare(FieldName, Qt::CaseInsensitive) == 0) return v;
  }
  return nullptr;
}

// Unlike field lookups, variable names must match exactly, case included; the first match in the
// page's list wins.
TJexVar* TJexDSVariableOptions::GetVar(const QString& Name) const {
  TJexPage* page = GetGroupPage();
  if (!page) return nullptr;
  for (TJexVar* var : page->VarList())
    if (var->Name() == Name) return var;
  return nullptr;
}

// A null variable is ignored. Otherwise the variable is taken off its parent and then freed.
void TJexDSVariableOptions::DeleteVar(TJexVar* Var) {
  if (!Var) return;
  Var->SetParent(nullptr);
  Var->Free();
}

// Without a page every variable counts as unused.
bool TJexDSVariableOptions::VarUsed(TJexVar* Var) const {
  TJexPage* page = GetGroupPage();
  return page && page->VarUsed(Var);
}

TJexDSGuide* TJexDSVariableOptions::GetDataSourceGuide(const QString& FullName) const {
  TJexPage* page = GetGroupPage();
  return page ? page->GetDataSourceGuide(FullName) : nullptr;
}

// The grid always keeps at least one row (see UpdateDsgList), so row 0 can exist while FDsgList is
// empty; this test ensures the row has an item.
bool TJexDSVariableOptions::DsgOk() const {
  const int row = FDataSourceList->Row();
  return !FDsgList.empty() && row >= 0 && row < static_cast<int>(FDsgList.size());
}

// The full data-source name of the grid's current row, or empty when no valid row is selected.
QString TJexDSVariableOptions::GetFullDSName() const {
  return DsgOk() ? FDsgList[static_cast<std::size_t>(FDataSourceList->Row())]->DataSourceName
                 : QString();
}

// The guide is found again from the row's full name, so it reflects the page as it is now, not as
// it was when the list was built.
TJexDSGuide* TJexDSVariableOptions::CurrentGuide() const {
  return DsgOk() ? GetDataSourceGuide(GetFullDSName()) : nullptr;
}

// --- automatic variables ---

bool TJexDSVariableOptions::UpdateVars() {
  // A nested call during an update returns at once with true, as if the update had succeeded.
  if (FDSOptionsState.Contains(dsoUpdatingVars)) return true;
  TStateScope busy(FDSOptionsState, dsoUpdatingVars);
  TJexPage* page = GetGroupPage();
  // A page without guides has nothing to update, which also counts as success.
  if (!page || page->DataSourceList().empty()) return true;
  const std::vector<TJexDSGuide*> guides = page->DataSourceList();
  // Only fields without a variable count: a guide whose stale variables outnumber its fields
  // must not hide what another guide lacks.
  int missing = 0;
  for (TJexDSGuide* guide : guides) {
    // Guides that do not create variables add nothing to the count and are not switched off below.
    if (!guide->CreateVariables()) continue;
    QStringList fields;
    ListFieldNames(guide, fields);
    // Example: guide A has 120 fields and 130 stale variables, so it adds 0; guide B has 10 fields
    // and none, so it adds 10. The total of 10 lets every guide update.
    missing +=
        std::max(0, static_cast<int>(fields.size()) - static_cast<int>(AutoVars(guide).size()));
  }
  // Exactly 99 missing fields still updates; 100 or more stops the update. Every guide then goes
  // through UpdateDSG, including those not creating variables, so stale variables are removed and
  // levels are kept in line.
  if (missing <= MaxMissingFields) {
    for (TJexDSGuide* guide : guides)
      UpdateDSG(guide);
    return true;
  }
  // Over the limit no guide is updated. The user is told how many fields lack a variable.
  FormApplication()->MessageBox(QStringLiteral("There is %1 fields.  You must manually create "
                                               "the db Variables when > 99.")
                                    .arg(missing));
  // Each guide still creating variables whose field count differs from its variable count has
  // creation switched off, so later updates do not hit the limit again.
  for (TJexDSGuide* guide : guides) {
    if (!guide->CreateVariables()) continue;
    QStringList fields;
    ListFieldNames(guide, fields);
    if (fields.size() != static_cast<qsizetype>(AutoVars(guide).size()))
      guide->SetCreateVariables(false);
  }
  // The window opens so the user can define the variables; the false result reports that nothing
  // was created.
  ShowAtLimit();
  return false;
}

// When the window is already visible, the lists are refreshed instead so they show the guides just
// switched off.
void TJexDSVariableOptions::ShowAtLimit() {
  // A window already on the screen cannot become modal: it only shows the new state.
  if (Showing()) {
    RefreshLists();
    return;
  }
  ShowModal();
}

// The work runs in three passes: remove variables whose field has gone, add variables for fields
// that lack one, then bring every variable's automatic flag and update level in line with the
// guide.
void TJexDSVariableOptions::UpdateDSG(TJexDSGuide* Guide) {
  if (!Guide) return;
  bool changed = false;
  QStringList fields;
  const bool complete = ListFieldNames(Guide, fields);
  // Fields that could not all be listed decide nothing: a variable goes only when its field is
  // known to be gone.
  if (complete && !fields.isEmpty()) {
    for (TJexDBVar* var : AutoVars(Guide)) {
      if (ContainsText(fields, var->DataField()) || RyxIsAncestor(var)) continue;
      DeleteVar(var);
      changed = true;
    }
  }
  // Variables are added only when there are fewer of them than fields. A partial field list still
  // adds variables for the fields it did list. Example: 5 fields and 3 variables; all 5 fields are
  // visited and GetDbVar skips the 3 already covered.
  if (Guide->CreateVariables() && static_cast<qsizetype>(AutoVars(Guide).size()) < fields.size()) {
    for (const QString& field : fields) {
      if (GetDbVar(Guide, field)) continue;
      AddDbVar(Guide, field);
      changed = true;
    }
  }
  // AutoVars is asked again so the variables just added are included.
  for (TJexDBVar* var : AutoVars(Guide)) {
    if (var->AutoVar() != Guide->CreateVariables()) {
      var->SetAutoVar(Guide->CreateVariables());
      changed = true;
    }
    if (var->UpdateLevel() != Guide->UpdateLevel()) {
      var->SetUpdateLevel(Guide->UpdateLevel());
      changed = true;
    }
  }
  // Only a real change marks the form modified: opening a form must not make it dirty.
  if (changed) Changed();
}

// Does nothing for a null guide, no page, or a field that already has an automatic variable.
void TJexDSVariableOptions::AddDbVar(TJexDSGuide* Guide, const QString& FieldName) {
  TJexPage* page = GetGroupPage();
  if (!Guide || !page || GetDbVar(Guide, FieldName)) return;
  TDataSet* dataSet = Guide->DataSource() ? Guide->DataSource()->DataSet() : nullptr;
  // The name is built from the lowercased data-set name, the field name and "Var": data set
  // "Orders" and field "Amount" give "ordersAmountVar". Without a data set only field and suffix
  // remain. JexAutoSetComponentName receives this as the base.
  const QString base =
      (dataSet ? dataSet->Name().toLower() : QString()) + FieldName + QStringLiteral("Var");
  // The variable is owned by the page's owner but parented to the page, which puts it in the
  // page's variable list.
  auto* var = TComponent::Create<TJexDBVar>(page->Owner());
  JexAutoSetComponentName(var, base, false);
  var->SetParent(page);
  var->SetAutoVar(Guide->CreateVariables());
  // This id is what AsAutoVarOf and UpdateDBVarList use to tell automatic variables from manual
  // ones.
  var->SetId(vidAutoDataVar);
  var->SetDataSource(Guide->DataSource());
  var->SetDataField(FieldName);
  var->SetUpdateLevel(Guide->UpdateLevel());
}

// --- lists ---

void TJexDSVariableOptions::RefreshLists() {
  // A refresh asked for while one runs only sets FRefreshAgain. The running refresh sees the flag
  // after its round and goes again.
  if (FDSOptionsState.Contains(dsoRefreshLists)) {
    // Messages let through below may ask again: that request runs once this refresh is done.
    FRefreshAgain = true;
    return;
  }
  // Example: a refresh asked for during round 0's message processing makes round 1 run. After
  // MaxRefreshRounds rounds the loop stops even if another was asked for.
  for (int round = 0; round < MaxRefreshRounds; ++round) {
    FRefreshAgain = false;
    {
      TStateScope busy(FDSOptionsState, dsoRefreshLists);
      // UpdateDsgList must come first: UpdateCFList reads the current guide through FDsgList and
      // the grid row.
      if (GetGroupPage()) {
        UpdateDsgList();
        UpdateCFList();
        UpdateDBVarList();
        UpdateExprList();
        UpdateTotalList();
      }
      // Messages are processed while the busy flag is still set, so refresh requests they trigger
      // are caught by the test above and run as a further round.
      FormApplication()->ProcessMessages();
    }
    // The busy scope has ended here, so a further round can set the flag again.
    if (!FRefreshAgain) break;
  }
}

// The item list and the grid are rebuilt together. Guides whose source has no full name on the
// page are left out, so grid rows can be fewer than the page's guides.
void TJexDSVariableOptions::UpdateDsgList() {
  FDsgList.clear();
  if (TJexPage* page = GetGroupPage()) {
    for (TJexDSGuide* guide : page->DataSourceList()) {
      QString name = FullNameOf(page, guide);
      if (name.isEmpty()) continue;
      auto item = std::make_unique<TDsgItem>();
      item->CreateVariables = guide->CreateVariables();
      item->DataSourceName = std::move(name);
      item->UpdateLevelName = LevelName(guide->UpdateLevel());
      FDsgList.push_back(std::move(item));
    }
  }
  const int count = static_cast<int>(FDsgList.size());
  // The grid cannot have zero rows, so an empty list keeps one row, and its cells are blanked
  // below.
  FDataSourceList->SetRowCount(std::max(1, count));
  for (int row = 0; row < count; ++row) {
    // Column 0 holds only a space; DataSourceListDrawCell paints the check box there from the
    // item.
    FDataSourceList->SetCells(0, row, QStringLiteral(" "));
    FDataSourceList->SetCells(1, row, FDsgList[static_cast<std::size_t>(row)]->DataSourceName);
    FDataSourceList->SetCells(2, row, FDsgList[static_cast<std::size_t>(row)]->UpdateLevelName);
  }
  if (count == 0)
    for (int col = 0; col < 3; ++col)
      FDataSourceList->SetCells(col, 0, {});
  // The layout runs again because the header labels are placed differently when the list is empty.
  FormResize(this);
  FDataSourceList->Invalidate();
}

// Fclist shows the fields covered by the current guide's automatic variables, and Fflist the
// data-set fields not covered, compared without case. Both are emptied first, so without a guide
// or data source both stay empty.
void TJexDSVariableOptions::UpdateCFList() {
  Fclist->Items()->Clear();
  Fflist->Items()->Clear();
  TJexDSGuide* guide = CurrentGuide();
  if (!guide || !guide->DataSource()) return;
  QStringList defined;
  for (TJexDBVar* var : AutoVars(guide))
    defined << var->DataField();
  for (const QString& field : defined)
    Fclist->Items()->Add(field);
  QStringList fields;
  ListFieldNames(guide, fields);
  for (const QString& field : fields)
    if (!ContainsText(defined, field)) Fflist->Items()->Add(field);
}

// Only manual database variables are listed: those with the automatic id, or with the automatic
// flag set, are left out. Unset source and field read as prompts.
void TJexDSVariableOptions::UpdateDBVarList() {
  FDBList.clear();
  FDBVarList->Items()->Clear();
  TJexPage* page = GetGroupPage();
  if (!page) return;
  for (TJexVar* var : page->VarList()) {
    auto* v = dynamic_cast<TJexDBVar*>(var);
    if (!v || v->Id() == vidAutoDataVar || v->AutoVar()) continue;
    auto item = std::make_unique<TDBItem>();
    item->DBName = v->Name();
    TDataSource* source = v->DataSource();
    item->DataSourceName = source ? source->Name() : QStringLiteral("Fill in DataSource.");
    item->DataField = v->DataField().isEmpty() ? QStringLiteral("Fill in Field.") : v->DataField();
    item->LevelName = LevelName(v->UpdateLevel());
    item->Used = page->VarUsed(v);
    // The level test runs only when the variable has a level and a source, and the source's name
    // finds a guide. Otherwise LevelMatch keeps the item's own starting value.
    if (v->UpdateLevel() && source)
      if (TJexDSGuide* guide = page->GetDataSourceGuide(source->Name()))
        item->LevelMatch = guide->UpdateLevel() == v->UpdateLevel();
    FDBVarList->Items()->Add(item->DBName);
    FDBList.push_back(std::move(item));
  }
}

// Only variables with the expression id are listed, in the page's order.
void TJexDSVariableOptions::UpdateExprList() {
  FExprList.clear();
  FExprVarList->Items()->Clear();
  TJexPage* page = GetGroupPage();
  if (!page) return;
  for (TJexVar* var : page->VarList()) {
    if (var->Id() != vidExprVar) continue;
    auto item = std::make_unique<TExprItem>();
    item->ExprName = var->Name();
    item->ExprLevelName = LevelName(var->UpdateLevel());
    item->ExprEventName = RyxGetMethodValue(var, QStringLiteral("OnGetData"), Designer());
    if (item->ExprEventName.isEmpty())
      item->ExprEventName = QStringLiteral("Fill in OnGetData event.");
    // The data type's ordinal picks its name from DataTypeNames; an ordinal past its end gives an
    // empty type cell.
    const auto type = static_cast<std::size_t>(var->DataType());
    item->ExprTypeName =
        type < DataTypeNames.size() ? QString::fromLatin1(DataTypeNames[type]) : QString();
    item->Used = page->VarUsed(var);
    FExprVarList->Items()->Add(item->ExprName);
    FExprList.push_back(std::move(item));
  }
}

// Every total variable of the page is listed, with its level, the variable it totals and its use
// mark.
void TJexDSVariableOptions::UpdateTotalList() {
  FTotalList.clear();
  FTotalVarList->Items()->Clear();
  TJexPage* page = GetGroupPage();
  if (!page) return;
  for (TJexTotalvar* total : page->TotalVars()) {
    auto item = std::make_unique<TTotalItem>();
    item->TotalName = total->Name();
    item->TotalLevelName = LevelName(total->UpdateLevel());
    TJexVar* of = total->Variable();
    item->TotalVarName = of ? of->Name() : QStringLiteral("Fill in Variable.");
    item->Used = page->VarUsed(total);
    // A mismatch needs both levels set and different. Example: the total updates on level Group1
    // and its variable on Detail, so the row shows "* Group1" in red. A total without a variable,
    // or without levels, counts as matching.
    item->LevelMatch = !(of && total->UpdateLevel() && of->UpdateLevel() &&
                         total->UpdateLevel() != of->UpdateLevel());
    FTotalVarList->Items()->Add(item->TotalName);
    FTotalList.push_back(std::move(item));
  }
}

// --- commands ---

TJexVar* TJexDSVariableOptions::RowVar(TListBox* List, const QString& Text) const {
  return List == Fclist ? GetDbVar(CurrentGuide(), Text) : GetVar(Text);
}

// The question is asked only when at least one variable is used. An empty vector, or one with only
// unused variables, answers true without asking.
bool TJexDSVariableOptions::ConfirmUsedDelete(const std::vector<TJexVar*>& Vars) const {
  const bool used =
      std::any_of(Vars.begin(), Vars.end(), [this](TJexVar* v) { return VarUsed(v); });
  return !used ||
         FormApplication()->MessageBox(
             QStringLiteral("Some of the selected variables are used in the report.  Delete them?"),
             QStringLiteral("Confirm Delete?"), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// Selects every row from From to the end, makes the last one current, and calls Click so the
// list's OnClick selects the component in the designer. A From below 0 is clamped to 0.
void TJexDSVariableOptions::SelectNewRows(TListBox* List, int From) {
  const int count = List->Count();
  if (count == 0) return;
  List->ClearSelection();
  for (int i = std::max(0, From); i < count; ++i)
    List->SetSelected(i, true);
  List->SetItemIndex(count - 1);
  List->Click();
}

// Tags 1 to dtypeCurrency match the menu items' tags, one for each type from String to Currency;
// other tags, and a missing page, do nothing.
void TJexDSVariableOptions::AddExprVar(int Tag) {
  TJexPage* page = GetGroupPage();
  if (!page || Tag < 1 || Tag > static_cast<int>(dtypeCurrency)) return;
  auto* var = TComponent::Create<TJexExprVar>(page->Owner());
  JexAutoSetComponentName(var, QStringLiteral("ExprVar"), false);
  var->SetParent(page);
  var->SetId(vidExprVar);
  // A new expression variable takes the detail band's update level, or none without a detail band.
  var->SetUpdateLevel(page->Detail() ? page->Detail()->Updatelevel() : nullptr);
  var->SetDataType(static_cast<TJexDataTypes>(Tag));
  Changed();
  RefreshLists();
  // After the refresh the last row of the expression list is selected as the new variable.
  SelectNewRows(FExprVarList, FExprVarList->Count() - 1);
}

// The total list's count before adding marks where the new rows start, so only those are selected
// afterwards.
void TJexDSVariableOptions::AddTotal(TListBox* Source) {
  TJexPage* page = GetGroupPage();
  if (!page || !Source || Source->SelCount() == 0) return;
  const int first = FTotalVarList->Count();
  const QStringList texts = SelectedTexts(Source);
  for (const QString& text : texts) {
    // Rows whose variable cannot be found are skipped.
    TJexVar* var = RowVar(Source, text);
    if (!var) continue;
    auto* dbVar = dynamic_cast<TJexDBVar*>(var);
    auto* total = TComponent::Create<TJexTotalvar>(page->Owner());
    JexAutoSetComponentName(
        total, QStringLiteral("TotalOf") + (dbVar ? dbVar->DataField() : var->Name()), false);
    total->SetParent(page);
    // The total takes its variable's update level, so it starts with matching levels.
    total->SetUpdateLevel(var->UpdateLevel());
    total->SetVariable(var);
  }
  Changed();
  RefreshLists();
  if (FTotalVarList->Count() > first) SelectNewRows(FTotalVarList, first);
}

// Builds manual database variables from field names dropped from Fclist or Fflist. They get
// neither the automatic id nor the flag, so they appear in the database list, not among the
// guide's automatic variables.
void TJexDSVariableOptions::AddManualDBVar(TListBox* Source) {
  TJexPage* page = GetGroupPage();
  TJexDSGuide* guide = CurrentGuide();
  if (!page || !guide || !Source || Source->SelCount() == 0) return;
  const int first = FDBVarList->Count();
  for (const QString& field : SelectedTexts(Source)) {
    // Empty row texts create nothing.
    if (field.isEmpty()) continue;
    auto* var = TComponent::Create<TJexDBVar>(page->Owner());
    JexAutoSetComponentName(var, QStringLiteral("DB") + field, false);
    var->SetParent(page);
    var->SetDataSource(guide->DataSource());
    var->SetUpdateLevel(guide->UpdateLevel());
    var->SetDataField(field);
  }
  Changed();
  RefreshLists();
  if (FDBVarList->Count() > first) SelectNewRows(FDBVarList, first);
}

// The new variable has no source or field yet; the database list shows the "Fill in" prompts until
// they are set.
void TJexDSVariableOptions::AddEmptyDBVar() {
  TJexPage* page = GetGroupPage();
  if (!page) return;
  auto* var = TComponent::Create<TJexDBVar>(page->Owner());
  JexAutoSetComponentName(var, QStringLiteral("DB"), false);
  var->SetParent(page);
  var->SetUpdateLevel(page->Detail() ? page->Detail()->Updatelevel() : nullptr);
  Changed();
  RefreshLists();
}

// Defines automatic variables for the selected available fields. A guide from an ancestor form is
// refused, and fields that already have a variable are skipped by AddDbVar.
void TJexDSVariableOptions::FListDefine() {
  TJexDSGuide* guide = CurrentGuide();
  if (!guide) return;
  if (RyxIsAncestor(guide)) {
    FormApplication()->ShowMessage(QStringLiteral(
        "Selection contains a component introduced in an ancestor form.  Define fields there."));
    return;
  }
  for (const QString& field : SelectedTexts(Fflist))
    AddDbVar(guide, field);
  RefreshLists();
  Changed();
}

// Removes the automatic variables of the selected defined fields. An ancestor guide is refused
// before anything is collected, and the user confirms before any used variable goes.
void TJexDSVariableOptions::CListDelete() {
  TJexDSGuide* guide = CurrentGuide();
  if (!guide) return;
  if (RyxIsAncestor(guide)) {
    FormApplication()->ShowMessage(AncestorRefusal());
    return;
  }
  std::vector<TJexVar*> vars;
  for (const QString& field : SelectedTexts(Fclist))
    if (TJexDBVar* var = GetDbVar(guide, field)) vars.push_back(var);
  if (!ConfirmUsedDelete(vars)) return;
  // The designer selection moves to the page before the variables are freed.
  SelectComponent(nullptr);
  for (TJexVar* var : vars)
    DeleteVar(var);
  RefreshLists();
  Changed();
}

// The variables are collected first and confirmed as one group. Those from an ancestor form are
// then kept, and the refusal message comes after the lists show the result.
void TJexDSVariableOptions::DeleteETList(TListBox* List) {
  if (!List) return;
  std::vector<TJexVar*> vars;
  for (const QString& text : SelectedTexts(List))
    if (TJexVar* var = GetVar(text)) vars.push_back(var);
  if (!ConfirmUsedDelete(vars)) return;
  SelectComponent(nullptr);
  bool kept = false;
  for (TJexVar* var : vars) {
    if (RyxIsAncestor(var)) {
      kept = true;
      continue;
    }
    DeleteVar(var);
  }
  RefreshLists();
  Changed();
  if (kept) FormApplication()->ShowMessage(AncestorRefusal());
}

// Each row is selected exactly when its variable is not used, so any earlier selection is
// replaced.
void TJexDSVariableOptions::SelectUnused(TListBox* List) {
  if (!List) return;
  for (int i = 0; i < List->Count(); ++i)
    List->SetSelected(i, !VarUsed(RowVar(List, List->Items()->Strings(i))));
}

// Toggles the guide of a grid row; rows out of range, a guide that cannot be found and ancestor
// guides are ignored.
void TJexDSVariableOptions::SwitchCreateVariables(int Row) {
  if (Row < 0 || Row >= static_cast<int>(FDsgList.size())) return;
  TJexDSGuide* guide = GetDataSourceGuide(FDsgList[static_cast<std::size_t>(Row)]->DataSourceName);
  if (!guide || RyxIsAncestor(guide)) return;
  guide->SetCreateVariables(!guide->CreateVariables());
  // The row's item takes the new value so the check box draws right before any full refresh.
  FDsgList[static_cast<std::size_t>(Row)]->CreateVariables = guide->CreateVariables();
  Changed();
  // Only the guide's variables and the field lists are refreshed; the other lists stay as they
  // were.
  UpdateDSG(guide);
  UpdateCFList();
  FDataSourceList->Invalidate();
}

namespace {

// Takes Guide off its page and frees it; its data source gets no guide again.
void DropGuide(TJexPage* Page, TJexDSGuide* Guide) {
  // The full name has to be read before the guide is freed. It is added to NoDsgList only once,
  // compared without case.
  const QString name = FullNameOf(Page, Guide);
  if (!name.isEmpty() && !Page->NoDsgList().contains(name, Qt::CaseInsensitive))
    Page->NoDsgList().append(name);
  Guide->SetParent(nullptr);
  Guide->Free();
}

} // namespace

// Deletes the current guide and its automatic variables. Ancestor guides are refused, and the user
// must confirm when any of the variables is used.
void TJexDSVariableOptions::DeleteDsg() {
  TJexPage* page = GetGroupPage();
  TJexDSGuide* guide = CurrentGuide();
  if (!page || !guide) return;
  if (RyxIsAncestor(guide)) {
    FormApplication()->ShowMessage(AncestorRefusal());
    return;
  }
  SelectComponent(nullptr);
  const std::vector<TJexDBVar*> vars = AutoVars(guide);
  if (std::any_of(vars.begin(), vars.end(), [this](TJexDBVar* v) { return VarUsed(v); }) &&
      FormApplication()->MessageBox(
          QStringLiteral("There are variables that are being used from this DataSource."),
          QStringLiteral("Confirm Delete?"), MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  // Variables introduced in an ancestor form stay behind when their guide goes.
  for (TJexDBVar* var : vars)
    if (!RyxIsAncestor(var)) DeleteVar(var);
  DropGuide(page, guide);
  // After the guide is gone, the page's variable list is rebuilt, automatic variables are updated,
  // and the lists are refreshed.
  page->UpdateVarList();
  UpdateVars();
  RefreshLists();
  Changed();
}

// Takes a data source off NoDsgList, with the hotkey marker stripped from the menu caption and
// names compared without case, then rebuilds the variable list so the page can give it a guide
// again.
void TJexDSVariableOptions::ReAdmitDsg(const QString& Caption) {
  TJexPage* page = GetGroupPage();
  if (!page) return;
  const QString name = StripHotkey(Caption);
  page->NoDsgList().removeIf(
      [&](const QString& s) { return s.compare(name, Qt::CaseInsensitive) == 0; });
  Changed();
  page->UpdateVarList();
  UpdateVars();
  RefreshLists();
}

// Reverts the current guide and each of its automatic variables to the ancestor form's version.
void TJexDSVariableOptions::RevertDsg() {
  TJexDSGuide* guide = CurrentGuide();
  if (!guide) return;
  RyxRevertToAncestor(guide, Designer());
  for (TJexDBVar* var : AutoVars(guide))
    RyxRevertToAncestor(var, Designer());
}

// After confirmation, every guide not from an ancestor stops creating variables and loses its
// unused non-ancestor automatic variables. Guides left with no automatic variables are then
// dropped. Example: a guide with three variables, one used, keeps that one and stays.
void TJexDSVariableOptions::Optimize() {
  TJexPage* page = GetGroupPage();
  if (!page) return;
  if (FormApplication()->MessageBox(
          QStringLiteral("This will delete any unused auto dbvars.  If you use any variables in "
                         "code, I cannot detect that.  Optimize?"),
          QStringLiteral("Confirm Optimize?"), MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  SelectComponent(nullptr);
  std::vector<TJexDSGuide*> remembered;
  const std::vector<TJexDSGuide*> guides = page->DataSourceList();
  for (TJexDSGuide* guide : guides) {
    if (!guide || RyxIsAncestor(guide)) continue;
    // Only guides handled in the first pass can be dropped in the second.
    remembered.push_back(guide);
    guide->SetCreateVariables(false);
    for (TJexDBVar* var : AutoVars(guide))
      if (!VarUsed(var) && !RyxIsAncestor(var)) DeleteVar(var);
  }
  for (TJexDSGuide* guide : remembered) {
    if (!AutoVars(guide).empty()) continue;
    // The designer selection moves to the page before each guide is freed.
    SelectComponent(nullptr);
    DropGuide(page, guide);
  }
  page->UpdateVarList();
  UpdateVars();
  RefreshLists();
  Changed();
}

// ---------------------------------------------------------------------------------------------
// Window

namespace {

// Height of every panel's header strip.
constexpr int HeaderHeight = 21;
// Height of the bottom-right panel with the legend, the buttons and the hidden glyph holders.
constexpr int ButtonPanelHeight = 64;

// Shares of the client height of the left column's four panels (data sources, expressions,
// totals, database), by zoom state: none, then each panel zoomed.
constexpr std::array<std::array<double, 4>, 5> LeftShares = {{{0.4, 0.2, 0.2, 0.2},
                                                              {0.7, 0.1, 0.1, 0.1},
                                                              {0.1, 0.7, 0.1, 0.1},
                                                              {0.1, 0.1, 0.7, 0.1},
                                                              {0.1, 0.1, 0.1, 0.7}}};

// Rounds to whole pixels; layout and column edges use it.
int RoundPx(double Value) {
  return static_cast<int>(Round(Value));
}

} // namespace

// Makes every control in code: a left column of four list panels, a right column with the two
// field lists above the button panel, and the pop-up menus. Sizes are set later by FormResize.
void TJexDSVariableOptions::BuildWindow() {
  using M = TJexDSVariableOptions;
  SetCaption(QStringLiteral("Data Control Center"));
  SetBorderIcons(platform::TBorderIcons{platform::biSystemMenu, platform::biMaximize});
  SetPosition(poScreenCenter);
  SetScaled(false);
  SetShowHint(true);
  Font()->SetName(QStringLiteral("Arial"));
  // A negative font height gives the character height in pixels, here 11.
  Font()->SetHeight(-11);

  // Zoom buttons start at the left edge of their header; FormResize moves them 20 px in from the
  // column's right edge.
  auto zoomButton = [&](TWinControl* Parent, const QString& Name, TNotifyEvent OnClick) {
    auto* b = TComponent::Create<TSpeedButton>(this);
    b->SetName(Name);
    b->SetParent(Parent);
    b->SetBounds(0, 2, 17, 17);
    b->SetCaption({});
    b->OnClick = OnClick;
    return b;
  };
  // Every list is owner-drawn with fixed row heights and multi-select, and every row is painted by
  // ListDrawItem.
  auto list = [&](TWinControl* Parent, const QString& Name, int RowHeight, bool DragSource) {
    auto* l = TComponent::Create<TListBox>(this);
    l->SetName(Name);
    l->SetParent(Parent);
    l->SetAlign(alClient);
    l->SetStyle(lbOwnerDrawFixed);
    l->SetItemHeight(RowHeight);
    l->SetMultiSelect(true);
    if (DragSource) l->SetDragMode(dmAutomatic);
    l->OnDrawItem = TDrawItemEvent(this, &M::ListDrawItem);
    return l;
  };
  // One handler serves each column; it tells the pressed button apart by comparing the sender with
  // FZoomButtons.
  const TNotifyEvent leftZoom(this, &M::DataSourceZoomClick);
  const TNotifyEvent rightZoom(this, &M::FieldZoomClick);

  // Left column: guides, expression, total and database variables.
  TPanel* ds = MakePanel(this, this, QStringLiteral("DataSourcePanel"), alNone, 0);
  TPanel* dsHead = MakePanel(this, ds, QStringLiteral("DataSourceListPanel"), alTop, HeaderHeight);
  MakeLabel(this, dsHead, QStringLiteral("AutoLabel"), QStringLiteral("Auto"), 5);
  MakeLabel(this, dsHead, QStringLiteral("DataSourceLabel"), QStringLiteral("DataSource"), 35);
  MakeLabel(this, dsHead, QStringLiteral("DSLevelLabel"), QStringLiteral("Level"), 300);
  // FZoomButtons is indexed by zoom state, and FormResize relies on this when it moves the
  // buttons.
  FZoomButtons[zDataSource] = zoomButton(dsHead, QStringLiteral("DataSourceZoom"), leftZoom);
  FDataSourceList = TComponent::Create<TStringGrid>(this);
  FDataSourceList->SetName(QStringLiteral("DataSourceList"));
  FDataSourceList->SetParent(ds);
  FDataSourceList->SetAlign(alClient);
  FDataSourceList->SetColCount(3);
  FDataSourceList->SetFixedCols(0);
  FDataSourceList->SetFixedRows(0);
  FDataSourceList->SetRowCount(1);
  // Without fixed rows and columns the first scrolling cell is (0, 0).
  FDataSourceList->SetTopRow(0);
  FDataSourceList->SetLeftCol(0);
  FDataSourceList->SetRow(0);
  FDataSourceList->SetCol(0);
  FDataSourceList->SetDefaultRowHeight(17);
  FDataSourceList->SetOptions(
      TGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRowSelect});
  // With default drawing off, DataSourceListDrawCell paints every cell, including the check box.
  FDataSourceList->SetDefaultDrawing(false);
  FDataSourceList->OnDrawCell = TDrawCellEvent(this, &M::DataSourceListDrawCell);
  // The check box is switched on mouse-up, not on click, because the hit test needs the mouse
  // position.
  FDataSourceList->OnMouseUp = TMouseEvent(this, &M::DataSourceListMouseUp);
  FDataSourceList->OnClick = TNotifyEvent(this, &M::DataSourceListClick);
  // The grid's column widths follow the panel's size (see DataSourcePanelResize).
  ds->OnResize = TNotifyEvent(this, &M::DataSourcePanelResize);

  TPanel* expr = MakePanel(this, this, QStringLiteral("ExprPanel"), alNone, 0);
  TPanel* exprHead = MakePanel(this, expr, QStringLiteral("ExprVarPanel"), alTop, HeaderHeight);
  MakeLabel(this, exprHead, QStringLiteral("ExprLabel"), QStringLiteral("Expression Variables"), 5);
  MakeLabel(this, exprHead, QStringLiteral("ExprLevelLabel"), QStringLiteral("Level"), 130);
  MakeLabel(this, exprHead, QStringLiteral("ExprEventLabel"), QStringLiteral("OnGetData Event"),
            260);
  MakeLabel(this, exprHead, QStringLiteral("ExprTypeLabel"), QStringLiteral("Type"), 400);
  FZoomButtons[zExpr] = zoomButton(exprHead, QStringLiteral("ExprZoom"), leftZoom);
  // The expression list is a drag source only; it is not among the drop targets below.
  FExprVarList = list(expr, QStringLiteral("ExprVarList"), 15, true);
  FExprVarList->OnClick = TNotifyEvent(this, &M::VarListClick);

  TPanel* total = MakePanel(this, this, QStringLiteral("totalpanel"), alNone, 0);
  TPanel* totalHead = MakePanel(this, total, QStringLiteral("TotalVarPanel"), alTop, HeaderHeight);
  MakeLabel(this, totalHead, QStringLiteral("TotalLabel"), QStringLiteral("Total Variables"), 5);
  MakeLabel(this, totalHead, QStringLiteral("totalLevelLabel"), QStringLiteral("Level"), 220);
  MakeLabel(this, totalHead, QStringLiteral("TotalVariableLabel"), QStringLiteral("Variable"), 350);
  FZoomButtons[zTotal] = zoomButton(totalHead, QStringLiteral("TotalZoom"), leftZoom);
  FTotalVarList = list(total, QStringLiteral("TotalVarList"), 15, false);
  FTotalVarList->OnClick = TNotifyEvent(this, &M::VarListClick);

  TPanel* db = MakePanel(this, this, QStringLiteral("DBVarPanel"), alNone, 0);
  TPanel* dbHead = MakePanel(this, db, QStringLiteral("Panel5"), alTop, HeaderHeight);
  MakeLabel(this, dbHead, QStringLiteral("DBLabel"), QStringLiteral("DB Variables"), 5);
  MakeLabel(this, dbHead, QStringLiteral("DBSourceLabel"), QStringLiteral("DataSource"), 130);
  MakeLabel(this, dbHead, QStringLiteral("DBFieldLabel"), QStringLiteral("Field"), 230);
  MakeLabel(this, dbHead, QStringLiteral("DBLevelLabel"), QStringLiteral("Level"), 330);
  FZoomButtons[zDBVar] = zoomButton(dbHead, QStringLiteral("DbVarZoom"), leftZoom);
  FDBVarList = list(db, QStringLiteral("DBVarList"), 15, true);
  FDBVarList->OnClick = TNotifyEvent(this, &M::VarListClick);
  // The order must match the columns of LeftShares and the zoom order zDataSource..zDBVar:
  // FormResize uses one index for the panel, its share and its zoom button.
  FLeftPanels = {ds, expr, total, db};

  // Right column: the current guide's fields without and with a variable, then the buttons.
  TPanel* fields = MakePanel(this, this, QStringLiteral("FieldsPanel"), alNone, 0);
  MakePanel(this, fields, QStringLiteral("Panel1"), alTop, HeaderHeight,
            QStringLiteral("Available Fields"));
  // The header panel is fetched by name because MakePanel's result was not kept.
  FZoomButtons[zField] =
      zoomButton(Control<TPanel>(QStringLiteral("Panel1")), QStringLiteral("FieldZoom"), rightZoom);
  Fflist = list(fields, QStringLiteral("flist"), 14, true);
  Fflist->SetColumns(2);
  Fflist->OnClick = TNotifyEvent(this, &M::flistClick);
  TPanel* vars = MakePanel(this, this, QStringLiteral("VarPanel"), alNone, 0);
  MakePanel(this, vars, QStringLiteral("Panel3"), alTop, HeaderHeight, QStringLiteral("Variables"));
  FZoomButtons[zVar] =
      zoomButton(Control<TPanel>(QStringLiteral("Panel3")), QStringLiteral("VarZoom"), rightZoom);
  Fclist = list(vars, QStringLiteral("clist"), 14, true);
  Fclist->SetColumns(2);
  Fclist->OnClick = TNotifyEvent(this, &M::clistClick);
  FRightPanels = {fields, vars};
  // These four lists accept drops; ListDragOver decides which source each one takes.
  for (TListBox* target : {Fflist, Fclist, FTotalVarList, FDBVarList}) {
    target->OnDragOver = TDragOverEvent(this, &M::ListDragOver);
    target->OnDragDrop = TDragDropEvent(this, &M::ListDragDrop);
  }

  FButtonPanel = MakePanel(this, this, QStringLiteral("ButtonPanel"), alNone, ButtonPanelHeight);
  // The legend for the marks the lists draw: "> " and green for used, "* " and red for unmatched
  // levels.
  TLabel* used = MakeLabel(this, FButtonPanel, QStringLiteral("Label1"),
                           QStringLiteral("> Used in Report"), 6, 4);
  TLabel* unmatched = MakeLabel(this, FButtonPanel, QStringLiteral("Label2"),
                                QStringLiteral("* Unmatched Levels"), 6, 19);
  for (TLabel* l : {used, unmatched}) {
    l->Font()->SetName(QStringLiteral("Arial"));
    l->Font()->SetHeight(-13);
  }
  used->Font()->SetColor(clGreen);
  unmatched->Font()->SetColor(clRed);
  const std::array<std::pair<const char*, const char*>, 4> buttons = {{{"Button1", "&Close"},
                                                                       {"Button2", "&Help"},
                                                                       {"Button3", "&Optimize"},
                                                                       {"Button4", "&Print"}}};
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    auto* b = TComponent::Create<TButton>(this);
    b->SetName(QString::fromLatin1(buttons[i].first));
    b->SetParent(FButtonPanel);
    b->SetCaption(QString::fromLatin1(buttons[i].second));
    // The four buttons sit side by side, 48 px wide, at left 1, 49, 97 and 145.
    b->SetBounds(1 + static_cast<int>(i) * 48, 36, 48, 25);
  }
  Control<TButton>(QStringLiteral("Button1"))->OnClick =
      TNotifyEvent([this](TObject*) { Close(); });
  Control<TButton>(QStringLiteral("Button3"))->OnClick =
      TNotifyEvent([this](TObject*) { Optimize(); });
  Control<TButton>(QStringLiteral("Button2"))->OnClick = TNotifyEvent([](TObject*) {
    // The help window is created with the application as owner and shown modally.
    TComponentPtr<TJexVarHelp> help{TComponent::Create<TJexVarHelp>(Application())};
    help->ShowModal();
  });
  Control<TButton>(QStringLiteral("Button4"))->OnClick = TNotifyEvent([this](TObject*) {
    // The report prints the item lists as last refreshed; they are not rebuilt first.
    if (TJexPage* page = GetGroupPage()) RunVReport(page, FDsgList, FExprList, FTotalList, FDBList);
  });

  // The two glyphs the zoom buttons copy.
  FZoomIn = zoomButton(FButtonPanel, QStringLiteral("ZOOMIN"), {});
  FZoomOut = zoomButton(FButtonPanel, QStringLiteral("ZOOMOUT"), {});
  for (auto [button, in] : {std::pair{FZoomIn, true}, std::pair{FZoomOut, false}}) {
    TBitmap glyph;
    DrawZoomGlyph(glyph, in);
    button->SetGlyph(&glyph);
    button->SetVisible(false);
  }

  // Pop-up menus.
  auto popup = [&](const QString& Name, TWinControl* Owner) {
    auto* p = TComponent::Create<TPopupMenu>(this);
    p->SetName(Name);
    p->OnPopup = TNotifyEvent(this, &M::PopupOpening);
    SetPopupMenu(Owner, p);
    return p;
  };
  auto selectAll = [](TListBox* List) {
    return TNotifyEvent([List](TObject*) { List->SelectAll(); });
  };
  FDSListPopup = popup(QStringLiteral("DSListPopup"), FDataSourceList);
  MenuItem(this, FDSListPopup->Items(), QStringLiteral("RevertDsgItem"),
           QStringLiteral("Revert to Ancestor"), TNotifyEvent([this](TObject*) { RevertDsg(); }));
  MenuItem(this, FDSListPopup->Items(), QStringLiteral("DeleteDsgItem"), QStringLiteral("Delete"),
           TNotifyEvent([this](TObject*) { DeleteDsg(); }));
  // "Add" has no handler of its own; PopupOpening fills it with one item for each name on
  // NoDsgList.
  MenuItem(this, FDSListPopup->Items(), QStringLiteral("AddDsgItem"), QStringLiteral("Add"), {});

  FExprListPopup = popup(QStringLiteral("ExprListPopup"), FExprVarList);
  TMenuItem* items = FExprListPopup->Items();
  MenuItem(this, items, QStringLiteral("ExprDelete"), QStringLiteral("&Delete"),
           TNotifyEvent([this](TObject*) { DeleteETList(FExprVarList); }));
  MenuItem(this, items, QStringLiteral("ExprUnused"), QStringLiteral("Select All &Unused"),
           TNotifyEvent([this](TObject*) { SelectUnused(FExprVarList); }));
  MenuItem(this, items, QStringLiteral("ExprSelectAll"), QStringLiteral("Se&lect All"),
           selectAll(FExprVarList));
  TMenuItem* add =
      MenuItem(this, items, QStringLiteral("ExprAdd"), QStringLiteral("&Add Expression Type"), {});
  // These names follow DataTypeNames from ordinal 1, so each item's tag i + 1 is its type's
  // ordinal.
  const std::array<const char*, 9> types = {"String", "Float", "Integer", "Boolean", "DateTime",
                                            "Blob",   "Memo",  "Graphic", "Currency"};
  for (std::size_t i = 0; i < types.size(); ++i) {
    const int tag = static_cast<int>(i) + 1;
    MenuItem(this, add, QString::fromLatin1(types[i]) + QStringLiteral("1"),
             QString::fromLatin1(types[i]), TNotifyEvent([this](TObject* Sender) {
               // The sender is the menu item, whose tag carries the type.
               AddExprVar(static_cast<TComponent*>(Sender)->Tag());
             }),
             tag);
  }

  FTotalListPopup = popup(QStringLiteral("TotalListPopup"), FTotalVarList);
  items = FTotalListPopup->Items();
  MenuItem(this, items, QStringLiteral("TotalDelete"), QStringLiteral("&Delete"),
           TNotifyEvent([this](TObject*) { DeleteETList(FTotalVarList); }));
  MenuItem(this, items, QStringLiteral("TotalSelectAllUnused"),
           QStringLiteral("Select All &Unused"),
           TNotifyEvent([this](TObject*) { SelectUnused(FTotalVarList); }));
  MenuItem(this, items, QStringLiteral("TotalSelectAll"), QStringLiteral("Se&lect All"),
           selectAll(FTotalVarList));

  FDBListPopup = popup(QStringLiteral("DBListPopup"), FDBVarList);
  items = FDBListPopup->Items();
  MenuItem(this, items, QStringLiteral("DBDelete"), QStringLiteral("&Delete"),
           TNotifyEvent([this](TObject*) { DeleteETList(FDBVarList); }));
  MenuItem(this, items, QStringLiteral("DBSelectUnused"), QStringLiteral("Select All &Unused"),
           TNotifyEvent([this](TObject*) { SelectUnused(FDBVarList); }));
  MenuItem(this, items, QStringLiteral("DBSelectAll"), QStringLiteral("Se&lect All"),
           selectAll(FDBVarList));
  MenuItem(this, items, QStringLiteral("Add1"), QStringLiteral("&Add"),
           TNotifyEvent([this](TObject*) { AddEmptyDBVar(); }));

  Fflistpopup = popup(QStringLiteral("flistpopup"), Fflist);
  MenuItem(this, Fflistpopup->Items(), QStringLiteral("flistAdd"), QStringLiteral("&Define"),
           TNotifyEvent([this](TObject*) { FListDefine(); }));
  MenuItem(this, Fflistpopup->Items(), QStringLiteral("flistSelectAll"),
           QStringLiteral("Se&lect All"), selectAll(Fflist));

  FclistPopup = popup(QStringLiteral("clistPopup"), Fclist);
  MenuItem(this, FclistPopup->Items(), QStringLiteral("Delete1"), QStringLiteral("Un&Define"),
           TNotifyEvent([this](TObject*) {
             // The designer selection moves to the page before the variables are deleted.
             SelectComponent(nullptr);
             CListDelete();
           }));
  MenuItem(this, FclistPopup->Items(), QStringLiteral("SelectAllUnused1"),
           QStringLiteral("Select All &Unused"),
           TNotifyEvent([this](TObject*) { SelectUnused(Fclist); }));
  MenuItem(this, FclistPopup->Items(), QStringLiteral("SelectAll1"), QStringLiteral("Se&lect All"),
           selectAll(Fclist));

  // Lists are filled when the window shows, not when it is built.
  OnShow = TNotifyEvent(this, &M::FormShow);
  OnResize = TNotifyEvent(this, &M::FormResize);
}

// Clears the item lists, the state flags and the zoom flags, then sizes the window: 700 x 500 on
// screens at least 800 px wide, 600 x 450 otherwise.
void TJexDSVariableOptions::FormCreate(TObject*) {
  FDsgList.clear();
  FExprList.clear();
  FTotalList.clear();
  FDBList.clear();
  FDSOptionsState = {};
  FZoomed.fill(false);
  if (Screen()->Width() >= 800) {
    SetClientWidth(700);
    SetClientHeight(500);
  } else {
    SetClientWidth(600);
    SetClientHeight(450);
  }
  // Above 96 pixels per inch the font shrinks to 7 points.
  if (Screen()->PixelsPerInch() > 96) Font()->SetSize(7);
  // Calling both zoom handlers with no sender clears every zoom flag, sets the zoom-in glyphs and
  // lays the window out.
  DataSourceZoomClick(nullptr);
  FieldZoomClick(nullptr);
}

// The first guide's fields are shown once the lists are filled.
void TJexDSVariableOptions::FormShow(TObject*) {
  RefreshLists();
  DataSourceListClick(FDataSourceList);
}

// The pressed flag toggles and every other flag in the range clears, so at most one panel per
// column is zoomed. Example: pressing an already zoomed panel unzooms the column; passing zCount
// clears them all.
void TJexDSVariableOptions::SetZoom(TZoom Pressed, TZoom First, TZoom Last) {
  for (int z = First; z <= Last; ++z)
    FZoomed[static_cast<std::size_t>(z)] = z == Pressed && !FZoomed[static_cast<std::size_t>(z)];
  UpdateZoomGlyphs();
  FormResize(this);
}

// A zoomed panel shows the zoom-out glyph and any other shows zoom-in.
void TJexDSVariableOptions::UpdateZoomGlyphs() {
  for (std::size_t z = 0; z < FZoomButtons.size(); ++z)
    FZoomButtons[z]->SetGlyph((FZoomed[z] ? FZoomOut : FZoomIn)->Glyph());
}

void TJexDSVariableOptions::DataSourceZoomClick(TObject* Sender) {
  // No sender (window set-up): every flag of the column is cleared.
  TZoom pressed = zCount;
  // A sender that is none of the column's buttons leaves pressed at zCount.
  for (int z = zDataSource; z <= zDBVar; ++z)
    if (Sender && Sender == FZoomButtons[static_cast<std::size_t>(z)]) pressed = TZoom(z);
  SetZoom(pressed, zDataSource, zDBVar);
}

void TJexDSVariableOptions::FieldZoomClick(TObject* Sender) {
  TZoom pressed = zCount;
  for (int z = zField; z <= zVar; ++z)
    if (Sender && Sender == FZoomButtons[static_cast<std::size_t>(z)]) pressed = TZoom(z);
  SetZoom(pressed, zField, zVar);
}

void TJexDSVariableOptions::FormResize(TObject*) {
  // FormResize can run before BuildWindow has made the button panel; nothing is laid out until it
  // exists.
  if (!FButtonPanel) return;
  const int H = ClientHeight();
  const int W = ClientWidth();
  // The left column takes 70% of the client width, and the right column the rest less 1 px.
  const int column = RoundPx(0.7 * W);
  std::size_t state = 0;
  for (int z = zDataSource; z <= zDBVar; ++z)
    if (FZoomed[static_cast<std::size_t>(z)]) state = static_cast<std::size_t>(z) + 1;
  int top = 0;
  for (std::size_t i = 0; i < FLeftPanels.size(); ++i) {
    // Every panel after the first gives up 1 px. Example: client height 500 with no zoom gives
    // heights 200, 99, 99 and 99, at tops 0, 200, 299 and 398.
    const int height = RoundPx(LeftShares[state][i] * H) - (i == 0 ? 0 : 1);
    FLeftPanels[i]->SetBounds(0, top, column, height);
    top += height;
    FZoomButtons[i]->SetLeft(column - 20);
  }
  const int right = W - column - 1;
  FButtonPanel->SetBounds(column, H - FButtonPanel->Height(), right, FButtonPanel->Height());
  const int D = H - FButtonPanel->Height();
  // The upper field list takes 90% of the height above the button panel when zoomed, 10% when the
  // lower one is zoomed, otherwise half. Example: height 500 leaves 436, so both get 217 px.
  const double fieldShare = FZoomed[zField] ? 0.9 : FZoomed[zVar] ? 0.1 : 0.5;
  const int fieldsHeight = RoundPx(fieldShare * D) - 1;
  FRightPanels[0]->SetBounds(column, 0, right, fieldsHeight);
  FRightPanels[1]->SetBounds(column, fieldsHeight, right, RoundPx((1.0 - fieldShare) * D) - 1);
  // Both right-hand zoom buttons are placed from the available-fields list's width.
  for (TZoom z : {zField, zVar})
    FZoomButtons[z]->SetLeft(Fflist->Width() - 20);

  auto* dsLabel = Control<TLabel>(QStringLiteral("DataSourceLabel"));
  auto* levelLabel = Control<TLabel>(QStringLiteral("DSLevelLabel"));
  Control<TLabel>(QStringLiteral("AutoLabel"))->SetLeft(5);
  // With rows, the header labels follow the grid's first two column widths. Without rows they fall
  // back to fixed offsets from the form's pixels per inch.
  if (!FDsgList.empty()) {
    dsLabel->SetLeft(FDataSourceList->ColWidths(0) + 5);
    levelLabel->SetLeft(dsLabel->Left() + FDataSourceList->ColWidths(1));
  } else {
    dsLabel->SetLeft(PixelsPerInch());
    levelLabel->SetLeft(dsLabel->Left() + FDataSourceList->Width() + 20);
  }
}

// The middle column takes what the 30 px check column and the 150 px level column leave, less 10
// px more. Example: a 400 px grid gives it 210 px; it is never negative.
void TJexDSVariableOptions::DataSourcePanelResize(TObject*) {
  const int width = FDataSourceList->Width();
  FDataSourceList->SetColWidths(0, 30);
  FDataSourceList->SetColWidths(1, std::max(0, width - 190));
  FDataSourceList->SetColWidths(2, 150);
}

// --- drawing ---

void TJexDSVariableOptions::DataSourceListDrawCell(TObject*, int ACol, int ARow, TRect Rect,
                                                   TGridDrawState State) {
  TCanvas* c = FDataSourceList->Canvas();
  // Rows without an item, such as the blank row of an empty list, are painted plain white.
  if (ARow < 0 || ARow >= static_cast<int>(FDsgList.size())) {
    c->Brush()->SetColor(clWhite);
    c->FillRect(Rect);
    return;
  }
  TDsgItem& item = *FDsgList[static_cast<std::size_t>(ARow)];
  // The grid's current row draws as selected even when the grid does not report it so.
  const bool selected = State.Contains(gdSelected) || ARow == FDataSourceList->Row();
  const TColor back = selected ? clNavy : clWhite;
  const TColor text = selected ? clWhite : clBlack;
  c->Brush()->SetColor(back);
  c->Brush()->SetStyle(bsSolid);
  c->Font()->SetColor(text);
  c->FillRect(Rect);
  if (ACol == 0) {
    // The box is stored where it is drawn, and mouse-up stores it again.
    item.CheckRect = CheckBoxOf(Rect);
    const TRect& box = item.CheckRect;
    c->Pen()->SetStyle(psSolid);
    c->Pen()->SetWidth(1);
    c->Pen()->SetColor(text);
    c->Rectangle(box);
    // A cross in the box marks a guide that creates variables.
    if (item.CreateVariables) {
      c->Pen()->SetWidth(2);
      c->MoveTo(box.Left + 2, box.Top + 2);
      c->LineTo(box.Left + 10, box.Top + 10);
      c->MoveTo(box.Left + 10, box.Top + 2);
      c->LineTo(box.Left + 2, box.Top + 10);
    }
    return;
  }
  c->TextRect(Rect, Rect.Left + 2, Rect.Top + 1,
              ACol == 1 ? item.DataSourceName : item.UpdateLevelName);
}

void TJexDSVariableOptions::DataSourceListMouseUp(TObject*, TMouseButton Button, TShiftState, int X,
                                                  int Y) {
  // Only the left button switches, and the box is taken where the row is drawn now: a rectangle
  // stored at the last paint may be stale after scrolling.
  if (Button != mbLeft) return;
  int col = -1;
  int row = -1;
  // MouseToCell gives the column and row under the point; a row past the item list switches
  // nothing.
  FDataSourceList->MouseToCell(X, Y, col, row);
  if (row < 0 || row >= static_cast<int>(FDsgList.size())) return;
  const TRect cell = FDataSourceList->CellRect(0, row);
  // An empty cell rectangle means the row is not shown, so no box can be hit.
  if (cell.IsEmpty()) return;
  const TRect box = CheckBoxOf(cell);
  FDsgList[static_cast<std::size_t>(row)]->CheckRect = box;
  if (X >= box.Left && X <= box.Right && Y >= box.Top && Y <= box.Bottom)
    SwitchCreateVariables(row);
}

// Only list boxes are drawn; any other control is ignored.
void TJexDSVariableOptions::ListDrawItem(TWinControl* Control, int Index, TRect Rect,
                                         TOwnerDrawState State) {
  auto* list = dynamic_cast<TListBox*>(Control);
  if (list) DrawVarRow(list, Index, Rect, State);
}

// The canvas colours on entry are kept as the defaults that mark falls back to, so a row or column
// without a mark gets the ordinary colours back.
void TJexDSVariableOptions::DrawVarRow(TListBox* List, int Index, TRect Rect,
                                       TOwnerDrawState State) {
  TCanvas* c = List->Canvas();
  const bool selected = State.Contains(odSelected);
  const TColor back = c->Brush()->Color();
  const TColor fore = c->Font()->Color();
  // The mark colour goes to the background of a selected row and to the text of another.
  auto mark = [&](std::optional<TColor> Colour) {
    if (selected)
      c->Brush()->SetColor(Colour.value_or(back));
    else
      c->Font()->SetColor(Colour.value_or(fore));
  };
  const QString text = List->Items()->Strings(Index);
  if (List == Fflist || List == Fclist) {
    QString shown = text;
    // In the defined-field list, a used variable shows with "> " and in green.
    if (List == Fclist && VarUsed(GetDbVar(CurrentGuide(), text))) {
      shown = QStringLiteral("> ") + text;
      mark(clGreen);
    }
    c->FillRect(Rect);
    c->TextOut(Rect.Left + 4, Rect.Top + 1, shown);
    return;
  }

  struct TColumn {
    QString Text;
    std::optional<TColor> Mark;
  };
  std::vector<TColumn> columns;
  std::vector<double> shares;
  bool used = false;
  const auto index = static_cast<std::size_t>(Index);
  if (List == FExprVarList && index < FExprList.size()) {
    const TExprItem& i = *FExprList[index];
    used = i.Used;
    columns = {
        {i.ExprName, {}}, {i.ExprLevelName, {}}, {i.ExprEventName, {}}, {i.ExprTypeName, {}}};
    // The first share is of the list's width and the others of what remains. Example: a 400 px row
    // gives the expression columns 4..104, 105..202, 203..351 and 352..400.
    shares = {0.25, 0.33, 0.75};
  } else if (List == FTotalVarList && index < FTotalList.size()) {
    const TTotalItem& i = *FTotalList[index];
    used = i.Used;
    columns = {{i.TotalName, {}}, {i.TotalLevelName, {}}, {i.TotalVarName, {}}};
    if (!i.LevelMatch) columns[1] = {QStringLiteral("* ") + i.TotalLevelName, clRed};
    shares = {0.45, 0.5};
  } else if (List == FDBVarList && index < FDBList.size()) {
    const TDBItem& i = *FDBList[index];
    used = i.Used;
    columns = {{i.DBName, {}}, {i.DataSourceName, {}}, {i.DataField, {}}, {i.LevelName, {}}};
    if (!i.LevelMatch) columns[3] = {QStringLiteral("* ") + i.LevelName, clRed};
    // A share of -1 means a quarter of the width right of the first column. At 400 px that is (400
    // - 105) / 4 = 73 px each.
    shares = {0.25, -1, -1};
  } else {
    c->FillRect(Rect);
    c->TextOut(Rect.Left + 4, Rect.Top + 1, text);
    return;
  }
  std::optional<TColor> rowMark;
  if (used) {
    columns[0].Text = QStringLiteral("> ") + columns[0].Text;
    rowMark = clGreen;
    mark(rowMark);
  }

  // Column edges: the first is a share of the list's width, the others shares of what remains
  // to the right edge (database: a quarter of what remains after the first column each).
  TRect row = Rect;
  row.Left += 4;
  const int W = List->Width();
  std::vector<TRect> cells;
  int left = row.Left;
  for (std::size_t k = 0; k < columns.size(); ++k) {
    int right = row.Right;
    if (k == 0) {
      right = left + RoundPx(shares[0] * W);
    } else if (k < shares.size()) {
      // The last column always runs to the row's right edge, and no column extends past it.
      if (shares[k] < 0)
        right = left + (row.Right - (cells[0].Right + 1)) / 4;
      else
        right = left + RoundPx(shares[k] * (row.Right - left));
    }
    cells.push_back(platform::Rect(left, row.Top, std::min(right, row.Right), row.Bottom));
    left = cells.back().Right + 1;
  }
  // The whole row is filled first, then each cell again when selected, so a cell's mark colour
  // shows as its background.
  c->FillRect(Rect);
  for (std::size_t k = 0; k < columns.size(); ++k) {
    // A column's own mark, such as the red level mismatch, wins over the row's used mark.
    mark(columns[k].Mark ? columns[k].Mark : rowMark);
    if (selected) c->FillRect(cells[k]);
    c->TextRect(cells[k], cells[k].Left + 2, cells[k].Top + 1, columns[k].Text);
  }
  // The canvas is left in the row's colours once all columns are drawn.
  mark(rowMark);

  // The panel's header labels follow the columns.
  static const std::array<std::array<const char*, 4>, 3> labels = {
      {{"ExprLabel", "ExprLevelLabel", "ExprEventLabel", "ExprTypeLabel"},
       {"TotalLabel", "totalLevelLabel", "TotalVariableLabel", nullptr},
       {"DBLabel", "DBSourceLabel", "DBFieldLabel", "DBLevelLabel"}}};
  // Each painted row moves its panel's header labels to its column edges, so the headers follow
  // the list's width.
  const std::size_t set = List == FExprVarList ? 0 : List == FTotalVarList ? 1 : 2;
  for (std::size_t k = 0; k < cells.size() && k < 4 && labels[set][k]; ++k)
    if (auto* l = Control<TLabel>(QString::fromLatin1(labels[set][k]))) l->SetLeft(cells[k].Left);
}

// --- pop-up menus ---

void TJexDSVariableOptions::PopupOpening(TObject* Sender) {
  auto enable = [this](const char* Name, bool Value) {
    Control<TMenuItem>(QString::fromLatin1(Name))->SetEnabled(Value);
  };
  TJexDSGuide* guide = CurrentGuide();
  const bool inherited = guide && RyxIsAncestor(guide);
  if (Sender == FclistPopup) {
    // "UnDefine" is enabled only while the guide's automatic creation is off, the guide is not
    // from an ancestor form, and fields are selected.
    const bool manual =
        DsgOk() && !FDsgList[static_cast<std::size_t>(FDataSourceList->Row())]->CreateVariables;
    enable("Delete1", manual && guide && !inherited && Fclist->SelCount() > 0);
    enable("SelectAllUnused1", Fclist->Count() > 0);
    enable("SelectAll1", Fclist->Count() > 0);
  } else if (Sender == Fflistpopup) {
    enable("flistAdd", !inherited && Fflist->SelCount() > 0);
    enable("flistSelectAll", Fflist->Count() > 0);
  } else if (Sender == FExprListPopup) {
    enable("ExprDelete", FExprVarList->SelCount() > 0);
    enable("ExprUnused", FExprVarList->Count() > 0);
    enable("ExprSelectAll", FExprVarList->Count() > 0);
    enable("ExprAdd", true);
  } else if (Sender == FTotalListPopup) {
    enable("TotalDelete", FTotalVarList->SelCount() > 0);
    enable("TotalSelectAllUnused", FTotalVarList->Count() > 0);
    enable("TotalSelectAll", FTotalVarList->Count() > 0);
  } else if (Sender == FDBListPopup) {
    enable("DBDelete", FDBVarList->SelCount() > 0);
    enable("DBSelectUnused", FDBVarList->Count() > 0);
    enable("DBSelectAll", FDBVarList->Count() > 0);
    enable("Add1", true);
  } else if (Sender == FDSListPopup) {
    // The "Add" submenu is rebuilt on each opening from the page's current NoDsgList; it is hidden
    // when that list is empty.
    TJexPage* page = GetGroupPage();
    auto* add = Control<TMenuItem>(QStringLiteral("AddDsgItem"));
    add->Clear();
    const QStringList names = page ? page->NoDsgList() : QStringList();
    add->SetVisible(!names.isEmpty());
    const TNotifyEvent onClick([this](TObject* Sender) {
      if (auto* item = dynamic_cast<TMenuItem*>(Sender)) ReAdmitDsg(item->Caption());
    });
    for (const QString& name : names)
      MenuItem(nullptr, add, {}, name, onClick);
  }
}

// --- drag and drop ---

void TJexDSVariableOptions::ListDragOver(TObject* Sender, TObject* Source, int, int, TDragState,
                                         bool& Accept) {
  // Dropping defined fields on Fflist removes their variables, but only while the guide's
  // automatic creation is off. Dropping available fields on Fclist defines them. Totals come from
  // defined, expression or database rows, and manual database variables from either field list.
  if (Sender == Fflist)
    Accept = Source == Fclist && DsgOk() &&
             !FDsgList[static_cast<std::size_t>(FDataSourceList->Row())]->CreateVariables;
  else if (Sender == Fclist)
    Accept = Source == Fflist;
  else if (Sender == FTotalVarList)
    Accept = Source == Fclist || Source == FExprVarList || Source == FDBVarList;
  else if (Sender == FDBVarList)
    Accept = Source == Fclist || Source == Fflist;
  else
    Accept = false;
}

void TJexDSVariableOptions::ListDragDrop(TObject* Sender, TObject* Source, int X, int Y) {
  bool accept = false;
  // The drop repeats the drag-over test, so a drop the list would not accept does nothing.
  ListDragOver(Sender, Source, X, Y, dsDragMove, accept);
  if (!accept) return;
  if (Sender == Fflist)
    CListDelete();
  else if (Sender == Fclist)
    FListDefine();
  else if (Sender == FTotalVarList)
    AddTotal(static_cast<TListBox*>(Source));
  else if (Sender == FDBVarList)
    AddManualDBVar(static_cast<TListBox*>(Source));
}

// --- clicks ---

void TJexDSVariableOptions::ClearOtherSelections(TListBox* Keep) {
  // Only one list keeps a selection at a time; a null Keep clears them all.
  for (TListBox* l : {FExprVarList, FTotalVarList, FDBVarList, Fflist, Fclist})
    if (l != Keep) l->ClearSelection();
}

// A new guide row selects the guide in the designer and reloads the field lists for it.
void TJexDSVariableOptions::DataSourceListClick(TObject*) {
  SelectComponent(CurrentGuide());
  UpdateCFList();
  ClearOtherSelections(nullptr);
  FDataSourceList->Invalidate();
}

void TJexDSVariableOptions::flistClick(TObject*) {
  SelectComponent(nullptr);
  ClearOtherSelections(Fflist);
}

// The designer selects the variable of the first selected defined field, when there is one.
void TJexDSVariableOptions::clistClick(TObject*) {
  TJexDSGuide* guide = CurrentGuide();
  if (Fclist->ItemIndex() >= 0 && guide) {
    const QStringList selected = SelectedTexts(Fclist);
    if (!selected.isEmpty())
      if (TJexDBVar* var = GetDbVar(guide, selected.first())) SelectComponent(var);
  }
  ClearOtherSelections(Fclist);
}

// The designer selects the current row's variable only when the row has an item in the matching
// list.
void TJexDSVariableOptions::VarListClick(TObject* Sender) {
  auto* list = static_cast<TListBox*>(Sender);
  const int row = list->ItemIndex();
  const int count = list == FExprVarList    ? static_cast<int>(FExprList.size())
                    : list == FTotalVarList ? static_cast<int>(FTotalList.size())
                                            : static_cast<int>(FDBList.size());
  if (row >= 0 && row < count)
    if (TJexVar* var = GetVar(list->Items()->Strings(row))) SelectComponent(var);
  ClearOtherSelections(list);
}

} // namespace ryx
