// The Band Manager of a group page: the window that lists the page's bands (in print order, drawn
// as an indented tree coloured by band kind, with each data band's data source) and groups (name,
// group variable, break event), selects the clicked one in the designer, edits bands and groups,
// and answers the page's and the overlay's messages (refresh, data-source lists, select the
// page). It belongs to its page, which frees it; when something else frees it first (the
// application going), it lets its page know so the page does not free it a second time. It frees
// its Data Control Center. Sizes in px.
#pragma once

#include "platform/designer/Designer.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/Forms.h"
#include "platform/forms/ListCtrls.h"
#include "platform/forms/Menus.h"
#include "platform/forms/StdCtrls.h"
#include "platform/rtl/Component.h"
#include "ryxcore/report/JexRep.h"

#include <vector>

namespace ryx {

class TJexDSVariableOptions;

class TJexPageManager : public platform::TForm {
  RYX_CLASS(TJexPageManager, platform::TForm)
public:
  explicit TJexPageManager(platform::TComponent* AOwner);

  // The help topic of the window.
  static constexpr int HelpContext = 1001;

  TJexPage* Page() const { return FPage.Get(); }
  void SetPage(TJexPage* Value) { FPage = Value; }
  platform::IDesigner* PageDesigner() const { return FPageDesigner; }
  void SetPageDesigner(platform::IDesigner* Value) { FPageDesigner = Value; }

  // Rebuilds the group list and the band list; sets the caption.
  void UpdateLists();
  // Rebuilds the band list.
  void UpdateOutline();
  // Refills the page's lists of the data sources the form can reach.
  void SetDataLists();
  void AddDataLists(const QString& S);

  // Posts WM_USER to the Data Control Center when it exists (it refreshes its lists).
  void RefreshVars();

  void FormCreate(platform::TObject* Sender);
  void FormDestroy(platform::TObject* Sender);
  void FormShow(platform::TObject* Sender);
  // Closes (hides) the window.
  void Button2Click(platform::TObject* Sender);
  void grouplistClick(platform::TObject* Sender);
  void BandListClick(platform::TObject* Sender);
  // Owner drawing of the two lists' rows (Rect in the list's client coordinates).
  void BandListDrawItem(platform::TWinControl* Control, int Index, platform::TRect Rect,
                        platform::TOwnerDrawState State);
  void grouplistDrawItem(platform::TWinControl* Control, int Index, platform::TRect Rect,
                         platform::TOwnerDrawState State);

  // --- editing commands (on the selected band or group) ---
  // A sub band above (Above true) or below the selected band.
  void AddSubBand(bool Above);
  // A sub-data band on the selected band; GuideIndex k > 0 takes the page's k-th data-source
  // guide (its data source, and the new band's level as the guide's update level).
  void AddDataBand(int GuideIndex);
  // A data header (Header true) or footer on the selected band.
  void AddHeadFootBand(bool Header);
  // An overlay band printed first or last.
  void AddOverlay(bool First);
  // The menu entries of the commands above: Above1 / Below1, the items of "Add Data Band" (their
  // Tag is the guide index), DataHeader1 / DataFooter1, PrintFirst1 / PrintLast1, Delete1.
  void addbandClick(platform::TObject* Sender);
  void subdataaddClick(platform::TObject* Sender);
  void addheadfootbandClick(platform::TObject* Sender);
  void AddOverLayClick(platform::TObject* Sender);
  void btnDeleteClick(platform::TObject* Sender);
  // Deletes the selected sub, sub-data, data header or footer or overlay band with what is
  // attached to it, after the question when it carries labels or child bands; other bands stay.
  void DeleteBand();
  void GroupAddClick(platform::TObject* Sender);
  // Deletes the selected group with its header and footer, after the question when either
  // carries labels or child bands.
  void GroupDeleteClick(platform::TObject* Sender);
  void MoveUpClick(platform::TObject* Sender);
  void MoveDownClick(platform::TObject* Sender);
  // Moves the selected sub band, sub-data band or overlay band one place among its siblings
  // (Sender's Tag 0 up, 1 down), changing side at the end of its side.
  void MoveUp1Click(platform::TObject* Sender);
  // Dragging a band of the band list onto another row attaches it to that row's band.
  void BandListDragOver(platform::TObject* Sender, platform::TObject* Source, int X, int Y,
                        platform::TDragState State, bool& Accept);
  void BandListDragDrop(platform::TObject* Sender, platform::TObject* Source, int X, int Y);
  // Whether Dragged may be attached to Target.
  static bool ValidMove(TJexBand* Dragged, TJexBand* Target);
  // Enable the popup menus' entries for the current rows.
  void GroupListPopupPopup(platform::TObject* Sender);
  void BandListPopupPopup(platform::TObject* Sender);

  platform::TPopupMenu* GroupListPopup() const { return FGroupListPopup; }
  platform::TPopupMenu* BandListPopup() const { return FBandListPopup; }

  TJexBand* SelectedBand() const;
  TJexGroup* SelectedGroup() const;

  platform::TListBox* BandList() const { return FBandList; }
  platform::TListBox* GroupList() const { return Fgrouplist; }
  // The column heads of the lists.
  platform::TLabel* dslabel() const { return Fdslabel; }
  platform::TLabel* GroupLabel() const { return FGroupLabel; }
  platform::TLabel* VariableLabel() const { return FVariableLabel; }
  platform::TLabel* EventLabel() const { return FEventLabel; }
  // The group shown at each row of the group list.
  const std::vector<TJexGroup*>& GroupPosList() const { return FGroupPosList; }
  bool InUpdateLists() const { return FInUpdateLists; }

  // The Data Control Center, made on first need (owned by the application, freed with this
  // window), and the re-entry guard of its handlers.
  platform::TComponentRef<platform::TForm> DataControl;
  bool InDataControl = false;

protected:
  void Destroying() override;

private:
  static void Messages(platform::TMessageMap<TJexPageManager>& M);
  static void Methods(platform::TMethodTable<TJexPageManager>& M);
  // Escape closes (hides) the window.
  void CMDialogKey(platform::TMessage& Message);
  void UpdateForm(platform::TMessage& Message);
  void SetDataListsMsg(platform::TMessage& Message);
  void SelectGroupPage(platform::TMessage& Message);
  // The Data Control Center: opened (+8), its automatic variables brought up to date (+9), told
  // that a variable changed (+10).
  void DoDataControl(platform::TMessage& Message);
  void DataUpdateVars(platform::TMessage& Message);
  void VarChanged(platform::TMessage& Message);
  // The Overview (+11) and Diagnostic (+12) reports of the page, each on a form made for the run.
  void RunOverReport(platform::TMessage& Message);
  void RunDiagReport(platform::TMessage& Message);
  // The Data Control Center, made on first need.
  TJexDSVariableOptions* Center();
  // OrderBands then ArrangeBands of the page.
  void Reorder();
  void ReportChange();
  void SelectNewBand(TJexBand* Band);
  // Frees a band made by a command that failed part way: off the page first, so the page lets
  // it go, with the level made for it.
  static void DropNewBand(TJexBand* Band, TJexLevel* Level);
  TJexLevel* NewLevel(TJexBand* Band, bool IsHeader);
  // Deletes the bands of kind T attached to Band, each after Before(band) (restarting the scan
  // after every deletion).
  template <class T, class F> void DeleteAttached(TJexBand* Band, F&& Before);
  void DeleteSubBandsOf(TJexBand* Band);
  void DeleteSubDataBandsOf(TJexBand* Band);
  void DeleteHFBandsOf(TJexBand* Band);
  // Whether Band holds labels or has bands attached to it (false for none).
  bool Carries(TJexBand* Band) const;
  // Asks whether a band that carries labels or child bands goes anyway; true for Yes.
  static bool ConfirmDelete();
  // Frees the labels on Band.
  static void FreeLabels(TJexBand* Band);
  // Takes Band off the page and frees it with its labels.
  static void RemoveBand(TJexBand* Band);
  // Unparents and frees the band's own update level.
  static void FreeLevel(TJexBand* Band);
  void MoveGroup(int Step);
  // The group shown at Row of the group list, when it is still on the page.
  TJexGroup* GroupOfRow(int Row) const;

  platform::TPopupMenu* FGroupListPopup = nullptr;
  platform::TPopupMenu* FBandListPopup = nullptr;
  platform::TListBox* FBandList = nullptr;
  platform::TListBox* Fgrouplist = nullptr;
  platform::TLabel* Fdslabel = nullptr;
  platform::TLabel* FGroupLabel = nullptr;
  platform::TLabel* FVariableLabel = nullptr;
  platform::TLabel* FEventLabel = nullptr;
  platform::TMenuItem* FAbove1 = nullptr;
  platform::TMenuItem* FDataHeader1 = nullptr;
  platform::TMenuItem* FPrintFirst1 = nullptr;
  platform::TComponentRef<TJexPage> FPage;
  platform::IDesigner* FPageDesigner = nullptr;
  std::vector<TJexGroup*> FGroupPosList;
  bool FInUpdateLists = false;
  bool FInUpdateOutline = false;
};

// Makes Component the designer's selection.
void ComponentSelect(platform::IDesigner* Designer, platform::TComponent* Component);
// The name of the handler of the published event Name (compared exactly) of Instance; empty
// when Instance publishes no such event or no handler is set.
QString RyxGetMethodValue(platform::TPersistent* Instance, const QString& Name,
                          platform::IDesigner* Designer);
// Sets every published property of Instance back to the ancestor form's value, in declaration
// order.
void RyxRevertToAncestor(platform::TPersistent* Instance, platform::IDesigner* Designer);

} // namespace ryx
