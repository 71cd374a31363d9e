// Data sources of a report page: the manager that opens and closes them for runs, and the
// data-source guides of the design tools.
#include "ryxcore/report/RyxDS.h"

#include "platform/rtl/Exceptions.h"
#include "ryxcore/report/JexRep.h"
#include "ryxcore/report/JexRep_p.h"
#include "ryxcore/report/JexVar.h"

#include <algorithm>
#include <exception>

namespace ryx {

using namespace platform;

// ---------------------------------------------------------------------------------------------
// TRyxDataSource

TRyxDataSource::TRyxDataSource(TDataSource* DS) : FDataSource(DS) {}

TRyxDataSource::~TRyxDataSource() {
  try {
    CloseSource();
  } catch (const std::exception&) {
    // A data set that fails to close keeps its state; a destructor cannot report it.
  }
}

bool TRyxDataSource::OpenSource() {
  TDataSource* DS = FDataSource.Get();
  TDataSet* Set = DS ? DS->DataSet() : nullptr;
  if (!Set) return false;
  FUnableToActivate = false;
  FOpenError.clear();
  if (Set->Active()) return true;
  try {
    Set->SetActive(true);
  } catch (const std::exception& E) {
    FUnableToActivate = true;
    FOpenError = ErrorText(E);
    return false;
  }
  const bool Active = Set->Active();
  FCloseDataSource = Active;
  if (Active) FOpenedDataSet = Set;
  FUnableToActivate = !Active;
  return Active;
}

void TRyxDataSource::CloseSource() {
  FUnableToActivate = false;
  FOpenError.clear();
  if (!FCloseDataSource) return;
  // Cleared first: a data set that fails to close is not closed again by this entry.
  FCloseDataSource = false;
  TDataSet* Set = FOpenedDataSet.Get();
  FOpenedDataSet = nullptr;
  if (Set && Set->Active()) Set->SetActive(false);
}

// ---------------------------------------------------------------------------------------------
// TRyxDataSourceManager

TRyxDataSourceManager::TRyxDataSourceManager() = default;

TRyxDataSourceManager::~TRyxDataSourceManager() {
  try {
    CloseDataSources();
  } catch (const std::exception&) {
    // Every entry has been closed as far as its data set allowed; nothing is left to report to.
  }
}

bool TRyxDataSourceManager::ActivateDataSource(TDataSource* DS) {
  if (!DS) return false;
  auto Known = std::find_if(FDSList.begin(), FDSList.end(),
                            [DS](const auto& Entry) { return Entry->DataSource() == DS; });
  if (Known != FDSList.end()) {
    // One that could not be opened is tried again: the cause may have gone (a database made
    // since, a statement mended).
    if ((*Known)->UnableToActivate()) return (*Known)->OpenSource();
    // A known data source is not opened again: one that the application closed since the entry
    // was made (between runs, with CloseDataSources off) is reported inactive.
    TDataSet* Set = DS->DataSet();
    return Set && Set->Active();
  }
  FDSList.push_back(std::make_unique<TRyxDataSource>(DS));
  return FDSList.back()->OpenSource();
}

QString TRyxDataSourceManager::OpenError() const {
  for (const auto& Entry : FDSList)
    if (Entry->UnableToActivate() && !Entry->OpenError().isEmpty()) return Entry->OpenError();
  return {};
}

void TRyxDataSourceManager::CloseDataSources() {
  std::exception_ptr First;
  for (auto& Entry : FDSList) {
    try {
      Entry->CloseSource();
    } catch (...) {
      if (!First) First = std::current_exception();
    }
  }
  FDSList.clear();
  if (First) std::rethrow_exception(First);
}

// ---------------------------------------------------------------------------------------------
// TRyxDataLink

void TRyxDataLink::ActiveChanged() {
  inherited::ActiveChanged();
  if (!FDSG || !FDSG->IsDesigning()) return;
  TJexPage* Page = FDSG->Page();
  if (Page && !Page->ComponentState().Contains(csDestroying)) Page->Redraw();
}

// ---------------------------------------------------------------------------------------------
// TJexDSGuide

TJexDSGuide::TJexDSGuide(TComponent* AOwner)
    : TControl(AOwner), FDataLink(std::make_unique<TRyxDataLink>()) {
  FDataLink->SetDSG(this);
}

TJexDSGuide::~TJexDSGuide() {
  FDataLink->SetDSG(nullptr);
  FDataLink->SetDataSource(nullptr);
}

void TJexDSGuide::Publish(TPublisher<TJexDSGuide>& P) {
  P.Property("CreateVariables", &TJexDSGuide::CreateVariables, &TJexDSGuide::SetCreateVariables);
  P.Property("UpdateLevel", &TJexDSGuide::UpdateLevel, &TJexDSGuide::SetUpdateLevel);
  P.Property("DataSource", &TJexDSGuide::GetDataSource, &TJexDSGuide::SetDataSource);
}

TJexPage* TJexDSGuide::Page() const {
  return dynamic_cast<TJexPage*>(Parent());
}

bool TJexDSGuide::PageAlive() const {
  TJexPage* P = Page();
  return P && !P->ComponentState().Contains(csDestroying);
}

void TJexDSGuide::SetUpdateLevel(TJexLevel* Value) {
  if (FUpdateLevel.Get() == Value) return;
  FUpdateLevel = Value;
  if (Value) FreeNotification(Value);
  if (!PageAlive()) return;
  TJexPage* P = Page();
  if (!Value) {
    TJexBand* Detail = P->Detail();
    FUpdateLevel = Detail ? Detail->Updatelevel() : nullptr;
  }
  P->PostUpdateVarlist();
  P->VarChanged();
}

void TJexDSGuide::SetCreateVariables(bool Value) {
  if (FCreateVariables == Value) return;
  FCreateVariables = Value;
  if (PageAlive()) Page()->VarChanged();
}

void TJexDSGuide::SetDataSource(TDataSource* Value) {
  FDataLink->SetDataSource(Value);
  if (Value) FreeNotification(Value);
}

TDataSource* TJexDSGuide::GetDataSource() const {
  return FDataLink->DataSource();
}

void TJexDSGuide::SetParent(TWinControl* AParent) {
  auto* NewPage = dynamic_cast<TJexGrouppage*>(AParent);
  if (AParent && !NewPage) Abort();
  TJexPage* OldPage = Page();
  inherited::SetParent(AParent);
  if (NewPage) NewPage->InsertDataSourceGuide(this);
  if (OldPage && OldPage != NewPage) OldPage->RemoveDataSourceGuide(this);
}

void TJexDSGuide::PaintTo(TDeviceContext&, int, int) {}

void TJexDSGuide::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation != opRemove || !AComponent) return;
  if (AComponent == FUpdateLevel.Get()) {
    SetUpdateLevel(nullptr);
    // The detail band's level may be the one that goes.
    if (AComponent == FUpdateLevel.Get()) FUpdateLevel = nullptr;
  }
  if (AComponent == GetDataSource()) SetDataSource(nullptr);
}

} // namespace ryx
