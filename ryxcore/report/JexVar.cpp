// Update levels and report variables: how each kind computes its value, keeps totals per level
// and streams its extra values.
#include "ryxcore/report/JexVar.h"

#include "platform/data/DataSet.h"
#include "platform/data/Fields.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/Persistent.h"
#include "ryxcore/report/JexCurr.h"
#include "ryxcore/report/JexFloat.h"
#include "ryxcore/report/JexRep.h"
#include "ryxcore/report/JexUtil.h"
#include "ryxcore/report/RyxDS.h"
#include "ryxcore/resources/RyxConsts.h"

#include <array>

namespace ryx {

using namespace platform;

// Global switch read on every call of GetRyxDataType: when set, FMTBcd fields map to currency,
// otherwise to float. The FMTBcd entry of FieldDataTypes is never read, because that case is
// tested first. Data objects that Initialize already created keep the type they were made with.
bool jexvarFmtBCDUseCurrency = false;

namespace {

// The data type of each field type, by ordinal; FMTBcd (37) is decided by
// jexvarFmtBCDUseCurrency.
constexpr std::array<TJexDataTypes, 52> FieldDataTypes = {
    dtypeUnknown,  // ftUnknown
    dtypeString,   // ftString
    dtypeInteger,  // ftSmallint
    dtypeInteger,  // ftInteger
    dtypeInteger,  // ftWord
    dtypeBoolean,  // ftBoolean
    dtypeFloat,    // ftFloat
    dtypeCurrency, // ftCurrency
    dtypeFloat,    // ftBCD
    dtypeDateTime, // ftDate
    dtypeDateTime, // ftTime
    dtypeDateTime, // ftDateTime
    dtypeBlob,     // ftBytes
    dtypeBlob,     // ftVarBytes
    dtypeInteger,  // ftAutoInc
    dtypeBlob,     // ftBlob
    dtypeMemo,     // ftMemo
    dtypeGraphic,  // ftGraphic
    dtypeBlob,     // ftFmtMemo
    dtypeBlob,     // ftParadoxOle
    dtypeBlob,     // ftDBaseOle
    dtypeBlob,     // ftTypedBinary
    dtypeBlob,     // ftCursor
    dtypeString,   // ftFixedChar
    dtypeString,   // ftWideString
    dtypeInteger,  // ftLargeint
    dtypeBlob,     // ftADT
    dtypeBlob,     // ftArray
    dtypeBlob,     // ftReference
    dtypeBlob,     // ftDataSet
    dtypeBlob,     // ftOraBlob
    dtypeBlob,     // ftOraClob
    dtypeBlob,     // ftVariant
    dtypeBlob,     // ftInterface
    dtypeBlob,     // ftIDispatch
    dtypeBlob,     // ftGuid
    dtypeDateTime, // ftTimeStamp
    dtypeFloat,    // ftFMTBcd
    dtypeString,   // ftFixedWideChar
    dtypeString,   // ftWideMemo
    dtypeDateTime, // ftOraTimeStamp
    dtypeUnknown,  // ftOraInterval
    dtypeInteger,  // ftLongWord
    dtypeInteger,  // ftShortint
    dtypeInteger,  // ftByte
    dtypeUnknown,  // ftExtended
    dtypeBlob,     // ftConnection
    dtypeBlob,     // ftParams
    dtypeBlob,     // ftStream
    dtypeUnknown,  // ftTimeStampOffset
    dtypeBlob,     // ftObject
    dtypeFloat,    // ftSingle
};

// Loads the resource text by Id, fills in the variable's title (its name, or its class and owner
// when unnamed) as the only argument, and throws. Because it never returns, callers such as
// TJexTotalvar::GetDataNow need no return statement after it.
[[noreturn]] void RaiseVarError(int Id, const TJexVar& Var) {
  throw Exception(Format(LoadRyxResString(Id), {JexComponentTitle(&Var)}));
}

// A null field is read as a value for tables of the class "TTable" whose TableType is 4 (their
// nulls stand for empty values).
bool NullReadsAsValue(const TField& Field) {
  // The test is on the exact class name, so a subclass of TTable with its own class name never
  // qualifies. A data set without a TableType property, or with a non-ordinal one, gives false.
  const TDataSet* DataSet = Field.DataSet();
  if (!DataSet || DataSet->ClassName() != QLatin1String("TTable")) return false;
  const TPropInfo* Prop = GetPropInfo(DataSet, QStringLiteral("TableType"));
  return Prop && Prop->IsOrdinal() && Prop->GetOrd(DataSet) == 4;
}

// The level of a page's band; null without the band.
TJexLevel* BandLevel(const TJexBand* Band) {
  return Band ? Band->Updatelevel() : nullptr;
}

// A null component counts as not being designed, so a variable made without an owner starts
// active.
bool Designing(const TComponent* C) {
  return C && C->ComponentState().Contains(csDesigning);
}

} // namespace

// Only the ordinal modulo 128 is used. For example, ordinal 37 takes the FMTBcd branch, ordinal 60
// is past the 52 table entries and gives dtypeUnknown, and ordinal 3 reads the table and gives
// dtypeInteger.
TJexDataTypes GetRyxDataType(TFieldType FieldType) {
  const int Ordinal = static_cast<int>(FieldType) % 128;
  if (Ordinal == ftFMTBcd) return jexvarFmtBCDUseCurrency ? dtypeCurrency : dtypeFloat;
  if (Ordinal < 0 || Ordinal >= static_cast<int>(FieldDataTypes.size())) return dtypeUnknown;
  return FieldDataTypes[static_cast<std::size_t>(Ordinal)];
}

// ---------------------------------------------------------------------------------------------
// TJexLevel

TJexLevel::TJexLevel(TComponent* AOwner) : TControl(AOwner) {}

TJexLevel::~TJexLevel() = default;

// Null when the level's parent is not a page, or it has none.
TJexPage* TJexLevel::GetPage() const {
  return dynamic_cast<TJexPage*>(Parent());
}

// A parent that is not a page aborts before anything changes; a null parent only detaches. The old
// page must be read before inherited::SetParent changes Parent(). The level joins the new page
// first, and leaves the old page only when that page differs from the new one.
void TJexLevel::SetParent(TWinControl* AParent) {
  auto* NewPage = dynamic_cast<TJexPage*>(AParent);
  if (AParent && !NewPage) Abort();
  TJexPage* OldPage = GetPage();
  inherited::SetParent(AParent);
  if (NewPage) NewPage->InsertLevel(this);
  if (OldPage && OldPage != NewPage) OldPage->RemoveLevel(this);
}

// Levels draw nothing.
void TJexLevel::PaintTo(TDeviceContext&, int, int) {}

// IsHeader is streamed as an extra property, with FIsHeader passed as its has-data flag. Totals
// skip header levels when they take in values.
void TJexLevel::DefineProperties(TFiler& Filer) {
  inherited::DefineProperties(Filer);
  Filer.DefineProperty(
      QStringLiteral("IsHeader"), [this](TReader& Reader) { FIsHeader = Reader.ReadBoolean(); },
      [this](TWriter& Writer) { Writer.WriteBoolean(FIsHeader); }, FIsHeader);
}

// ---------------------------------------------------------------------------------------------
// TJexVar

TJexVar::TJexVar(TComponent* AOwner) : TControl(AOwner) {
  // Variables are controls only so they can belong to a page; they are never shown.
  SetVisible(false);
}

TJexVar::~TJexVar() = default;

TJexPage* TJexVar::Page() const {
  return dynamic_cast<TJexPage*>(Parent());
}

// An unchanged type does nothing. A new type only tells the page; the data objects keep their old
// type until the next Initialize.
void TJexVar::SetDataType(TJexDataTypes Value) {
  if (FDataType == Value) return;
  FDataType = Value;
  if (TJexPage* P = Page()) P->VarChanged();
}

// FreeNotification makes Notification clear this pointer when the level is freed.
void TJexVar::SetUpdateLevel(TJexLevel* Value) {
  if (FUpdateLevel.Get() == Value) return;
  FUpdateLevel = Value;
  if (Value) FreeNotification(Value);
  if (TJexPage* P = Page()) P->VarChanged();
}

// Leaving a run re-initializes the variable. Because FRunning is already false by then, a variable
// being designed goes back to computing its value on first read.
void TJexVar::SetRunning(bool Value) {
  if (FRunning == Value) return;
  FRunning = Value;
  if (!Value) Initialize();
}

// A variable without current data counts as null. The read may first run a pending update through
// GetDataNow.
bool TJexVar::GetIsNull() {
  TJexData* Value = GetDataNow();
  return !Value || Value->IsNull();
}

// Without current data the flag is silently dropped.
void TJexVar::SetIsNull(bool Value) {
  if (TJexData* Now = GetDataNow()) Now->SetIsNull(Value);
}

namespace {

// Convert applied to Var's current value Data; a variable that was never initialised has none.
// A conversion that the value's data type lacks raises the abstract error naming the variable.
template <class F> decltype(auto) Converted(const TJexVar& Var, TJexData* Data, F&& Convert) {
  // Getters pass GetData and setters pass GetDataNow, so a subclass can change the two ways in
  // separately. A missing value raises SJexBadDatatype. An abstract error from the data type is
  // raised again as an abstract error, its message followed by the variable's title.
  if (!Data) RaiseVarError(SJexBadDatatype, Var);
  try {
    return Convert(*Data);
  } catch (const platform::EAbstractError& e) {
    throw platform::EAbstractError(
        QStringLiteral("%1: the variable %2 has no data type that holds this value (SetDataType)")
            .arg(e.Message(), JexComponentTitle(&Var)));
  }
}

} // namespace

QString TJexVar::GetAsString() {
  return Converted(*this, GetData(), [](TJexData& D) { return D.AsString(); });
}
std::int32_t TJexVar::GetAsInteger() {
  return Converted(*this, GetData(), [](TJexData& D) { return D.AsInteger(); });
}
double TJexVar::GetAsFloat() {
  return Converted(*this, GetData(), [](TJexData& D) { return D.AsFloat(); });
}
Currency TJexVar::GetAsCurrency() {
  return Converted(*this, GetData(), [](TJexData& D) { return D.AsCurrency(); });
}
TDateTime TJexVar::GetAsDateTime() {
  return Converted(*this, GetData(), [](TJexData& D) { return D.AsDateTime(); });
}
bool TJexVar::GetAsBoolean() {
  return Converted(*this, GetData(), [](TJexData& D) { return D.AsBoolean(); });
}
TStream* TJexVar::GetAsStream() {
  return Converted(*this, GetData(), [](TJexData& D) { return D.AsStream(); });
}
TStrings* TJexVar::GetAsStrings() {
  return Converted(*this, GetData(), [](TJexData& D) { return D.AsStrings(); });
}
void TJexVar::SetAsString(const QString& Value) {
  Converted(*this, GetDataNow(), [&](TJexData& D) { D.SetAsString(Value); });
}
void TJexVar::SetAsInteger(std::int32_t Value) {
  Converted(*this, GetDataNow(), [&](TJexData& D) { D.SetAsInteger(Value); });
}
void TJexVar::SetAsFloat(double Value) {
  Converted(*this, GetDataNow(), [&](TJexData& D) { D.SetAsFloat(Value); });
}
void TJexVar::SetAsCurrency(Currency Value) {
  Converted(*this, GetDataNow(), [&](TJexData& D) { D.SetAsCurrency(Value); });
}
void TJexVar::SetAsDateTime(TDateTime Value) {
  Converted(*this, GetDataNow(), [&](TJexData& D) { D.SetAsDateTime(Value); });
}
void TJexVar::SetAsBoolean(bool Value) {
  Converted(*this, GetDataNow(), [&](TJexData& D) { D.SetAsBoolean(Value); });
}
void TJexVar::SetAsStream(TStream* Value) {
  Converted(*this, GetDataNow(), [&](TJexData& D) { D.SetAsStream(Value); });
}
void TJexVar::SetAsStrings(TStrings* Value) {
  Converted(*this, GetDataNow(), [&](TJexData& D) { D.SetAsStrings(Value); });
}

// The base type is the stored FDataType; the database, date-time, page and total variables compute
// theirs instead.
TJexDataTypes TJexVar::GetDataType() const {
  return FDataType;
}

// Values are computed lazily: a pending update runs on the first read. While an update is running,
// or when none is pending, the data comes back as it is, and it may be null.
TJexData* TJexVar::GetDataNow() {
  if (FUpdateMode == umNeedUpdate) UpdateData();
  return FDataNow.get();
}

// In the base class the same as GetDataNow; it is the separate virtual way in that the getters
// use.
TJexData* TJexVar::GetData() {
  return GetDataNow();
}

bool TJexVar::GetActive() const {
  return FActive;
}

// The base variable has nothing to compute, so an update only clears the pending mark. It passes
// through umUpdating like the subclasses do.
void TJexVar::UpdateData() {
  if (FUpdateMode != umNeedUpdate) return;
  FUpdateMode = umUpdating;
  FUpdateMode = umNoUpdate;
}

// GetDataNow runs first, so a pending update is computed before its value is copied into the last
// value. Nothing happens when either value is missing.
void TJexVar::UpdateLast() {
  TJexData* Now = GetDataNow();
  if (Now && FDataLast) FDataLast->SetData(*Now);
}

// Rolls the current value back to the copy UpdateLast took. A pending update computed by
// GetDataNow here is overwritten at once.
void TJexVar::ReverseUpdate() {
  TJexData* Now = GetDataNow();
  if (Now && FDataLast) Now->SetData(*FDataLast);
}

void TJexVar::Reset() {
  if (TJexData* Now = GetDataNow()) Now->Reset();
}

// Acts only when an update is pending. The pending computation is dropped, and the current value
// is cleared and marked null instead.
void TJexVar::ResetData() {
  if (FUpdateMode != umNeedUpdate) return;
  FUpdateMode = umUpdating;
  if (FDataNow) {
    FDataNow->Reset();
    FDataNow->SetIsNull(true);
  }
  FUpdateMode = umNoUpdate;
}

// Both values are made afresh for the type as it stands now; a variable of unknown type does not
// count as initialised. When the variable is neither running nor being designed, the update mode
// stays as it was.
void TJexVar::Initialize() {
  const TJexDataTypes Type = GetDataType();
  SetValues(CreateJexData(Type), CreateJexData(Type));
  FInitialized = Type != dtypeUnknown;
  // Outside a run a form being designed computes its values on first read. A run starts every
  // variable afresh, as current: its values come from its level's updates, never from a mode
  // the design view left behind (a run in the designer prints what it prints elsewhere).
  if (FRunning)
    FUpdateMode = umNoUpdate;
  else if (IsDesigning())
    FUpdateMode = umNeedUpdate;
}

// The variable owns both values. The old ones are destroyed here, so data pointers handed out
// earlier must not be kept across Initialize.
void TJexVar::SetValues(std::unique_ptr<TJexData> Last, std::unique_ptr<TJexData> Now) {
  FDataLast = std::move(Last);
  FDataNow = std::move(Now);
}

// Unlike a level, a variable accepts a parent that is not a page; it is then listed by no page.
void TJexVar::SetParent(TWinControl* AParent) {
  auto* NewPage = dynamic_cast<TJexPage*>(AParent);
  TJexPage* OldPage = Page();
  inherited::SetParent(AParent);
  if (NewPage) NewPage->InsertVar(this);
  if (OldPage && OldPage != NewPage) OldPage->RemoveVar(this);
}

// If inherited::SetName throws, for example on an invalid name, the page manager is not refreshed.
void TJexVar::SetName(const QString& Value) {
  inherited::SetName(Value);
  if (TJexPage* P = Page()) P->UpdatePageManager();
}

// The base default is the level of the page's Detail band. Date-time variables use Head and page
// variables use PageHead.
TJexLevel* TJexVar::DefaultLevel(TJexPage& APage) const {
  return BandLevel(APage.Detail());
}

// After loading, a variable without a level gets its default one, but only on a group page;
// elsewhere it keeps no level. SetUpdateLevel then notifies the page.
void TJexVar::Loaded() {
  inherited::Loaded();
  if (UpdateLevel()) return;
  if (auto* GroupPage = dynamic_cast<TJexGrouppage*>(Parent())) {
    if (TJexLevel* Level = DefaultLevel(*GroupPage)) SetUpdateLevel(Level);
  }
}

void TJexVar::PaintTo(TDeviceContext&, int, int) {}

// ValueOf gives a negative value for an unknown name, which is raised with that name.
void TJexVar::ReadId(TReader& Reader) {
  const QString Ident = Reader.ReadIdent();
  const int Value = TypeInfo<TJexVarId>()->ValueOf(Ident);
  if (Value < 0)
    throw Exception(QStringLiteral("Cannot find ") + Ident + QStringLiteral(" in TJexVarId"));
  FId = static_cast<TJexVarId>(Value);
}

// AutoVar and ID are passed true as their has-data flag.
void TJexVar::DefineProperties(TFiler& Filer) {
  inherited::DefineProperties(Filer);
  Filer.DefineProperty(
      QStringLiteral("AutoVar"), [this](TReader& Reader) { FAutovar = Reader.ReadBoolean(); },
      [this](TWriter& Writer) { Writer.WriteBoolean(FAutovar); }, true);
  Filer.DefineProperty(
      QStringLiteral("ID"), [this](TReader& Reader) { ReadId(Reader); },
      [this](TWriter& Writer) { Writer.WriteIdent(TypeInfo<TJexVarId>()->NameOf(FId)); }, true);
}

// Clears the level directly, so unlike SetUpdateLevel the page is not told.
void TJexVar::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent && AComponent == FUpdateLevel.Get())
    FUpdateLevel = nullptr;
}

// ---------------------------------------------------------------------------------------------
// TJexDBVar

TJexDBVar::TJexDBVar(TComponent* AOwner)
    : TJexVar(AOwner), FDataLink(std::make_unique<TFieldDataLink>()) {
  // Stays inactive until Initialize finds an open data set. The link reports each change of
  // activity to ActiveChange.
  FId = vidDBVar;
  FActive = false;
  FDataLink->OnActiveChange = TNotifyEvent(this, &TJexDBVar::ActiveChange);
}

TJexDBVar::~TJexDBVar() {
  // Leave the data source before this object goes, so that the link's events find nothing.
  FDataLink->OnActiveChange.Clear();
  FDataLink->SetDataSource(nullptr);
}

void TJexDBVar::Publish(TPublisher<TJexDBVar>& P) {
  P.Property("DataField", &TJexDBVar::DataField, &TJexDBVar::SetDataField);
  P.Property("DataSource", &TJexDBVar::DataSource, &TJexDBVar::SetDataSource);
  P.Property("UpdateLevel", &TJexDBVar::UpdateLevel, &TJexDBVar::SetUpdateLevel);
}

// The field index FFieldNo is recomputed only by Initialize.
void TJexDBVar::SetDataField(const QString& Value) {
  FDataField = Value;
  FDataLink->SetFieldName(Value);
}

TDataSource* TJexDBVar::DataSource() const {
  return FDataLink->DataSource();
}

// The data source is watched so that Notification detaches it when it is freed. Initialize is not
// run again.
void TJexDBVar::SetDataSource(TDataSource* Value) {
  FDataLink->SetDataSource(Value);
  if (Value) FreeNotification(Value);
}

// FFieldNo is only a marker: -1, meaning the variable is inactive or had no such field at
// Initialize, hides the link's field. The index is never used for access.
TField* TJexDBVar::GetField() const {
  return FFieldNo == -1 ? nullptr : FDataLink->Field();
}

// Falls back to the field definitions, so the type is known even while the set is closed. For
// example, a closed set with DataField "Amount" defined as float gives ftFloat; an empty DataField
// gives ftUnknown.
TFieldType TJexDBVar::GetFieldDataType() {
  if (TField* F = Field()) return F->DataType();
  TDataSource* DS = DataSource();
  TDataSet* Set = DS ? DS->DataSet() : nullptr;
  if (FDataField.isEmpty() || !Set) return ftUnknown;
  try {
    if (TFieldDef* Def = Set->FieldDefs()->Find(FDataField)) return Def->DataType();
  } catch (const std::exception&) {
    // A data set that cannot describe its fields has no definition of this one.
  }
  return ftUnknown;
}

// The type follows the live field, so a variable that is inactive or has no field gets
// dtypeUnknown, and Initialize then leaves it uninitialised.
TJexDataTypes TJexDBVar::GetDataType() const {
  TField* F = GetField();
  return F ? GetRyxDataType(F->DataType()) : dtypeUnknown;
}

// The order matters: activity and the field index are settled first, because inherited::Initialize
// creates the values using GetDataType, which depends on FFieldNo. During a run the page's manager
// opens the source; otherwise the set's current state is only read.
void TJexDBVar::Initialize() {
  FActive = false;
  FFieldNo = -1;
  try {
    TDataSource* DS = DataSource();
    TDataSet* Set = DS ? DS->DataSet() : nullptr;
    if (Set) {
      TJexPage* P = Page();
      TRyxDataSourceManager* Manager = P ? P->DataSourceManager() : nullptr;
      if (FRunning && Manager)
        FActive = Manager->ActivateDataSource(DS);
      else
        FActive = Set->Active();
      if (FActive) {
        TField* F = Set->FindField(FDataField);
        FFieldNo = F ? Set->Fields()->IndexOf(F) : -1;
      }
    }
  } catch (const std::exception&) {
    // A data set that cannot be opened leaves the variable inactive, without a field.
  }
  inherited::Initialize();
}

// Flips the variable's own flag on each notice from the link instead of reading the set. On
// activation, Initialize then takes the true state from the set. On deactivation the field is
// hidden and the current value reset.
void TJexDBVar::ActiveChange(TObject*) {
  FActive = !FActive;
  if (FActive) {
    Initialize();
  } else {
    FFieldNo = -1;
    Reset();
  }
}

// Without a field, or when reading fails, the value is only reset and not marked null, and no
// error leaves. FDisplayText is taken before the null test, so it holds the field's text for null
// fields too.
void TJexDBVar::UpdateData() {
  if (FUpdateMode != umNeedUpdate) return;
  FUpdateMode = umUpdating;
  if (FDataNow) {
    TField* F = Field();
    if (!F) {
      FDataNow->Reset();
    } else {
      try {
        FDisplayText = F->DisplayText();
        if (F->IsNull() && !NullReadsAsValue(*F)) {
          FDataNow->Reset();
          FDataNow->SetIsNull(true);
        } else {
          FDataNow->SetIsNull(false);
          ReadField(*F);
        }
      } catch (const std::exception&) {
        FDataNow->Reset();
      }
    }
  }
  FUpdateMode = umNoUpdate;
}

// The case is chosen by the field's own type, not by the variable's stored data type.
void TJexDBVar::ReadField(TField& F) {
  switch (GetRyxDataType(F.DataType())) {
  case dtypeString:
    // These two types are read as variants, so a null variant gives an empty string.
    if (F.DataType() == ftFixedWideChar || F.DataType() == ftWideMemo) {
      const QVariant Value = F.AsVariant();
      FDataNow->SetValue(Value.isNull() ? QString() : Value.toString());
    } else {
      FDataNow->SetValue(F.AsString());
    }
    break;
  case dtypeInteger:
    // All 64 bits, so that large integers keep their value.
    FDataNow->SetValue(static_cast<std::int64_t>(F.AsLargeInt()));
    break;
  case dtypeBoolean:
    FDataNow->SetValue(F.AsBoolean());
    break;
  case dtypeFloat:
  case dtypeCurrency:
    // Float and currency fields are both stored as floats. The null case is reached only when
    // NullReadsAsValue lets a null through, and it gives 0.
    FDataNow->SetAsFloat(F.IsNull() ? 0.0 : F.AsFloat());
    break;
  case dtypeDateTime:
    FDataNow->SetAsDateTime(F.IsNull() ? 0.0 : F.AsDateTime());
    break;
  case dtypeMemo:
    ReadMemo(F);
    break;
  case dtypeBlob:
  case dtypeGraphic:
    FDataNow->Reset();
    // The value is cleared first, then the field writes its bytes into the value's stream.
    F.SaveToStream(*FDataNow->AsStream());
    break;
  case dtypeUnknown:
    // ftUnknown resets; the types without a data type are not read: the value stays as it was.
    if (F.DataType() == ftUnknown) FDataNow->Reset();
    break;
  }
}

void TJexDBVar::ReadMemo(TField& F) {
  // Cleared first so that only the field's lines end up in the value.
  FDataNow->Reset();
  // The memo value keeps the lines in the ANSI code page as a string list saves them, or behind
  // the UTF-16 mark when the field holds characters outside it, so that none is lost.
  TStringList Lines;
  Lines.SetText(F.AsString());
  FDataNow->SetAsStrings(&Lines);
}

void TJexDBVar::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  // A freed data source is detached through SetDataSource, the same way as a user change.
  if (Operation == opRemove && AComponent && AComponent == DataSource()) SetDataSource(nullptr);
}

// ---------------------------------------------------------------------------------------------
// TJexExprVar

TJexExprVar::TJexExprVar(TComponent* AOwner) : TJexVar(AOwner) {
  FId = vidExprVar;
  // Active from the start outside the designer. In the designer it is active only while running
  // (see GetActive).
  FActive = !Designing(AOwner);
}

void TJexExprVar::Publish(TPublisher<TJexExprVar>& P) {
  P.Property("DataType", &TJexExprVar::DataType, &TJexExprVar::SetDataType);
  P.Event("OnGetData", &TJexExprVar::OnGetData, &TJexExprVar::SetOnGetData);
  P.Property("UpdateLevel", &TJexExprVar::UpdateLevel, &TJexExprVar::SetUpdateLevel);
}

bool TJexExprVar::GetActive() const {
  return FActive || Running();
}

// Changing the handler tells the page, just like changing the type or level does.
void TJexExprVar::SetOnGetData(const TGetDataEvent& Value) {
  OnGetData = Value;
  if (TJexPage* P = Page()) P->VarChanged();
}

void TJexExprVar::UpdateData() {
  // A call while this variable is already computing raises the circular error before anything
  // changes.
  if (FUpdateMode == umUpdating) RaiseVarError(SJexCircularVar, *this);
  if (FUpdateMode != umNeedUpdate) return;
  FUpdateMode = umUpdating;
  // UpdateFailed runs before each error leaves this method.
  if (!FDataNow) {
    UpdateFailed();
    RaiseVarError(SJexBadDatatype, *this);
  }
  // Without a handler the value is neither reset nor changed, and only the pending mark is
  // cleared.
  if (OnGetData) {
    try {
      FDataNow->Reset();
      OnGetData(this);
    } catch (...) {
      UpdateFailed();
      throw;
    }
  }
  FUpdateMode = umNoUpdate;
}

// ---------------------------------------------------------------------------------------------
// TJexDateTimeVar

TJexDateTimeVar::TJexDateTimeVar(TComponent* AOwner) : TJexVar(AOwner) {
  FId = vidDateTimeVar;
}

void TJexDateTimeVar::Publish(TPublisher<TJexDateTimeVar>& P) {
  P.Property("UpdateLevel", &TJexDateTimeVar::UpdateLevel, &TJexDateTimeVar::SetUpdateLevel);
}

TJexDataTypes TJexDateTimeVar::GetDataType() const {
  return dtypeDateTime;
}

// The time is taken once, at each Initialize, and copied into the last value too. Updates do not
// change it, because the base UpdateData computes nothing.
void TJexDateTimeVar::Initialize() {
  inherited::Initialize();
  FDataNow->SetAsDateTime(Now());
  UpdateLast();
}

TJexLevel* TJexDateTimeVar::DefaultLevel(TJexPage& APage) const {
  return BandLevel(APage.Head());
}

// ---------------------------------------------------------------------------------------------
// TJexPageVar

TJexPageVar::TJexPageVar(TComponent* AOwner) : TJexVar(AOwner) {
  FId = vidPageVar;
}

void TJexPageVar::Publish(TPublisher<TJexPageVar>& P) {
  P.Property("UpdateLevel", &TJexPageVar::UpdateLevel, &TJexPageVar::SetUpdateLevel);
}

TJexDataTypes TJexPageVar::GetDataType() const {
  return dtypeInteger;
}

void TJexPageVar::UpdateData() {
  if (FUpdateMode != umNeedUpdate) return;
  FUpdateMode = umUpdating;
  // Each pending update adds one, so a value of 2 becomes 3.
  if (FDataNow) FDataNow->SetAsInteger(FDataNow->AsInteger() + 1);
  FUpdateMode = umNoUpdate;
}

TJexLevel* TJexPageVar::DefaultLevel(TJexPage& APage) const {
  return BandLevel(APage.PageHead());
}

// ---------------------------------------------------------------------------------------------
// TJexTotalvar

TJexTotalvar::TJexTotalvar(TComponent* AOwner) : TJexVar(AOwner) {
  FId = vidTotalVar;
}

TJexTotalvar::~TJexTotalvar() {
  DeleteLevels();
}

void TJexTotalvar::Publish(TPublisher<TJexTotalvar>& P) {
  P.Property("Variable", &TJexTotalvar::Variable, &TJexTotalvar::SetVariable);
  P.Property("IgnoreNulls", &TJexTotalvar::IgnoreNulls, &TJexTotalvar::SetIgnoreNulls)
      .Default(false);
  P.Property("UpdateLevel", &TJexTotalvar::UpdateLevel, &TJexTotalvar::SetUpdateLevel);
}

// Watched like the level; Notification clears it through this setter, so the page is told.
void TJexTotalvar::SetVariable(TJexVar* Value) {
  if (FVariable.Get() == Value) return;
  FVariable = Value;
  if (Value) FreeNotification(Value);
  if (TJexPage* P = Page()) P->VarChanged();
}

void TJexTotalvar::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent && AComponent == FVariable.Get()) SetVariable(nullptr);
}

namespace {

// The variable a total reads, or null. A total of a total counts as none: a total's values
// cannot be read, and asking its type or state could go round in a circle of totals.
const TJexVar* TotalInput(const TJexVar* V) {
  return dynamic_cast<const TJexTotalvar*>(V) ? nullptr : V;
}

bool CurrencyInput(const TJexVar* V) {
  V = TotalInput(V);
  return V && V->DataType() == dtypeCurrency;
}

} // namespace

// A total of a total is never active.
bool TJexTotalvar::GetActive() const {
  const TJexVar* V = TotalInput(FVariable.Get());
  return V && V->Active();
}

TJexDataTypes TJexTotalvar::GetDataType() const {
  // Before Initialize the currency choice follows the variable. After Initialize it stays as
  // AddLevels fixed it. For example, a currency variable gives dtypeCurrency.
  if (!FInitialized && FVariable.Get()) FIsCurrency = CurrencyInput(FVariable.Get());
  return FIsCurrency ? dtypeCurrency : dtypeFloat;
}

// A total has no single current value. Every use of it goes through the level methods, so this
// always raises.
TJexData* TJexTotalvar::GetDataNow() {
  RaiseVarError(SJexTotalvarAccess, *this);
}

// Resets go through the per-level marks instead.
void TJexTotalvar::Reset() {}

// Depends on FIsCurrency, which AddLevels sets before it creates any aggregate.
std::unique_ptr<TJexData> TJexTotalvar::NewAggregate() const {
  if (FIsCurrency) return std::make_unique<TJexCurrency>();
  return std::make_unique<TJexFloat>();
}

void TJexTotalvar::DeleteLevels() {
  FDataNowList.clear();
  FDataLastList.clear();
  FResetNowList.clear();
  FResetLastList.clear();
  FIsCurrency = false;
}

// One current and one last aggregate, with two reset marks, per page level, indexed by the level's
// number. For example, a page with three levels gives three of each. Without a page the lists stay
// empty, and every level call raises.
void TJexTotalvar::AddLevels() {
  DeleteLevels();
  FIsCurrency = CurrencyInput(FVariable.Get());
  const TJexPage* P = Page();
  const std::size_t Count = P ? P->Levels().size() : 0;
  for (std::size_t i = 0; i < Count; ++i) {
    FDataNowList.push_back(NewAggregate());
    FDataLastList.push_back(NewAggregate());
    FResetNowList.push_back(false);
    FResetLastList.push_back(false);
  }
}

// The base Initialize is not called, so the base current and last values stay unset. Outside the
// designer the update mode stays as it was.
void TJexTotalvar::Initialize() {
  AddLevels();
  for (auto& Aggregate : FDataNowList)
    Aggregate->Reset();
  for (auto& Aggregate : FDataLastList)
    Aggregate->Reset();
  if (IsDesigning() && !FRunning) FUpdateMode = umNeedUpdate;
  FInitialized = true;
}

// The level's number is the index into the lists. A null level, or a number outside the lists,
// raises; for example, level 3 with three lists raises "Level 3 is not a level of totalvar".
std::size_t TJexTotalvar::LevelIndex(const TJexLevel* Level) const {
  if (!Level)
    throw Exception(QStringLiteral("No level given for totalvar: ") + JexComponentTitle(this));
  const std::int32_t Index = Level->Level();
  if (Index < 0 || static_cast<std::size_t>(Index) >= FDataNowList.size())
    throw Exception(QStringLiteral("Level %1 is not a level of totalvar: %2")
                        .arg(Index)
                        .arg(JexComponentTitle(this)));
  return static_cast<std::size_t>(Index);
}

// Reads the input once, then feeds the same value to each level's aggregate.
void TJexTotalvar::UpdateData() {
  if (FUpdateMode == umUpdating) RaiseVarError(SJexCircularVar, *this);
  if (FUpdateMode != umNeedUpdate) return;
  FUpdateMode = umUpdating;
  try {
    double X = 0;
    Currency C;
    bool Null = false;
    if (TJexVar* V = FVariable.Get()) {
      // In the designer an uninitialised input is initialised on demand. During a run the input is
      // read even when inactive.
      if (IsDesigning() && !V->Initialized()) V->Initialize();
      if (!IsDesigning() || V->Active()) {
        Null = V->IsNull();
        switch (V->DataType()) {
        case dtypeFloat:
        case dtypeInteger:
        case dtypeCurrency:
          X = V->AsFloat();
          C = V->AsCurrency();
          break;
        // Types other than numbers and booleans leave X at 0 and C at its default, and those are
        // still fed. A true boolean gives 1.
        case dtypeBoolean:
          X = V->AsBoolean() ? 1.0 : 0.0;
          C = Currency::FromInt(V->AsBoolean() ? 1 : 0);
          break;
        default:
          break;
        }
      }
    }
    const TJexPage* P = Page();
    const std::size_t PageLevels = P ? P->Levels().size() : 0;
    for (std::size_t i = 0; i < FDataNowList.size(); ++i) {
      // A marked reset is applied before the new value, so the first record after a level break
      // starts that level's new total.
      if (FResetNowList[i]) {
        FDataNowList[i]->Reset();
        FResetNowList[i] = false;
      }
      // Header levels never receive values. Indexes beyond the page's levels count as non-header.
      const bool Header = i < PageLevels && P->Levels()[i] && P->Levels()[i]->IsHeader();
      // With IgnoreNulls set, a null input is skipped on every level.
      if (Header || (FIgnoreNulls && Null)) continue;
      if (FIsCurrency)
        FDataNowList[i]->SetValue(C);
      else
        FDataNowList[i]->SetValue(X);
    }
  } catch (...) {
    UpdateFailed();
    throw;
  }
  FUpdateMode = umNoUpdate;
}

// Saves every level's value and reset mark, for ReverseUpdate to restore.
void TJexTotalvar::UpdateLast() {
  for (std::size_t i = 0; i < FDataNowList.size(); ++i) {
    FDataLastList[i]->SetData(*FDataNowList[i]);
    FResetLastList[i] = FResetNowList[i];
  }
}

void TJexTotalvar::ReverseUpdate() {
  for (std::size_t i = 0; i < FDataNowList.size(); ++i) {
    FDataNowList[i]->SetData(*FDataLastList[i]);
    FResetNowList[i] = FResetLastList[i];
  }
}

// Acts only when an update is pending. It applies the marked resets without feeding a value, and
// clears the pending mark.
void TJexTotalvar::ResetData() {
  if (FUpdateMode != umNeedUpdate) return;
  FUpdateMode = umUpdating;
  for (std::size_t i = 0; i < FDataNowList.size(); ++i) {
    if (!FResetNowList[i]) continue;
    FDataNowList[i]->Reset();
    FResetNowList[i] = false;
  }
  FUpdateMode = umNoUpdate;
}

// Only marks the level. The reset is applied at the next UpdateData, ResetData or
// ResetMarkedLevel.
void TJexTotalvar::ResetLevel(TJexLevel* Level) {
  FResetNowList[LevelIndex(Level)] = true;
}

void TJexTotalvar::ResetMarkedLevel(TJexLevel* Level) {
  const std::size_t i = LevelIndex(Level);
  if (!FResetNowList[i]) return;
  FDataNowList[i]->Reset();
  FResetNowList[i] = false;
}

// Resets at once whether or not the level is marked, and leaves the mark as it is.
void TJexTotalvar::ResetAtlevel(TJexLevel* Level) {
  FDataNowList[LevelIndex(Level)]->Reset();
}

// Saves the current value of one level only; its reset mark is not copied.
void TJexTotalvar::UpdateAtlevel(TJexLevel* Level) {
  const std::size_t i = LevelIndex(Level);
  FDataLastList[i]->SetData(*FDataNowList[i]);
}

namespace {

// Sets the requested total type on the stored aggregate before returning it; the type stays set
// afterwards. Data of any other kind is returned unchanged.
TJexData* WithTotalType(TJexData* Aggregate, TJexTotalType TotalType) {
  if (auto* F = dynamic_cast<TJexFloat*>(Aggregate))
    F->SetTotalType(TotalType);
  else if (auto* C = dynamic_cast<TJexCurrency*>(Aggregate))
    C->SetTotalType(TotalType);
  return Aggregate;
}

} // namespace

TJexData* TJexTotalvar::Getlevel(TJexLevel* Level, TJexTotalType TotalType) {
  return GetLevelNow(Level, TotalType);
}

// A pending update runs first, so the result includes the latest input. GetLevelLast never
// updates.
TJexData* TJexTotalvar::GetLevelNow(TJexLevel* Level, TJexTotalType TotalType) {
  if (FUpdateMode == umNeedUpdate) UpdateData();
  return WithTotalType(FDataNowList[LevelIndex(Level)].get(), TotalType);
}

TJexData* TJexTotalvar::GetLevelLast(TJexLevel* Level, TJexTotalType TotalType) {
  return WithTotalType(FDataLastList[LevelIndex(Level)].get(), TotalType);
}

// Registered so that streaming can create these classes by their class names.
void RegisterJexVarClasses() {
  RegisterClasses({TJexLevel::StaticClass(), TJexDBVar::StaticClass(), TJexExprVar::StaticClass(),
                   TJexDateTimeVar::StaticClass(), TJexPageVar::StaticClass(),
                   TJexTotalvar::StaticClass()});
}

} // namespace ryx
