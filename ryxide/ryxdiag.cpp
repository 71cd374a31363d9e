// The Diagnostic report: the checks of a page under design and the hidden form whose report
// prints their findings with advice.
#include "ryxide/ryxdiag.h"

#include "ryxide/PAGEMAN.h"
#include "ryxide/RyxOView_p.h"

#include "ryxcore/output/RyxUtil.h"
#include "ryxcore/report/JexCtrl.h"
#include "ryxcore/report/JexCtrlKinds.h"
#include "ryxcore/report/JexData.h"
#include "ryxcore/report/JexVar.h"
#include "ryxcore/report/PSetup.h"
#include "ryxcore/report/RyxDS.h"

#include "platform/graphics/Graphic.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/Lists.h"

#include <array>

namespace ryx {

using platform::TComponent;
using platform::TObject;

namespace {

// ---------------------------------------------------------------------------------------------
// Texts of the findings

constexpr const char* NilDataSourceTail =
    ", has a nil DataSource and one or both of the OnDataStart and OnDataSkip events are not "
    "filled in.";

// Blank-label findings of a variable label by whether it has a variable, a caption and lines
// (after its name). A combination not listed has no finding.
struct TBlankRule {
  // A rule matches only when all three flags equal the label's own state. The five rules all
  // differ, so a label matches at most one. The three combinations not listed are variable only,
  // caption only, and lines only; they produce no finding.
  bool HasVariable;
  bool HasCaption;
  bool HasLines;
  // Appended directly after the label's name, so each text begins with a space.
  const char* Text;
};
// Searched in order by DiagBlankLabelFinding. For example, a label with a caption and non-empty
// Lines but no variable matches the second entry.
constexpr std::array<TBlankRule, 5> BlankRules{{
    {false, false, false,
     " has no variable, its lines property is nil, and its caption is blank. "},
    {false, true, true,
     " has its caption and its Lines property set. The Lines property will not be displayed."},
    {true, false, true,
     " has its lines property and its variable set. The caption property will not be "
     "displayed. "},
    {true, true, false,
     " has its variable and its caption set. The caption property will not be displayed. "},
    {true, true, true,
     " has its variable, its caption, and its Lines properties set. The caption and Lines "
     "properties will not be displayed. "},
}};

// Printed as fixed text in the footer of the UpdateLevel section.
constexpr const char* UpdateLevelAdvice =
    "The above errors were caused by variables not having the same updatelevel as the bands on "
    "which they were used.  This may be intentional, but generally this indicates an error. ";

// Printed in the blank-label footer by blanklabsumGetData, and only once a blank-label finding has
// been printed.
constexpr const char* BlankLabelAdvice =
    "The above errors were caused by varlabels having both nil variables and nil Lines "
    "properties. The new VarLabels have both of these properties, and one of the two should not "
    "be nil.  The new VarLabels can be used to display their Lines property much like The old "
    "TextLabels used to, or they can also be set to display variables, just like VarLabels used "
    "to. Make sure that either the varlabels get valid variables, or they get a non-nil value for "
    "their lines property before they print.";

// Put into the Misc footer's variable by MiscDataFilter after the first miscellaneous finding.
constexpr const char* MiscAdvice =
    "The above errors effect the appearance of your report, and should probably be fixed.";

// Converts the Latin-1 constant texts above into QString.
QString Latin(const char* Latin1) {
  return QString::fromLatin1(Latin1);
}

// The variable that a variable, check, bar-code or image label shows (null for other kinds).
TJexVar* LabelVariable(TJexLabel* Label) {
  // The casts are tried in this order and the first match wins. A total-variable label matches
  // none of them and yields null; its TotalVariable is checked separately.
  if (auto* l = dynamic_cast<TJexvarlabel*>(Label)) return l->Variable();
  if (auto* l = dynamic_cast<TJexCheckLabel*>(Label)) return l->Variable();
  if (auto* l = dynamic_cast<TJexBarCodeLabel*>(Label)) return l->Variable();
  if (auto* l = dynamic_cast<TJexImageLabel*>(Label)) return l->Variable();
  return nullptr;
}

// Each step guards the next. An image label whose picture holds an empty graphic counts as having
// no picture.
bool HasPicture(TJexImageLabel* Label) {
  return Label->Picture() && Label->Picture()->Graphic() && !Label->Picture()->Graphic()->Empty();
}

// Whether a handler is set for the event Name of Instance: its name as the designer gives it,
// or, without a designer (a report reviewed at run time), whether the event is bound.
bool HasHandler(platform::TPersistent* Instance, const char* Name, bool Bound,
                platform::IDesigner* Designer) {
  // A report checked at run time has no designer, so only the bound event counts.
  if (!Designer) return Bound;
  // With a designer, a handler counts when the designer reports a non-empty method name for the
  // event.
  return !RyxGetMethodValue(Instance, QString::fromLatin1(Name), Designer).isEmpty();
}

// The finding of a page or sub-data band of kind Kind that has no data source: none when both
// of its data events have handlers.
template <class C>
QString NilDataSource(C* Owner, const char* Kind, platform::IDesigner* Designer) {
  // Both events are read before the test. If only OnDataStart has a handler, there is still a
  // finding.
  const bool skip = HasHandler(Owner, "OnDataSkip", bool(Owner->OnDataSkip), Designer);
  const bool start = HasHandler(Owner, "OnDataStart", bool(Owner->OnDataStart), Designer);
  // For example, a page named Page1 with neither handler gives "The TJexGroupPage, Page1, has a
  // nil DataSource and …".
  if (skip && start) return {};
  return QStringLiteral("The ") + Latin(Kind) + QStringLiteral(", ") + Owner->Name() +
         Latin(NilDataSourceTail);
}

// The page's label at Index; null outside the list.
TJexLabel* LabelAt(TJexPage* Page, int Index) {
  // Callers walk Index from -1, so -1 (and any index past the end) gives null instead of reading
  // out of range.
  if (!Page || Index < 0 || Index >= static_cast<int>(Page->Labels().size())) return nullptr;
  return Page->Labels()[static_cast<std::size_t>(Index)];
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The checks

QString DiagSectionTitle(TDiagSection Section) {
  // Misc leaves the switch, so it shares the trailing return with any value outside the enum.
  switch (Section) {
  case TDiagSection::DataSource:
  case TDiagSection::UpdateLevel:
    return QStringLiteral("Severe Problems");
  case TDiagSection::BlankLabel:
    return QStringLiteral("Possible Errors");
  case TDiagSection::Misc:
    break;
  }
  return QStringLiteral("Suggestions and Hints");
}

// Spot -1 checks the page itself. Any other Spot indexes SubDataBands, and an index outside that
// list gives no finding.
QString DiagDataSourceFinding(TJexPage* Page, platform::IDesigner* Designer, int Spot) {
  if (!Page) return {};
  if (Spot == -1)
    return Page->DataSource() ? QString() : NilDataSource(Page, "TJexGroupPage", Designer);
  const auto& bands = Page->SubDataBands();
  if (Spot < 0 || Spot >= static_cast<int>(bands.size())) return {};
  // An entry of SubDataBands that is not a TJexSubDataBand is skipped without a finding.
  auto* band = dynamic_cast<TJexSubDataBand*>(bands[static_cast<std::size_t>(Spot)]);
  if (!band || band->DataSource()) return {};
  return NilDataSource(band, "TJexSubDataBand", Designer);
}

// Returns the first guide in DataSourceList whose data source is the page's, skipping null
// entries.
TJexDSGuide* DiagPageGuide(TJexPage* Page) {
  // A page without data source has no guide of its own, whatever guides lack one too.
  if (!Page || !Page->DataSource()) return nullptr;
  for (TJexDSGuide* guide : Page->DataSourceList())
    if (guide && guide->DataSource() == Page->DataSource()) return guide;
  return nullptr;
}

// Spot -1 compares the page's guide with the detail band; any other Spot checks the label at that
// index through LabelAt.
QString DiagUpdateLevelFinding(TJexPage* Page, int Spot) {
  if (!Page) return {};
  if (Spot == -1) {
    // With no guide there is nothing to compare, so there is no finding at -1.
    TJexDSGuide* guide = DiagPageGuide(Page);
    // A page without a detail band is compared against a null level. Then any guide with a level
    // gives the finding.
    TJexLevel* detail = Page->Detail() ? Page->Detail()->Updatelevel() : nullptr;
    if (guide && guide->UpdateLevel() != detail)
      return QStringLiteral("The DataSources updatelevel is different than the Detail bands "
                            "updatelevel");
    return {};
  }
  TJexLabel* label = LabelAt(Page, Spot);
  if (!label) return {};
  const QString name = label->Name();
  // A total-variable label is checked against its own TotalVariable's level, not its band's. This
  // branch returns before the general check below.
  if (auto* total = dynamic_cast<TJexTotalvarLabel*>(label)) {
    TJexTotalvar* t = total->TotalVariable();
    TJexVar* v = t ? t->Variable() : nullptr;
    // No finding when the label has no total variable or the total variable has no variable;
    // blank-label checks report those.
    if (!v || v->UpdateLevel() == t->UpdateLevel()) return {};
    return name + QStringLiteral("'s TotalVariable, ") + t->Name() +
           QStringLiteral(", has a different UpdateLevel than ") + name +
           QStringLiteral("'s TotalVariable 's variable's UpdateLevel. ") + name +
           QStringLiteral("'s TotalVariable's variable is ") + v->Name();
  }
  // Labels that show no variable (for example text labels) have no update-level finding.
  TJexVar* v = LabelVariable(label);
  if (!v) return {};
  TJexBand* band = label->Band();
  // A label without a band is compared against a null level, and its finding then ends with an
  // empty band name.
  TJexLevel* bandLevel = band ? band->Updatelevel() : nullptr;
  if (v->UpdateLevel() == bandLevel) return {};
  // Variables on header-level bands are allowed to differ.
  if (bandLevel && bandLevel->IsHeader()) return {};
  // Date-time and page variables are allowed on any band.
  if (dynamic_cast<TJexDateTimeVar*>(v) || dynamic_cast<TJexPageVar*>(v)) return {};
  return name + QStringLiteral("'s variable, ") + v->Name() +
         QStringLiteral(", has a different UpdateLevel than ") + name +
         QStringLiteral("'s parent, ") + (band ? band->Name() : QString());
}

// Kinds are tested in order; the first cast that matches decides the finding. Kinds not listed
// give none.
QString DiagBlankLabelFinding(TJexLabel* Label) {
  if (!Label) return {};
  const QString name = Label->Name();
  if (auto* l = dynamic_cast<TJexvarlabel*>(Label)) {
    const bool hasVar = l->Variable() != nullptr;
    // An empty caption counts as blank.
    const bool hasCaption = !l->Caption().isEmpty();
    // Lines count as set only when the list exists and holds at least one line.
    const bool hasLines = l->Lines() && l->Lines()->Count() > 0;
    for (const TBlankRule& rule : BlankRules)
      if (rule.HasVariable == hasVar && rule.HasCaption == hasCaption && rule.HasLines == hasLines)
        return name + Latin(rule.Text);
    return {};
  }
  if (auto* l = dynamic_cast<TJexCheckLabel*>(Label))
    return l->Variable() ? QString()
                         : QStringLiteral("The TJexCheckLabel ") + name + " has no variable";
  if (auto* l = dynamic_cast<TJexBarCodeLabel*>(Label))
    return l->Variable() ? QString()
                         : QStringLiteral("The TJexBarCodeLabel ") + name + " has no variable";
  if (auto* l = dynamic_cast<TJexImageLabel*>(Label))
    return l->Variable() || HasPicture(l) ? QString()
                                          : QStringLiteral("The TJexImageLabel ") + name +
                                                " has no variable or picture filled in.";
  if (auto* l = dynamic_cast<TJexTotalvarLabel*>(Label))
    return l->TotalVariable() ? QString() : name + QStringLiteral(" has no variable");
  return {};
}

// Returns each applicable warning as one or more pieces, in check order. The texts carry their own
// spacing, so callers join them with no separator.
QStringList DiagMiscPieces(TJexLabel* Label) {
  QStringList pieces;
  if (!Label) return pieces;
  const QString n = Label->Name();
  TJexBand* band = Label->Band();
  // The band's name is used in the stretch advice. It is empty when the label has no band.
  const QString b = band ? band->Name() : QString();
  // A label with no band counts as sitting on a band that does not stretch.
  if (Label->Stretch() && !(band && band->Stretch()))
    pieces << QStringLiteral("The label ") + n +
                  QStringLiteral(" has its Stretch property  set to True, but the Stretch "
                                 "property of its band is false.  ")
           << QStringLiteral(" This may be intentional, but be sure that if ") + n +
                  QStringLiteral(" needs to stretch, that ") + b +
                  QStringLiteral(" is tall enough to allow it to grow as tall as it needs to be.");
  // This check and the one below exclude each other. A label can get at most one of the two wrap
  // and stretch warnings.
  if (Label->WrapText() && !Label->Stretch())
    pieces << QStringLiteral("The label ") + n +
                  QStringLiteral(" has its Stretch property  set to false, but its WrapText "
                                 "property is set to True. This means that ")
           << n + QStringLiteral(" will wrap text to a new line if necessary, but it will not "
                                 "grow in height in order to do so. You may have done this ")
           << QStringLiteral("intentionally, but be careful to make sure that either") + n +
                  QStringLiteral("'s height is big enough to accomodate any possible caption ")
           << QStringLiteral("it may get, or its Stretch property gets set to True.");
  if (Label->Stretch() && !Label->WrapText())
    pieces << QStringLiteral("The label ") + n +
                  QStringLiteral(" has its Stretch property set to true, but its WrapText "
                                 "property is set to false. This means that ")
           << n + QStringLiteral(" will grow in height if necessary, but it will not wrap text, "
                                 "so it probably won't have a chance to grow in height. This "
                                 "probably is not")
           << QStringLiteral(" the result you planned on. If you want the label to wrap text when "
                             "necessary, set Stretch to true, and WrapText to true.");
  // Only these four kinds get the colour check. Image and total-variable labels never do.
  const bool coloured = dynamic_cast<TJexvarlabel*>(Label) || dynamic_cast<TJexTextLabel*>(Label) ||
                        dynamic_cast<TJexCheckLabel*>(Label) ||
                        dynamic_cast<TJexBarCodeLabel*>(Label);
  // White counts as the default colour. A coloured label that is transparent shows the colour
  // beneath it instead.
  if (coloured && Label->Color() != platform::clWhite && Label->Transparent())
    pieces << QStringLiteral("You have changed the color of ") + n +
                  QStringLiteral(" from its default, but you have left its transparent property "
                                 "to True.  ")
           << QStringLiteral("Transparent must be set to false in order to change the color of a "
                             "label, otherwise the label will be the same color as whatever is "
                             "underneath it.");
  if (auto* l = dynamic_cast<TJexvarlabel*>(Label)) {
    TJexVar* v = l->Variable();
    // A memo variable needs both WrapText and Stretch. Lacking either gives this finding.
    if (v && v->DataType() == dtypeMemo && !(l->WrapText() && l->Stretch()))
      pieces << n + QStringLiteral("'s variable, ") + v->Name()
             << QStringLiteral(" is of type dTypeMemo, but ") + n +
                    QStringLiteral(" has its WrapText or Stretch property set to false.")
             << QStringLiteral(" Both of these properties should probably be set to true. "
                               "Otherwise, the label will not wrap or move text down to the ")
             << QStringLiteral(" next line when text goes beyond the end of the label.");
  }
  return pieces;
}

// Collects, in one list, the same findings the form's report prints, in the same order: data
// sources, update levels, blank labels, then hints.
std::vector<TDiagFinding> DiagFindings(TJexPage* Page, platform::IDesigner* Designer) {
  std::vector<TDiagFinding> findings;
  if (!Page) return findings;
  // Empty texts mean no finding and are dropped, so only real findings get an entry.
  auto add = [&findings](TDiagSection Section, const QString& Subject, const QString& Text) {
    if (!Text.isEmpty()) findings.push_back({Section, Subject, Text});
  };
  add(TDiagSection::DataSource, Page->Name(), DiagDataSourceFinding(Page, Designer, -1));
  const auto& bands = Page->SubDataBands();
  for (int i = 0; i < static_cast<int>(bands.size()); ++i)
    add(TDiagSection::DataSource, bands[static_cast<std::size_t>(i)]->Name(),
        DiagDataSourceFinding(Page, Designer, i));
  const auto& labels = Page->Labels();
  // With no labels, even the page's guide check is skipped. This matches UpdateDataStart, which
  // ends its band at once when there are no labels.
  if (labels.empty()) return findings;
  add(TDiagSection::UpdateLevel, Page->Name(), DiagUpdateLevelFinding(Page, -1));
  for (int i = 0; i < static_cast<int>(labels.size()); ++i)
    add(TDiagSection::UpdateLevel, labels[static_cast<std::size_t>(i)]->Name(),
        DiagUpdateLevelFinding(Page, i));
  for (TJexLabel* label : labels)
    add(TDiagSection::BlankLabel, label->Name(), DiagBlankLabelFinding(label));
  for (TJexLabel* label : labels)
    add(TDiagSection::Misc, label->Name(), DiagMiscPieces(label).join(QString()));
  return findings;
}

// ---------------------------------------------------------------------------------------------
// The report of the form

namespace {

using namespace designreport;

// Set on the form in the constructor before the report is built.
constexpr int Ppi = 96;
// The width of the report's bands and of the labels that span them (7.5 inches).
constexpr int BandWidth = 720;

// A band of kind B across the page, attached to Parent when given.
template <class B>
B* SectionBand(TComponent* Owner, TJexPage* Page, const QString& Name, int Height, TJexBand* Parent,
               bool HeaderLevel = false) {
  // Every band built through here gets the common width, whatever its kind.
  B* band = NewBand<B>(Owner, Page, Name, Height, Parent, HeaderLevel);
  band->SetWidth(BandWidth);
  return band;
}

// The text of a variable in 12-pixel Arial.
TJexvarlabel* ValueText(TComponent* Owner, TJexBand* Band, TJexVar* Var, int Left, int Top,
                        int Width) {
  // A fixed height of 16 pixels for 12-pixel text. Callers that need room resize it, as the
  // footers do with SetHeight(30).
  auto* label = PlaceLabel<TJexvarlabel>(Owner, Band, Left, Top, Width, 16);
  SetLabelFont(label, 12, TFontStyles{}, platform::clBlack);
  label->SetVariable(Var);
  return label;
}

// A text that wraps and grows downwards.
template <class L> L* Wrapping(L* Label) {
  // Sets both WrapText and Stretch, the pair that DiagMiscPieces would otherwise warn about, and
  // top alignment so growth goes downward. Returns the label for chaining.
  Label->SetWrapText(true);
  Label->SetStretch(true);
  Label->SetAlignVertical(laTop);
  return Label;
}

} // namespace

// The report is built once, here, and stays hidden. DiagProc only points it at another page and
// reruns it.
TRyxDiagForm::TRyxDiagForm(TComponent* AOwner) : platform::TForm(AOwner) {
  SetPixelsPerInch(Ppi);
  SetVisible(false);
  SetCaption(QStringLiteral("Diagnostic Report"));
  BuildReport();
}

void TRyxDiagForm::BuildPageHeader() {
  // The report head is 80 pixels high; its page header band holds the title, version, form name,
  // page number and time.
  const TReportHead h = NewReportHead(this, FReportPage, 80);
  TJexBand* band = h.PageHead;
  h.Head->SetWidth(BandWidth);
  band->SetWidth(BandWidth);
  band->SetBorderType(btUnderLine);
  // The version and owner variables live at the head's update level. ReportPageDataStart fills
  // them.
  FRyxVersion = NewValueVar(this, FReportPage, h.Head->Updatelevel(), QStringLiteral("RyxVersion"),
                            dtypeMemo);
  FReportOwner = NewValueVar(this, FReportPage, h.Head->Updatelevel(),
                             QStringLiteral("ReportOwner"), dtypeString);

  // The logo goes on the page header band. The title below spans the full band width, centred.
  AddLogo(this, band, QStringLiteral("Diag"), 14);

  FixedText(this, band, QStringLiteral("Diagnostic Report"), 0, 6, BandWidth, laCenter, 16,
            BoldItalic, 24);
  FixedText(this, band, QStringLiteral("Ryx Version:    "), 70, 36, 100, laLeft, 12, {});
  ValueText(this, band, FRyxVersion, 170, 34, 120);
  FixedText(this, band, QStringLiteral("Form:"), 70, 56, 40, laLeft, 12, Bold);
  ValueText(this, band, FReportOwner, 110, 56, 300);
  FixedText(this, band, QStringLiteral("Page"), 580, 36, 40, laLeft, 12, {});
  ValueText(this, band, h.PageNumber, 620, 36, 60);
  // The same current-time variable is shown twice, once formatted as a date and once as a time,
  // side by side.
  ValueText(this, band, h.Now, 580, 56, 80)->DataFormat()->SetDisplayFormat("mm/dd/yyyy");
  ValueText(this, band, h.Now, 660, 56, 60)->DataFormat()->SetDisplayFormat("hh:mm:ss");
}

TJexSubBand* TRyxDiagForm::AddTitle(const QString& Name, const QString& Caption, int Order) {
  // Titles hang from the report footer, so Foot must already be set. BuildReport does this before
  // its first AddTitle.
  auto* band = SectionBand<TJexSubBand>(this, FReportPage, Name, 27, FReportPage->Foot());
  // Order fixes the print sequence among siblings. BuildReport uses 0, 1 and 2 for the three
  // titles.
  band->SetOrderDirect(Order);
  band->SetBorderType(btSingle);
  band->SetShade(spMedDark);
  FixedText(this, band, Caption, 0, 3, BandWidth, laCenter, 19, Bold, 22);
  return band;
}

TJexSubDataBand* TRyxDiagForm::AddSection(const QString& Name, TJexBand* Title, int Order,
                                          const QString& Header, const QString& RowName,
                                          TJexDataTypes RowType, TJexExprVar** Row) {
  // The row band is 18 pixels high and stretches with its wrapping value text. It is attached to
  // its title band, and its order places it among that title's sections.
  auto* band = SectionBand<TJexSubDataBand>(this, FReportPage, Name, 18, Title);
  band->SetOrderDirect(Order);
  band->SetStretch(true);
  *Row = NewValueVar(this, FReportPage, band->Updatelevel(), RowName, RowType);
  Wrapping(ValueText(this, band, *Row, 8, 1, BandWidth - 16));

  // The header: a navy caption on a white, framed label with a black shadow behind it.
  auto* head = SectionBand<TJexDataHeadBand>(this, FReportPage, Name + QStringLiteral("Head"), 32,
                                             band, true);
  // The black shape sits 4 pixels left of and 4 pixels below the caption, which covers the rest of
  // it, leaving a shadow edge.
  PlaceLabel<TJexShape>(this, head, 6, 10, 200, 22)->Brush()->SetColor(platform::clBlack);
  TJexTextLabel* caption = FixedText(this, head, Header, 10, 6, 200, laLeft, 13, BoldItalic, 18);
  caption->Font()->SetColor(platform::clNavy);
  caption->SetColor(platform::clWhite);
  // The caption must be opaque to show its white fill over the shadow.
  caption->SetTransparent(false);
  caption->SetBorderType(btSingle);
  caption->SetAlignVertical(laMiddle);
  return band;
}

TJexBand* TRyxDiagForm::AddSectionFooter(TJexSubDataBand* Section) {
  // The footer is named after its section with "Foot" appended. It stretches so the wrapped advice
  // text can grow.
  auto* foot = SectionBand<TJexDataFootBand>(this, FReportPage,
                                             Section->Name() + QStringLiteral("Foot"), 40, Section);
  foot->SetStretch(true);
  // A 2-pixel rule, inset 8 pixels on each side, separates the rows from the advice.
  PlaceLabel<TJexLine>(this, foot, 8, 2, BandWidth - 16, 2);
  return foot;
}

void TRyxDiagForm::BuildReport() {
  FReportPage = NewReport(this, FReport1);
  // The report is run without prompting.
  FReport1->SetPrompt(false);
  FReportPage->PageSetup()->SetPrintQuality(pqHigh);
  // Fills the header variables each time the report runs.
  FReportPage->OnDataStart = platform::TNotifyEvent(this, &TRyxDiagForm::ReportPageDataStart);
  BuildPageHeader();
  FReportPage->SetDetail(
      SectionBand<TJexBand>(this, FReportPage, QStringLiteral("DetailBand"), 20, nullptr));
  // Detail and page footer bands are set but hidden. All visible content comes from the head and
  // the sections under the report footer.
  FReportPage->Detail()->SetVisible(false);
  FReportPage->SetPageFoot(
      SectionBand<TJexBand>(this, FReportPage, QStringLiteral("PageFooterBand"), 20, nullptr));
  FReportPage->PageFoot()->SetVisible(false);
  // Set before the first AddTitle, which attaches titles to this footer.
  FReportPage->SetFoot(
      SectionBand<TJexBand>(this, FReportPage, QStringLiteral("ReportFooterBand"), 20, nullptr));

  using M = TRyxDiagForm;
  // Binds a section's start, skip and filter handlers. Start resets the candidate index, skip
  // advances it and ends the band, and filter decides whether the current candidate prints.
  auto events = [this](TJexSubDataBand* Band, void (M::*Start)(TObject*), void (M::*Skip)(TObject*),
                       void (M::*Filter)(TObject*, bool&)) {
    Band->OnDataStart = platform::TNotifyEvent(this, Start);
    Band->OnDataSkip = platform::TNotifyEvent(this, Skip);
    Band->OnDataFilter = TJexDataFilterEvent(this, Filter);
  };
  TJexSubBand* severe =
      AddTitle(QStringLiteral("SevereTitle"), DiagSectionTitle(TDiagSection::DataSource), 0);
  // The section named "Blank" holds the DataSource errors and fills FBlankVar. It comes first
  // under the severe title.
  TJexSubDataBand* blank =
      AddSection(QStringLiteral("Blank"), severe, 0, QStringLiteral(" DataSource Errors"),
                 QStringLiteral("BlankVar"), dtypeString, &FBlankVar);
  events(blank, &M::BlankDataStart, &M::BlankDataSkip, &M::BlankDataFilter);
  TJexSubDataBand* update =
      AddSection(QStringLiteral("Update"), severe, 1, QStringLiteral(" UpdateLevel Errors"),
                 QStringLiteral("UpdateVar"), dtypeString, &FUpdateVar);
  events(update, &M::UpdateDataStart, &M::UpdateDataSkip, &M::UpdateDataFilter);
  // The UpdateLevel advice is fixed text, so this footer prints it whether or not any finding was
  // printed.
  Wrapping(FixedText(this, AddSectionFooter(update), Latin(UpdateLevelAdvice), 8, 6, BandWidth - 16,
                     laLeft, 12, {}, 30));

  TJexSubBand* possible =
      AddTitle(QStringLiteral("PossibleTitle"), DiagSectionTitle(TDiagSection::BlankLabel), 1);
  TJexSubDataBand* labels =
      AddSection(QStringLiteral("BlankLabels"), possible, 0, QStringLiteral(" Blank Label Errors"),
                 QStringLiteral("BlanklabVar"), dtypeString, &FBlanklabVar);
  events(labels, &M::BlankLabelsDataStart, &M::BlankLabelsDataSkip, &M::BlankLabelsDataFilter);
  // Unlike the fixed advice above, this footer's text comes from a variable read through
  // OnGetData, so it depends on FBlankLabError at print time.
  Fblanklabsum = NewValueVar(this, FReportPage, labels->Updatelevel(),
                             QStringLiteral("blanklabsum"), dtypeMemo);
  Fblanklabsum->OnGetData = TGetDataEvent(this, &M::blanklabsumGetData);
  Wrapping(ValueText(this, AddSectionFooter(labels), Fblanklabsum, 8, 6, BandWidth - 16))
      ->SetHeight(30);

  TJexSubBand* hints =
      AddTitle(QStringLiteral("HintsTitle"), DiagSectionTitle(TDiagSection::Misc), 2);
  TJexSubDataBand* misc =
      AddSection(QStringLiteral("Misc"), hints, 0, QStringLiteral("  Misc Errors"),
                 QStringLiteral("MiscVar"), dtypeMemo, &FMiscVar);
  events(misc, &M::MiscDataStart, &M::MiscDataSkip, &M::MiscDataFilter);
  // Left unset until MiscDataFilter finds a first miscellaneous error.
  FMiscSumVar = NewValueVar(this, FReportPage, misc->Updatelevel(), QStringLiteral("MiscSumVar"),
                            dtypeString);
  Wrapping(ValueText(this, AddSectionFooter(misc), FMiscSumVar, 8, 6, BandWidth - 16))
      ->SetHeight(30);
}

int TRyxDiagForm::LabelCount() const {
  // Without a page under review both counts are 0, so the label sections end at their start.
  return FRPage ? static_cast<int>(FRPage->Labels().size()) : 0;
}

int TRyxDiagForm::SubDataBandCount() const {
  // Bounds the DataSource section's walk.
  return FRPage ? static_cast<int>(FRPage->SubDataBands().size()) : 0;
}

void TRyxDiagForm::DiagProc(TJexReport* Rep) {
  // A null report leaves FRPage null. The DataSource section then tries only the page candidate,
  // which yields no finding.
  FReport = Rep;
  FRPage = Rep ? Rep->Page() : nullptr;
  // Cleared per run so the hint advice appears only after a finding in this run.
  FMiscError = false;
  FReport1->Run();
}

void TRyxDiagForm::ReportPageDataStart(TObject*) {
  // Run in the page's start event, so the header shows the current version and the reviewed page's
  // owner name.
  FRyxVersion->SetAsString(RyxVersion());
  TComponent* owner = FRPage ? FRPage->Owner() : nullptr;
  FReportOwner->SetAsString(owner ? owner->Name() : QString());
  // The page's own data is marked finished at once. The findings come from the sub-data bands'
  // events instead.
  FReportPage->SetDataIsFinished(true);
}

// --- DataSource errors: the page (-1), then each sub-data band

void TRyxDiagForm::BlankDataStart(TObject*) {
  // Unlike the label sections, there is always the page candidate, so this start never ends the
  // band.
  FSpot = -1;
}

void TRyxDiagForm::BlankDataSkip(TObject* Sender) {
  ++FSpot;
  // For example, with two sub-data bands the candidates are -1, 0 and 1; the skip to 2 ends the
  // band.
  if (FSpot >= SubDataBandCount()) static_cast<TJexSubDataBand*>(Sender)->SetDataIsFinished(true);
}

void TRyxDiagForm::BlankDataFilter(TObject*, bool& Result) {
  const QString text = DiagDataSourceFinding(FRPage.Get(), FPageDesigner, FSpot);
  // A false Result suppresses the row, so only candidates with a finding print.
  Result = !text.isEmpty();
  if (Result) FBlankVar->SetAsString(text);
}

// --- UpdateLevel errors: the page's guide (-1), then each label

void TRyxDiagForm::UpdateDataStart(TObject* Sender) {
  FSpot = -1;
  // With no labels, not even the page's guide check prints.
  if (LabelCount() == 0) static_cast<TJexSubDataBand*>(Sender)->SetDataIsFinished(true);
}

void TRyxDiagForm::UpdateDataSkip(TObject* Sender) {
  ++FSpot;
  // With three labels, the walk covers -1, 0, 1 and 2, and ends when FSpot reaches 3.
  if (FSpot >= LabelCount()) static_cast<TJexSubDataBand*>(Sender)->SetDataIsFinished(true);
}

void TRyxDiagForm::UpdateDataFilter(TObject*, bool& Result) {
  // The page's guide is stored once, on the page candidate, and exposed through DSG.
  if (FSpot == -1) FDSG = DiagPageGuide(FRPage.Get());
  const QString text = DiagUpdateLevelFinding(FRPage.Get(), FSpot);
  Result = !text.isEmpty();
  if (Result) FUpdateVar->SetAsString(text);
}

// --- Blank-label errors: each label

void TRyxDiagForm::BlankLabelsDataStart(TObject* Sender) {
  // The label walk starts at the first label. There is no page candidate in this section.
  Fbl = 0;
  if (LabelCount() == 0) static_cast<TJexSubDataBand*>(Sender)->SetDataIsFinished(true);
}

void TRyxDiagForm::BlankLabelsDataSkip(TObject* Sender) {
  ++Fbl;
  if (Fbl >= LabelCount()) static_cast<TJexSubDataBand*>(Sender)->SetDataIsFinished(true);
}

void TRyxDiagForm::BlankLabelsDataFilter(TObject*, bool& Result) {
  TJexLabel* label = LabelAt(FRPage.Get(), Fbl);
  const QString text = DiagBlankLabelFinding(label);
  Result = !text.isEmpty();
  if (!Result) return;
  FBlanklabVar->SetAsString(text);
  // Read later by blanklabsumGetData to decide whether the footer gets its advice.
  FBlankLabError = true;
}

void TRyxDiagForm::blanklabsumGetData(TJexVar* oVar) {
  // Without a blank-label error the variable is left as it is.
  if (FBlankLabError) oVar->SetAsString(Latin(BlankLabelAdvice));
}

// --- Miscellaneous errors: each label

void TRyxDiagForm::MiscDataStart(TObject* Sender) {
  // Uses its own index, so this walk does not depend on the other sections' counters.
  Fm = 0;
  if (LabelCount() == 0) static_cast<TJexSubDataBand*>(Sender)->SetDataIsFinished(true);
}

void TRyxDiagForm::MiscDataSkip(TObject* Sender) {
  ++Fm;
  if (Fm >= LabelCount()) static_cast<TJexSubDataBand*>(Sender)->SetDataIsFinished(true);
}

void TRyxDiagForm::MiscDataFilter(TObject*, bool& Result) {
  TJexLabel* label = LabelAt(FRPage.Get(), Fm);
  const QStringList pieces = DiagMiscPieces(label);
  // A label with no pieces has no finding, and its row is suppressed.
  Result = !pieces.isEmpty();
  if (Result) {
    FMiscVar->SetAsString(pieces.join(QString()));
    FMiscError = true;
  }
  // Set on every filter call after the first finding. The footer variable then holds the advice
  // when the footer prints.
  if (FMiscError) FMiscSumVar->SetAsString(Latin(MiscAdvice));
}

} // namespace ryx
