// The FAST Label Utility: the window, the labels a drop makes and their placement.
#include "ryxide/RyxDrop.h"

#include "platform/data/DataSet.h"
#include "platform/data/Fields.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Graphic.h"
#include "platform/rtl/Exceptions.h"
#include "ryxcore/report/JexCtrl.h"
#include "ryxcore/report/JexCtrlKinds.h"
#include "ryxcore/report/JexUtil.h"
#include "ryxcore/report/JexVar.h"
#include "ryxcore/report/RyxDS.h"
#include "ryxide/JEXREG.h"
#include "ryxide/PAGEMAN.h"
#include "ryxide/RyxFAsk.h"
#include "ryxide/RyxideForms_p.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace ryx {

using namespace platform;

namespace {

// Rows of the variable list (px).
constexpr int RowHeight = 13;
// The bounds of the variable list's column count for the column buttons.
constexpr int MinColumns = 2;
constexpr int MaxColumns = 10;
// Gaps between placed labels (px).
constexpr int RowGap = 10;
// LineGap separates wrapped rows and the rows of a column; CaptionGap separates a caption from its
// variable label.
constexpr int LineGap = 5;
constexpr int CaptionGap = 2;

// The first five entries of the variable choice, taken by index 0 to 4 in VariableSelectionChange;
// names of data sources follow from index 5.
constexpr const char* FixedChoices[] = {"All", "Expression", "Total", "System", "Manual DB"};
constexpr int FirstDataSourceChoice = 5;

// ---------------------------------------------------------------------------------------------
// Button pictures, drawn in code on a light grey ground that the button draws transparent.

const QColor Ground(192, 192, 192), Ink(0, 0, 0), Navy(0, 0, 128), Teal(0, 128, 128),
    Maroon(128, 0, 0);

enum class TGlyph { Row, RowDividers, Column, CaptionAbove, CaptionLeft, Undo, More, Fewer };

// The pictures for More and Fewer are 10 px square, all others 16 px.
std::unique_ptr<TBitmap> MakeGlyph(TGlyph Kind) {
  const bool small = Kind == TGlyph::More || Kind == TGlyph::Fewer;
  const int size = small ? 10 : 16;
  QImage image(size, size, QImage::Format_RGB32);
  image.fill(Ground);
  QPainter p(&image);
  // With a 1 px pen QPainter's drawRect covers w + 1 pixels, so w - 1 makes the outline exactly w
  // wide; bar draws with no pen and fills exactly w by h.
  auto box = [&](int x, int y, int w, int h) {
    p.setPen(Ink);
    p.setBrush(Qt::white);
    p.drawRect(x, y, w - 1, h - 1);
  };
  auto bar = [&](int x, int y, int w, int h) {
    p.setPen(Qt::NoPen);
    p.setBrush(Navy);
    p.drawRect(x, y, w, h);
  };
  switch (Kind) {
  case TGlyph::Row:
    for (int i = 0; i < 3; ++i)
      box(1 + i * 5, 5, 4, 6);
    break;
  case TGlyph::RowDividers:
    for (int i = 0; i < 3; ++i)
      box(1 + i * 5, 5, 3, 6);
    p.setPen(Maroon);
    p.drawLine(5, 2, 5, 13);
    p.drawLine(10, 2, 10, 13);
    break;
  case TGlyph::Column:
    for (int i = 0; i < 3; ++i)
      box(3, 1 + i * 5, 10, 4);
    break;
  case TGlyph::CaptionAbove:
    bar(2, 3, 8, 3);
    box(2, 8, 12, 6);
    break;
  case TGlyph::CaptionLeft:
    bar(1, 7, 5, 3);
    box(7, 5, 8, 7);
    break;
  case TGlyph::Undo:
    // A curved arrow turning back to the left.
    p.setPen(QPen(Teal, 2));
    p.setBrush(Qt::NoBrush);
    // QPainter angles are in sixteenths of a degree and positive is anticlockwise: the arc starts
    // at the top and sweeps 200 degrees clockwise.
    p.drawArc(3, 4, 10, 9, 90 * 16, -200 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(Teal);
    p.drawPolygon(QPolygon({QPoint(1, 4), QPoint(7, 1), QPoint(7, 8)}));
    break;
  case TGlyph::More:
  case TGlyph::Fewer:
    bar(1, 4, 8, 2);
    if (Kind == TGlyph::More) bar(4, 1, 2, 8);
    break;
  }
  // Painting must end before the image is handed to the bitmap.
  p.end();
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetImage(image);
  return bitmap;
}

TPanel* MakePanel(TComponent* Owner, TWinControl* Parent, const char* Name, int Left, int Top,
                  int Width, int Height) {
  auto* p = TComponent::Create<TPanel>(Owner);
  p->SetName(QLatin1String(Name));
  p->SetParent(Parent);
  p->SetCaption({});
  p->SetBounds(Left, Top, Width, Height);
  return p;
}

// Group goes to SetGroupIndex: the three layout buttons share 1, the two caption buttons 2, and
// the undo and column buttons use 0.
TSpeedButton* MakeButton(TComponent* Owner, TWinControl* Parent, const char* Name, const char* Hint,
                         int Left, int Top, int Width, int Height, TGlyph Glyph, int Group,
                         TNotifyEvent OnClick) {
  auto* b = TComponent::Create<TSpeedButton>(Owner);
  b->SetName(QLatin1String(Name));
  b->SetCaption({});
  b->SetParent(Parent);
  b->SetBounds(Left, Top, Width, Height);
  b->SetHint(QLatin1String(Hint));
  b->SetShowHint(true);
  b->SetGlyph(MakeGlyph(Glyph).get());
  b->SetGroupIndex(Group);
  b->OnClick = OnClick;
  return b;
}

// Every combo is a drop-down list, so only its own entries can be chosen; its top is fixed at 4
// and its height at 21 within its panel.
TComboBox* MakeCombo(TComponent* Owner, TWinControl* Parent, const char* Name, const char* Hint,
                     int Left, int Width) {
  auto* c = TComponent::Create<TComboBox>(Owner);
  c->SetName(QLatin1String(Name));
  c->SetParent(Parent);
  c->SetStyle(csDropDownList);
  c->SetBounds(Left, 4, Width, 21);
  c->SetHint(QLatin1String(Hint));
  c->SetShowHint(true);
  return c;
}

// Unparents and frees a label made by a drop.
void FreeLabel(TJexLabel* Label) {
  // Taken off its parent before it is freed.
  Label->SetParent(nullptr);
  Label->Free();
}

// Moves C to (X, Y) keeping its size.
void Place(TControl* C, int X, int Y) {
  C->SetLeft(X);
  C->SetTop(Y);
}

int Right(const TControl* C) {
  return C->Left() + C->Width();
}

// The height of a dropped label: one line of its band's font (its own off a band), plus 6 px.
int LineHeight(TJexLabel* Label) {
  TJexBand* band = Label->Band();
  // abs because a font Height may be negative (the window's own is -11); e.g. a band font of
  // height -11 gives 11 + 6 = 17.
  return std::abs(band ? band->Font()->Height() : Label->Font()->Height()) + 6;
}

// Any alignment other than right or centre becomes left.
TJexHorizontalAlign AlignOf(TAlignment Alignment) {
  switch (Alignment) {
  case taRightJustify:
    return laRight;
  case taCenter:
    return laCenter;
  default:
    return laLeft;
  }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TMyField

TMyField::TMyField(const QString& MyFieldName, TDataSet* MyDataSet)
    : FFieldName(MyFieldName), FDataSet(MyDataSet) {
  MakeField();
}

TMyField::~TMyField() {
  // Only a field made on the copied definition is freed here; a field found in the data set's own
  // list stays with the data set. FOwnDefs goes after this body runs.
  if (FDeleteField && FField) FField->Free();
}

void TMyField::MakeField() {
  if (!FDataSet) return;
  try {
    // When Update or Find fails, FFieldDef stays null: no field is made and GetDataType gives
    // dtypeUnknown.
    FDataSet->FieldDefs()->Update();
    FFieldDef = FDataSet->FieldDefs()->Find(FFieldName);
  } catch (const Exception&) {
    FFieldDef = nullptr;
  }
  if (!FFieldDef) return;
  TFields* fields = FDataSet->Fields();
  for (int i = 0; i < fields->Count(); ++i) {
    // A field of the data set with exactly the same name is used as it is.
    if (fields->Fields(i)->FieldName() == FFieldName) {
      FField = fields->Fields(i);
      return;
    }
  }
  // A field made on the data set itself would change its field list (an open data set refuses
  // it, a closed one would open with this field alone): the field is made on a copy of the
  // definition instead, belonging to no data set. A type without a field class leaves none.
  FOwnDefs = std::make_unique<TFieldDefs>(nullptr);
  try {
    TFieldDef* copy = FOwnDefs->Add(FFieldDef->Name(), FFieldDef->DataType(), FFieldDef->Size(),
                                    FFieldDef->Required());
    copy->SetPrecision(FFieldDef->Precision());
    FField = copy->CreateField(nullptr);
    FDeleteField = true;
  } catch (const Exception&) {
    FField = nullptr;
  }
}

TJexDataTypes TMyField::GetDataType() const {
  // Read from the definition, not the field, so the type is known even when no field could be
  // made.
  return FFieldDef ? GetRyxDataType(FFieldDef->DataType()) : dtypeUnknown;
}

void TMyField::FormatFieldLabel(TJexLabel* l) const {
  auto* label = dynamic_cast<TJexvarlabel*>(l);
  // Only variable labels take the field's format; other labels, or a missing field, leave the
  // label as made.
  if (!label || !FField) return;
  TJexFormat* format = label->DataFormat();
  if (dynamic_cast<TStringField*>(FField)) {
    // A string field's edit mask serves as the display format.
    format->SetDisplayFormat(FField->EditMask());
  } else if (auto* integer = dynamic_cast<TIntegerField*>(FField)) {
    format->SetDisplayFormat(integer->DisplayFormat());
  } else if (auto* real = dynamic_cast<TFloatField*>(FField)) {
    format->SetDisplayFormat(real->DisplayFormat());
    // The field's precision becomes the width; a currency field keeps currency formatting and
    // others show two decimals.
    format->SetWidth(real->Precision());
    if (real->Currency()) {
      format->SetFloatFormat(ffCurrency);
      format->SetCurrencyDecimals(true);
    } else {
      format->SetFloatFormat(ffNumber);
      format->SetDigits(2);
    }
  } else if (auto* date = dynamic_cast<TDateTimeField*>(FField)) {
    format->SetDisplayFormat(date->DisplayFormat());
  } else if (dynamic_cast<TMemoField*>(FField)) {
    label->SetWrapText(true);
    label->SetStretch(true);
  }
  // Reached for every field type, so the label's horizontal alignment always follows the field's.
  label->SetAlignHorizontal(AlignOf(FField->Alignment()));
}

// ---------------------------------------------------------------------------------------------
// TRyxDropLabels: the window

TRyxDropLabels::TRyxDropLabels(TComponent* AOwner) : TForm(AOwner) {
  using M = TRyxDropLabels;
  // A name not yet used among AOwner's components.
  SetName(ideforms::UniqueFormName(AOwner, QStringLiteral("RyxDropLabels")));
  SetBounds(0, 0, 465, 250);
  SetCaption(QStringLiteral("FAST Label Utility"));
  SetBorderIcons(platform::TBorderIcons{platform::biSystemMenu});
  Font()->SetName(QStringLiteral("MS Sans Serif"));
  Font()->SetHeight(-11);

  // The tool bar holds three panels side by side, at 3, 201 and 377.
  FToolPanel = MakePanel(this, this, "ToolPanel", 0, 0, 465, 35);
  FToolPanel->SetAlign(alTop);
  FToolPanel->SetBorderStyle(bsSingle);

  TPanel* panel2 = MakePanel(this, FToolPanel, "Panel2", 3, 1, 197, 30);
  FsbHoriz =
      MakeButton(this, panel2, "sbHoriz", "Horizontal Layout", 3, 5, 21, 21, TGlyph::Row, 1, {});
  FsbHorizdiv = MakeButton(this, panel2, "sbHorizdiv", "Horizontal Layout with dividers", 25, 5, 21,
                           21, TGlyph::RowDividers, 1, {});
  FsbVert =
      MakeButton(this, panel2, "sbVert", "Vertical Layout", 47, 5, 21, 21, TGlyph::Column, 1, {});
  // The window starts with the horizontal layout and the caption above the variable label.
  FsbHoriz->SetDown(true);
  FVariableSelection =
      MakeCombo(this, panel2, "VariableSelection", "Select Variables here", 70, 125);
  FVariableSelection->OnChange = TNotifyEvent(this, &M::VariableSelectionChange);

  TPanel* panel1 = MakePanel(this, FToolPanel, "Panel1", 201, 1, 175, 30);
  FsbTop = MakeButton(this, panel1, "sbTop", "Text Label above VarLabel", 3, 5, 21, 21,
                      TGlyph::CaptionAbove, 2, {});
  FsbLeft = MakeButton(this, panel1, "sbLeft", "Text Label To Left of VarLabel", 25, 5, 21, 21,
                       TGlyph::CaptionLeft, 2, {});
  FsbTop->SetDown(true);
  FTextBand = MakeCombo(this, panel1, "TextBand", "Text Field Destination", 48, 125);

  TPanel* undo = MakePanel(this, FToolPanel, "UndoPanel", 377, 1, 70, 30);
  FUndoPanel = undo;
  FSpeedButton1 = MakeButton(this, undo, "SpeedButton1", "Undo last label drop", 3, 5, 33, 21,
                             TGlyph::Undo, 0, TNotifyEvent(this, &M::SpeedButton1Click));
  FSpeedButton2 = MakeButton(this, undo, "SpeedButton2", "Increase the number of columns", 40, 1,
                             25, 14, TGlyph::More, 0, TNotifyEvent(this, &M::SpeedButton2Click));
  FSpeedButton3 = MakeButton(this, undo, "SpeedButton3", "Decrease the number of columns", 40, 16,
                             25, 14, TGlyph::Fewer, 0, TNotifyEvent(this, &M::SpeedButton3Click));

  // Multi-select, with dragging starting automatically; the row order of a selection is kept by
  // RyxVariableListClick.
  FRyxVariableList = TComponent::Create<TListBox>(this);
  FRyxVariableList->SetName(QStringLiteral("RyxVariableList"));
  FRyxVariableList->SetParent(this);
  FRyxVariableList->SetAlign(alClient);
  FRyxVariableList->SetColumns(3);
  FRyxVariableList->SetItemHeight(RowHeight);
  FRyxVariableList->SetIntegralHeight(true);
  FRyxVariableList->SetMultiSelect(true);
  FRyxVariableList->SetDragMode(dmAutomatic);
  FRyxVariableList->OnClick = TNotifyEvent(this, &M::RyxVariableListClick);

  OnCreate = TNotifyEvent(this, &M::FormCreate);
  OnDestroy = TNotifyEvent(this, &M::FormDestroy);
  // The handlers are set by now, so DoCreate runs FormCreate inside the constructor, before the
  // window is shown.
  DoCreate();
  Show();
}

void TRyxDropLabels::FormCreate(TObject*) {
  FPage = nullptr;
  FSelectedList.clear();
  // The client area ends 3 px past the undo panel: 377 + 70 + 3 = 450.
  SetClientWidth(FUndoPanel->Left() + FUndoPanel->Width() + 3);
  // Centred across the screen, at its top edge.
  SetBounds((Screen()->Width() - Width()) / 2, 0, Width(), Height());
}

void TRyxDropLabels::FormDestroy(TObject*) {
  FSelectedList.clear();
  FVarLabelList.clear();
  FTextLabelList.clear();
  FVarDivList.clear();
  FTextDivList.clear();
}

void TRyxDropLabels::FillComboBoxes() {
  TJexPage* page = Page();
  if (!page) return;
  TStrings* choices = FVariableSelection->Items();
  // The earlier choice is put back when it is still in range, otherwise the first ("All").
  const int previous = FVariableSelection->ItemIndex();
  choices->Clear();
  for (const char* fixed : FixedChoices)
    choices->Add(QLatin1String(fixed));
  const std::vector<TDataSource*>& sources = page->FullDSList();
  const QStringList& names = page->FullDSNames();
  // Only data sources the page has a guide for are offered, named from FullDSNames at the source's
  // position in FullDSList; a guide whose source is not in that list, or has no name there, is
  // skipped.
  for (TJexDSGuide* guide : page->DataSourceList()) {
    const auto at = std::find(sources.begin(), sources.end(), guide->DataSource());
    const auto index = at - sources.begin();
    if (at != sources.end() && index < names.size()) choices->Add(names[index]);
  }
  FVariableSelection->SetItemIndex(previous >= 0 && previous < choices->Count() ? previous : 0);
  // The variable list is rebuilt for the restored choice.
  VariableSelectionChange(FVariableSelection);

  TStrings* bands = FTextBand->Items();
  const int previousBand = FTextBand->ItemIndex();
  bands->Clear();
  bands->Add(QStringLiteral("No Text Label"));
  // Entry 0 means no caption; the rest are band names in the page's order, which DropLabels looks
  // up by name.
  for (TJexBand* band : page->Bands())
    bands->Add(band->Name());
  FTextBand->SetItemIndex(previousBand >= 0 && previousBand < bands->Count() ? previousBand : 0);
}

void TRyxDropLabels::VariableSelectionChange(TObject*) {
  TStrings* rows = FRyxVariableList->Items();
  rows->Clear();
  // Row numbers of the old list mean nothing in the new one, so the selection order is dropped.
  FSelectedList.clear();
  TJexPage* page = Page();
  const int choice = FVariableSelection->ItemIndex();
  if (page && choice >= 0) {
    TDataSource* source = nullptr;
    if (choice >= FirstDataSourceChoice) {
      // The choice is matched by name to the first equal entry of FullDSNames; e.g. choice 5 is
      // the name of the first data source listed.
      const int at = page->FullDSNames().indexOf(FVariableSelection->Items()->Strings(choice));
      if (at >= 0 && at < static_cast<int>(page->FullDSList().size()))
        source = page->FullDSList()[static_cast<std::size_t>(at)];
    }
    // "Total" lists the page's total variables; every other choice filters the page's variable
    // list.
    if (choice == 2) {
      for (TJexTotalvar* total : page->TotalVars())
        rows->AddObject(total->Name(), total);
    } else {
      for (TJexVar* var : page->VarList()) {
        const TJexVarId id = var->Id();
        auto* db = dynamic_cast<TJexDBVar*>(var);
        bool shown = false;
        QString text = var->Name();
        switch (choice) {
        case 0:
          shown = true;
          break;
        case 1:
          shown = id == vidExprVar;
          break;
        case 3:
          shown = id == vidDateTimeVar || id == vidPageVar;
          break;
        case 4:
          // "Manual DB": database variables that are not automatic and do not have the automatic
          // data variable's id.
          shown = db && !db->AutoVar() && id != vidAutoDataVar;
          break;
        default:
          // A data-source choice lists that source's automatic data variables, shown by their data
          // field rather than their name.
          shown = db && id == vidAutoDataVar && source && db->DataSource() == source;
          if (db) text = db->DataField();
          break;
        }
        if (shown) rows->AddObject(text, var);
      }
    }
  }
  // Rows spread over the columns, plus one spare row; e.g. 20 rows in 3 columns give 260 / 3 = 86
  // + 13 = 99 px.
  FRyxVariableList->SetHeight(rows->Count() * RowHeight / std::max(1, FRyxVariableList->Columns()) +
                              RowHeight);
}

void TRyxDropLabels::RyxVariableListClick(TObject*) {
  TListBox* list = FRyxVariableList;
  // With nothing selected the order is emptied.
  if (list->SelCount() == 0) {
    FSelectedList.clear();
    return;
  }
  // Newly selected rows go to the end and rows no longer selected drop out, so FSelectedList keeps
  // the order in which rows were picked, and the labels of a drop follow that order.
  for (int row = 0; row < list->Count(); ++row)
    if (list->Selected(row) &&
        std::find(FSelectedList.begin(), FSelectedList.end(), row) == FSelectedList.end())
      FSelectedList.push_back(row);
  std::erase_if(FSelectedList,
                [list](int row) { return row >= list->Count() || !list->Selected(row); });
}

void TRyxDropLabels::SpeedButton1Click(TObject*) {
  TJexPage* page = Page();
  if (!page) return;
  bool freed = false;
  // Undoes only the most recent drop, since CreateLabels empties these lists at each drop; labels
  // already deleted from the page are skipped, and the lists are emptied either way.
  for (TLabelList* list : {&FVarLabelList, &FTextLabelList, &FVarDivList, &FTextDivList}) {
    for (const TComponentRef<TJexLabel>& entry : *list) {
      TJexLabel* label = entry.Get();
      const std::vector<TJexLabel*>& labels = page->Labels();
      if (!label || std::find(labels.begin(), labels.end(), label) == labels.end()) continue;
      FreeLabel(label);
      freed = true;
    }
    list->clear();
  }
  IDesigner* designer = FormDesigner(page);
  // The form is reported modified only when a label was actually freed.
  if (freed && designer) designer->Modified();
}

void TRyxDropLabels::SpeedButton2Click(TObject*) {
  // At most MaxColumns (10) columns.
  if (FRyxVariableList->Columns() < MaxColumns)
    FRyxVariableList->SetColumns(FRyxVariableList->Columns() + 1);
}

void TRyxDropLabels::SpeedButton3Click(TObject*) {
  // Never below MinColumns (2) columns.
  if (FRyxVariableList->Columns() <= MinColumns) return;
  FRyxVariableList->SetColumns(FRyxVariableList->Columns() - 1);
  SetHint(QStringLiteral("Decreasing the number of columns by one."));
}

void TRyxDropLabels::Button1Click(TObject*) {
  Close();
}

void TRyxDropLabels::Hide1Click(TObject*) {
  Close();
}

void TRyxDropLabels::Messages(TMessageMap<TRyxDropLabels>& M) {
  M.On(CM_DIALOGKEY, &TRyxDropLabels::CMDialogKey);
}

void TRyxDropLabels::CMDialogKey(TMessage& Message) {
  ideforms::CloseOnEscape(this, Message);
}

void TRyxDropLabels::Stayontop1Click(TObject*) {
  // Toggles between staying on top and a normal window.
  FStayOnTop = !FStayOnTop;
  SetFormStyle(FStayOnTop ? fsStayOnTop : fsNormal);
}

// ---------------------------------------------------------------------------------------------
// A drop

void TRyxDropLabels::DropLabels(TJexBand* bd, int x, int y) {
  TJexPage* page = Page();
  // The page may have gone with its report while this window stayed: nothing to drop on.
  if (!page || !bd || bd->Parent() != page) return;
  // The selection order is brought up to date with the list before it is read.
  RyxVariableListClick(FRyxVariableList);
  if (FSelectedList.empty()) return;
  auto* manager = dynamic_cast<TJexPageManager*>(page->PageManager());
  // The page manager's designer is used when there is one, otherwise the form's designer;
  // SelectComponents and the error path use it.
  FPageDesigner = manager && manager->PageDesigner() ? manager->PageDesigner() : FormDesigner(page);
  FVarLabelBand = bd;
  FTextLabelBand = nullptr;
  // Entry 0 ("No Text Label") leaves no caption band; otherwise the first band with the chosen
  // name is taken.
  if (FTextBand->ItemIndex() > 0) {
    const QString name = FTextBand->Items()->Strings(FTextBand->ItemIndex());
    for (TJexBand* band : page->Bands()) {
      if (band->Name() == name) {
        FTextLabelBand = band;
        break;
      }
    }
  }
  FDropHorz = FsbHoriz->Down() || FsbHorizdiv->Down();
  FTextAbove = FsbTop->Down();
  FDividers = FsbHorizdiv->Down();
  FxDrop = x;
  FyDrop = y;
  try {
    CreateLabels();
    // Dividers are made only when the labels were not wrapped onto more rows.
    if (!ArrangeLabels()) CreateDividers();
  } catch (...) {
    // Labels made before the failure stay on the form, so it is reported modified;
    // SelectComponents is skipped.
    if (FPageDesigner) FPageDesigner->Modified();
    throw;
  }
  SelectComponents();
}

TJexVar* TRyxDropLabels::RowVariable(int Row) const {
  TJexPage* page = Page();
  // Null for a row out of range or with no page.
  if (!page || Row < 0 || Row >= FRyxVariableList->Count()) return nullptr;
  // The row's variable may have been deleted since the list was filled: only a variable that
  // is still one of the page's is used.
  TObject* object = FRyxVariableList->Items()->Objects(Row);
  for (TJexVar* var : page->VarList())
    if (var == object) return var;
  for (TJexTotalvar* total : page->TotalVars())
    if (total == object) return total;
  return nullptr;
}

TJexLabel* TRyxDropLabels::NewLabel(TClass LabelClass, TJexBand* Band) {
  // The label belongs to the page's owner and is freed again when it cannot be named or parented.
  auto* label = static_cast<TJexLabel*>(LabelClass->Factory(Page()->Owner()));
  try {
    // Named after the class without its leading letter: "Jexvarlabel", "Jexvarlabel1", ...
    if (!JexAutoSetComponentName(label, label->ClassName().mid(1), false))
      throw Exception(QStringLiteral("Could not name the new %1.").arg(label->ClassName()));
    label->SetParent(Band);
  } catch (...) {
    FreeLabel(label);
    throw;
  }
  return label;
}

void TRyxDropLabels::CreateLabels() {
  // Emptying the lists here limits the undo button to this drop.
  FVarLabelList.clear();
  FTextLabelList.clear();
  FVarDivList.clear();
  FTextDivList.clear();
  // For each row in selection order a caption is made first (when a caption band is chosen), then
  // the variable label, so index i of both lists belongs to the same row; rows whose variable has
  // gone are skipped.
  for (int row : FSelectedList) {
    TJexVar* v = RowVariable(row);
    if (!v) continue;
    if (TJexBand* captionBand = FTextLabelBand) {
      TJexLabel* caption = NewLabel(TJexvarlabel::StaticClass(), captionBand);
      FTextLabelList.push_back(caption);
      FormatTextLabel(caption, v);
    }
    FVarLabelList.push_back(CreateVarLabel(v, FVarLabelBand));
  }
}

TJexLabel* TRyxDropLabels::CreateVarLabel(TJexVar* V, TJexBand* Band) {
  // A database variable, or a total of one, is typed and formatted from the field behind it.
  auto* total = dynamic_cast<TJexTotalvar*>(V);
  // A total is formatted from the database variable it totals, when it totals one.
  auto* db = dynamic_cast<TJexDBVar*>(total ? total->Variable() : V);
  std::optional<TMyField> field;
  if (db) {
    TDataSource* source = db->DataSource();
    field.emplace(db->DataField(), source ? source->DataSet() : nullptr);
  }
  // A database variable's type comes from its field definition, which is dtypeUnknown when none is
  // found.
  const TJexDataTypes type = field ? field->GetDataType() : V->GetDataType();
  TJexLabel* label = CreateLabel(V, type);
  label->SetParent(Band);
  if (field)
    field->FormatFieldLabel(label);
  else
    FormatVarLabel(label, V, type);
  // Sizing follows formatting, because the wrapping set there decides the width.
  FormatLabelHW(label, V, field ? &*field : nullptr);
  return label;
}

TJexLabel* TRyxDropLabels::CreateLabel(TJexVar* V, TJexDataTypes Type) {
  // Every variable label goes on the drop band, whatever the caption band is.
  TJexBand* band = FVarLabelBand;
  if (auto* total = dynamic_cast<TJexTotalvar*>(V)) {
    auto* label = static_cast<TJexTotalvarLabel*>(NewLabel(TJexTotalvarLabel::StaticClass(), band));
    label->SetTotalVariable(total);
    return label;
  }
  // Booleans become check labels, blobs and graphics image labels, and anything else a plain
  // variable label.
  if (Type == dtypeBoolean) {
    auto* label = static_cast<TJexCheckLabel*>(NewLabel(TJexCheckLabel::StaticClass(), band));
    label->SetVariable(V);
    label->SetBorderType(btSingle);
    return label;
  }
  if (Type == dtypeBlob || Type == dtypeGraphic) {
    auto* label = static_cast<TJexImageLabel*>(NewLabel(TJexImageLabel::StaticClass(), band));
    label->SetVariable(V);
    return label;
  }
  auto* label = static_cast<TJexvarlabel*>(NewLabel(TJexvarlabel::StaticClass(), band));
  label->SetVariable(V);
  return label;
}

void TRyxDropLabels::FormatTextLabel(TJexLabel* Caption, TJexVar* V) {
  // Captions are always made as TJexvarlabel by CreateLabels.
  auto* caption = static_cast<TJexvarlabel*>(Caption);
  if (auto* db = dynamic_cast<TJexDBVar*>(V)) {
    TDataSource* source = db->DataSource();
    const TMyField field(db->DataField(), source ? source->DataSet() : nullptr);
    // The caption text is the field's display label, else the data field's name, and for any
    // variable still without text its name.
    if (field.Field()) caption->SetCaption(field.Field()->DisplayLabel());
    if (caption->Caption().isEmpty()) caption->SetCaption(db->DataField());
  }
  caption->SetParentFont(true);
  caption->SetHeight(LineHeight(caption));
  if (caption->Caption().isEmpty()) caption->SetCaption(V->Name());
  // The text's width in the caption's font plus 15 px.
  caption->SetWidth(TextWidth(caption->Font(), caption->Caption()) + 15);
}

void TRyxDropLabels::FormatVarLabel(TJexLabel* Label, TJexVar* V, TJexDataTypes Type) {
  // A total shows numbers with two decimals; other formatting is skipped for totals.
  if (dynamic_cast<TJexTotalvar*>(V)) {
    if (auto* total = dynamic_cast<TJexTotalvarLabel*>(Label)) {
      total->DataFormat()->SetFloatFormat(ffNumber);
      total->DataFormat()->SetDigits(2);
    }
    return;
  }
  auto* label = dynamic_cast<TJexvarlabel*>(Label);
  if (!label) return;
  TJexFormat* format = label->DataFormat();
  switch (Type) {
  // Floats show two decimals and integers the number format, both aligned right; dates use
  // "ddddd"; memos wrap and stretch.
  case dtypeFloat:
    format->SetFloatFormat(ffNumber);
    format->SetDigits(2);
    label->SetAlignHorizontal(laRight);
    break;
  case dtypeInteger:
    format->SetFloatFormat(ffNumber);
    label->SetAlignHorizontal(laRight);
    break;
  case dtypeDateTime:
    format->SetDisplayFormat(QStringLiteral("ddddd"));
    break;
  case dtypeMemo:
    label->SetWrapText(true);
    label->SetStretch(true);
    break;
  default:
    break;
  }
}

void TRyxDropLabels::FormatLabelHW(TJexLabel* Label, TJexVar* V, const TMyField* Field) {
  // Sizes in inches are multiples of the resolution; e.g. at 96 ppi a wrapped label is 192 px wide
  // and an image label 96 px square.
  const int ppi = PixelsPerInch();
  Label->SetHeight(LineHeight(Label));
  auto* var = dynamic_cast<TJexvarlabel*>(Label);
  if (var && var->WrapText()) {
    Label->SetWidth(2 * ppi);
  } else if (dynamic_cast<TJexImageLabel*>(Label)) {
    Label->SetBounds(Label->Left(), Label->Top(), ppi, ppi);
  } else if (dynamic_cast<TJexCheckLabel*>(Label)) {
    Label->SetBounds(Label->Left(), Label->Top(), 12, 12);
  } else if (Field && Field->Field()) {
    // The field's display width in characters as wide as an "X".
    Label->SetWidth(Field->Field()->DisplayWidth() * TextWidth(Label->Font(), QStringLiteral("X")));
  } else if (var) {
    const TJexDataTypes type = V->GetDataType();
    if (type == dtypeString || type == dtypeFloat || type == dtypeInteger || type == dtypeBoolean)
      Label->SetWidth(std::max(Label->Width(), TextWidth(Font(), var->GetDataNow())));
  } else {
    Label->SetWidth(ppi);
  }
}

int TRyxDropLabels::TextWidth(const TFont* Font, const QString& Text) const {
  // Measured on a 1 by 1 bitmap whose canvas takes a copy of the font.
  TBitmap bitmap;
  bitmap.SetSize(1, 1);
  TCanvas* canvas = bitmap.Canvas();
  canvas->Font()->Assign(const_cast<TFont*>(Font));
  return canvas->TextWidth(Text);
}

int TRyxDropLabels::PrintableWidth() const {
  TJexPage* page = Page();
  // 0 without a page.
  return page ? page->getpagewidth() : 0;
}

// ---------------------------------------------------------------------------------------------
// Placement

TRyxDropLabels::TLayout TRyxDropLabels::Layout() const {
  // NoText when no caption band or no captions were made; TextBand when captions sit on a band of
  // their own; otherwise the caption button decides.
  if (!FTextLabelBand || FTextLabelList.empty()) return TLayout::NoText;
  if (FTextLabelBand.Get() != FVarLabelBand.Get()) return TLayout::TextBand;
  return FTextAbove ? TLayout::TextAbove : TLayout::TextLeft;
}

// Returns true only when the labels were wrapped onto more rows.
bool TRyxDropLabels::ArrangeLabels() {
  TWidthAnswer answer = TWidthAnswer::NotAsked;
  if (FDropHorz) {
    ArrangeHorizontal(false);
    answer = CheckWidth();
  } else {
    ArrangeVertical();
  }
  // A drop that asked nothing (one label, a column) is held inside the printable width as a
  // label put there from the palette is; after the question the person's answer decides.
  if (answer == TWidthAnswer::NotAsked) KeepInPrintableWidth();
  AdjustBandHeight();
  return answer == TWidthAnswer::Wrapped;
}

void TRyxDropLabels::KeepInPrintableWidth() {
  int right = 0;
  for (const TLabelList* list : {&FVarLabelList, &FTextLabelList})
    for (const TComponentRef<TJexLabel>& l : *list)
      if (l) right = std::max(right, Right(l.Get()));
  // The labels move left by their overhang past the printable width, but no further than the drop
  // point; e.g. a drop at 500, rightmost edge 900 and width 750 give a shift of 150, while a drop
  // at 100 allows only 100 and leaves 50 over.
  const int shift = std::min(right - PrintableWidth(), std::max(0, FxDrop));
  if (shift <= 0) return;
  for (const TLabelList* list : {&FVarLabelList, &FTextLabelList})
    for (const TComponentRef<TJexLabel>& l : *list)
      if (l) l->SetLeft(l->Left() - shift);
  // FxDrop follows, so later placement starts from the moved position.
  FxDrop -= shift;
}

void TRyxDropLabels::ArrangeHorizontal(bool Wrap) {
  const TLayout layout = Layout();
  const int pw = PrintableWidth();
  int x = FxDrop;
  int y = FyDrop;
  int bottom = 0;
  // The first label of a row never wraps, so a single label wider than the page stays on its row.
  bool firstOfRow = true;
  for (std::size_t i = 0; i < FVarLabelList.size(); ++i) {
    TJexLabel* v = FVarLabelList[i];
    TJexLabel* c = layout == TLayout::NoText ? nullptr : FTextLabelList[i].Get();
    // test is where this label would end; e.g. width 600, drop at 0 and labels 250 wide: the third
    // would end at 520 + 250 = 770, so with Wrap it goes back to x 0, 5 px below the lowest
    // bottom.
    const int test =
        layout == TLayout::TextLeft ? x + v->Width() + c->Width() + CaptionGap : x + v->Width();
    if (Wrap && !firstOfRow && test > pw) {
      x = FxDrop;
      y = bottom + LineGap;
    }
    firstOfRow = false;
    switch (layout) {
    case TLayout::NoText:
      Place(v, x, y);
      bottom = std::max(bottom, y + v->Height());
      x += v->Width() + RowGap;
      break;
    case TLayout::TextBand:
      Place(v, x, y);
      // Caption and variable label take the same position, each on its own band.
      Place(c, x, y);
      bottom = std::max(bottom, y + v->Height());
      x += std::max(v->Width(), c->Width()) + RowGap;
      break;
    case TLayout::TextAbove:
      Place(c, x, y);
      Place(v, x, y + c->Height() + CaptionGap);
      bottom = std::max(bottom, y + c->Height() + v->Height() + CaptionGap);
      x += std::max(v->Width(), c->Width()) + RowGap;
      break;
    case TLayout::TextLeft:
      c->SetAlignHorizontal(laRight);
      Place(c, x, y);
      v->SetAlignHorizontal(laLeft);
      // The caption is aligned right with the variable label 2 px after it; x continues from the
      // variable label's right edge.
      Place(v, Right(c) + CaptionGap, y);
      bottom = std::max(bottom, y + v->Height());
      x = Right(v) + RowGap;
      break;
    }
  }
}

void TRyxDropLabels::ArrangeVertical() {
  const TLayout layout = Layout();
  // All variable labels keep the drop's x; each row starts 5 px below the previous variable label.
  const int x = FxDrop;
  int y = FyDrop;
  for (std::size_t i = 0; i < FVarLabelList.size(); ++i) {
    TJexLabel* v = FVarLabelList[i];
    TJexLabel* c = layout == TLayout::NoText ? nullptr : FTextLabelList[i].Get();
    switch (layout) {
    case TLayout::NoText:
      Place(v, x, y);
      break;
    case TLayout::TextBand:
      Place(v, x, y);
      Place(c, x, y);
      break;
    case TLayout::TextAbove:
      Place(c, x, y);
      Place(v, x, c->Top() + c->Height() + CaptionGap);
      break;
    case TLayout::TextLeft:
      v->SetAlignHorizontal(laLeft);
      Place(v, x, y);
      c->SetAlignHorizontal(laRight);
      // The caption is aligned right and ends 3 px left of the column.
      Place(c, x - c->Width() - 3, y);
      break;
    }
    y = v->Top() + v->Height() + LineGap;
  }
}

TRyxDropLabels::TWidthAnswer TRyxDropLabels::CheckWidth() {
  const int pw = PrintableWidth();
  // Only asked with two or more labels whose last one ends past the printable width.
  if (FVarLabelList.size() < 2 || Right(FVarLabelList.back()) <= pw) return TWidthAnswer::NotAsked;
  int answer = 0; // 0 cancel, 1 wrap, 2 shrink, 3 delete, 4 ignore
  {
    // The question window is freed when the block ends.
    TComponentPtr<TRyxFastAskForm> ask(TComponent::Create<TRyxFastAskForm>(Application()));
    ask->ShowModal();
    if (!ask->Canceled())
      answer = ask->Wrap()->Checked()     ? 1
               : ask->Shrink()->Checked() ? 2
               : ask->Delete()->Checked() ? 3
                                          : 4;
  }
  switch (answer) {
  case 0:
    // Cancelled: every label of this drop is freed.
    DeleteRest(FVarLabelList, 0);
    DeleteRest(FTextLabelList, 0);
    return TWidthAnswer::Cancelled;
  case 1:
    ArrangeHorizontal(true);
    return TWidthAnswer::Wrapped;
  case 2:
    ShrinkLabels();
    return TWidthAnswer::Shrunk;
  case 3: {
    // keep ends at the last label that still fits; e.g. right edges 200, 450 and 700 with width
    // 600 give keep 1, and the third label and its caption are freed.
    int keep = static_cast<int>(FVarLabelList.size()) - 1;
    while (keep >= 0 && Right(FVarLabelList[static_cast<std::size_t>(keep)]) > pw)
      --keep;
    DeleteRest(FVarLabelList, keep + 1);
    DeleteRest(FTextLabelList, keep + 1);
    return TWidthAnswer::Deleted;
  }
  default:
    return TWidthAnswer::Ignored;
  }
}

void TRyxDropLabels::ShrinkLabels() {
  if (FVarLabelList.empty()) return;
  const TLayout layout = Layout();
  int sum = 0;
  for (const TComponentRef<TJexLabel>& v : FVarLabelList)
    if (!dynamic_cast<TJexCheckLabel*>(v.Get())) sum += v->Width();
  const int overflow = Right(FVarLabelList.back()) - PrintableWidth();
  // With only check labels nothing counts towards the sum: the factor takes its limit (0), so
  // every label goes to the smallest width instead of dividing by zero.
  double f = sum > 0 ? 1.0 - static_cast<double>(overflow) / sum : 0.0;
  // Below a quarter the factor drops to 0, so every label goes to the minimum of half an inch.
  if (f < 0.25) f = 0.0;
  if (f > 1.0) f = 1.0;
  const int minimum = PixelsPerInch() / 2;
  int x = FxDrop;
  int excess = 0;
  for (std::size_t i = 0; i < FVarLabelList.size(); ++i) {
    TJexLabel* v = FVarLabelList[i];
    if (layout != TLayout::NoText) {
      TJexLabel* c = FTextLabelList[i];
      // Captions move to the new positions but keep their width.
      c->SetLeft(x);
      if (layout == TLayout::TextLeft) x = Right(c) + CaptionGap;
    }
    const int w = v->Width();
    v->SetLeft(x);
    // What a label could not lose because of the minimum is carried to the next; e.g. at 96 ppi a
    // 50 px label with f 0.75 should become 37, gets 48, and 11 px carry on.
    excess += w - static_cast<int>(std::trunc(w * f));
    const int width = std::max(w - excess, minimum);
    v->SetWidth(width);
    excess -= w - width;
    x += width + RowGap;
  }
}

void TRyxDropLabels::DeleteRest(TLabelList& List, int Index) {
  // Frees the labels from Index on and removes their entries; a negative Index counts as 0.
  for (std::size_t i = static_cast<std::size_t>(std::max(Index, 0)); i < List.size(); ++i)
    if (TJexLabel* label = List[i]) FreeLabel(label);
  if (Index < static_cast<int>(List.size()))
    List.erase(List.begin() + std::max(Index, 0), List.end());
}

void TRyxDropLabels::CreateDividers() {
  // Only for the horizontal layout with dividers and at least two labels: one divider goes before
  // each label but the first.
  if (!FDropHorz || !FDividers || FVarLabelList.size() < 2) return;
  const TLayout layout = Layout();
  for (std::size_t i = 1; i < FVarLabelList.size(); ++i) {
    TJexLabel* v = FVarLabelList[i];
    TJexLabel* divider = NewLabel(TJexVerticalDivider::StaticClass(), FVarLabelBand);
    FVarDivList.push_back(divider);
    divider->SetLeft(v->Left() - 4);
    // The divider is 4 px left of the caption when the caption shares the band, else of the
    // variable label.
    if (layout == TLayout::TextAbove || layout == TLayout::TextLeft) {
      divider->SetLeft(FTextLabelList[i]->Left() - 4);
    } else if (layout == TLayout::TextBand) {
      // A caption band of its own gets a second divider at the same x.
      TJexLabel* second = NewLabel(TJexVerticalDivider::StaticClass(), FTextLabelBand);
      FTextDivList.push_back(second);
      second->SetLeft(v->Left() - 4);
    }
  }
}

void RyxGrowBandToFit(TJexBand* Band, int Bottom) {
  // Bands only grow, never shrink.
  if (Band && Bottom > Band->Height()) Band->SetHeight(Bottom);
}

void TRyxDropLabels::AdjustBandHeight() {
  // Each band grows to the lowest bottom edge of the labels of this drop placed on it.
  auto grow = [](TJexBand* band, const TLabelList& labels) {
    if (!band || labels.empty()) return;
    int bottom = band->Height();
    for (const TComponentRef<TJexLabel>& l : labels)
      if (l) bottom = std::max(bottom, l->Top() + l->Height());
    RyxGrowBandToFit(band, bottom);
  };
  grow(FTextLabelBand, FTextLabelList);
  grow(FVarLabelBand, FVarLabelList);
}

void TRyxDropLabels::SelectComponents() {
  if (!FPageDesigner) return;
  TDesignerSelectionList selection;
  for (const TComponentRef<TJexLabel>& l : FVarLabelList)
    selection.Add(l.Get());
  for (const TComponentRef<TJexLabel>& l : FVarDivList)
    selection.Add(l.Get());
  // Captions and their dividers are selected only when they sit on the same band as the variable
  // labels.
  if (FTextLabelBand.Get() == FVarLabelBand.Get()) {
    for (const TComponentRef<TJexLabel>& l : FTextLabelList)
      selection.Add(l.Get());
    for (const TComponentRef<TJexLabel>& l : FTextDivList)
      selection.Add(l.Get());
  }
  // The form is reported modified before the new labels become the designer's selection.
  FPageDesigner->Modified();
  FPageDesigner->SetSelections(selection);
}

} // namespace ryx
