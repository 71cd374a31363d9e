// The variable-list report of the Data Control Center: a hidden form holding a report built in
// code from the runtime components, which prints what the Center shows for one page: its
// data-source guides with their automatic variables and the fields no variable covers yet, and
// its total, expression and database variables with their levels and use marks. The values come
// from expression variables that the data events set directly; each list is a sub-data band
// without a data source, walked by an index cursor.
//
// Lengths are pixels at the report's 96 pixels per inch.
#pragma once

#include "platform/forms/Forms.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Lists.h"
#include "ryxcore/report/JexRep.h"
#include "ryxcore/report/JexVItems.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace ryx {

class TJexDBVar;
class TJexExprVar;
class TJexTextLabel;

class TJEXVREPForm : public platform::TForm {
  RYX_CLASS(TJEXVREPForm, platform::TForm)
public:
  explicit TJEXVREPForm(platform::TComponent* AOwner);

  // Takes the page and the Center's item lists (not owned; they must outlive the run), colours
  // the section titles money green and fills in the names of the form, report and page.
  void Prepare(TJexPage* Page, const TDsgItemList& DsgList, const TExprItemList& ExprList,
               const TTotalItemList& TotalList, const TDBItemList& DBList);
  // Runs the report (it asks for its destination).
  void RunReport();

  TJexReport* Report1() const { return FReport1; }
  TJexGrouppage* ReportPage() const { return FReportPage; }
  TJexTextLabel* lbForm() const { return FlbForm; }
  TJexTextLabel* lbRep() const { return FlbRep; }
  TJexTextLabel* lbPage() const { return FlbPage; }
  TJexTextLabel* lbUnused() const { return FlbUnused; }
  // The four section titles, in print order.
  const std::vector<TJexTextLabel*>& Titles() const { return FTitles; }

  // --- data events of the guide section ---
  void GuideDataStart(platform::TObject* Sender);
  void GuideDataSkip(platform::TObject* Sender);
  void GuideAfterDataSkip(TJexSubDataBand* Sender);

  // The row of a used variable prints bold.
  static void SetBandBold(TJexBand* Band, bool Bold);

private:
  void BuildReport();
  // A section title under the report footer, in order.
  TJexBand* NewTitle(const QString& Name, const QString& Text, int Order);
  // A column of a list: its underlined head and its cell, a variable's text or check box.
  struct TColumn {
    const char* Head;
    int Left, Width;
    TJexVar* Variable;
    bool Check;
  };
  // The column heads of Rows (a data head band that repeats on a new page) and its cells.
  void AddColumns(TJexSubDataBand* Rows, std::initializer_list<TColumn> Columns);
  // A list under Title (a section title, or the guide row for its variables): Count answers the
  // rows, Fill fills row i and answers whether its variable is used.
  TJexSubDataBand* NewList(const QString& Name, TJexBand* Title,
                           std::initializer_list<TColumn> Columns, std::function<int()> Count,
                           std::function<bool(int)> Fill);

  TJexPage* pg = nullptr;
  const TDsgItemList* dsglist = nullptr;
  const TExprItemList* exprList = nullptr;
  const TTotalItemList* totallist = nullptr;
  const TDBItemList* dblist = nullptr;
  // The current guide's automatic variables; a variable freed while the report runs (the page
  // tidies its variables when messages are processed) reads as none.
  std::vector<platform::TComponentRef<TJexDBVar>> dsgvarlist;
  std::unique_ptr<platform::TStringList> UnusedFieldList;
  int dsgSpot = 0;
  int DataSpot = 0;

  TJexReport* FReport1 = nullptr;
  TJexGrouppage* FReportPage = nullptr;
  TJexLevel* FValueLevel = nullptr;
  TJexTextLabel* FlbForm = nullptr;
  TJexTextLabel* FlbRep = nullptr;
  TJexTextLabel* FlbPage = nullptr;
  TJexTextLabel* FlbUnused = nullptr;
  std::vector<TJexTextLabel*> FTitles;
  TJexSubDataBand* FGuideBand = nullptr;

  TJexExprVar* DSNameVar = nullptr;
  TJexExprVar* UpdLevelVar = nullptr;
  TJexExprVar* CreateVarsVar = nullptr;
  TJexExprVar* dsFieldNameVar = nullptr;
  TJexExprVar* dsVarNameVar = nullptr;
  TJexExprVar* dsVarUsedVar = nullptr;
  TJexExprVar* TotalNameVar = nullptr;
  TJexExprVar* TotalLevelVar = nullptr;
  TJexExprVar* TotalVarNameVar = nullptr;
  TJexExprVar* TotalUsedVar = nullptr;
  TJexExprVar* TotalLevelMatchVar = nullptr;
  TJexExprVar* ExprNameVar = nullptr;
  TJexExprVar* ExprLevelVar = nullptr;
  TJexExprVar* ExprEventVar = nullptr;
  TJexExprVar* ExprTypeVar = nullptr;
  TJexExprVar* ExprUsedVar = nullptr;
  TJexExprVar* DBNameVar = nullptr;
  TJexExprVar* DBDataSourceVar = nullptr;
  TJexExprVar* DBDataFieldVar = nullptr;
  TJexExprVar* DBLevelVar = nullptr;
  TJexExprVar* DBUsedVar = nullptr;
  TJexExprVar* DBLevelMatchVar = nullptr;
};

// Prints the variable list of Page from the Data Control Center's item lists: makes the form,
// runs its report and frees the form, whatever happens.
void RunVReport(TJexPage* Page, const TDsgItemList& DsgList, const TExprItemList& ExprList,
                const TTotalItemList& TotalList, const TDBItemList& DBList);

} // namespace ryx
