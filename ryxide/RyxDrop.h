// The FAST Label Utility: a tool window listing the report variables of a page, from which
// variables are dragged onto a band. For each selected variable the drop makes a label of the
// class that suits its data (variable, check, image or total label), formatted from the
// variable's type or the database field behind it, optionally with a caption label on the same or
// another band, places them in a row or a column (asking what to do when a row runs past the
// printable width), and selects them in the designer. Positions and sizes are in px.
#pragma once

#include "platform/designer/Designer.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/Forms.h"
#include "platform/forms/ListCtrls.h"
#include "platform/rtl/Component.h"
#include "ryxcore/report/JexData.h"
#include "ryxcore/report/JexRep.h"

#include <memory>
#include <vector>

namespace platform {
class TDataSet;
class TField;
class TFieldDef;
class TFieldDefs;
} // namespace platform

namespace ryx {

class TJexLabel;
class TJexVar;

// The field behind a database variable, looked up for formatting a dropped label. The data set's
// own field of that name is used when it has one; otherwise a stand-alone field is made from the
// field definition, which leaves the user's data set as it was.
class TMyField {
public:
  TMyField(const QString& MyFieldName, platform::TDataSet* MyDataSet);
  ~TMyField();
  TMyField(const TMyField&) = delete;
  TMyField& operator=(const TMyField&) = delete;

  const QString& FieldName() const { return FFieldName; }
  platform::TDataSet* DataSet() const { return FDataSet; }
  platform::TFieldDef* FieldDef() const { return FFieldDef; }
  platform::TField* Field() const { return FField; }
  // The field was made here (and goes with this object).
  bool DeleteField() const { return FDeleteField; }

  // The report data type of the definition's field type; dtypeUnknown without a definition.
  TJexDataTypes GetDataType() const;
  // The display format, width and alignment of a variable label from the field.
  void FormatFieldLabel(TJexLabel* l) const;

private:
  void MakeField();

  QString FFieldName;
  platform::TDataSet* FDataSet = nullptr;
  platform::TFieldDef* FFieldDef = nullptr;
  platform::TField* FField = nullptr;
  bool FDeleteField = false;
  // The copy of the definition a stand-alone field is made from.
  std::unique_ptr<platform::TFieldDefs> FOwnDefs;
};

class TRyxDropLabels : public platform::TForm {
  RYX_CLASS(TRyxDropLabels, platform::TForm)
public:
  using TLabelList = std::vector<platform::TComponentRef<TJexLabel>>;

  explicit TRyxDropLabels(platform::TComponent* AOwner);

  // The page whose variables are offered. Held by reference: a page that goes leaves none, and
  // drops are then refused.
  TJexPage* Page() const { return FPage.Get(); }
  void SetPage(TJexPage* Value) { FPage = Value; }
  // The variable list: the only drag source that bands accept.
  platform::TListBox* SList() const { return FRyxVariableList; }

  // Refills the variable-selection and caption-band choices from the page.
  void FillComboBoxes();
  // Makes the labels of the selected variables on band bd at (x, y) (band coordinates).
  void DropLabels(TJexBand* bd, int x, int y);

  // --- handlers of the window's controls ---
  void FormCreate(platform::TObject* Sender);
  void FormDestroy(platform::TObject* Sender);
  void VariableSelectionChange(platform::TObject* Sender);
  void RyxVariableListClick(platform::TObject* Sender);
  // Undo: frees the labels and dividers of the last drop that are still on the page.
  void SpeedButton1Click(platform::TObject* Sender);
  // One column more (up to 10) / less (down to 2) in the variable list.
  void SpeedButton2Click(platform::TObject* Sender);
  void SpeedButton3Click(platform::TObject* Sender);
  void Button1Click(platform::TObject* Sender);
  void Hide1Click(platform::TObject* Sender);
  void Stayontop1Click(platform::TObject* Sender);

  // --- the steps of a drop (on the lists of the current drop) ---
  void CreateLabels();
  TJexLabel* CreateVarLabel(TJexVar* V, TJexBand* Band);
  TJexLabel* CreateLabel(TJexVar* V, TJexDataTypes Type);
  void FormatTextLabel(TJexLabel* Caption, TJexVar* V);
  void FormatVarLabel(TJexLabel* Label, TJexVar* V, TJexDataTypes Type);
  void FormatLabelHW(TJexLabel* Label, TJexVar* V, const TMyField* Field);
  // What the question about a row past the printable width answered (NotAsked: no question).
  enum class TWidthAnswer { NotAsked, Cancelled, Wrapped, Shrunk, Deleted, Ignored };
  // Places the labels; true only when the user chose to wrap a row that ran too wide.
  bool ArrangeLabels();
  TWidthAnswer CheckWidth();
  // Moves the labels of the drop left, as far as the band's left edge, until none runs past the
  // printable width.
  void KeepInPrintableWidth();
  void ShrinkLabels();
  void DeleteRest(TLabelList& List, int Index);
  void CreateDividers();
  void AdjustBandHeight();
  void SelectComponents();

  // --- the window's controls and the state of the last drop ---
  platform::TPanel* ToolPanel() const { return FToolPanel; }
  platform::TSpeedButton* sbHoriz() const { return FsbHoriz; }
  platform::TSpeedButton* sbHorizdiv() const { return FsbHorizdiv; }
  platform::TSpeedButton* sbVert() const { return FsbVert; }
  platform::TSpeedButton* sbTop() const { return FsbTop; }
  platform::TSpeedButton* sbLeft() const { return FsbLeft; }
  platform::TSpeedButton* SpeedButton1() const { return FSpeedButton1; }
  platform::TSpeedButton* SpeedButton2() const { return FSpeedButton2; }
  platform::TSpeedButton* SpeedButton3() const { return FSpeedButton3; }
  platform::TComboBox* VariableSelection() const { return FVariableSelection; }
  platform::TComboBox* TextBand() const { return FTextBand; }
  platform::TListBox* RyxVariableList() const { return FRyxVariableList; }
  // Row numbers of the selected rows, in the order in which they were selected.
  const std::vector<int>& SelectedList() const { return FSelectedList; }
  const TLabelList& VarLabelList() const { return FVarLabelList; }
  const TLabelList& TextLabelList() const { return FTextLabelList; }
  const TLabelList& VarDivList() const { return FVarDivList; }
  const TLabelList& TextDivList() const { return FTextDivList; }
  TJexBand* VarLabelBand() const { return FVarLabelBand; }
  TJexBand* TextLabelBand() const { return FTextLabelBand; }
  bool StayOnTop() const { return FStayOnTop; }

private:
  static void Messages(platform::TMessageMap<TRyxDropLabels>& M);
  // Escape closes (hides) the window.
  void CMDialogKey(platform::TMessage& Message);
  enum class TLayout { NoText, TextBand, TextAbove, TextLeft };
  TLayout Layout() const;
  void ArrangeHorizontal(bool Wrap);
  void ArrangeVertical();
  // The variable a row of the variable list shows, when it is still one of the page's.
  TJexVar* RowVariable(int Row) const;
  TJexLabel* NewLabel(platform::TClass LabelClass, TJexBand* Band);
  int TextWidth(const platform::TFont* Font, const QString& Text) const;
  int PrintableWidth() const;

  platform::TPanel* FToolPanel = nullptr;
  platform::TPanel* FUndoPanel = nullptr;
  platform::TSpeedButton* FsbHoriz = nullptr;
  platform::TSpeedButton* FsbHorizdiv = nullptr;
  platform::TSpeedButton* FsbVert = nullptr;
  platform::TSpeedButton* FsbTop = nullptr;
  platform::TSpeedButton* FsbLeft = nullptr;
  platform::TSpeedButton* FSpeedButton1 = nullptr;
  platform::TSpeedButton* FSpeedButton2 = nullptr;
  platform::TSpeedButton* FSpeedButton3 = nullptr;
  platform::TComboBox* FVariableSelection = nullptr;
  platform::TComboBox* FTextBand = nullptr;
  platform::TListBox* FRyxVariableList = nullptr;

  platform::TComponentRef<TJexPage> FPage;
  std::vector<int> FSelectedList;
  TLabelList FVarLabelList;
  TLabelList FTextLabelList;
  TLabelList FVarDivList;
  TLabelList FTextDivList;
  platform::TComponentRef<TJexBand> FVarLabelBand;
  platform::TComponentRef<TJexBand> FTextLabelBand;
  bool FDropHorz = true;
  bool FTextAbove = true;
  bool FDividers = false;
  int FxDrop = 0;
  int FyDrop = 0;
  platform::IDesigner* FPageDesigner = nullptr;
  bool FStayOnTop = false;
};

// Grows Band (never shrinks it) so that its height reaches Bottom (pixels from its top): labels
// placed near a band's bottom stay on it.
void RyxGrowBandToFit(TJexBand* Band, int Bottom);

} // namespace ryx
