// The Diagnostic report: checks the labels, sub-data bands and data-source guide of a report's
// page for common design errors and prints each finding with advice under "Severe Problems",
// "Possible Errors" and "Suggestions and Hints".
//
// The checks are plain functions of the reviewed page and the form designer (they only read);
// TRyxDiagForm is a hidden form holding a report built from the runtime components whose
// sub-data bands walk the candidates (the page, its sub-data bands, its labels) through their data
// events and print the ones with a finding. Positions and sizes of the report are pixels at
// 96 pixels per inch (font heights in pixels).
#pragma once

#include "platform/designer/Designer.h"
#include "platform/forms/Forms.h"
#include "platform/rtl/Component.h"
#include "ryxcore/report/JexData.h"
#include "ryxcore/report/JexRep.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace ryx {

class TJexLabel;
class TJexVar;
class TJexExprVar;

// The printed sections of findings, in print order.
enum class TDiagSection { DataSource, UpdateLevel, BlankLabel, Misc };

// One finding: the section it prints in, the component it is about (its name) and the text.
struct TDiagFinding {
  TDiagSection Section;
  QString Subject;
  QString Text;
};

// The title a section prints under: "Severe Problems", "Possible Errors" or "Suggestions and
// Hints".
QString DiagSectionTitle(TDiagSection Section);

// The DataSource finding of candidate Spot: -1 the page, else the page's sub-data band at Spot.
// A page or band without data source needs handlers for both OnDataStart and OnDataSkip (their
// names asked of Designer; without a designer, whether the events are bound). Empty: no finding.
QString DiagDataSourceFinding(TJexPage* Page, platform::IDesigner* Designer, int Spot);
// The UpdateLevel finding of candidate Spot: -1 the page's guide against its detail band, else
// the page's label at Spot. Empty: no finding.
QString DiagUpdateLevelFinding(TJexPage* Page, int Spot);
// The blank-label finding of Label (a label without the variable, caption or lines it needs).
QString DiagBlankLabelFinding(TJexLabel* Label);
// The pieces of the miscellaneous finding of Label, in check order; the finding is their
// concatenation. None: no finding.
QStringList DiagMiscPieces(TJexLabel* Label);
// The guide of the page whose data source is the page's (null when the page has no data source
// or no guide holds it).
TJexDSGuide* DiagPageGuide(TJexPage* Page);

// Every finding of Page, in print order.
std::vector<TDiagFinding> DiagFindings(TJexPage* Page, platform::IDesigner* Designer);

// The hidden form of the Diagnostic report.
class TRyxDiagForm : public platform::TForm {
  RYX_CLASS(TRyxDiagForm, platform::TForm)
public:
  explicit TRyxDiagForm(platform::TComponent* AOwner);

  // The form designer whose handler names the DataSource checks read.
  void SetDesigner(platform::IDesigner* Value) { FPageDesigner = Value; }
  platform::IDesigner* PageDesigner() const { return FPageDesigner; }
  // Reviews Rep's page and runs the form's report.
  void DiagProc(TJexReport* Rep);

  // The report under review and its page.
  TJexReport* Report() const { return FReport.Get(); }
  TJexPage* RPage() const { return FRPage.Get(); }
  // The form's own report and its page.
  TJexReport* Report1() const { return FReport1; }
  TJexGrouppage* ReportPage() const { return FReportPage; }

  int Spot() const { return FSpot; }
  bool MiscError() const { return FMiscError; }
  bool BlankLabError() const { return FBlankLabError; }
  TJexDSGuide* DSG() const { return FDSG.Get(); }

  // --- report events ---
  void ReportPageDataStart(platform::TObject* Sender);
  void BlankDataStart(platform::TObject* Sender);
  void BlankDataSkip(platform::TObject* Sender);
  void BlankDataFilter(platform::TObject* Sender, bool& Result);
  void UpdateDataStart(platform::TObject* Sender);
  void UpdateDataSkip(platform::TObject* Sender);
  void UpdateDataFilter(platform::TObject* Sender, bool& Result);
  void BlankLabelsDataStart(platform::TObject* Sender);
  void BlankLabelsDataSkip(platform::TObject* Sender);
  void BlankLabelsDataFilter(platform::TObject* Sender, bool& Result);
  void MiscDataStart(platform::TObject* Sender);
  void MiscDataSkip(platform::TObject* Sender);
  void MiscDataFilter(platform::TObject* Sender, bool& Result);
  void blanklabsumGetData(TJexVar* oVar);

private:
  void BuildReport();
  void BuildPageHeader();
  TJexSubBand* AddTitle(const QString& Name, const QString& Caption, int Order);
  // A section listing one row of Row (named RowName) per finding, under a data header with the
  // caption Header; attached to Title at Order.
  TJexSubDataBand* AddSection(const QString& Name, TJexBand* Title, int Order,
                              const QString& Header, const QString& RowName, TJexDataTypes RowType,
                              TJexExprVar** Row);
  TJexBand* AddSectionFooter(TJexSubDataBand* Section);
  int LabelCount() const;
  int SubDataBandCount() const;

  platform::IDesigner* FPageDesigner = nullptr;
  platform::TComponentRef<TJexReport> FReport;
  platform::TComponentRef<TJexPage> FRPage;
  int FSpot = -1;
  int Fbl = 0;
  int Fm = 0;
  bool FMiscError = false;
  bool FBlankLabError = false;
  platform::TComponentRef<TJexDSGuide> FDSG;

  TJexReport* FReport1 = nullptr;
  TJexGrouppage* FReportPage = nullptr;
  TJexExprVar* FUpdateVar = nullptr;
  TJexExprVar* FBlankVar = nullptr;
  TJexExprVar* FBlanklabVar = nullptr;
  TJexExprVar* FMiscSumVar = nullptr;
  TJexExprVar* FMiscVar = nullptr;
  TJexExprVar* Fblanklabsum = nullptr;
  TJexExprVar* FRyxVersion = nullptr;
  TJexExprVar* FReportOwner = nullptr;
};

} // namespace ryx
