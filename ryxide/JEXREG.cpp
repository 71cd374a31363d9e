// Registration of the design-time package and its component and property editors.
#include "ryxide/JEXREG.h"

#include "platform/data/DataSet.h"
#include "platform/designer/DesignRegistry.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/Forms.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Persistent.h"
#include "ryxcore/output/RyxMeter.h"
#include "ryxcore/output/RyxPrev.h"
#include "ryxcore/report/JexBtn.h"
#include "ryxcore/report/JexCtrl.h"
#include "ryxcore/report/JexCtrlKinds.h"
#include "ryxcore/report/JexRep.h"
#include "ryxcore/report/JexVar.h"
#include "ryxcore/report/RyxRtfC.h"
#include "ryxide/Jexrepds.h"
#include "ryxide/PAGEMAN.h"
#include "ryxide/RyxDrop.h"

#include <QPainter>
#include <QPainterPath>

#include <vector>

namespace ryx {

using namespace platform;

namespace {

// Text of the Exception raised by EditorPage, shared by the variable, total-variable and level
// editors.
const QString PageNotFound = QStringLiteral("variable property editor can not find page");

// The editors' SetValue raises this when a typed name matches no offered component; SetOrdValue is
// then never reached, so the property keeps its value.
[[noreturn]] void InvalidProperty() {
  throw EPropertyError(QStringLiteral("Invalid Property"));
}

// Which selected components lead to a page: groups, labels and variables always; bands and
// data-source guides for the level editors only.
enum class TPageFrom { VarsOnly, WithBandsAndGuides };

// The page of the first selected component. A component that leads to no page (of another
// class, or not placed on a page) raises the page error.
TJexPage* EditorPage(const TPropertyEditor& E, TPageFrom From) {
  // Only the first selected component is used, even when several are selected.
  TPersistent* c = E.GetComponent(0);
  TJexPage* page = nullptr;
  bool known = true;
  // The class checks run in this order, so a component that matches an earlier class never reaches
  // a later one. Bands and guides are tried only with WithBandsAndGuides.
  if (auto* group = dynamic_cast<TJexGroup*>(c))
    page = dynamic_cast<TJexPage*>(group->Parent());
  else if (auto* label = dynamic_cast<TJexLabel*>(c))
    page = label->getpage();
  else if (auto* var = dynamic_cast<TJexVar*>(c))
    page = dynamic_cast<TJexPage*>(var->Parent());
  else if (From == TPageFrom::WithBandsAndGuides && dynamic_cast<TJexBand*>(c))
    page = static_cast<TJexBand*>(c)->Page();
  else if (From == TPageFrom::WithBandsAndGuides && dynamic_cast<TJexDataSourceGuide*>(c))
    page = dynamic_cast<TJexPage*>(static_cast<TJexDataSourceGuide*>(c)->Parent());
  else
    known = false;
  // Both an unsupported class and a component without a page end here, so callers never receive
  // null.
  if (!known || !page) throw Exception(PageNotFound);
  return page;
}

// The name of the referenced component, or "".
QString ReferenceName(const TPropertyEditor& E) {
  auto* c = dynamic_cast<TComponent*>(E.GetObjectValue());
  return c ? c->Name() : QString();
}

// The component of List called Value (ignoring case); null when there is none.
template <class T> T* FindNamed(const std::vector<T*>& List, const QString& Value) {
  // Both sides are upper-cased, so names that differ only in case match, and the first such
  // component in List order wins.
  const QString wanted = Value.toUpper();
  for (T* c : List)
    if (c->Name().toUpper() == wanted) return c;
  return nullptr;
}

// The named components of class T owned by the designer's root that Keep accepts, in the root's
// component order.
template <class T, class F> std::vector<T*> RootComponents(IDesigner* Designer, F&& Keep) {
  std::vector<T*> out;
  // Without a designer or root the list is empty, and the editors then offer or accept no name.
  TComponent* root = Designer ? Designer->GetRoot() : nullptr;
  if (!root) return out;
  for (int i = 0; i < root->ComponentCount(); ++i) {
    auto* c = dynamic_cast<T*>(root->Components(i));
    // Unnamed components are skipped, because the editors identify every item by its name.
    if (c && !c->Name().isEmpty() && Keep(c)) out.push_back(c);
  }
  return out;
}

// The levels of Page, header levels only when Headers.
std::vector<TJexLevel*> PageLevels(IDesigner* Designer, TJexPage* Page, bool Headers) {
  // Levels of other pages are dropped, and header levels are dropped too unless Headers is set.
  return RootComponents<TJexLevel>(Designer, [&](TJexLevel* level) {
    return level->GetPage() == Page && (Headers || !level->IsHeader());
  });
}

} // namespace

// Walks up the owner chain and answers the designer of the first form it meets. It gives null when
// no owner is a form or when that form's designer is not an IDesigner; no form higher up is tried.
IDesigner* FormDesigner(TComponent* Component) {
  for (TComponent* c = Component; c; c = c->Owner())
    if (auto* form = dynamic_cast<TCustomForm*>(c))
      return dynamic_cast<IDesigner*>(form->Designer());
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// TJexGrouppageEditor

void TJexGrouppageEditor::Create(TComponent* AComponent, IDesigner* ADesigner) {
  TComponentEditor::Create(AComponent, ADesigner);
  auto* page = dynamic_cast<TJexPage*>(AComponent);
  // A page gets one page manager, created by the first editor. A component that is not a page, or
  // a page that already has a manager, is left alone.
  if (!page || page->PageManager()) return;
  FFirst = true;
  // The manager is owned by Application, not by the editor, so it outlives each editor created for
  // the page. It starts hidden.
  auto* manager = TComponent::Create<TJexPageManager>(Application());
  page->SetPageManager(manager);
  manager->SetPage(page);
  manager->Hide();
  manager->SetPageDesigner(GetDesigner());
}

// Each call points the manager at the current designer. The first call after this editor created a
// manager stops there; later calls show the manager window.
void TJexGrouppageEditor::Edit() {
  auto* page = dynamic_cast<TJexPage*>(Component());
  auto* manager = page ? dynamic_cast<TJexPageManager*>(page->PageManager()) : nullptr;
  if (manager) manager->SetPageDesigner(GetDesigner());
  if (FFirst) {
    FFirst = false;
    return;
  }
  if (manager) manager->Show();
}

// Only verb 0, the single verb that GetVerbCount reports, does anything.
void TJexGrouppageEditor::ExecuteVerb(int Index) {
  if (Index == 0) Edit();
}

QString TJexGrouppageEditor::GetVerb(int Index) {
  return Index == 0 ? QStringLiteral("Page Manager") : QString();
}

int TJexGrouppageEditor::GetVerbCount() {
  return 1;
}

// ---------------------------------------------------------------------------------------------
// TJexVarProperty

QString TJexVarProperty::GetValue() {
  return ReferenceName(*this);
}

TJexPage* TJexVarProperty::GetPage() {
  return EditorPage(*this, TPageFrom::VarsOnly);
}

// The data-source lists are refreshed before the variable list is rebuilt. Total variables are
// left out, because SetValue refuses them.
void TJexVarProperty::GetValues(const TGetStrProc& Proc) {
  TJexPage* page = GetPage();
  SetDataLists();
  // The variable list is rebuilt without refreshing the data-source lists again; the flag comes
  // back even when the rebuild fails.
  page->SetLetUpdateDataList(false);
  try {
    page->UpdateVarList();
  } catch (...) {
    page->SetLetUpdateDataList(true);
    throw;
  }
  page->SetLetUpdateDataList(true);
  for (TJexVar* v : page->VarList())
    if (!dynamic_cast<TJexTotalvar*>(v)) Proc(v->Name());
}

// An empty text clears the reference. Any other text must name, ignoring case, a variable of the
// page that is not a total variable.
void TJexVarProperty::SetValue(const QString& Value) {
  if (Value.isEmpty()) {
    SetOrdValue(static_cast<TObject*>(nullptr));
    return;
  }
  TJexVar* v = FindNamed(GetPage()->VarList(), Value);
  if (!v) InvalidProperty();
  if (dynamic_cast<TJexTotalvar*>(v))
    throw Exception(QStringLiteral("You cannot assign a Total Variable to a Variable Property"));
  SetOrdValue(static_cast<TObject*>(v));
}

// Both lists are emptied and then refilled, through AddDataLists, with every data source the
// designer names; without a designer they stay empty.
void TJexVarProperty::SetDataLists() {
  TJexPage* page = GetPage();
  page->FullDSList().clear();
  page->FullDSNames().clear();
  if (Designer())
    Designer()->GetComponentNames(TDataSource::StaticClass(),
                                  [this](const QString& S) { AddDataLists(S); });
}

void TJexVarProperty::AddDataLists(const QString& S) {
  // A name that does not resolve to a data source is skipped, so FullDSNames and FullDSList keep
  // the same length and order.
  auto* source = Designer() ? dynamic_cast<TDataSource*>(Designer()->GetComponent(S)) : nullptr;
  if (!source) return;
  TJexPage* page = GetPage();
  page->FullDSNames().append(S);
  page->FullDSList().push_back(source);
}

// ---------------------------------------------------------------------------------------------
// TJexTotalVarProperty

QString TJexTotalVarProperty::GetValue() {
  return ReferenceName(*this);
}

// Unlike the variable editor, this rebuilds the variable list directly without toggling
// LetUpdateDataList, and it offers only total variables.
void TJexTotalVarProperty::GetValues(const TGetStrProc& Proc) {
  TJexPage* page = EditorPage(*this, TPageFrom::VarsOnly);
  page->UpdateVarList();
  for (TJexVar* v : page->VarList())
    if (dynamic_cast<TJexTotalvar*>(v)) Proc(v->Name());
}

// The counterpart of TJexVarProperty::SetValue: an empty text clears the reference, and the named
// variable must be a total variable.
void TJexTotalVarProperty::SetValue(const QString& Value) {
  if (Value.isEmpty()) {
    SetOrdValue(static_cast<TObject*>(nullptr));
    return;
  }
  TJexVar* v = FindNamed(EditorPage(*this, TPageFrom::VarsOnly)->VarList(), Value);
  if (!v) InvalidProperty();
  if (!dynamic_cast<TJexTotalvar*>(v))
    throw Exception(QStringLiteral("You must assign a Total Variable."));
  SetOrdValue(static_cast<TObject*>(v));
}

// ---------------------------------------------------------------------------------------------
// TJexLevelProperty

QString TJexLevelProperty::GetValue() {
  return ReferenceName(*this);
}

// Offers the levels of the selection's page. TakesHeaders decides whether header levels are
// included, and SetValue checks names against the same list.
void TJexLevelProperty::GetValues(const TGetStrProc& Proc) {
  TJexPage* page = EditorPage(*this, TPageFrom::WithBandsAndGuides);
  for (TJexLevel* level : PageLevels(Designer(), page, TakesHeaders()))
    Proc(level->Name());
}

void TJexLevelProperty::SetValue(const QString& Value) {
  if (Value.isEmpty()) {
    SetOrdValue(static_cast<TObject*>(nullptr));
    return;
  }
  TJexPage* page = EditorPage(*this, TPageFrom::WithBandsAndGuides);
  TJexLevel* found = FindNamed(PageLevels(Designer(), page, TakesHeaders()), Value);
  if (!found) InvalidProperty();
  SetOrdValue(static_cast<TObject*>(found));
}

// ---------------------------------------------------------------------------------------------
// Read-only references, data sets, guides

TPropertyAttributes TJexReadOnlySubProperty::GetAttributes() {
  return {paSubProperties, paReadOnly};
}

QString TJexDataSetProperty::GetValue() {
  return ReferenceName(*this);
}

// No name is offered; the user only sees a message pointing to DataSource.
void TJexDataSetProperty::GetValues(const TGetStrProc& /*Proc*/) {
  ShowMessage(QStringLiteral("Dataset is no longer being supported, use the DataSource property "
                             "instead"));
}

// Only clearing is accepted; any non-empty text is ignored, and the property keeps its value.
void TJexDataSetProperty::SetValue(const QString& Value) {
  if (Value.isEmpty()) SetOrdValue(static_cast<TObject*>(nullptr));
}

TPropertyAttributes TJexDataSourceDSGProperty::GetAttributes() {
  return {paSubProperties, paReadOnly};
}

// Defers to TClassProperty's text rather than the referenced component's name.
QString TJexDataSourceDSGProperty::GetValue() {
  return TClassProperty::GetValue();
}

// ---------------------------------------------------------------------------------------------
// TJexReserveBandProperty

namespace {

// The page of the band whose reserve space is edited (a parent of another class raises the
// invalid-cast error); null for a band not on a page.
TJexPage* ReservePage(const TPropertyEditor& E) {
  // The reserve space's owner is its band. A selection that is not a reserve space, or a space
  // without a band, gives null.
  auto* space = dynamic_cast<TJexReserveSpace*>(E.GetComponent(0));
  TJexBand* band = space ? space->Owner() : nullptr;
  return band ? As<TJexPage>(band->Parent()) : nullptr;
}

// The bands of the page of the band whose reserve space is edited; none for a band not on a page.
std::vector<TJexBand*> ReserveBands(const TPropertyEditor& E) {
  TJexPage* page = ReservePage(E);
  if (!page) return {};
  // Only bands whose parent is that same page are offered, in the root's component order.
  return RootComponents<TJexBand>(E.Designer(),
                                  [page](TJexBand* band) { return band->Parent() == page; });
}

} // namespace

QString TJexReserveBandProperty::GetValue() {
  return ReferenceName(*this);
}

void TJexReserveBandProperty::GetValues(const TGetStrProc& Proc) {
  for (TJexBand* band : ReserveBands(*this))
    Proc(band->Name());
}

// Accepts only a band of the same page, matched by name ignoring case; an empty text clears the
// reference.
void TJexReserveBandProperty::SetValue(const QString& Value) {
  if (Value.isEmpty()) {
    SetOrdValue(static_cast<TObject*>(nullptr));
    return;
  }
  TJexBand* found = FindNamed(ReserveBands(*this), Value);
  if (!found) InvalidProperty();
  SetOrdValue(static_cast<TObject*>(found));
}

// ---------------------------------------------------------------------------------------------
// Palette pictures: 24 x 24 px, drawn in the sixteen standard colours on a light grey tile.

namespace {

const QColor Navy(0, 0, 128), Maroon(128, 0, 0), Green(0, 128, 0), Teal(0, 128, 128),
    Grey(128, 128, 128), Silver(192, 192, 192), Black(0, 0, 0), White(255, 255, 255),
    Yellow(255, 255, 0), Blue(0, 0, 255), Red(255, 0, 0);

// A label's frame with a short text inside.
void TextTile(QPainter& P, const QString& Text, const QColor& Ink) {
  P.setPen(Grey);
  P.setBrush(White);
  P.drawRect(2, 6, 19, 11);
  QFont f = P.font();
  f.setPixelSize(9);
  f.setBold(true);
  P.setFont(f);
  P.setPen(Ink);
  P.drawText(QRect(2, 6, 20, 12), Qt::AlignCenter, Text);
}

// Names are compared exactly, in upper case. A name with no branch draws nothing and leaves the
// plain tile.
void DrawPicture(QPainter& P, const QString& Name) {
  if (Name == QLatin1String("TJEXVARLABEL")) {
    TextTile(P, QStringLiteral("[x]"), Navy);
  } else if (Name == QLatin1String("TJEXTEXTLABEL")) {
    TextTile(P, QStringLiteral("Abc"), Black);
  } else if (Name == QLatin1String("TJEXTOTALVARLABEL")) {
    // A capital sigma marks the total-variable label.
    TextTile(P, QString(QChar(0x03A3)), Maroon);
  } else if (Name == QLatin1String("TJEXLINE")) {
    P.setPen(QPen(Navy, 2));
    P.drawLine(3, 20, 20, 3);
  } else if (Name == QLatin1String("TJEXSHAPE")) {
    P.setPen(Navy);
    P.setBrush(Yellow);
    P.drawRect(2, 3, 13, 10);
    P.setBrush(Teal);
    P.drawEllipse(8, 9, 13, 12);
  } else if (Name == QLatin1String("TJEXIMAGELABEL")) {
    P.setPen(Grey);
    P.setBrush(White);
    P.drawRect(2, 3, 19, 17);
    P.setPen(Qt::NoPen);
    P.setBrush(Yellow);
    P.drawEllipse(5, 5, 5, 5);
    P.setBrush(Green);
    P.drawPolygon(
        QPolygon({QPoint(3, 20), QPoint(10, 11), QPoint(14, 16), QPoint(17, 13), QPoint(21, 20)}));
  } else if (Name == QLatin1String("TJEXVERTICALDIVIDER")) {
    P.setPen(QPen(Navy, 2));
    P.drawLine(11, 2, 11, 21);
    P.setPen(Grey);
    // Draws short grey lines at y 5, 9, 13 and 17 on both sides of the divider.
    for (int y = 5; y < 20; y += 4) {
      P.drawLine(3, y, 8, y);
      P.drawLine(14, y, 20, y);
    }
  } else if (Name == QLatin1String("TJEXCHECKLABEL")) {
    P.setPen(Black);
    P.setBrush(White);
    P.drawRect(4, 4, 15, 15);
    P.setPen(QPen(Green, 2));
    P.drawPolyline(QPolygon({QPoint(7, 12), QPoint(10, 16), QPoint(16, 7)}));
  } else if (Name == QLatin1String("TJEXBARCODELABEL")) {
    P.setPen(Qt::NoPen);
    P.setBrush(Black);
    int x = 3;
    // Bars of these widths are drawn left to right, with a 1-pixel gap after each.
    for (int w : {1, 2, 1, 1, 3, 1, 2, 1, 1, 2}) {
      P.drawRect(x, 4, w, 16);
      x += w + 1;
    }
  } else if (Name == QLatin1String("TJEXCUSTOMLABEL")) {
    TextTile(P, QStringLiteral("?"), Red);
  } else if (Name == QLatin1String("TJEXREPORTBUTTON")) {
    P.setPen(Black);
    P.setBrush(Silver);
    P.drawRect(1, 5, 21, 13);
    P.setPen(Qt::NoPen);
    P.setBrush(Green);
    P.drawPolygon(QPolygon({QPoint(8, 8), QPoint(8, 15), QPoint(15, 11)}));
  } else if (Name == QLatin1String("TJEXRICHTEXTLABEL")) {
    P.setPen(Grey);
    P.setBrush(White);
    P.drawRect(2, 6, 19, 11);
    QFont f = P.font();
    f.setPixelSize(9);
    f.setBold(true);
    P.setFont(f);
    P.setPen(Red);
    P.drawText(QRect(3, 6, 7, 12), Qt::AlignCenter, QStringLiteral("R"));
    P.setPen(Blue);
    P.drawText(QRect(9, 6, 6, 12), Qt::AlignCenter, QStringLiteral("T"));
    P.setPen(Green);
    P.drawText(QRect(15, 6, 6, 12), Qt::AlignCenter, QStringLiteral("F"));
  } else if (Name == QLatin1String("TJEXREPORT")) {
    P.setPen(Black);
    P.setBrush(White);
    P.drawRect(3, 1, 17, 21);
    P.setPen(Qt::NoPen);
    P.setBrush(Navy);
    P.drawRect(5, 3, 14, 3);
    P.setBrush(Grey);
    for (int y = 8; y < 17; y += 3)
      P.drawRect(5, y, 14, 1);
    P.setBrush(Teal);
    P.drawRect(5, 18, 14, 2);
  } else if (Name == QLatin1String("TRYXMETER")) {
    P.setPen(Black);
    P.setBrush(White);
    P.drawRect(1, 8, 21, 7);
    P.setPen(Qt::NoPen);
    P.setBrush(Blue);
    P.drawRect(2, 9, 13, 6);
  } else if (Name == QLatin1String("TRYXPREVIEW")) {
    P.setPen(Black);
    P.setBrush(White);
    P.drawRect(2, 1, 14, 18);
    P.setPen(QPen(Navy, 2));
    P.setBrush(Qt::NoBrush);
    P.drawEllipse(9, 9, 8, 8);
    P.drawLine(16, 16, 21, 21);
  }
}

} // namespace

// The names are upper-case class names. RyxidePicture draws only names in this list, and Register
// registers a bitmap for each of them.
const QStringList& PictureNames() {
  static const QStringList names = {
      QStringLiteral("TJEXVARLABEL"),      QStringLiteral("TJEXTOTALVARLABEL"),
      QStringLiteral("TJEXLINE"),          QStringLiteral("TJEXSHAPE"),
      QStringLiteral("TJEXIMAGELABEL"),    QStringLiteral("TJEXVERTICALDIVIDER"),
      QStringLiteral("TJEXCHECKLABEL"),    QStringLiteral("TJEXBARCODELABEL"),
      QStringLiteral("TJEXCUSTOMLABEL"),   QStringLiteral("TJEXREPORTBUTTON"),
      QStringLiteral("TJEXRICHTEXTLABEL"), QStringLiteral("TJEXREPORT"),
      QStringLiteral("TRYXMETER"),         QStringLiteral("TRYXPREVIEW"),
      QStringLiteral("TJEXTEXTLABEL")};
  return names;
}

// An unknown name gives a null image; a known one gives a 24 x 24 silver tile with its picture
// painted on it.
QImage RyxidePicture(const QString& Name) {
  if (!PictureNames().contains(Name)) return {};
  QImage image(24, 24, QImage::Format_RGB32);
  image.fill(Silver);
  QPainter painter(&image);
  DrawPicture(painter, Name);
  return image;
}

// ---------------------------------------------------------------------------------------------
// Register

void Register() {
  // All palette components go on this one palette page.
  const QString page = QStringLiteral("RyxReporter");
  RegisterComponents(page, {TJexvarlabel::StaticClass(), TJexTotalvarLabel::StaticClass(),
                            TJexLine::StaticClass(), TJexShape::StaticClass(),
                            TJexImageLabel::StaticClass(), TJexVerticalDivider::StaticClass(),
                            TJexCheckLabel::StaticClass(), TJexBarCodeLabel::StaticClass(),
                            TJexCustomLabel::StaticClass()});
  RegisterComponents(page, {TJexReportButton::StaticClass()});
  RegisterComponents(page, {TJexRichTextLabel::StaticClass()});
  RegisterComponents(page, {TJexReport::StaticClass()});
  // These classes get no palette icon, but they are registered so that form files can name them.
  const std::initializer_list<TClass> streamed = {
      TJexTextLabel::StaticClass(),    TJexGroup::StaticClass(),
      TJexPage::StaticClass(),         TJexBand::StaticClass(),
      TJexSubBand::StaticClass(),      TJexSubDataBand::StaticClass(),
      TJexGrouppage::StaticClass(),    TJexDataSourceGuide::StaticClass(),
      TJexDataHeadBand::StaticClass(), TJexDataFootBand::StaticClass(),
      TJexOverlayBand::StaticClass()};
  RegisterNoIcon(streamed);
  RegisterClasses(streamed);
  // On group pages and sub-data bands, a TDataSet property gets the editor that only allows
  // clearing and points to DataSource.
  RegisterPropertyEditor(TDataSet::StaticClass(), TJexGrouppage::StaticClass(), QString(),
                         TJexDataSetProperty::StaticClass());
  RegisterPropertyEditor(TDataSet::StaticClass(), TJexSubDataBand::StaticClass(), QString(),
                         TJexDataSetProperty::StaticClass());
  RegisterClasses({TJexLevel::StaticClass(), TJexExprVar::StaticClass(),
                   TJexTotalvar::StaticClass(), TJexDateTimeVar::StaticClass(),
                   TJexPageVar::StaticClass()});
  RegisterClasses({TJexDBVar::StaticClass()});
  RegisterNoIcon(
      {TJexLevel::StaticClass(), TJexExprVar::StaticClass(), TJexTotalvar::StaticClass()});
  RegisterNoIcon({TJexDBVar::StaticClass()});
  RegisterComponentEditor(TJexGrouppage::StaticClass(), TJexGrouppageEditor::StaticClass());
  RegisterPropertyEditor(TJexVar::StaticClass(), nullptr, QString(),
                         TJexVarProperty::StaticClass());
  RegisterPropertyEditor(TJexTotalvar::StaticClass(), nullptr, QString(),
                         TJexTotalVarProperty::StaticClass());
  RegisterPropertyEditor(TJexLevel::StaticClass(), nullptr, QString(),
                         TJexLevelProperty::StaticClass());
  // Only the property called level on a total-variable label gets the total-level editor instead
  // of the general level editor.
  RegisterPropertyEditor(TJexLevel::StaticClass(), TJexTotalvarLabel::StaticClass(),
                         QStringLiteral("level"), TJexTotalLevelProperty::StaticClass());
  // Band references, and level references on bands, are shown read-only with their sub-properties.
  RegisterPropertyEditor(TJexBand::StaticClass(), nullptr, QString(),
                         TJexReadOnlySubProperty::StaticClass());
  RegisterPropertyEditor(TJexLevel::StaticClass(), TJexBand::StaticClass(), QString(),
                         TJexReadOnlySubProperty::StaticClass());
  RegisterPropertyEditor(TCustomPanel::StaticClass(), TJexReserveSpace::StaticClass(), QString(),
                         TJexReserveBandProperty::StaticClass());
  RegisterPropertyEditor(TDataSource::StaticClass(), TJexDataSourceGuide::StaticClass(), QString(),
                         TJexDataSourceDSGProperty::StaticClass());
  RegisterComponents(page, {TRyxMeter::StaticClass()});
  RegisterComponents(page, {TRyxPreview::StaticClass()});
  // Each name in PictureNames gets its drawn picture as its bitmap.
  for (const QString& name : PictureNames())
    DesignRegistry().RegisterBitmap(name, RyxidePicture(name));
}

namespace {

// A label placed on a band from the palette, moved or sized, is kept where it prints: a label
// put or sized past the band's bottom grows the band to hold it, as a FAST drop does, and none
// runs past the printable width of the page (one moved there comes back to its edge, one sized
// there is cut at it).
void FitLabelToBand(TComponent* Item, TDesignRegistry::TPlacement How) {
  // Worked example with a printable width of 600 and a label at left 550 with width 100. If moved,
  // left becomes max(0, min(550, 500)) = 500; if sized, width becomes min(100, 600 - 550) = 50. A
  // label sized with its left already at or past 600 keeps its width.
  auto* label = dynamic_cast<TJexLabel*>(Item);
  auto* band = label ? dynamic_cast<TJexBand*>(label->Parent()) : nullptr;
  auto* page = band ? dynamic_cast<TJexPage*>(band->Parent()) : nullptr;
  // Only a label placed directly on a band, where that band sits on a page, is adjusted.
  if (!page) return;
  const int printable = page->getpagewidth();
  int left = label->Left(), width = label->Width();
  if (How == TDesignRegistry::TPlacement::Sized) {
    if (left < printable) width = std::min(width, printable - left);
  } else {
    left = std::max(0, std::min(left, printable - width));
  }
  // SetBounds is called only when a value actually changed, so an unaffected label is left
  // untouched.
  if (left != label->Left() || width != label->Width())
    label->SetBounds(left, label->Top(), width, label->Height());
  if (How != TDesignRegistry::TPlacement::Moved)
    RyxGrowBandToFit(band, label->Top() + label->Height());
}

} // namespace

// InitializeJexrepds runs at once; the rest of the registration is handed to the registry as the
// package's callback.
void RegisterRyxidePackage() {
  InitializeJexrepds();
  DesignRegistry().RegisterPackage(QStringLiteral("ryxide"), [] {
    RegisterJexRepClasses();
    Register();
    DesignRegistry().RegisterItemPlaced(FitLabelToBand);
    DesignRegistry().RegisterModuleShown(RyxFollowShownModule);
  });
}

} // namespace ryx
