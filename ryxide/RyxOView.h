// The Overview report: a hidden form holding a report built in code from the runtime components,
// which documents one group page of a report under design. It prints the page setup and preview
// settings, a drawn tree of the page's bands, and for every band its properties, its group (when
// it is a group header) and each of its labels with the properties of its kind. The values come
// from expression variables that the page's and bands' data events set directly; the band list
// and the label list are sub-data bands without data sources, walked by index cursors.
//
// Lengths are pixels at the report's 96 pixels per inch; the page is US Letter, portrait.
#pragma once

#include "platform/forms/Forms.h"
#include "platform/rtl/Component.h"
#include "ryxcore/report/JexData.h"
#include "ryxcore/report/JexRep.h"

#include <QString>

namespace ryx {

class TRyxCanvas;
class TJexExprVar;
class TJexPageVar;
class TJexTotalvar;
class TJexLabel;
class TJexCustomLabel;

class TRyxOverview : public platform::TForm {
  RYX_CLASS(TRyxOverview, platform::TForm)
public:
  explicit TRyxOverview(platform::TComponent* AOwner);

  // The report of the page under review (kept for the caller; the overview reads only GP).
  TJexReport* Report() const { return FReport.Get(); }
  void SetReport(TJexReport* Value) { FReport = Value; }
  // The group page under review.
  TJexPage* GP() const { return FGP.Get(); }
  void SetGP(TJexPage* Value) { FGP = Value; }

  // The overview's own report and its page.
  TJexReport* Report1() const { return FReport1; }
  TJexGrouppage* ReportPage() const { return FReportPage; }

  // Runs the overview's report on GP. Raises when no page is set.
  void RunOverview();

  // --- data events of the report ---
  void ReportPageDataStart(platform::TObject* Sender);
  void ReportPageDataSkip(platform::TObject* Sender);
  void ReportPageAfterDataSkip(TJexGrouppage* Sender);
  void LabelsDataStart(platform::TObject* Sender);
  void LabelsDataSkip(platform::TObject* Sender);
  void LabelsAfterDataSkip(TJexSubDataBand* Sender);
  void BandListDataStart(platform::TObject* Sender);
  void BandListDataSkip(platform::TObject* Sender);
  // Draws the band tree row of the band at Spot.
  void BandTreeDraw(TJexLabel* Sender, platform::TObject* Canvas, platform::TRect Rect);

  // --- the band tree's terms over Page's band list ---
  // The band a sub, sub-data, data head or data foot band belongs to; none for other bands.
  static TJexBand* TreeParent(TJexBand* Band);
  // The last group of the page whose header or footer is Band; none when there is none.
  static TJexGroup* TreeGroup(TJexPage* Page, TJexBand* Band);
  // Indentation level of Band in the tree.
  static int TreeDepth(TJexPage* Page, TJexBand* Band);
  static bool TreeFirst(TJexPage* Page, TJexBand* Band);
  static bool TreeLast(TJexPage* Page, TJexBand* Band);
  // Draws Band's row into R (its right and bottom edges included).
  static void DrawBandTreeRow(TRyxCanvas& Canvas, const platform::TRect& R, TJexPage* Page,
                              TJexBand* Band);

  // The type-specific properties of Label and their values, each line ended by a carriage
  // return (character 13), in the two texts printed side by side under the label's row.
  static void LabelProperties(TJexLabel* Label, QString& Properties, QString& Values);
  // The display format of a variable or total label: the format text, else the float format,
  // width and digits ("ffGeneral 15 0"); empty for other kinds.
  static QString LabelFormatText(TJexLabel* Label);

  // The texts of a colour: a colour constant's name (clWhite), else "$" and eight hexadecimal
  // digits.
  static QString ColorText(platform::TColor Color);

  // The current cursors (for the data events).
  int BandSpot() const { return FBandSpot; }
  TJexBand* Band() const { return FBand; }
  TJexGroup* ReportGroup() const { return FReportGroup; }

private:
  void BuildReport();
  void BuildPageHeader();
  void BuildSetup();
  void BuildBandTree();
  void BuildBandBlock();
  void BuildLabelRows();
  void BuildFooters();
  void GetPageSetupVars();
  void SetBandVars();
  void SetLabelVars(TJexLabel* Label);
  bool OnFirstPage();

  platform::TComponentRef<TJexReport> FReport;
  platform::TComponentRef<TJexPage> FGP;
  int FBandCount = 0;
  int FBandSpot = 0;
  TJexBand* FBand = nullptr;
  int FLabelCount = 0;
  int FLabelSpot = 0;
  TJexLabel* FBandLabel = nullptr;
  TJexGroup* FReportGroup = nullptr;
  int FSpot = 0;

  TJexReport* FReport1 = nullptr;
  TJexGrouppage* FReportPage = nullptr;
  // The level of the shown values: no band updates it, so the values stay as the events set them.
  TJexLevel* FValueLevel = nullptr;
  TJexPageVar* FPageNumber = nullptr;
  TJexBand* FSetup = nullptr;
  TJexBand* FDetail = nullptr;
  TJexSubDataBand* FBandList = nullptr;
  TJexSubDataBand* FLabels = nullptr;

  // Page and setup values.
  TJexExprVar* ReportDesc = nullptr;
  TJexExprVar* ReportOwner = nullptr;
  TJexExprVar* RyxVersion = nullptr;
  TJexExprVar* DetailDataSource = nullptr;
  TJexExprVar* MarginTop = nullptr;
  TJexExprVar* MarginLeft = nullptr;
  TJexExprVar* MarginBottom = nullptr;
  TJexExprVar* MarginRight = nullptr;
  TJexExprVar* PaperSource = nullptr;
  TJexExprVar* PaperSize = nullptr;
  TJexExprVar* PaperWidth = nullptr;
  TJexExprVar* PaperHeight = nullptr;
  TJexExprVar* PrintOrientation = nullptr;
  TJexExprVar* PrintFormName = nullptr;
  TJexExprVar* PrintDest = nullptr;
  TJexExprVar* PrintTTOption = nullptr;
  TJexExprVar* PrintCopies = nullptr;
  TJexExprVar* PrintRangeStart = nullptr;
  TJexExprVar* PrintRangeEnd = nullptr;
  TJexExprVar* PrintUnits = nullptr;
  TJexExprVar* PrintDuplex = nullptr;
  TJexExprVar* PrintQuality = nullptr;
  TJexExprVar* PrintAdjMargins = nullptr;
  TJexExprVar* PrintColor = nullptr;
  TJexExprVar* PrintCollated = nullptr;
  TJexExprVar* PrintDirect = nullptr;
  TJexExprVar* PrintTextComp = nullptr;
  TJexExprVar* PreviewFormStyle = nullptr;
  TJexExprVar* PreviewModal = nullptr;
  TJexExprVar* PreviewOwner = nullptr;
  TJexExprVar* PreviewZoom = nullptr;
  TJexExprVar* PreviewState = nullptr;
  // Band values.
  TJexExprVar* BandName = nullptr;
  TJexExprVar* SubDataSource = nullptr;
  TJexExprVar* BandHeight = nullptr;
  TJexExprVar* BandColor = nullptr;
  TJexExprVar* BandBorder = nullptr;
  TJexExprVar* BandVisible = nullptr;
  TJexExprVar* BandNewPage = nullptr;
  TJexExprVar* BandRepeat = nullptr;
  TJexExprVar* BandStretch = nullptr;
  TJexExprVar* GroupName = nullptr;
  TJexExprVar* GroupVarName = nullptr;
  // Label values.
  TJexExprVar* LabelTop = nullptr;
  TJexExprVar* LabelLeft = nullptr;
  TJexExprVar* LabelHeight = nullptr;
  TJexExprVar* LabelWidth = nullptr;
  TJexExprVar* LabelName = nullptr;
  TJexExprVar* LabelColor = nullptr;
  TJexExprVar* LabelFont = nullptr;
  TJexExprVar* LabelBorder = nullptr;
  TJexExprVar* LabelFormat = nullptr;
  TJexExprVar* LabelType = nullptr;
  TJexExprVar* PropertyList = nullptr;
  TJexExprVar* ValueList = nullptr;
  TJexTotalvar* TotalBands = nullptr;
  TJexTotalvar* TotalLabels = nullptr;
};

} // namespace ryx
