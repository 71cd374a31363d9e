// The Data Control Center of a group page: keeps the page's data-source guides and automatic
// database variables in step with the data sets, and creates, renames, re-levels and deletes its
// database, expression and total variables on the form being designed, reporting every change
// to the form designer.
//
// The commands work on the page and the designer alone; the window (a guide grid, five list
// boxes with pop-up menus and drag and drop, zoom buttons) only starts them. Sizes in px.
#pragma once

#include "platform/designer/Designer.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Grids.h"
#include "platform/forms/ListCtrls.h"
#include "platform/forms/Menus.h"
#include "platform/forms/StdCtrls.h"
#include "platform/rtl/Lists.h"
#include "ryxcore/report/JexRep.h"
#include "ryxcore/report/JexVItems.h"
#include "ryxcore/report/JexVar.h"
#include "ryxcore/report/RyxDS.h"
#include "ryxide/PAGEMAN.h"

#include <array>
#include <vector>

namespace ryx {

// Clears List; when the guide, its data source and the data source's data set are all there,
// fills it with the data set's field names. An exception while listing is swallowed and the list
// keeps what it holds by then.
void FillDsgFieldList(TJexDSGuide* Guide, platform::TStrings* List);
// Clears List; when the guide and its data source are there, adds, in the order of the guide's
// page's variable list, every automatic database variable of that guide (as TJexDBVar*).
void FillDsgVarList(TJexDSGuide* Guide, std::vector<TJexDBVar*>& List);

// Re-entry guards of UpdateVars and RefreshLists.
RYX_ENUM(TRyxDSOptionsStateFlag, dsoUpdatingVars, dsoRefreshLists)
using TRyxDSOptionsState = platform::TSet<TRyxDSOptionsStateFlag>;

class TJexDSVariableOptions : public platform::TForm {
  RYX_CLASS(TJexDSVariableOptions, platform::TForm)
public:
  explicit TJexDSVariableOptions(platform::TComponent* AOwner);
  ~TJexDSVariableOptions() override;

  // The Band Manager whose page the Center works on and whose designer it reports to.
  TJexPageManager* PageManager() const { return FPageManager.Get(); }
  void SetPageManager(TJexPageManager* Value);
  // The Band Manager's page; null without a Band Manager.
  TJexPage* GetGroupPage() const;
  TJexPage* Page() const { return GetGroupPage(); }
  platform::IDesigner* Designer() const;

  const TDsgItemList& DsgList() const { return FDsgList; }
  const TExprItemList& ExprList() const { return FExprList; }
  const TTotalItemList& TotalList() const { return FTotalList; }
  const TDBItemList& DBList() const { return FDBList; }
  TRyxDSOptionsState DSOptionsState() const { return FDSOptionsState; }

  // --- keeping automatic variables in step ---
  // Brings every guide's automatic variables up to date; false when more than 99 were missing
  // (the guides concerned then stop creating variables and the Center is shown).
  bool UpdateVars();
  // Brings one guide's automatic variables up to date.
  void UpdateDSG(TJexDSGuide* Guide);
  // Creates the automatic variable of FieldName unless the guide has one.
  void AddDbVar(TJexDSGuide* Guide, const QString& FieldName);
  // The guide's automatic variable of FieldName (field names compared ignoring case, as data
  // sets find their fields); null when there is none.
  TJexDBVar* GetDbVar(TJexDSGuide* Guide, const QString& FieldName) const;
  // The first variable of the page called Name exactly; null when none.
  TJexVar* GetVar(const QString& Name) const;
  // Takes Var off its page and frees it.
  void DeleteVar(TJexVar* Var);
  bool VarUsed(TJexVar* Var) const;
  TJexDSGuide* GetDataSourceGuide(const QString& FullName) const;

  // --- lists ---
  // Rebuilds every item list and list box; a refresh asked for while one runs runs after it.
  void RefreshLists();
  void UpdateDsgList();
  void UpdateCFList();
  void UpdateDBVarList();
  void UpdateExprList();
  void UpdateTotalList();
  // The guide grid's current row is a guide row.
  bool DsgOk() const;
  // The full data-source name of the current guide row; empty when there is none.
  QString GetFullDSName() const;
  // The guide of the current row; null when there is none.
  TJexDSGuide* CurrentGuide() const;

  // --- commands ---
  // A total of each variable selected in Source (the Variables, expression or database list).
  void AddTotal(platform::TListBox* Source);
  // A persistent database variable of the current guide for each field selected in Source (the
  // Variables or Available Fields list).
  void AddManualDBVar(platform::TListBox* Source);
  // A persistent database variable with nothing filled in.
  void AddEmptyDBVar();
  // An expression variable of the data type whose ordinal is Tag (1 String ... 9 Currency).
  void AddExprVar(int Tag);
  // Automatic variables of the current guide for the selected Available Fields.
  void FListDefine();
  // Deletes the automatic variables of the selected Variables rows (asking when one is used).
  void CListDelete();
  // Deletes the variables selected in List (asking when one is used; inherited ones stay).
  void DeleteETList(platform::TListBox* List);
  // Selects exactly the rows of List whose variable is not used.
  void SelectUnused(platform::TListBox* List);
  // Switches the automatic creation of the guide of grid row Row.
  void SwitchCreateVariables(int Row);
  // Deletes the current guide and its automatic variables; the page creates no guide for its
  // data source again until it is re-admitted.
  void DeleteDsg();
  // Lets the page create a guide for FullName (a menu caption) again.
  void ReAdmitDsg(const QString& Caption);
  // Reverts the current guide and its automatic variables to the ancestor form's values.
  void RevertDsg();
  // Deletes every unused automatic variable, and the guides left without one, after asking.
  void Optimize();

  // Makes Component (the page when null) the designer's selection.
  void SelectComponent(platform::TComponent* Component);
  // Asks for a refresh of the lists once the current event is done.
  void ObjectChanged();

  // --- window ---
  platform::TStringGrid* DataSourceList() const { return FDataSourceList; }
  platform::TListBox* ExprVarList() const { return FExprVarList; }
  platform::TListBox* TotalVarList() const { return FTotalVarList; }
  platform::TListBox* DBVarList() const { return FDBVarList; }
  platform::TListBox* flist() const { return Fflist; }
  platform::TListBox* clist() const { return Fclist; }
  platform::TPopupMenu* DSListPopup() const { return FDSListPopup; }
  platform::TPopupMenu* ExprListPopup() const { return FExprListPopup; }
  platform::TPopupMenu* TotalListPopup() const { return FTotalListPopup; }
  platform::TPopupMenu* DBListPopup() const { return FDBListPopup; }
  platform::TPopupMenu* flistpopup() const { return Fflistpopup; }
  platform::TPopupMenu* clistPopup() const { return FclistPopup; }

  bool DataSourceZoomed() const { return FZoomed[zDataSource]; }
  bool ExprZoomed() const { return FZoomed[zExpr]; }
  bool TotalZoomed() const { return FZoomed[zTotal]; }
  bool DBVarZoomed() const { return FZoomed[zDBVar]; }
  bool FieldZoomed() const { return FZoomed[zField]; }
  bool VarZoomed() const { return FZoomed[zVar]; }

  void FormCreate(platform::TObject* Sender);
  void FormShow(platform::TObject* Sender);
  void FormResize(platform::TObject* Sender);
  void DataSourcePanelResize(platform::TObject* Sender);
  void DataSourceZoomClick(platform::TObject* Sender);
  void FieldZoomClick(platform::TObject* Sender);
  void DataSourceListDrawCell(platform::TObject* Sender, int ACol, int ARow, platform::TRect Rect,
                              platform::TGridDrawState State);
  void DataSourceListMouseUp(platform::TObject* Sender, platform::TMouseButton Button,
                             platform::TShiftState Shift, int X, int Y);
  void ListDrawItem(platform::TWinControl* Control, int Index, platform::TRect Rect,
                    platform::TOwnerDrawState State);
  void ListDragOver(platform::TObject* Sender, platform::TObject* Source, int X, int Y,
                    platform::TDragState State, bool& Accept);
  void ListDragDrop(platform::TObject* Sender, platform::TObject* Source, int X, int Y);
  void DataSourceListClick(platform::TObject* Sender);
  void flistClick(platform::TObject* Sender);
  void clistClick(platform::TObject* Sender);
  void VarListClick(platform::TObject* Sender);
  void PopupOpening(platform::TObject* Sender);

  // Named control of the window (panels, labels, buttons, menu items).
  template <class T> T* Control(const QString& Name) const {
    return dynamic_cast<T*>(FindComponent(Name));
  }

private:
  enum TZoom { zDataSource, zExpr, zTotal, zDBVar, zField, zVar, zCount };

  static void Messages(platform::TMessageMap<TJexDSVariableOptions>& M);
  void RyxRefreshVarLists(platform::TMessage& Message);
  // Escape closes (hides) the window, as it does the other tool windows.
  void CMDialogKey(platform::TMessage& Message);
  void BuildWindow();
  void Changed();
  // The page's variables that the Center sorts as automatic database variables of Guide.
  std::vector<TJexDBVar*> AutoVars(TJexDSGuide* Guide) const;
  // The variable a row of List showing Text stands for (a field of the current guide in the
  // Variables list, a variable's name elsewhere).
  TJexVar* RowVar(platform::TListBox* List, const QString& Text) const;
  // Asks before deleting used variables; true to go on.
  bool ConfirmUsedDelete(const std::vector<TJexVar*>& Vars) const;
  // Selects rows From..last of List, makes the last current and clicks it.
  void SelectNewRows(platform::TListBox* List, int From);
  void ClearOtherSelections(platform::TListBox* Keep);
  void SetZoom(TZoom Pressed, TZoom First, TZoom Last);
  void UpdateZoomGlyphs();
  void DrawVarRow(platform::TListBox* List, int Index, platform::TRect Rect,
                  platform::TOwnerDrawState State);
  void ShowAtLimit();

  platform::TComponentRef<TJexPageManager> FPageManager;
  TDsgItemList FDsgList;
  TExprItemList FExprList;
  TTotalItemList FTotalList;
  TDBItemList FDBList;
  TRyxDSOptionsState FDSOptionsState;
  bool FRefreshAgain = false;
  std::array<bool, zCount> FZoomed{};

  platform::TStringGrid* FDataSourceList = nullptr;
  platform::TListBox* FExprVarList = nullptr;
  platform::TListBox* FTotalVarList = nullptr;
  platform::TListBox* FDBVarList = nullptr;
  platform::TListBox* Fflist = nullptr;
  platform::TListBox* Fclist = nullptr;
  platform::TPopupMenu* FDSListPopup = nullptr;
  platform::TPopupMenu* FExprListPopup = nullptr;
  platform::TPopupMenu* FTotalListPopup = nullptr;
  platform::TPopupMenu* FDBListPopup = nullptr;
  platform::TPopupMenu* Fflistpopup = nullptr;
  platform::TPopupMenu* FclistPopup = nullptr;
  std::array<platform::TPanel*, 4> FLeftPanels{};
  std::array<platform::TPanel*, 2> FRightPanels{};
  std::array<platform::TSpeedButton*, zCount> FZoomButtons{};
  platform::TPanel* FButtonPanel = nullptr;
  platform::TSpeedButton* FZoomIn = nullptr;
  platform::TSpeedButton* FZoomOut = nullptr;
};

} // namespace ryx
