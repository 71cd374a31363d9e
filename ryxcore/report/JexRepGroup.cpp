// Groups: the group component, its break test and its header and footer bands; and the
// registration of the classes a report form file may hold.
#include "ryxcore/report/JexRep.h"
#include "ryxcore/report/JexRep_p.h"

#include "ryxcore/output/RyxMeter.h"
#include "ryxcore/output/RyxPrev.h"
#include "ryxcore/output/RyxUtil.h"
#include "ryxcore/report/JexBtn.h"
#include "ryxcore/report/JexCtrl.h"
#include "ryxcore/report/JexCtrlKinds.h"
#include "ryxcore/report/JexVar.h"
#include "ryxcore/report/RyxRtfC.h"
#include "ryxcore/resources/RyxConsts.h"

#include "platform/forms/Forms.h"
#include "platform/rtl/Filer.h"

namespace ryx {

using namespace platform;

TJexGroup::TJexGroup(TComponent* AOwner) : TControl(AOwner) {}

TJexGroup::~TJexGroup() = default;

// The group follows the same delete rule as a band.
bool TJexGroup::GetAllowDelete() const {
  return !IsDesigning() || FAllowDelete || ComponentState().Contains(csDestroying) ||
         Parent() == nullptr || RyxIsAncestor(this);
}

void TJexGroup::BeforeDestruction() {
  if (!GetAllowDelete()) throw Exception(LoadRyxResString(SJexNoGroupDelete));
}

void TJexGroup::Destroying() {
  // Header and footer bands are deleted with the group only on the SafeDelete path. A plain free
  // leaves them in place.
  if (FSafeDeleting) DeleteBands();
  inherited::Destroying();
}

void TJexGroup::SafeDelete() {
  FAllowDelete = true;
  // If Free throws, both flags are reset and the bands stay.
  FSafeDeleting = true;
  try {
    Free();
  } catch (const std::exception&) {
    FAllowDelete = false;
    FSafeDeleting = false;
  }
}

void TJexGroup::SetParent(TWinControl* AParent) {
  if (AParent == Parent()) return;
  // Only a TJexGrouppage may hold a group. Any other parent is refused with a silent Abort.
  if (AParent && !dynamic_cast<TJexGrouppage*>(AParent)) Abort();
  if (auto* old = dynamic_cast<TJexPage*>(Parent())) old->RemoveGroup(this);
  // The new page lists the group before the control is reparented.
  if (AParent) static_cast<TJexPage*>(AParent)->InsertGroup(this);
  inherited::SetParent(AParent);
}

void TJexGroup::SetBounds(int, int, int, int) {
  // Whatever bounds are asked for, the group keeps an empty rectangle at 0,0.
  inherited::SetBounds(0, 0, 0, 0);
}

// The group draws nothing.
void TJexGroup::PaintTo(TDeviceContext&, int, int) {}

void TJexGroup::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // Destroyed variables and bands are unlinked.
  if (AComponent == FVariable.Get()) FVariable = nullptr;
  if (AComponent == FHeader.Get()) FHeader = nullptr;
  if (AComponent == FFooter.Get()) FFooter = nullptr;
}

TJexVar* TJexGroup::Variable() const {
  return FVariable.Get();
}

void TJexGroup::SetVariable(TJexVar* Value) {
  if (FVariable.Get() == Value) return;
  FVariable = Value;
  // The page manager is refreshed only when the variable really changes.
  if (auto* page = dynamic_cast<TJexPage*>(Parent())) page->UpdatePageManager();
}

TJexBand* TJexGroup::Header() const {
  return FHeader.Get();
}
void TJexGroup::SetHeader(TJexBand* Value) {
  FHeader = Value;
}
TJexBand* TJexGroup::Footer() const {
  return FFooter.Get();
}
void TJexGroup::SetFooter(TJexBand* Value) {
  FFooter = Value;
}

void TJexGroup::SetName(const QString& NewName) {
  inherited::SetName(NewName);
  // Band names follow the group's name. For example, a group named G1 gives "G1 Header" and "G1
  // Footer".
  if (TJexBand* header = FHeader.Get()) header->SetBandName(NewName + QStringLiteral(" Header"));
  if (TJexBand* footer = FFooter.Get()) footer->SetBandName(NewName + QStringLiteral(" Footer"));
  if (auto* page = dynamic_cast<TJexPage*>(Parent())) page->UpdatePageManager();
}

void TJexGroup::SetGroupName(const QString& Name) {
  FGroupName = Name;
}

void TJexGroup::SetLevel(int Pos) {
  FLevel = Pos;
  // The group name is built from the level. For example, level 2 gives "Group: 2".
  SetGroupName(QStringLiteral("Group: ") + QString::number(Pos));
}

// The header and footer are plain bands, 20 high, owned by the group's owner and placed on
// BandParent. Each gets a TJexLevel flagged as header or not and set as its update level.
void TJexGroup::AddBands(TWinControl* BandParent) {
  auto makeBand = [&](const QString& suffix, bool isHeader) {
    auto* band = TComponent::Create<TJexBand>(Owner());
    band->SetParent(BandParent);
    band->SetHeight(20);
    JexAutoSetComponentName(band, Name() + suffix, false);
    band->SetCaption(QStringLiteral(" "));
    auto* level = TComponent::Create<TJexLevel>(band->Owner());
    level->SetParent(BandParent);
    JexAutoSetComponentName(level, band->Name() + QStringLiteral("Level"), false);
    level->SetIsHeader(isHeader);
    band->SetUpdatelevel(level);
    return band;
  };
  FHeader = makeBand(QStringLiteral("Header"), true);
  FFooter = makeBand(QStringLiteral("Footer"), false);
  // Re-applying the name gives the new bands their " Header" and " Footer" band names.
  SetName(Name());
}

void TJexGroup::DeleteBands() {
  // For each band, its level is freed first. The band is then unparented, so it leaves its page,
  // and safe-deleted, and the reference is cleared.
  for (TComponentRef<TJexBand>* ref : {&FHeader, &FFooter}) {
    TJexBand* band = ref->Get();
    if (!band) continue;
    if (TJexLevel* level = band->Updatelevel()) {
      level->SetParent(nullptr);
      level->Free();
    }
    band->SetParent(nullptr);
    band->SafeDelete();
    *ref = nullptr;
  }
}

bool TJexGroup::CheckBroken() {
  // The group breaks when the variable's current value differs, as text, from its last one.
  // Missing data compares as an empty string. OnCheckBroken runs after this, and the value
  // returned is whatever FBroken holds then.
  FBroken = false;
  if (TJexVar* v = FVariable.Get()) {
    TJexData* now = v->DataNow();
    TJexData* last = v->DataLast();
    const QString a = now ? now->AsString() : QString();
    const QString b = last ? last->AsString() : QString();
    FBroken = a != b;
  }
  if (OnCheckBroken) {
    try {
      OnCheckBroken(this);
    } catch (...) {
      HandleCurrentException();
    }
  }
  return FBroken;
}

void TJexGroup::PrintHead(TJexPage* oPage) {
  if (FShowHead && FHeader.Get()) FHeader->Print(oPage);
  // The break is cleared after the head step, even when no header prints.
  FBroken = false;
}

void TJexGroup::PrintFoot(TJexPage* oPage) {
  if (FShowFoot && FFooter.Get()) FFooter->Print(oPage);
}

void TJexGroup::DefineProperties(TFiler& Filer) {
  inherited::DefineProperties(Filer);
  // Level is stored outside Publish and read straight into FLevel. Loading therefore does not
  // rebuild GroupName through SetLevel.
  Filer.DefineProperty(
      QStringLiteral("Level"), [this](TReader& R) { FLevel = R.ReadInteger(); },
      [this](TWriter& W) { W.WriteInteger(FLevel); }, true);
}

void TJexGroup::Publish(TPublisher<TJexGroup>& P) {
  P.Event("OnCheckBroken", &TJexGroup::OnCheckBroken);
  P.Property("Header", &TJexGroup::Header, &TJexGroup::SetHeader);
  P.Property("Footer", &TJexGroup::Footer, &TJexGroup::SetFooter);
  P.Property("Variable", &TJexGroup::Variable, &TJexGroup::SetVariable);
}

const std::vector<TClass>& JexFormClasses() {
  // The local static is built once, on the first call. It lists the classes a report form file may
  // name.
  static const std::vector<TClass> classes = {TJexReport::StaticClass(),
                                              TJexPage::StaticClass(),
                                              TJexGrouppage::StaticClass(),
                                              TJexBand::StaticClass(),
                                              TJexSubBand::StaticClass(),
                                              TJexOverlayBand::StaticClass(),
                                              TJexSubDataBand::StaticClass(),
                                              TJexDataHeadBand::StaticClass(),
                                              TJexDataFootBand::StaticClass(),
                                              TJexGroup::StaticClass(),
                                              TJexLevel::StaticClass(),
                                              TJexDBVar::StaticClass(),
                                              TJexExprVar::StaticClass(),
                                              TJexDateTimeVar::StaticClass(),
                                              TJexPageVar::StaticClass(),
                                              TJexTotalvar::StaticClass(),
                                              TJexDataSourceGuide::StaticClass(),
                                              TJexTextLabel::StaticClass(),
                                              TJexvarlabel::StaticClass(),
                                              TJexTotalvarLabel::StaticClass(),
                                              TJexCheckLabel::StaticClass(),
                                              TJexLine::StaticClass(),
                                              TJexShape::StaticClass(),
                                              TJexImageLabel::StaticClass(),
                                              TJexVerticalDivider::StaticClass(),
                                              TJexCustomLabel::StaticClass(),
                                              TJexBarCodeLabel::StaticClass(),
                                              TJexRichTextLabel::StaticClass(),
                                              TJexReportButton::StaticClass(),
                                              TRyxPreview::StaticClass(),
                                              TRyxMeter::StaticClass()};
  return classes;
}

void RegisterJexRepClasses() {
  // The lambda runs once per process. The form and data classes are registered before the report
  // classes.
  static const bool registered = [] {
    RegisterFormsClasses();
    RegisterDataClasses();
    for (TClass cls : JexFormClasses())
      RegisterClass(cls);
    return true;
  }();
  (void)registered;
}

} // namespace ryx
