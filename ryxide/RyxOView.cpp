// The Overview report of a group page: the hidden form, its report built in code, the data
// events that walk the page's bands and each band's labels, and the drawn band tree.
#include "ryxide/RyxOView.h"
#include "ryxide/RyxOView_p.h"
#include "ryxide/RyxideForms_p.h"

#include "ryxcore/output/RyxOut.h"
#include "ryxcore/output/RyxUtil.h"
#include "ryxcore/report/JexCtrl.h"
#include "ryxcore/report/JexCtrlKinds.h"
#include "ryxcore/report/JexData.h"
#include "ryxcore/report/JexVar.h"
#include "ryxcore/report/PSetup.h"

#include "platform/data/DataSet.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/TypeInfo.h"

#include <algorithm>

namespace ryx {

using platform::TColor;
using platform::TComponent;
using platform::TFontStyles;
using platform::TObject;
using platform::TRect;
using namespace designreport;

namespace {

// A value in a small box, formatted as a fixed number.
TJexvarlabel* BoxedNumber(TComponent* Owner, TJexBand* Band, TJexVar* Variable, int Left, int Top,
                          int Width, int FormatWidth, int Digits) {
  // Builds a right-aligned variable label with a small border and a fixed-point format. For
  // example, FormatWidth 15 with Digits 2 shows a margin with two decimals, while Digits 0 shows
  // whole numbers for copies and ranges.
  TJexvarlabel* label = VarText(Owner, Band, Variable, Left, Top, Width, laRight);
  label->SetBorderType(btSmall);
  label->DataFormat()->SetFloatFormat(platform::ffFixed);
  label->DataFormat()->SetWidth(FormatWidth);
  label->DataFormat()->SetDigits(Digits);
  return label;
}

// Builds a 50 x 16 px bold label that shows how many times Total was counted, with no decimals;
// FormatWidth sets how wide the number is formatted.
TJexTotalvarLabel* Count(TComponent* Owner, TJexBand* Band, TJexTotalvar* Total, int Left, int Top,
                         int FormatWidth) {
  auto* label = PlaceLabel<TJexTotalvarLabel>(Owner, Band, Left, Top, 50, 16);
  label->SetTotalVariable(Total);
  label->SetTotalType(ttCount);
  label->DataFormat()->SetFloatFormat(platform::ffFixed);
  label->DataFormat()->SetWidth(FormatWidth);
  label->DataFormat()->SetDigits(0);
  SetLabelFont(label, 11, Bold, platform::clBlack);
  return label;
}

// Appends one property and its value to the two texts, each line ended by a carriage return.
void AddPair(QString& Properties, QString& Values, const QString& P, const QString& V) {
  Properties += P + QChar(13);
  Values += V + QChar(13);
}

// Returns Missing when Component is null, so an unassigned link prints a word rather than an empty
// cell.
QString NameOr(const TComponent* Component, const QString& Missing) {
  return Component ? Component->Name() : Missing;
}

// Caption, display format and lines of a text or variable label.
void AddTextPairs(TJexTVLabel* Label, QString& Properties, QString& Values) {
  // Adds caption and display format only when they are non-empty. Every line of Lines becomes its
  // own pair, with the heading only on the first, so three lines give "Lines", "" and "" beside
  // the three strings, and the two lists stay in step row by row.
  if (!Label->Caption().isEmpty())
    AddPair(Properties, Values, QStringLiteral("Caption"), Label->Caption());
  if (!Label->DataFormat()->DisplayFormat().isEmpty())
    AddPair(Properties, Values, QStringLiteral("DisplayFormat"),
            Label->DataFormat()->DisplayFormat());
  const platform::TStrings* lines = Label->Lines();
  // The null check sits in the loop condition, so a label without Lines adds no rows.
  for (int i = 0; lines && i < lines->Count(); ++i)
    AddPair(Properties, Values, i == 0 ? QStringLiteral("Lines") : QString(), lines->Strings(i));
}

// A display format wins when one is set. Otherwise the text is the float format's name, then the
// width, then the digits; for example, width 15 and digits 2 end in "15 2".
QString FormatText(const TJexRootFormat& Format) {
  if (!Format.DisplayFormat().isEmpty()) return Format.DisplayFormat();
  return QStringLiteral("%1 %2 %3")
      .arg(EnumText(Format.FloatFormat()))
      .arg(Format.Width())
      .arg(Format.Digits());
}

// Returns -1 when the band is not in the list, so a missing band compares lower than every real
// row.
int IndexOf(const std::vector<TJexBand*>& Bands, const TJexBand* Band) {
  auto it = std::find(Bands.begin(), Bands.end(), Band);
  return it == Bands.end() ? -1 : static_cast<int>(it - Bands.begin());
}

// Only bands of these three kinds count as children in the band tree; TreeParent and TreeDepth
// climb through Band() only for them.
bool IsAttachedKind(const TJexBand* Band) {
  return dynamic_cast<const TJexSubBand*>(Band) || dynamic_cast<const TJexSubDataBand*>(Band) ||
         dynamic_cast<const TJexDataHeadBand*>(Band);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Construction

TRyxOverview::TRyxOverview(TComponent* AOwner) : platform::TForm(AOwner) {
  // The name is derived from AOwner's other components, so that more than one overview can exist
  // under the same owner.
  SetName(ideforms::UniqueFormName(AOwner, QStringLiteral("RyxOverview")));
  SetCaption(QStringLiteral("Report Overview"));
  SetPixelsPerInch(96);
  SetBounds(0, 0, 800, 600);
  // The whole report is built once, here; RunOverview only resets the run state and runs it.
  BuildReport();
}

void TRyxOverview::BuildReport() {
  FReportPage = NewReport(this, FReport1);
  FReport1->SetPrompt(false);
  FReportPage->SetDescription(QStringLiteral("RYX Overview Report"));
  // With all records, the number of detail rows is set only by the data events below: one record
  // for each band of the group page.
  FReportPage->SetDataRange(drAllRecords);
  FReportPage->PageSetup()->SetPrintQuality(pqHigh);
  FReportPage->OnDataStart = platform::TNotifyEvent(this, &TRyxOverview::ReportPageDataStart);
  FReportPage->OnDataSkip = platform::TNotifyEvent(this, &TRyxOverview::ReportPageDataSkip);
  FReportPage->OnAfterDataSkip =
      TJexPageAfterSkipEvent(this, &TRyxOverview::ReportPageAfterDataSkip);

  // Every shown value sits on this one level and is set by the data events rather than computed by
  // the report.
  FValueLevel = NewLevel(this, FReportPage, QStringLiteral("ValueLevel"), false);
  // The shown values: expression variables the events set directly.
  struct TValueVar {
    // A pointer to member lets a single loop create all 55 variables and store each one in its own
    // field.
    TJexExprVar* TRyxOverview::*Member;
    const char* Name;
    TJexDataTypes Type;
  };
  static constexpr TValueVar values[] = {
      {&TRyxOverview::ReportDesc, "ReportDesc", dtypeString},
      {&TRyxOverview::ReportOwner, "ReportOwner", dtypeString},
      {&TRyxOverview::RyxVersion, "RyxVersion", dtypeString},
      {&TRyxOverview::DetailDataSource, "DetailDataSource", dtypeString},
      {&TRyxOverview::PaperSource, "PaperSource", dtypeString},
      {&TRyxOverview::PaperSize, "PaperSize", dtypeString},
      {&TRyxOverview::PrintOrientation, "PrintOrientation", dtypeString},
      {&TRyxOverview::PrintFormName, "PrintFormName", dtypeString},
      {&TRyxOverview::PrintDest, "PrintDest", dtypeString},
      {&TRyxOverview::PrintTTOption, "PrintTTOption", dtypeString},
      {&TRyxOverview::PrintUnits, "PrintUnits", dtypeString},
      {&TRyxOverview::PrintDuplex, "PrintDuplex", dtypeString},
      {&TRyxOverview::PrintQuality, "PrintQuality", dtypeString},
      {&TRyxOverview::PreviewFormStyle, "PreviewFormStyle", dtypeString},
      {&TRyxOverview::PreviewModal, "PreviewModal", dtypeString},
      {&TRyxOverview::PreviewOwner, "PreviewOwner", dtypeString},
      {&TRyxOverview::PreviewZoom, "PreviewZoom", dtypeString},
      {&TRyxOverview::PreviewState, "PreviewState", dtypeString},
      {&TRyxOverview::BandName, "BandName", dtypeString},
      {&TRyxOverview::SubDataSource, "SubDataSource", dtypeString},
      {&TRyxOverview::BandColor, "BandColor", dtypeString},
      {&TRyxOverview::BandBorder, "BandBorder", dtypeString},
      {&TRyxOverview::GroupName, "GroupName", dtypeString},
      {&TRyxOverview::GroupVarName, "GroupVarName", dtypeString},
      {&TRyxOverview::LabelName, "LabelName", dtypeString},
      {&TRyxOverview::LabelColor, "LabelColor", dtypeString},
      {&TRyxOverview::LabelFont, "LabelFont", dtypeString},
      {&TRyxOverview::LabelBorder, "LabelBorder", dtypeString},
      {&TRyxOverview::LabelFormat, "LabelFormat", dtypeString},
      {&TRyxOverview::LabelType, "LabelType", dtypeString},
      {&TRyxOverview::PropertyList, "PropertyList", dtypeString},
      {&TRyxOverview::ValueList, "ValueList", dtypeString},
      {&TRyxOverview::MarginTop, "MarginTop", dtypeFloat},
      {&TRyxOverview::MarginLeft, "MarginLeft", dtypeFloat},
      {&TRyxOverview::MarginBottom, "MarginBottom", dtypeFloat},
      {&TRyxOverview::MarginRight, "MarginRight", dtypeFloat},
      {&TRyxOverview::PaperWidth, "PaperWidth", dtypeFloat},
      {&TRyxOverview::PaperHeight, "PaperHeight", dtypeFloat},
      {&TRyxOverview::PrintCopies, "PrintCopies", dtypeInteger},
      {&TRyxOverview::PrintRangeStart, "PrintRangeStart", dtypeInteger},
      {&TRyxOverview::PrintRangeEnd, "PrintRangeEnd", dtypeInteger},
      {&TRyxOverview::BandHeight, "BandHeight", dtypeInteger},
      {&TRyxOverview::LabelTop, "LabelTop", dtypeInteger},
      {&TRyxOverview::LabelLeft, "LabelLeft", dtypeInteger},
      {&TRyxOverview::LabelHeight, "LabelHeight", dtypeInteger},
      {&TRyxOverview::LabelWidth, "LabelWidth", dtypeInteger},
      {&TRyxOverview::PrintAdjMargins, "PrintAdjMargins", dtypeBoolean},
      {&TRyxOverview::PrintColor, "PrintColor", dtypeBoolean},
      {&TRyxOverview::PrintCollated, "PrintCollated", dtypeBoolean},
      {&TRyxOverview::PrintDirect, "PrintDirect", dtypeBoolean},
      {&TRyxOverview::PrintTextComp, "PrintTextComp", dtypeBoolean},
      {&TRyxOverview::BandVisible, "BandVisible", dtypeBoolean},
      {&TRyxOverview::BandNewPage, "BandNewPage", dtypeBoolean},
      {&TRyxOverview::BandRepeat, "BandRepeat", dtypeBoolean},
      {&TRyxOverview::BandStretch, "BandStretch", dtypeBoolean},
  };
  // This has to run before the Build steps, because they bind labels to these fields.
  for (const TValueVar& v : values)
    this->*v.Member =
        NewValueVar(this, FReportPage, FValueLevel, QString::fromLatin1(v.Name), v.Type);

  // The order matters. BuildSetup hangs from the page head made in BuildPageHeader, BuildBandTree
  // hangs from FSetup, and BuildLabelRows and BuildFooters use FDetail from BuildBandBlock.
  BuildPageHeader();
  BuildSetup();
  BuildBandTree();
  BuildBandBlock();
  BuildLabelRows();
  BuildFooters();
}

bool TRyxOverview::OnFirstPage() {
  // This stays false until BuildPageHeader has set FPageNumber. It is the first-page rule shared
  // by the setup block and the band tree.
  return FPageNumber && FPageNumber->AsInteger() == 1;
}

void TRyxOverview::BuildPageHeader() {
  const TReportHead h = NewReportHead(this, FReportPage, 80);
  TJexBand* pageHead = h.PageHead;
  pageHead->SetBorderType(btUnderLine);
  // The page number is kept so that OnFirstPage can read it during printing.
  FPageNumber = h.PageNumber;
  TJexDateTimeVar* now = h.Now;

  AddLogo(this, pageHead, QStringLiteral("Overview"), 12);

  FixedText(this, pageHead, QStringLiteral("Report Overview Documentation"), 64, 2, 520, laCenter,
            16, BoldItalic, 22);
  FixedText(this, pageHead, QStringLiteral("Page"), 590, 2, 50);
  VarText(this, pageHead, FPageNumber, 644, 2, 70);
  FixedText(this, pageHead, QStringLiteral("Ryx Version"), 64, 28, 110);
  VarText(this, pageHead, RyxVersion, 178, 28, 200);
  FixedText(this, pageHead, QStringLiteral("Form"), 64, 44, 110);
  VarText(this, pageHead, ReportOwner, 178, 44, 300);
  FixedText(this, pageHead, QStringLiteral("Report Description"), 64, 60, 110);
  VarText(this, pageHead, ReportDesc, 178, 60, 400);
  // The same date-time variable is shown twice, once as a date and once as a time, by giving the
  // two labels different display formats.
  VarText(this, pageHead, now, 590, 28, 124, laRight)->DataFormat()->SetDisplayFormat("mm/dd/yyyy");
  VarText(this, pageHead, now, 590, 44, 124, laRight)->DataFormat()->SetDisplayFormat("hh:mm:ss");
}

void TRyxOverview::BuildSetup() {
  // The setup block is attached to the page head, and its OnPrintWhen limits it to page 1.
  FSetup = NewBand<TJexSubBand>(this, FReportPage, QStringLiteral("SetupBand"), 200,
                                FReportPage->PageHead());
  FSetup->OnPrintWhen = [this](TJexBand*, bool& Result) { Result = OnFirstPage(); };
  TJexBand* b = FSetup;
  FixedText(this, b, QStringLiteral("Page Setup Information"), 4, 2, 300, laLeft, 16, BoldItalic,
            20);
  // First column: margins, then the preview settings box.
  FixedText(this, b, QStringLiteral("Margins"), 4, 24, 100, laLeft, 12, Bold);
  const std::pair<const char*, TJexExprVar*> margins[] = {
      {"Top", MarginTop}, {"Left", MarginLeft}, {"Bottom", MarginBottom}, {"Right", MarginRight}};
  // The four margin rows land at y 40, 56, 72 and 88, above the preview box at 104.
  int y = 40;
  for (const auto& [caption, var] : margins) {
    FixedText(this, b, QString::fromLatin1(caption), 4, y, 60);
    // The small border set by BoxedNumber is removed again, so margins print as plain numbers that
    // keep the fixed format.
    BoxedNumber(this, b, var, 68, y, 60, 15, 2)->SetBorderType(btNone);
    y += 16;
  }
  TJexTextLabel* previewHead = FixedText(this, b, QStringLiteral("PreviewSettings"), 4, 106, 222,
                                         laLeft, 12, BoldItalic, 17);
  previewHead->SetShade(spLight);
  // The shape's clear brush lets it frame the shaded heading and the five preview rows, which run
  // from y 124 to 184, without covering them.
  auto* previewBox = PlaceLabel<TJexShape>(this, b, 2, 104, 226, 94);
  previewBox->Brush()->SetStyle(platform::bsClear);
  const std::pair<const char*, TJexExprVar*> preview[] = {{"FormStyle", PreviewFormStyle},
                                                          {"ModalPreview", PreviewModal},
                                                          {"PreviewOwner", PreviewOwner},
                                                          {"Zoom", PreviewZoom},
                                                          {"WindowState", PreviewState}};
  y = 124;
  for (const auto& [caption, var] : preview) {
    FixedText(this, b, QString::fromLatin1(caption), 4, y, 90, laRight, 11, Bold, 15);
    VarText(this, b, var, 98, y, 126, laLeft, 15);
    y += 15;
  }
  // Second column: paper and printing.
  const std::pair<const char*, TJexExprVar*> paper[] = {
      {"Source", PaperSource},     {"Size", PaperSize},        {"Orientation", PrintOrientation},
      {"FormName", PrintFormName}, {"Destination", PrintDest}, {"TrueTypeOptions", PrintTTOption}};
  y = 24;
  for (const auto& [caption, var] : paper) {
    FixedText(this, b, QString::fromLatin1(caption), 232, y, 110);
    // Size gets only 80 px because its row, y 42, also holds the width and height boxes from x 428
    // to 540.
    VarText(this, b, var, 346, y, var == PaperSize ? 80 : 190);
    y += 18;
  }
  BoxedNumber(this, b, PaperWidth, 428, 42, 48, 6, 2);
  FixedText(this, b, QStringLiteral("X"), 478, 42, 12, laCenter);
  BoxedNumber(this, b, PaperHeight, 492, 42, 48, 6, 2);
  FixedText(this, b, QStringLiteral("Copies"), 232, 132, 110);
  BoxedNumber(this, b, PrintCopies, 346, 132, 44, 5, 0);
  FixedText(this, b, QStringLiteral("Range"), 232, 150, 110);
  BoxedNumber(this, b, PrintRangeStart, 346, 150, 44, 5, 0);
  FixedText(this, b, QStringLiteral("To"), 392, 150, 24, laCenter);
  BoxedNumber(this, b, PrintRangeEnd, 418, 150, 44, 5, 0);
  // Third column: units, duplex and the switches; the data source box below.
  FixedText(this, b, QStringLiteral("Units"), 548, 24, 60);
  VarText(this, b, PrintUnits, 612, 24, 108);
  FixedText(this, b, QStringLiteral("Duplex"), 548, 40, 60);
  VarText(this, b, PrintDuplex, 612, 40, 108);
  const std::pair<const char*, TJexExprVar*> switches[] = {
      {"AdjustMargins", PrintAdjMargins},
      {"Color", PrintColor},
      {"CollatedCopies", PrintCollated},
      {"DirectPrint", PrintDirect},
      {"TextDriverCompatibility", PrintTextComp}};
  // The switch rows run from y 58 to 122; each check sits 2 px lower so it lines up with its
  // caption.
  y = 58;
  for (const auto& [caption, var] : switches) {
    FixedText(this, b, QString::fromLatin1(caption), 540, y, 156);
    Check(this, b, var, 702, y + 2);
    y += 16;
  }
  // The data source box spans y 144 to 196, inside the band's 200 px height.
  auto* sourceBox = PlaceLabel<TJexShape>(this, b, 544, 144, 176, 52);
  sourceBox->Brush()->SetStyle(platform::bsClear);
  FixedText(this, b, QStringLiteral("DataSource"), 550, 148, 160, laLeft, 13, Bold, 18);
  VarText(this, b, DetailDataSource, 550, 170, 164, laLeft, 18);
}

void TRyxOverview::BuildBandTree() {
  // This sub-data band's records are the group page's bands, counted by FSpot, and each record
  // draws one row of the tree.
  FBandList =
      NewBand<TJexSubDataBand>(this, FReportPage, QStringLiteral("BandListBand"), 20, FSetup);
  FBandList->OnDataStart = platform::TNotifyEvent(this, &TRyxOverview::BandListDataStart);
  FBandList->OnDataSkip = platform::TNotifyEvent(this, &TRyxOverview::BandListDataSkip);
  auto* treeHead = NewBand<TJexDataHeadBand>(this, FReportPage, QStringLiteral("BandTreeHeader"),
                                             20, FBandList, true);
  treeHead->SetBorderType(btSingle);
  FixedText(this, treeHead, QStringLiteral("Band Tree"), 4, 1, 200, laLeft, 16, BoldItalic, 18);
  auto* treeFoot =
      NewBand<TJexDataFootBand>(this, FReportPage, QStringLiteral("BandTreeFooter"), 16, FBandList);
  // The tree's header, rows and footer all print only on the first page, like the setup block.
  for (TJexBand* band : {static_cast<TJexBand*>(FBandList), static_cast<TJexBand*>(treeHead),
                         static_cast<TJexBand*>(treeFoot)})
    band->OnPrintWhen = [this](TJexBand*, bool& Result) { Result = OnFirstPage(); };
  // This label has no text of its own; its OnDraw paints the tree row for the current FSpot.
  auto* row = PlaceLabel<TJexCustomLabel>(this, FBandList, 16, 0, 700, 20);
  row->OnDraw = TJexOnDrawEvent(this, &TRyxOverview::BandTreeDraw);
}

void TRyxOverview::BuildBandBlock() {
  // One detail record is printed for each band of the group page; FReportPage's data events supply
  // the records.
  FDetail = NewBand<TJexBand>(this, FReportPage, QStringLiteral("DetailBand"), 88, nullptr);
  FDetail->SetBorderType(btSingle);
  // The detail repeats on a new page, and the "(Continued)" label below shows only on that repeat.
  FDetail->SetNewPageRepeat(true);
  FReportPage->SetDetail(FDetail);
  TJexBand* b = FDetail;
  FixedText(this, b, QStringLiteral("Band Name"), 4, 6, 80);
  TJexvarlabel* name = VarText(this, b, BandName, 88, 2, 260, laLeft, 22);
  SetLabelFont(name, 12, BoldItalic, platform::clNavy);
  name->SetColor(platform::clWhite);
  name->SetTransparent(false);
  name->SetBorderMargin(4);
  TJexTextLabel* continued =
      FixedText(this, b, QStringLiteral("(Continued)"), 88, 22, 120, laLeft, 11, Italic, 14);
  continued->LabelPrintWhen = [this](TJexLabel*, bool& Result) { Result = FDetail->Continued(); };
  // FBand is the band of the current record, so the data source caption and value print only for
  // sub-data bands.
  auto subDataOnly = [this](TJexLabel*, bool& Result) {
    Result = dynamic_cast<TJexSubDataBand*>(FBand) != nullptr;
  };
  FixedText(this, b, QStringLiteral("DataSouce"), 360, 6, 80)->LabelPrintWhen = subDataOnly;
  VarText(this, b, SubDataSource, 444, 6, 270)->LabelPrintWhen = subDataOnly;

  FixedText(this, b, QStringLiteral("Height"), 4, 36, 50);
  VarText(this, b, BandHeight, 58, 36, 40);
  FixedText(this, b, QStringLiteral("Color"), 100, 36, 40);
  VarText(this, b, BandColor, 144, 36, 90);
  FixedText(this, b, QStringLiteral("BorderType"), 236, 36, 70);
  VarText(this, b, BandBorder, 310, 36, 80);
  const std::pair<const char*, TJexExprVar*> flags[] = {{"Visible", BandVisible},
                                                        {"New Page", BandNewPage},
                                                        {"Repeat", BandRepeat},
                                                        {"Stretch", BandStretch}};
  // The four flags sit at x 392, 474, 556 and 638, each with its check 64 px to the right.
  int x = 392;
  for (const auto& [caption, var] : flags) {
    FixedText(this, b, QString::fromLatin1(caption), x, 37, 62, laRight, 9, Bold, 14);
    Check(this, b, var, x + 64, 38);
    x += 82;
  }
  FixedText(this, b, QStringLiteral("Labels"), 4, 52, 80, laLeft, 12, BoldItalic, 17);
  struct THead {
    const char* Text;
    int Left, Width;
    TJexHorizontalAlign Align;
  };
  // These column lefts and widths match the row labels in BuildLabelRows, so each heading sits
  // over its values.
  constexpr THead heads[] = {{"Top", 4, 36, laRight},      {"Left", 42, 36, laRight},
                             {"Height", 80, 40, laRight},  {"Width", 122, 40, laRight},
                             {"Name", 166, 110, laLeft},   {"Color", 278, 80, laLeft},
                             {"Font", 360, 90, laLeft},    {"Border", 452, 60, laLeft},
                             {"Format", 514, 100, laLeft}, {"Type", 616, 104, laLeft}};
  for (const THead& h : heads)
    FixedText(this, b, QString::fromLatin1(h.Text), h.Left, 70, h.Width, h.Align, 11,
              Bold + Underlined);

  // Printed above the detail, and only when ReportPageDataSkip matched the current band as some
  // group's header.
  auto* groups = NewBand<TJexSubBand>(this, FReportPage, QStringLiteral("GroupsBand"), 16, FDetail);
  groups->SetAbove(true);
  groups->SetColor(platform::clAqua);
  groups->OnPrintWhen = [this](TJexBand*, bool& Result) { Result = FReportGroup != nullptr; };
  FixedText(this, groups, QStringLiteral("Group Name"), 4, 0, 80);
  VarText(this, groups, GroupName, 88, 0, 220);
  FixedText(this, groups, QStringLiteral("Grouped On"), 320, 0, 80);
  VarText(this, groups, GroupVarName, 404, 0, 220);
}

void TRyxOverview::BuildLabelRows() {
  // Gives one row for each label of FBand. KeepTogether and Stretch let a long property list grow
  // the row without splitting it.
  FLabels = NewBand<TJexSubDataBand>(this, FReportPage, QStringLiteral("LabelsBand"), 32, FDetail);
  FLabels->SetBorderType(btSingle);
  FLabels->SetStretch(true);
  FLabels->SetKeepTogether(true);
  FLabels->OnDataStart = platform::TNotifyEvent(this, &TRyxOverview::LabelsDataStart);
  FLabels->OnDataSkip = platform::TNotifyEvent(this, &TRyxOverview::LabelsDataSkip);
  FLabels->OnAfterDataSkip = TJexBandAfterSkipEvent(this, &TRyxOverview::LabelsAfterDataSkip);
  // Rows alternate white and silver; each band's list starts on white.
  FLabels->OnAfterPrint = [](TJexBand* Band) {
    Band->SetColor(Band->Color() == platform::clWhite ? platform::clSilver : platform::clWhite);
  };
  FDetail->OnAfterPrint = [this](TJexBand*) { FLabels->SetColor(platform::clWhite); };
  TJexBand* b = FLabels;
  VarText(this, b, LabelTop, 4, 2, 36, laRight);
  VarText(this, b, LabelLeft, 42, 2, 36, laRight);
  VarText(this, b, LabelHeight, 80, 2, 40, laRight);
  VarText(this, b, LabelWidth, 122, 2, 40, laRight);
  VarText(this, b, LabelName, 166, 2, 110);
  VarText(this, b, LabelColor, 278, 2, 80);
  VarText(this, b, LabelFont, 360, 2, 90);
  VarText(this, b, LabelBorder, 452, 2, 60);
  VarText(this, b, LabelFormat, 514, 2, 100);
  // Wide enough for the longest label class name (TJexVerticalDivider).
  VarText(this, b, LabelType, 616, 2, 104);
  // The property names are right-aligned against their values. Both lists wrap and stretch, so
  // each carriage return that AddPair writes starts a new line, and the row grows to fit.
  TJexvarlabel* properties = VarText(this, b, PropertyList, 166, 16, 150, laRight, 14);
  SetLabelFont(properties, 11, Bold, platform::clBlack);
  TJexvarlabel* values = VarText(this, b, ValueList, 320, 16, 396, laLeft, 14);
  for (TJexvarlabel* list : {properties, values}) {
    list->SetWrapText(true);
    list->SetStretch(true);
  }

  // Counts LabelName at FLabels' update level, so each label row adds one.
  TotalLabels = TComponent::Create<TJexTotalvar>(this);
  TotalLabels->SetName(QStringLiteral("TotalLabels"));
  TotalLabels->SetParent(FReportPage);
  TotalLabels->SetVariable(LabelName);
  TotalLabels->SetUpdateLevel(FLabels->Updatelevel());
  // This footer is hidden; it exists to supply the update level at which the label count is read.
  auto* labelsFoot =
      NewBand<TJexDataFootBand>(this, FReportPage, QStringLiteral("LabelsFooter"), 16, FLabels);
  labelsFoot->SetVisible(false);

  auto* count =
      NewBand<TJexSubBand>(this, FReportPage, QStringLiteral("LabelCountBand"), 16, FDetail);
  count->SetColor(platform::clYellow);
  // Orders 0 and 1 set the sequence of these two detail sub bands: the count first, then the empty
  // spacer.
  count->SetOrder(0);
  FixedText(this, count, QStringLiteral("Label Count"), 4, 0, 80);
  TJexTotalvarLabel* labelCount = Count(this, count, TotalLabels, 88, 0, 4);
  // The fixed level makes the count read the hidden footer's level instead of choosing one itself.
  labelCount->SetAutoLevel(false);
  labelCount->SetLevel(labelsFoot->Updatelevel());
  auto* spacer = NewBand<TJexSubBand>(this, FReportPage, QStringLiteral("SpacerBand"), 16, FDetail);
  spacer->SetOrder(1);
}

void TRyxOverview::BuildFooters() {
  // The page footer is set but hidden.
  auto* pageFoot =
      NewBand<TJexBand>(this, FReportPage, QStringLiteral("PageFooterBand"), 16, nullptr);
  pageFoot->SetVisible(false);
  FReportPage->SetPageFoot(pageFoot);
  auto* foot =
      NewBand<TJexBand>(this, FReportPage, QStringLiteral("ReportFooterBand"), 16, nullptr);
  foot->SetColor(platform::clSilver);
  FReportPage->SetFoot(foot);
  // Counts BandName at the detail's update level, so the report footer shows how many bands were
  // listed.
  TotalBands = TComponent::Create<TJexTotalvar>(this);
  TotalBands->SetName(QStringLiteral("TotalBands"));
  TotalBands->SetParent(FReportPage);
  TotalBands->SetVariable(BandName);
  TotalBands->SetUpdateLevel(FDetail->Updatelevel());
  FixedText(this, foot, QStringLiteral("Band Count"), 4, 0, 80);
  Count(this, foot, TotalBands, 88, 0, 15);
}

// ---------------------------------------------------------------------------------------------
// The run

void TRyxOverview::RunOverview() {
  // Throws before touching any state when there is no group page to describe.
  if (!GP()) throw platform::Exception(QStringLiteral("The Overview report has no page to show."));
  // These are cleared so that print-when handlers cannot see a band, label or group left over from
  // an earlier run.
  FBand = nullptr;
  FBandLabel = nullptr;
  FReportGroup = nullptr;
  FReport1->Run();
}

void TRyxOverview::ReportPageDataStart(TObject*) {
  TJexPage* gp = GP();
  FBandSpot = 0;
  // The band count is taken once here. DataSkip also checks the live list size, so a shorter list
  // ends the data early.
  FBandCount = gp ? static_cast<int>(gp->Bands().size()) : 0;
  // A page with no bands finishes at once, so no detail record prints.
  FReportPage->SetDataIsFinished(FBandCount == 0);
  // The first band is chosen here, and the later ones in ReportPageDataSkip. Only
  // ReportPageDataSkip looks up a group, so FReportGroup stays null for the first band.
  FBand = FBandCount > 0 ? gp->Bands().front() : nullptr;
  FReportGroup = nullptr;
  // Without a page, the value variables keep whatever they held before.
  if (!gp) return;
  ReportDesc->SetAsString(gp->Description());
  ReportOwner->SetAsString(gp->Owner() ? gp->Owner()->Name() : QString());
  GetPageSetupVars();
  RyxVersion->SetAsString(ryx::RyxVersion());
  platform::TDataSource* source = gp->DataSource();
  DetailDataSource->SetAsString(source ? source->Name() : QStringLiteral("Empty"));
}

void TRyxOverview::ReportPageDataSkip(TObject*) {
  // Advances first, then checks. With FBandCount 3, the spot moves to 1 and then 2, and the third
  // skip, reaching 3, finishes the data: three records in all.
  ++FBandSpot;
  TJexPage* gp = GP();
  if (!gp || FBandSpot >= FBandCount || FBandSpot >= static_cast<int>(gp->Bands().size())) {
    FReportPage->SetDataIsFinished(true);
    return;
  }
  FBand = gp->Bands()[static_cast<size_t>(FBandSpot)];
  FReportGroup = nullptr;
  // Takes the first group whose header is this band. A band that is only a footer leaves
  // FReportGroup null.
  for (TJexGroup* group : gp->Groups())
    if (group->Header() == FBand) {
      FReportGroup = group;
      break;
    }
}

void TRyxOverview::ReportPageAfterDataSkip(TJexGrouppage*) {
  SetBandVars();
}

void TRyxOverview::SetBandVars() {
  TJexBand* band = FBand;
  if (!band) return;
  // SubDataSource changes only for sub-data bands. Other bands keep the old text, but its label
  // does not print for them.
  if (auto* subData = dynamic_cast<TJexSubDataBand*>(band)) {
    platform::TDataSource* source = subData->DataSource();
    SubDataSource->SetAsString(source ? source->Name() : QStringLiteral("Empty"));
  }
  BandName->SetAsString(band->Name());
  BandStretch->SetAsBoolean(band->Stretch());
  BandNewPage->SetAsBoolean(band->NewPage());
  BandRepeat->SetAsBoolean(band->NewPageRepeat());
  BandVisible->SetAsBoolean(band->Visible());
  BandHeight->SetAsInteger(band->Height());
  BandBorder->SetAsString(EnumText(band->BorderType()));
  BandColor->SetAsString(ColorText(band->Color()));
  // GroupVarName is left unchanged when there is no group; the groups band does not print then.
  if (FReportGroup) {
    GroupName->SetAsString(FReportGroup->Name());
    GroupVarName->SetAsString(NameOr(FReportGroup->Variable(), QStringLiteral("Not assigned")));
  } else {
    GroupName->SetAsString(QString());
  }
}

void TRyxOverview::GetPageSetupVars() {
  // GP() is used without a check. Its only caller here, ReportPageDataStart, calls it after
  // returning early on a null page.
  const TJexPageSetup* setup = GP()->PageSetup();
  MarginLeft->SetAsFloat(setup->LeftMargin());
  MarginRight->SetAsFloat(setup->RightMargin());
  MarginTop->SetAsFloat(setup->TopMargin());
  MarginBottom->SetAsFloat(setup->BottomMargin());
  PaperHeight->SetAsFloat(setup->Height());
  PaperWidth->SetAsFloat(setup->Width());
  PrintCopies->SetAsInteger(setup->Copies());
  PrintRangeStart->SetAsInteger(setup->RangeStart());
  PrintRangeEnd->SetAsInteger(setup->RangeEnd());
  PrintTextComp->SetAsBoolean(setup->TextDriverCompatibility());
  PrintAdjMargins->SetAsBoolean(setup->AdjustMargin());
  PrintCollated->SetAsBoolean(setup->CollatedCopies());
  PrintColor->SetAsBoolean(setup->Color());
  PrintDirect->SetAsBoolean(setup->DirectPrinter());
  PrintFormName->SetAsString(setup->FormName());
  PaperSource->SetAsString(EnumText(setup->Source()));
  PaperSize->SetAsString(EnumText(setup->Size()));
  PrintDest->SetAsString(EnumText(setup->Destination()));
  PrintDuplex->SetAsString(EnumText(setup->Duplex()));
  PrintQuality->SetAsString(EnumText(setup->PrintQuality()));
  PrintUnits->SetAsString(EnumText(setup->Units()));
  PrintTTOption->SetAsString(EnumText(setup->TrueTypeOption()));
  PrintOrientation->SetAsString(EnumText(setup->Orientation()));
  const TJexPreviewSettings* preview = setup->PreviewSettings();
  PreviewFormStyle->SetAsString(EnumText(preview->FormStyle()));
  PreviewModal->SetAsString(EnumText(preview->ModalPreview()));
  PreviewOwner->SetAsString(EnumText(preview->PreviewOwner()));
  PreviewState->SetAsString(EnumText(preview->WindowState()));
  PreviewZoom->SetAsString(EnumText(preview->Zoom()));
}

void TRyxOverview::LabelsDataStart(TObject*) {
  FLabelSpot = 0;
  // Counts the labels of the current band. A band without labels finishes at once, so FLabels
  // prints no rows for it.
  FLabelCount = FBand ? static_cast<int>(FBand->Labels().size()) : 0;
  FLabels->SetDataIsFinished(FLabelCount == 0);
}

void TRyxOverview::LabelsDataSkip(TObject*) {
  ++FLabelSpot;
  // Finishes when the spot reaches the count or the live list size, or when there is no band.
  if (!FBand || FLabelSpot >= FLabelCount || FLabelSpot >= static_cast<int>(FBand->Labels().size()))
    FLabels->SetDataIsFinished(true);
}

void TRyxOverview::LabelsAfterDataSkip(TJexSubDataBand*) {
  // The guard keeps the index inside the live label list before the label is read.
  if (!FBand || FLabelSpot >= static_cast<int>(FBand->Labels().size())) return;
  FBandLabel = FBand->Labels()[static_cast<size_t>(FLabelSpot)];
  SetLabelVars(FBandLabel);
}

void TRyxOverview::SetLabelVars(TJexLabel* Label) {
  LabelTop->SetAsInteger(Label->Top());
  LabelLeft->SetAsInteger(Label->Left());
  LabelHeight->SetAsInteger(Label->Height());
  LabelWidth->SetAsInteger(Label->Width());
  LabelName->SetAsString(Label->Name());
  LabelColor->SetAsString(ColorText(Label->Color()));
  // Font and border are cleared first and filled in only for variable, text and total labels, so
  // shapes, lines and images show them blank.
  LabelFont->SetAsString(QString());
  LabelBorder->SetAsString(QString());
  LabelType->SetAsString(Label->ClassName());

  QString properties;
  QString values;
  // LabelProperties clears both strings itself before filling them.
  LabelProperties(Label, properties, values);
  LabelFormat->SetAsString(LabelFormatText(Label));
  if (dynamic_cast<TJexvarlabel*>(Label) || dynamic_cast<TJexTextLabel*>(Label) ||
      dynamic_cast<TJexTotalvarLabel*>(Label)) {
    LabelFont->SetAsString(Label->Font()->Name());
    LabelBorder->SetAsString(EnumText(Label->BorderType()));
  }
  PropertyList->SetAsString(properties);
  ValueList->SetAsString(values);
}

void TRyxOverview::LabelProperties(TJexLabel* Label, QString& Properties, QString& Values) {
  Properties.clear();
  Values.clear();
  const QString notAssigned = QStringLiteral("Not assigned");
  // The first matching cast wins, so a label fitting more than one branch gets only the properties
  // of the earliest branch.
  if (auto* shape = dynamic_cast<TJexShape*>(Label)) {
    AddPair(Properties, Values, QStringLiteral("ShapeType"), EnumText(shape->ShapeType()));
  } else if (auto* line = dynamic_cast<TJexLine*>(Label)) {
    AddPair(Properties, Values, QStringLiteral("LineType"), EnumText(line->LineType()));
  } else if (auto* barCode = dynamic_cast<TJexBarCodeLabel*>(Label)) {
    AddPair(Properties, Values, QStringLiteral("BarCodeType"), EnumText(barCode->BarCodeType()));
    AddPair(Properties, Values, QStringLiteral("Variable"),
            NameOr(barCode->Variable(), notAssigned));
  } else if (auto* image = dynamic_cast<TJexImageLabel*>(Label)) {
    AddPair(Properties, Values, QStringLiteral("Variable"), NameOr(image->Variable(), notAssigned));
  } else if (auto* check = dynamic_cast<TJexCheckLabel*>(Label)) {
    AddPair(Properties, Values, QStringLiteral("CheckStyle"), EnumText(check->CheckStyle()));
    AddPair(Properties, Values, QStringLiteral("Variable"), NameOr(check->Variable(), notAssigned));
  } else if (auto* varLabel = dynamic_cast<TJexvarlabel*>(Label)) {
    AddTextPairs(varLabel, Properties, Values);
    if (varLabel->Variable())
      AddPair(Properties, Values, QStringLiteral("Variable"), varLabel->Variable()->Name());
  } else if (auto* textLabel = dynamic_cast<TJexTextLabel*>(Label)) {
    AddTextPairs(textLabel, Properties, Values);
  } else if (auto* total = dynamic_cast<TJexTotalvarLabel*>(Label)) {
    // A label reading a fixed level that is not set says so instead of naming a level.
    AddPair(Properties, Values, QStringLiteral("Level"),
            total->AutoLevel() ? QStringLiteral("AutoLevel") : NameOr(total->Level(), notAssigned));
    AddPair(Properties, Values, QStringLiteral("Total Variable"),
            NameOr(total->TotalVariable(), QStringLiteral("Undefined")));
    AddPair(Properties, Values, QStringLiteral("TotalType"), EnumText(total->TotalType()));
  }
}

QString TRyxOverview::LabelFormatText(TJexLabel* Label) {
  if (auto* varLabel = dynamic_cast<TJexvarlabel*>(Label))
    return FormatText(*varLabel->DataFormat());
  if (auto* total = dynamic_cast<TJexTotalvarLabel*>(Label))
    return FormatText(*total->DataFormat());
  // Labels that are neither variable nor total labels have no data format, so the Format column
  // stays empty.
  return QString();
}

// ---------------------------------------------------------------------------------------------
// The band tree

void TRyxOverview::BandListDataStart(TObject*) {
  // The tree keeps its own spot, FSpot, apart from FBandSpot, because the band list runs as a
  // separate data loop inside the first page.
  FSpot = 0;
  FBandList->SetDataIsFinished(!GP() || GP()->Bands().empty());
}

void TRyxOverview::BandListDataSkip(TObject*) {
  ++FSpot;
  if (!GP() || FSpot >= static_cast<int>(GP()->Bands().size())) FBandList->SetDataIsFinished(true);
}

void TRyxOverview::BandTreeDraw(TJexLabel*, TObject* Canvas, TRect Rect) {
  // Draws nothing when the canvas is not a TRyxCanvas, when there is no page or when FSpot is out
  // of range.
  auto* canvas = dynamic_cast<TRyxCanvas*>(Canvas);
  TJexPage* gp = GP();
  if (!canvas || !gp || FSpot < 0 || FSpot >= static_cast<int>(gp->Bands().size())) return;
  DrawBandTreeRow(*canvas, Rect, gp, gp->Bands()[static_cast<size_t>(FSpot)]);
}

TJexBand* TRyxOverview::TreeParent(TJexBand* Band) {
  // Only the three attached kinds have a tree parent; every other band is a root.
  return Band && IsAttachedKind(Band) ? Band->Band() : nullptr;
}

TJexGroup* TRyxOverview::TreeGroup(TJexPage* Page, TJexBand* Band) {
  // The loop does not stop at a match, so when several groups name the band as header or footer,
  // the last one wins.
  TJexGroup* found = nullptr;
  if (Band)
    for (TJexGroup* group : Page->Groups())
      if (group->Header() == Band || group->Footer() == Band) found = group;
  return found;
}

int TRyxOverview::TreeDepth(TJexPage* Page, TJexBand* Band) {
  int depth = 0;
  TJexBand* top = Band;
  // Bounded by the number of bands, so that a cycle of attached bands cannot hang the report.
  const int limit = static_cast<int>(Page->Bands().size());
  // For example, take a sub band under a sub-data band that is itself attached to the detail. The
  // loop climbs twice and stops at the detail, and with one group that gives 2 + 1 + 1 = 4.
  while (top && IsAttachedKind(top) && top->Band() && depth <= limit) {
    top = top->Band();
    ++depth;
  }
  if (!top || dynamic_cast<TJexOverlayBand*>(top)) return depth;
  // The detail sits one level deeper than all the groups, so it is indented below every group
  // band.
  if (top == Page->Detail()) return depth + 1 + static_cast<int>(Page->Groups().size());
  // A group band is indented by its group level plus one. For example, the header of a level-0
  // group with nothing attached to it has depth 1.
  if (TJexGroup* group = TreeGroup(Page, top)) return depth + group->Level() + 1;
  return depth;
}

namespace {
// Members of Band's family: the bands with the same parent, and the parent itself.
bool SameFamily(TJexBand* Member, TJexBand* Band) {
  // A root band has no parent, so its family is every other root band.
  TJexBand* parent = TRyxOverview::TreeParent(Band);
  return TRyxOverview::TreeParent(Member) == parent || (parent && Member == parent);
}
} // namespace

bool TRyxOverview::TreeFirst(TJexPage* Page, TJexBand* Band) {
  // Returns true when Band comes before every other member of its family in page order; the parent
  // counts as a member.
  for (TJexBand* b : Page->Bands())
    if (SameFamily(b, Band)) return b == Band;
  return false;
}

bool TRyxOverview::TreeLast(TJexPage* Page, TJexBand* Band) {
  const auto& bands = Page->Bands();
  // Only bands with a tree parent are considered, so a root band is never the last member and this
  // returns false.
  for (auto it = bands.rbegin(); it != bands.rend(); ++it)
    if (TreeParent(*it) && SameFamily(*it, Band)) return *it == Band;
  return false;
}

void TRyxOverview::DrawBandTreeRow(TRyxCanvas& Canvas, const TRect& R, TJexPage* Page,
                                   TJexBand* Band) {
  const auto& bands = Page->Bands();
  TJexBand* detail = Page->Detail();
  TJexGroup* group = TreeGroup(Page, Band);
  TJexBand* parent = TreeParent(Band);

  // Group bands are green, plain TJexBand bands blue (matched by exact class), sub-data bands
  // maroon, data heads green and any other band black.
  TColor colour = platform::clBlack;
  if (group)
    colour = platform::clGreen;
  else if (Band->ClassType() == TJexBand::StaticClass())
    colour = platform::clBlue;
  else if (dynamic_cast<TJexSubDataBand*>(Band))
    colour = platform::clMaroon;
  else if (dynamic_cast<TJexDataHeadBand*>(Band))
    colour = platform::clGreen;
  platform::TFont font;
  font.SetName(QString::fromLatin1(ArialFont));
  font.SetSize(12);
  font.SetStyle(BoldItalic);
  font.SetColor(colour);
  Canvas.SetFont(&font);

  const int depth = TreeDepth(Page, Band);
  TRect text = R;
  // The text is indented 10 px per level; depth 4 starts it 40 px in.
  text.Left += 10 * depth;
  platform::TBrush brush;
  brush.SetColor(platform::clWhite);
  Canvas.SetBrush(&brush);
  Canvas.FillRect(R);
  platform::TPen pen;
  pen.SetWidth(1);
  pen.SetColor(platform::clBlack);
  Canvas.SetPen(&pen);

  const int T = R.Top;
  const int B = R.Bottom;
  // Only children, the detail and group bands get a connector. Other root bands are drawn with
  // none.
  if (parent || Band == detail || group) {
    const int x = text.Left - 5;
    // This is the row's vertical middle. For example, T 0 and B 20 give 10.
    const int mid = B - (B - T) / 2;
    bool first = TreeFirst(Page, Band) || Band == detail;
    bool last = TreeLast(Page, Band) || Band == detail;
    // A group header is always treated as first, so its line runs down, and a footer as last, so
    // its line runs up.
    if (group) {
      if (Band == group->Footer())
        last = true;
      else
        first = true;
    }
    // A sub band printed above its parent is never treated as last, so its vertical line keeps
    // running down.
    if (auto* sub = dynamic_cast<TJexSubBand*>(Band); sub && sub->Above()) last = false;
    // Draws the short horizontal tick from the connector column to the text.
    Canvas.MoveTo(x, mid);
    Canvas.LineTo(text.Left - 1, mid);
    // First-only draws the line down from the middle, last-only draws it up, and neither draws
    // both ways; a band that is both first and last gets only the tick.
    if (!(first && last)) {
      if (first || !last) {
        Canvas.MoveTo(x, mid);
        Canvas.LineTo(x, B + 1);
      }
      if (last || !first) {
        Canvas.MoveTo(x, mid);
        Canvas.LineTo(x, T - 1);
      }
    }
  }

  // Lines of the ancestors that continue past this row.
  TJexBand* s = parent ? parent : (Band == detail || group ? Band : nullptr);
  // The rows of this band and of each ancestor decide whether the ancestor's line passes through
  // this row.
  const int row = IndexOf(bands, Band);
  // One column for each ancestor level, from this band's depth down to 2. Column i sits at R.Left
  // + 10 * i - 15, so i 2 gives 5 and i 3 gives 15.
  for (int i = depth; i >= 2; --i) {
    // Once the climb has run out of ancestors, the remaining levels draw nothing.
    if (!s) continue;
    TJexBand* sParent = TreeParent(s);
    TJexGroup* sGroup = TreeGroup(Page, s);
    const int sRow = IndexOf(bands, s);
    bool draw = false;
    // The first branch handles an ancestor listed below this row, and the else branch one listed
    // above it.
    if (sRow > row) {
      draw = !TreeLast(Page, s);
      if (sParent) draw = IndexOf(bands, sParent) < sRow;
      if (sGroup && s != sGroup->Footer() && i == TreeDepth(Page, s) + 1) draw = false;
    } else {
      draw = !TreeLast(Page, s);
      if (!draw && sParent) draw = IndexOf(bands, sParent) > sRow;
      if (sGroup && s != sGroup->Header() && i == TreeDepth(Page, s) + 1) draw = false;
    }
    // The detail's own column is drawn only on the detail's row.
    if (draw && (s != detail || Band == detail)) {
      const int lineX = R.Left + 10 * i - 15;
      Canvas.MoveTo(lineX, T - 1);
      Canvas.LineTo(lineX, B + 1);
    }
    // Up one step: the parent, or from the detail band to the innermost group's footer, or from
    // a group band to the same band of the enclosing group. A group level that no longer
    // matches the group list ends the climb.
    const auto& groups = Page->Groups();
    // Climbs one step for the next, shallower column.
    if (sParent) {
      s = sParent;
    } else if (s == detail) {
      s = groups.empty() ? nullptr : groups.back()->Footer();
    } else if (sGroup && sGroup->Level() > 0 &&
               sGroup->Level() - 1 < static_cast<int>(groups.size())) {
      TJexGroup* outer = groups[static_cast<size_t>(sGroup->Level() - 1)];
      s = s == sGroup->Header() ? outer->Header() : outer->Footer();
    } else {
      s = nullptr;
    }
  }

  // A band without a display name is shown by its component name, so no row stays blank.
  const QString name = Band->BandName().isEmpty() ? Band->Name() : Band->BandName();
  // Writes the name from the top, 2 px right of the indent and 1 px below the row top, clipped to
  // the text rectangle.
  Canvas.SetTextAlign(JexTA_TOP);
  Canvas.TextRect(text, text.Left + 2, T + 1, name);
}

QString TRyxOverview::ColorText(TColor Color) {
  QString ident;
  // The lookup is checked before it is called, because the identifier table may not provide one.
  if (platform::ColorIdents().IntToIdent && platform::ColorIdents().IntToIdent(Color, ident))
    return ident;
  // A colour without a name prints as "$" followed by 8 upper-case hex digits; for example,
  // 0x00FF8040 prints as "$00FF8040".
  return QStringLiteral("$%1").arg(static_cast<quint32>(Color), 8, 16, QLatin1Char('0')).toUpper();
}

} // namespace ryx
