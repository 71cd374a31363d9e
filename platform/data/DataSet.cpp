// Data sets, field definitions, data sources and data links.
#include "platform/data/DataSet.h"

#include "platform/data/DBConsts.h"
#include "platform/rtl/Application.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <array>
#include <cassert>

namespace platform {

using dbconsts::Msg;

namespace {

// FieldTypeName looks a type up by its numeric value, so entry i is the name reported for type
// value i; values at or past the 52 entries get an empty string.
constexpr std::array<const char*, 52> FieldTypeNames = {
    "Unknown",    "String",          "SmallInt",      "Integer",     "Word",         "Boolean",
    "Float",      "Currency",        "BCD",           "Date",        "Time",         "DateTime",
    "Bytes",      "VarBytes",        "AutoInc",       "Blob",        "Memo",         "Graphic",
    "FmtMemo",    "ParadoxOle",      "dBaseOle",      "TypedBinary", "Cursor",       "FixedChar",
    "WideString", "Largeint",        "ADT",           "Array",       "Reference",    "DataSet",
    "OraBlob",    "OraClob",         "Variant",       "Interface",   "IDispatch",    "Guid",
    "TimeStamp",  "FMTBcd",          "FixedWideChar", "WideMemo",    "OraTimeStamp", "OraInterval",
    "LongWord",   "Shortint",        "Byte",          "Extended",    "Connection",   "Params",
    "Stream",     "TimeStampOffset", "Object",        "Single"};

// How a field type keeps its value; a persistent field binds only to a column of the same kind.
enum class TStorage { None, Boolean, Integer, Float, Fixed, Decimal, Text, Memo, Bytes, DateTime };

// BindFields compares the storage of a persistent field with the storage of its column. For
// example, a TIntegerField (ftInteger) binds to an ftLargeint column because both are Integer, but
// not to an ftFloat column. Types not listed fall to None, which never binds.
TStorage StorageOf(TFieldType type) {
  switch (type) {
  case ftBoolean:
    return TStorage::Boolean;
  case ftSmallint:
  case ftInteger:
  case ftWord:
  case ftAutoInc:
  case ftLargeint:
  case ftLongWord:
  case ftShortint:
  case ftByte:
    return TStorage::Integer;
  case ftFloat:
  case ftCurrency:
  case ftSingle:
  case ftExtended:
    return TStorage::Float;
  case ftBCD:
    return TStorage::Fixed;
  case ftFMTBcd:
    return TStorage::Decimal;
  case ftString:
  case ftFixedChar:
  case ftWideString:
  case ftFixedWideChar:
  case ftGuid:
    return TStorage::Text;
  case ftMemo:
  case ftWideMemo:
  case ftOraClob:
    return TStorage::Memo;
  case ftDate:
  case ftTime:
  case ftDateTime:
  case ftTimeStamp:
  case ftOraTimeStamp:
    return TStorage::DateTime;
  case ftBytes:
  case ftVarBytes:
  case ftBlob:
  case ftGraphic:
  case ftFmtMemo:
  case ftParadoxOle:
  case ftDBaseOle:
  case ftTypedBinary:
  case ftOraBlob:
    return TStorage::Bytes;
  default:
    return TStorage::None;
  }
}

} // namespace

QString FieldTypeName(TFieldType type) {
  // The bounds check below makes an out-of-range value give an empty QString instead of reading
  // past the table.
  const auto i = static_cast<std::size_t>(type);
  return i < FieldTypeNames.size() ? QString::fromLatin1(FieldTypeNames[i]) : QString();
}

// Always throws, so callers treat the call as not returning. A named component prefixes the
// message, as in "Orders: Field 'X' not found"; a null or unnamed component leaves the message
// bare.
void DatabaseError(const QString& message, const TComponent* component) {
  if (component && !component->Name().isEmpty())
    throw EDatabaseError(component->Name() + QStringLiteral(": ") + message);
  throw EDatabaseError(message);
}

// ---------------------------------------------------------------------------------------------
// TFieldDef / TFieldDefs

TClass TFieldDef::FieldClass() const {
  // Several types share one class; for example, ftDateTime, ftTimeStamp and ftOraTimeStamp all
  // give TDateTimeField. Any type not listed returns null, which CreateField reports as an unknown
  // type.
  switch (FDataType) {
  case ftString:
  case ftFixedChar:
  case ftGuid:
    return TStringField::StaticClass();
  case ftWideString:
  case ftFixedWideChar:
    return TWideStringField::StaticClass();
  case ftSmallint:
    return TSmallintField::StaticClass();
  case ftInteger:
    return TIntegerField::StaticClass();
  case ftWord:
    return TWordField::StaticClass();
  case ftAutoInc:
    return TAutoIncField::StaticClass();
  case ftLargeint:
    return TLargeintField::StaticClass();
  case ftLongWord:
    return TLongWordField::StaticClass();
  case ftShortint:
    return TShortintField::StaticClass();
  case ftByte:
    return TByteField::StaticClass();
  case ftBoolean:
    return TBooleanField::StaticClass();
  case ftFloat:
    return TFloatField::StaticClass();
  case ftSingle:
    return TSingleField::StaticClass();
  case ftExtended:
    return TExtendedField::StaticClass();
  case ftCurrency:
    return TCurrencyField::StaticClass();
  case ftBCD:
    return TBCDField::StaticClass();
  case ftFMTBcd:
    return TFMTBCDField::StaticClass();
  case ftDate:
    return TDateField::StaticClass();
  case ftTime:
    return TTimeField::StaticClass();
  case ftDateTime:
  case ftTimeStamp:
  case ftOraTimeStamp:
    return TDateTimeField::StaticClass();
  case ftMemo:
  case ftOraClob:
    return TMemoField::StaticClass();
  case ftWideMemo:
    return TWideMemoField::StaticClass();
  case ftGraphic:
    return TGraphicField::StaticClass();
  case ftBytes:
  case ftVarBytes:
  case ftBlob:
  case ftFmtMemo:
  case ftParadoxOle:
  case ftDBaseOle:
  case ftTypedBinary:
  case ftOraBlob:
    return TBlobField::StaticClass();
  default:
    return nullptr;
  }
}

// The factory builds the field for owner; then the name, type, size, precision and required flag
// are copied, and the field joins the data set holding this definition's collection.
TField* TFieldDef::CreateField(TComponent* owner) const {
  TClass cls = FieldClass();
  // DatabaseError throws, so cls is non-null from here on.
  if (!cls) DatabaseError(Msg(dbconsts::SUnknownFieldType).arg(FName));
  auto* field = static_cast<TField*>(cls->Factory(owner));
  try {
    field->FFieldName = FName;
    // Types that share a class keep their own type code (ftFixedChar in a TStringField...).
    field->FDataType = FDataType;
    // Size is copied only for text, BCD, FMTBcd, memo and byte storage; integer, float, boolean
    // and date fields keep their class's own size.
    if (StorageOf(FDataType) == TStorage::Text || StorageOf(FDataType) == TStorage::Fixed ||
        StorageOf(FDataType) == TStorage::Decimal || StorageOf(FDataType) == TStorage::Bytes ||
        StorageOf(FDataType) == TStorage::Memo)
      field->FSize = FSize;
    // A precision of 0 means not given, so the class default stays; only the two BCD classes take
    // a precision, and the casts let one definition serve either.
    if (FPrecision > 0) {
      if (auto* bcd = dynamic_cast<TBCDField*>(field)) bcd->SetPrecision(FPrecision);
      if (auto* fmt = dynamic_cast<TFMTBCDField*>(field)) fmt->SetPrecision(FPrecision);
    }
    field->FRequired = FRequired;
    // Collection() is the TFieldDefs holding this definition; a definition in a collection without
    // data set makes a field that is not joined to any.
    auto* defs = static_cast<TFieldDefs*>(Collection());
    if (defs && defs->DataSet()) field->SetDataSet(defs->DataSet());
  } catch (...) {
    // Any failure above frees the half-set field before the exception goes on, so a failed
    // creation leaves no partly initialised field behind.
    field->Free();
    throw;
  }
  return field;
}

void TFieldDef::Publish(TPublisher<TFieldDef>& p) {
  // The defaults given here match the member initialisers of TFieldDef.
  p.Property("Name", &TFieldDef::FName);
  p.Property("DataType", &TFieldDef::FDataType).Default(ftUnknown);
  p.Property("Precision", &TFieldDef::FPrecision).Default(0);
  p.Property("Size", &TFieldDef::FSize).Default(0);
  p.Property("Required", &TFieldDef::FRequired).Default(false);
}

// The data set is both the collection's owner and FDataSet, which Add, Find and Update use to name
// it in errors and to reach it.
TFieldDefs::TFieldDefs(TDataSet* dataSet)
    : TCollection(TFieldDef::StaticClass(), dataSet), FDataSet(dataSet) {}

// An empty name is rejected, and so is a name already present ignoring case; for example, adding
// "id" after "ID" raises SDuplicateFieldName. A definition is appended only after both checks, so
// a failed call adds nothing.
TFieldDef* TFieldDefs::Add(const QString& name, TFieldType dataType, int size, bool required) {
  if (name.isEmpty()) DatabaseError(Msg(dbconsts::SFieldNameMissing), FDataSet);
  if (IndexOf(name) >= 0) DatabaseError(Msg(dbconsts::SDuplicateFieldName).arg(name), FDataSet);
  TFieldDef* def = AddFieldDef();
  def->SetName(name);
  def->SetDataType(dataType);
  def->SetSize(size);
  def->SetRequired(required);
  return def;
}

int TFieldDefs::IndexOf(const QString& name) const {
  // This is a linear, case-insensitive search; the first match wins.
  for (int i = 0; i < Count(); ++i)
    if (AnsiSameText(Items(i)->Name(), name)) return i;
  return -1;
}

TFieldDef* TFieldDefs::Find(const QString& name) const {
  const int i = IndexOf(name);
  // Raises instead of answering null, so Items is only reached with i >= 0.
  if (i < 0) DatabaseError(Msg(dbconsts::SFieldNotFound).arg(name), FDataSet);
  return Items(i);
}

void TFieldDefs::Update() {
  // Only a closed data set is asked to describe its columns; an open one filled FieldDefs in
  // InternalOpen, and without a data set nothing happens.
  if (FDataSet && !FDataSet->Active()) FDataSet->InternalInitFieldDefs();
}

// ---------------------------------------------------------------------------------------------
// TDataSet

TDataSet::TDataSet()
    : FFields(std::make_unique<TFields>(this)), FFieldDefs(std::make_unique<TFieldDefs>(this)) {}

TDataSet::~TDataSet() {
  // Concrete classes closed their data already (CloseForDestroy); what is left are the links
  // into fields and data sources, which must not call back into a half-destroyed data set.
  for (TField* f : FFields->FList)
    f->FDataSet = nullptr;
  // Emptied so that the TFields object, destroyed after this body, holds no field pointers.
  FFields->FList.clear();
  // TakeAll empties the set first; each source then forgets this data set and shows its links
  // dsInactive.
  for (TDataSource* source : FDataSources.TakeAll())
    source->Detach();
}

void TDataSet::CloseForDestroy() noexcept {
  // Does nothing on a closed data set, so calling it twice is harmless.
  if (FState == dsInactive) return;
  FState = dsInactive;
  FEditBuffer.clear();
  try {
    InternalClose();
  } catch (...) {
    // A data set being destroyed cannot report a failure to release its data.
  }
  if (FDefaultFields) {
    // Iterates a copy because freeing a field may change FList; fields already being destroyed are
    // skipped.
    const std::vector<TField*> fields = FFields->FList;
    for (TField* f : fields)
      if (f->Owner() == this && !f->ComponentState().Contains(csDestroying)) f->Free();
  }
  FCurrent = -1;
}

// While a form is loading, only the wanted value is kept and Loaded applies it once all properties
// are read. Otherwise the set opens or closes only when the value differs from Active().
void TDataSet::SetActive(bool value) {
  if (ComponentState().Contains(csLoading) || ComponentState().Contains(csReading)) {
    FStreamedActive = value;
    return;
  }
  if (value == Active()) return;
  if (value)
    DoOpen();
  else
    DoClose(true);
}

void TDataSet::Loaded() {
  inherited::Loaded();
  // A streamed Active=true opens the set after loading. At design time a failure goes to the
  // application's handler instead of aborting the load; at run time it propagates.
  if (!FStreamedActive) return;
  try {
    SetActive(true);
  } catch (const std::exception& e) {
    if (!ComponentState().Contains(csDesigning)) throw;
    Application()->HandleException(e);
  }
}

void TDataSet::DoOpen() {
  BeforeOpen(this);
  // With no fields given, fields are made from FieldDefs after InternalOpen and destroyed on
  // close; given (persistent) fields are only bound.
  FDefaultFields = FFields->Count() == 0;
  try {
    InternalOpen();
    if (FDefaultFields) CreateFields();
    BindFields();
  } catch (...) {
    // Undoes a failed open: made fields are destroyed, persistent ones are unbound (FFieldNo 0),
    // the data is closed quietly and the original exception is rethrown. The state is still
    // dsInactive because SetState was not reached.
    if (FDefaultFields) DestroyDefaultFields();
    for (TField* f : FFields->FList)
      f->FFieldNo = 0;
    try {
      InternalClose();
    } catch (...) {
      // The failure to open is the one to report.
    }
    throw;
  }
  // Positions at the first row. With 3 rows this gives FCurrent 0, Bof true and Eof false; with 0
  // rows it gives FCurrent -1 with both flags true. FCalcRow -2 forces the calculated fields to be
  // computed on first read.
  const int count = GetRowCount();
  FCurrent = count > 0 ? 0 : -1;
  FBof = true;
  FEof = count == 0;
  FCalcRow = -2;
  // The state is set before AfterOpen, so its handlers and the links see an active data set.
  SetState(dsBrowse);
  AfterOpen(this);
  if (!IsEmpty()) AfterScroll(this);
}

void TDataSet::DoClose(bool events) {
  if (events) BeforeClose(this);
  FEditBuffer.clear();
  // The state turns inactive before InternalClose, so links learn of the close before the data is
  // released; a pending edit is dropped, not posted.
  SetState(dsInactive);
  InternalClose();
  // Made fields are destroyed; persistent fields survive unbound, and FFieldNo 0 makes FieldValue
  // answer null for them.
  if (FDefaultFields) {
    DestroyDefaultFields();
  } else {
    for (TField* f : FFields->FList)
      f->FFieldNo = 0;
  }
  FCurrent = -1;
  FBof = FEof = true;
  FCalcBuffer.clear();
  FCalcRow = -2;
  if (events) AfterClose(this);
}

void TDataSet::CreateFields() {
  // Each definition yields one field owned by this data set, in definition order.
  for (int i = 0; i < FFieldDefs->Count(); ++i)
    FFieldDefs->Items(i)->CreateField(this);
  FDefaultFields = true;
}

// Non-data fields get consecutive FCalcBuffer slots; for example, fields [data, calc, data, calc]
// get calc indexes -1, 0, -1, 1 and a buffer of 2. Data fields are matched to definitions by name
// ignoring case. A missing column or a storage mismatch throws, and DoOpen turns that into a
// failed open.
void TDataSet::BindFields() {
  int calcCount = 0;
  for (TField* f : FFields->FList) {
    if (f->FFieldKind != fkData) {
      f->FFieldNo = 0;
      f->FCalcIndex = calcCount++;
      continue;
    }
    f->FCalcIndex = -1;
    const int index = FFieldDefs->IndexOf(f->FieldName());
    if (index < 0) DatabaseError(Msg(dbconsts::SFieldNotFound).arg(f->DisplayName()), this);
    const TFieldType defType = FFieldDefs->Items(index)->DataType();
    // None storage never binds, even when both sides are None.
    if (StorageOf(defType) != StorageOf(f->DataType()) || StorageOf(defType) == TStorage::None)
      DatabaseError(
          Msg(dbconsts::SFieldTypeMismatch)
              .arg(f->DisplayName(), FieldTypeName(f->DataType()), FieldTypeName(defType)),
          this);
    // The column number is 1-based so that 0 can mean unbound; FieldValue and SetFieldValue
    // subtract 1.
    f->FFieldNo = index + 1;
  }
  FCalcBuffer.assign(static_cast<std::size_t>(calcCount), TFieldValue());
}

void TDataSet::DestroyDefaultFields() {
  // Iterates a copy, since freeing may change FList. Fields owned by this data set are freed;
  // fields owned elsewhere are only detached.
  const std::vector<TField*> fields = FFields->FList;
  for (TField* f : fields) {
    if (f->Owner() == this)
      f->Free();
    else
      f->SetDataSet(nullptr);
  }
}

void TDataSet::RemoveField(TField* field) {
  FFields->Remove(field);
}

void TDataSet::CheckInactive() const {
  if (Active()) DatabaseError(Msg(dbconsts::SDataSetOpen), this);
}

void TDataSet::CheckActive() const {
  if (!Active()) DatabaseError(Msg(dbconsts::SDataSetClosed), this);
}

void TDataSet::SetState(TDataSetState state) {
  // Skipping unchanged states means deUpdateState goes out once per real change.
  if (FState == state) return;
  FState = state;
  DataEvent(deUpdateState);
}

void TDataSet::DataEvent(TDataEvent event, TField* field, int info) {
  // State changes always go out, so links know whether the data set is open; the rest waits
  // while controls are disabled.
  if (event != deUpdateState && ControlsDisabled()) return;
  FDataSources.ForEach([&](TDataSource* source) { source->DataEvent(event, field, info); });
}

void TDataSet::DisableControls() {
  // Calls nest: only the outermost call records the state, and only the matching outermost
  // EnableControls sends one deLayoutChange, and only if the set is still open. Extra
  // EnableControls calls at 0 are ignored.
  if (FDisableCount == 0) FDisableState = FState;
  ++FDisableCount;
}

void TDataSet::EnableControls() {
  if (FDisableCount == 0) return;
  --FDisableCount;
  if (FDisableCount == 0 && FState != dsInactive) DataEvent(deLayoutChange);
}

void TDataSet::CheckBrowseMode() {
  // Navigation and new edits pass through here, so a pending edit or insert is posted first; a
  // failing Post aborts the move. deCheckBrowseMode itself is held back while controls are
  // disabled.
  CheckActive();
  DataEvent(deCheckBrowseMode);
  if (FState == dsEdit || FState == dsInsert) Post();
}

void TDataSet::First() {
  CheckBrowseMode();
  BeforeScroll(this);
  const int count = GetRowCount();
  FCurrent = count > 0 ? 0 : -1;
  // Bof is always true here; Eof is true only for an empty set.
  FBof = true;
  FEof = count == 0;
  DataEvent(deDataSetChange);
  AfterScroll(this);
}

void TDataSet::Last() {
  CheckBrowseMode();
  BeforeScroll(this);
  const int count = GetRowCount();
  // FCurrent becomes -1 on an empty set; Bof is true only then.
  FCurrent = count - 1;
  FBof = count == 0;
  FEof = true;
  DataEvent(deDataSetChange);
  AfterScroll(this);
}

void TDataSet::Next() {
  MoveBy(1);
}

void TDataSet::Prior() {
  MoveBy(-1);
}

int TDataSet::MoveBy(int distance) {
  CheckBrowseMode();
  // Answers 0 with no events when already at the end in that direction, or for a distance of 0.
  if ((distance > 0 && FEof) || (distance < 0 && FBof) || distance == 0) return 0;
  BeforeScroll(this);
  const int count = GetRowCount();
  int moved = 0;
  // Moves as far as the rows allow. With 5 rows and FCurrent 3, MoveBy(4) has room 1, moves 1,
  // sets Eof and ends at 4. From FCurrent 1, MoveBy(-3) has room 1, moves -1, sets Bof and ends at
  // 0.
  if (distance > 0) {
    FBof = false;
    const int room = count - 1 - FCurrent;
    moved = std::min(distance, room);
    if (moved < distance) FEof = true;
  } else {
    FEof = false;
    const int room = FCurrent;
    moved = -std::min(-distance, room);
    if (moved > distance) FBof = true;
  }
  FCurrent += moved;
  // The scroll event goes out only for a real move, but AfterScroll always follows BeforeScroll.
  if (moved != 0) DataEvent(deDataSetScroll, nullptr, moved);
  AfterScroll(this);
  return moved;
}

int TDataSet::RecordCount() const {
  CheckActive();
  return GetRowCount();
}

int TDataSet::RecNo() const {
  // 0 while inserting, since the new record has no position yet; an empty open set also gives 0
  // because FCurrent is -1.
  if (!Active() || FState == dsInsert) return 0;
  return FCurrent + 1;
}

void TDataSet::SetRecNo(int value) {
  CheckBrowseMode();
  const int count = GetRowCount();
  if (count == 0) return;
  // Out-of-range numbers are clamped; for example, 10 on 4 rows selects record 4. The scroll event
  // carries the signed distance.
  value = std::clamp(value, 1, count);
  if (value - 1 == FCurrent) return;
  BeforeScroll(this);
  const int distance = value - 1 - FCurrent;
  FCurrent = value - 1;
  FBof = FEof = false;
  DataEvent(deDataSetScroll, nullptr, distance);
  AfterScroll(this);
}

bool TDataSet::IsEmpty() const {
  // A record being inserted counts as content, even when there are no stored rows.
  return !Active() || (FState != dsInsert && GetRowCount() == 0);
}

void TDataSet::GetFieldNames(TStrings* list) {
  // Persistent or made fields win over definitions; BeginUpdate is paired with EndUpdate on both
  // the normal and the failing path.
  if (FFields->Count() > 0) {
    FFields->GetFieldNames(list);
    return;
  }
  FFieldDefs->Update();
  list->BeginUpdate();
  try {
    list->Clear();
    for (int i = 0; i < FFieldDefs->Count(); ++i)
      list->Add(FFieldDefs->Items(i)->Name());
  } catch (...) {
    list->EndUpdate();
    throw;
  }
  list->EndUpdate();
}

const TFieldValue& TDataSet::FieldValue(const TField* field) const {
  static const TFieldValue null;
  // Calculated fields read FCalcBuffer. They are recomputed lazily when FCalcRow differs from
  // FCurrent, but not while OnCalcFields itself runs (dsCalcFields), so reads inside the handler
  // do not recurse.
  if (field->FCalcIndex >= 0) {
    if (!Active() || FCalcBuffer.empty()) return null;
    // const_cast because a read may fill the calculated-value cache.
    if (FCalcRow != FCurrent && FState != dsCalcFields)
      const_cast<TDataSet*>(this)->CalculateFields();
    return FCalcBuffer[static_cast<std::size_t>(field->FCalcIndex)];
  }
  const int column = field->FFieldNo - 1;
  // Unbound fields and closed sets share one static null value.
  if (column < 0 || !Active()) return null;
  // The buffer holds values only while a record is edited or inserted (also while its
  // calculated fields are computed).
  if (!FEditBuffer.empty()) return FEditBuffer[static_cast<std::size_t>(column)];
  if (FCurrent < 0) return null;
  return GetRowValue(FCurrent, column);
}

void TDataSet::SetFieldValue(TField* field, TFieldValue value) {
  // Calculated values may be written during calculation, editing or inserting, and such writes
  // send no notification. Data fields need dsEdit or dsInsert and must not be read-only, and each
  // change is announced as deFieldChange with the field.
  if (field->FCalcIndex >= 0) {
    if (FState != dsCalcFields && FState != dsEdit && FState != dsInsert)
      DatabaseError(Msg(dbconsts::SNotEditing), this);
    FCalcBuffer[static_cast<std::size_t>(field->FCalcIndex)] = std::move(value);
    return;
  }
  if (FState != dsEdit && FState != dsInsert) DatabaseError(Msg(dbconsts::SNotEditing), this);
  // Passes no component, so this message has no data set name prefix.
  if (field->ReadOnly()) DatabaseError(Msg(dbconsts::SFieldReadOnly).arg(field->DisplayName()));
  const int column = field->FFieldNo - 1;
  // In dsEdit or dsInsert, the buffer has one slot per field definition, and BindFields gave the
  // column.
  assert(column >= 0 && column < static_cast<int>(FEditBuffer.size()));
  FEditBuffer[static_cast<std::size_t>(column)] = std::move(value);
  DataEvent(deFieldChange, field);
}

void TDataSet::CalculateFields() {
  if (FCalcBuffer.empty() || !Active()) return;
  // All calculated values are cleared and the row is marked as calculated before the handler runs,
  // so reads inside it do not trigger another calculation. Without a handler the values simply
  // stay null.
  std::fill(FCalcBuffer.begin(), FCalcBuffer.end(), TFieldValue());
  FCalcRow = FCurrent;
  if (!OnCalcFields) return;
  const TDataSetState saved = FState;
  FState = dsCalcFields;
  try {
    OnCalcFields(this);
  } catch (...) {
    // The previous state is restored on failure too, so the set never stays in dsCalcFields.
    FState = saved;
    throw;
  }
  FState = saved;
}

void TDataSet::CheckCanModify() const {
  if (!CanModify()) DatabaseError(Msg(dbconsts::SDataSetReadOnly), this);
}

void TDataSet::StartInsert(bool append) {
  CheckBrowseMode();
  CheckCanModify();
  // A new record starts with one null value per column definition.
  FEditBuffer.assign(static_cast<std::size_t>(FFieldDefs->Count()), TFieldValue());
  // Appending, or inserting into an empty set, puts the row at the end. Otherwise the row goes
  // before the current one; for example, with FCurrent 2 the new row takes index 2 and the old one
  // moves to 3.
  FInsertAt = append || FCurrent < 0 ? GetRowCount() : FCurrent;
  FCalcRow = -2;
  SetState(dsInsert);
  DataEvent(deDataSetChange);
}

void TDataSet::Append() {
  StartInsert(true);
}

void TDataSet::Insert() {
  StartInsert(false);
}

void TDataSet::Edit() {
  CheckActive();
  // Already editing does nothing, and an empty set turns Edit into Insert.
  if (FState == dsEdit || FState == dsInsert) return;
  if (GetRowCount() == 0) {
    Insert();
    return;
  }
  CheckBrowseMode();
  CheckCanModify();
  FEditBuffer.clear();
  // Copies every column of the current row, so FieldValue shows edited values alongside unchanged
  // ones.
  for (int c = 0; c < FFieldDefs->Count(); ++c)
    FEditBuffer.push_back(GetRowValue(FCurrent, c));
  SetState(dsEdit);
  DataEvent(deRecordChange);
}

void TDataSet::Post() {
  CheckActive();
  if (FState != dsEdit && FState != dsInsert) return;
  // Links write pending control values into the fields (UpdateData) before the required check,
  // which covers data fields only. A failure leaves the set editing with its buffer intact.
  DataEvent(deUpdateRecord);
  for (TField* f : FFields->FList)
    if (f->Required() && f->FFieldKind == fkData && f->IsNull())
      DatabaseError(Msg(dbconsts::SFieldRequired).arg(f->DisplayName()));
  if (FState == dsInsert) {
    // The buffer is moved out and then cleared, which gives it a defined empty state. After an
    // insert the new row becomes current.
    InternalInsertRow(FInsertAt, std::move(FEditBuffer));
    FCurrent = FInsertAt;
  } else {
    InternalUpdateRow(FCurrent, std::move(FEditBuffer));
  }
  FEditBuffer.clear();
  FBof = FEof = false;
  FCalcRow = -2;
  SetState(dsBrowse);
  DataEvent(deDataSetChange);
}

void TDataSet::Cancel() {
  // Does nothing when not editing; after a cancelled insert the cursor stays where it was.
  if (FState != dsEdit && FState != dsInsert) return;
  FEditBuffer.clear();
  FCalcRow = -2;
  SetState(dsBrowse);
  DataEvent(deDataSetChange);
}

void TDataSet::Delete() {
  CheckActive();
  // Deleting during an insert only drops the new record.
  if (FState == dsInsert) {
    Cancel();
    return;
  }
  if (GetRowCount() == 0) DatabaseError(Msg(dbconsts::SDataSetEmpty), this);
  CheckCanModify();
  // A pending edit is discarded, not posted.
  FEditBuffer.clear();
  InternalDeleteRow(FCurrent);
  const int count = GetRowCount();
  // The cursor keeps its index, so the next row becomes current, or the new last row when the last
  // row was deleted; for example, deleting index 2 of 3 rows leaves FCurrent 1.
  if (FCurrent >= count) FCurrent = count - 1;
  FBof = FEof = count == 0;
  FCalcRow = -2;
  SetState(dsBrowse);
  DataEvent(deDataSetChange);
}

void TDataSet::AppendRecord(const QVariantList& values) {
  // A failure in Append itself propagates with nothing to cancel.
  Append();
  try {
    // Values go to fields in Fields order; extra values are ignored. Any failure, including in
    // Post, cancels the record.
    const int n = std::min(static_cast<int>(values.size()), FFields->Count());
    for (int i = 0; i < n; ++i)
      FFields->Fields(i)->SetAsVariant(values[i]);
    Post();
  } catch (...) {
    Cancel();
    throw;
  }
}

void TDataSet::InternalInsertRow(int, std::vector<TFieldValue>) {
  // These defaults raise the same read-only error as CheckCanModify.
  DatabaseError(Msg(dbconsts::SDataSetReadOnly), this);
}

void TDataSet::InternalUpdateRow(int, std::vector<TFieldValue>) {
  DatabaseError(Msg(dbconsts::SDataSetReadOnly), this);
}

void TDataSet::InternalDeleteRow(int) {
  DatabaseError(Msg(dbconsts::SDataSetReadOnly), this);
}

void TDataSet::Publish(TPublisher<TDataSet>& p) {
  // Active is the only published property; the remaining entries are events.
  p.Property("Active", &TDataSet::Active, &TDataSet::SetActive).Default(false);
  p.Event("BeforeOpen", &TDataSet::BeforeOpen);
  p.Event("AfterOpen", &TDataSet::AfterOpen);
  p.Event("BeforeClose", &TDataSet::BeforeClose);
  p.Event("AfterClose", &TDataSet::AfterClose);
  p.Event("BeforeScroll", &TDataSet::BeforeScroll);
  p.Event("AfterScroll", &TDataSet::AfterScroll);
  p.Event("OnCalcFields", &TDataSet::OnCalcFields);
}

// ---------------------------------------------------------------------------------------------
// TDataSource

TDataSource::~TDataSource() {
  // The source unregisters from its data set. Each link is then taken out, left without source,
  // and told through UpdateState that it is inactive.
  if (TDataSet* ds = FDataSet.Get()) ds->FDataSources.Remove(this);
  FDataSet = nullptr;
  FState = dsInactive;
  for (TDataLink* link : FDataLinks.TakeAll()) {
    link->FDataSource = nullptr;
    link->UpdateState();
  }
}

void TDataSource::SetDataSet(TDataSet* dataSet) {
  // Moves the registration and the free notification from the old data set to the new one, so
  // Notification clears FDataSet when that set is destroyed. UpdateState then shows the new state
  // to the links.
  TDataSet* old = FDataSet.Get();
  if (dataSet == old) return;
  if (old) {
    old->FDataSources.Remove(this);
    RemoveFreeNotification(old);
  }
  FDataSet = dataSet;
  if (dataSet) {
    dataSet->FDataSources.Add(this);
    FreeNotification(dataSet);
  }
  UpdateState();
}

void TDataSource::Detach() {
  // Called by a data set being destroyed, which has already taken this source out of its set; only
  // the pointer is dropped.
  FDataSet = nullptr;
  UpdateState();
}

void TDataSource::SetEnabled(bool enabled) {
  if (FEnabled == enabled) return;
  // Disabling makes State dsInactive, so links go inactive while the data set stays open.
  FEnabled = enabled;
  UpdateState();
}

void TDataSource::Notification(TComponent* c, TOperation operation) {
  inherited::Notification(c, operation);
  if (operation == opRemove && c && c == FDataSet.Get()) SetDataSet(nullptr);
}

void TDataSource::UpdateState() {
  TDataSet* ds = FDataSet.Get();
  // The shown state is derived, and links and OnStateChange hear of it only on change, links
  // first.
  const TDataSetState state = FEnabled && ds ? ds->State() : dsInactive;
  if (state == FState) return;
  FState = state;
  FDataLinks.ForEach([](TDataLink* link) { link->UpdateState(); });
  OnStateChange(this);
}

void TDataSource::DataEvent(TDataEvent event, TField* field, int info) {
  // deUpdateState recomputes the state instead of being forwarded; all other events are dropped
  // while the shown state is inactive, which includes while disabled.
  if (event == deUpdateState) {
    UpdateState();
    return;
  }
  if (FState == dsInactive) return;
  // Links that a handler on the way removes are skipped; links it adds wait for the next event.
  FDataLinks.ForEach([&](TDataLink* link) { link->DataEvent(event, field, info); });
  // OnDataChange fires for change, scroll and layout events; it gets the field only for
  // deFieldChange. deUpdateRecord and deCheckBrowseMode reach only the links.
  switch (event) {
  case deFieldChange:
  case deRecordChange:
  case deDataSetChange:
  case deDataSetScroll:
  case deLayoutChange:
    OnDataChange(this, event == deFieldChange ? field : nullptr);
    break;
  default:
    break;
  }
}

void TDataSource::Publish(TPublisher<TDataSource>& p) {
  p.Property("DataSet", &TDataSource::DataSet, &TDataSource::SetDataSet);
  p.Property("Enabled", &TDataSource::Enabled, &TDataSource::SetEnabled).Default(true);
  p.Event("OnStateChange", &TDataSource::OnStateChange);
  p.Event("OnDataChange", &TDataSource::OnDataChange);
}

// ---------------------------------------------------------------------------------------------
// TDataLink

TDataLink::~TDataLink() {
  // Unregisters so that a source no longer calls a destroyed link.
  if (FDataSource) FDataSource->FDataLinks.Remove(this);
}

void TDataLink::SetDataSource(TDataSource* dataSource) {
  if (dataSource == FDataSource) return;
  if (FDataSource) FDataSource->FDataLinks.Remove(this);
  FDataSource = dataSource;
  if (dataSource) dataSource->FDataLinks.Add(this);
  // Active and Editing reflect the new source at once.
  UpdateState();
}

TDataSet* TDataLink::DataSet() const {
  return FDataSource ? FDataSource->DataSet() : nullptr;
}

// Editing implies Active. Going from dsBrowse to dsEdit flips only Editing; closing while editing
// flips both, with ActiveChanged first.
void TDataLink::UpdateState() {
  const TDataSetState state = FDataSource ? FDataSource->State() : dsInactive;
  const bool active = state != dsInactive;
  if (active != FActive) {
    FActive = active;
    ActiveChanged();
  }
  const bool editing = active && (state == dsEdit || state == dsInsert);
  if (editing != FEditing) {
    FEditing = editing;
    EditingChanged();
  }
}

void TDataLink::DataEvent(TDataEvent event, TField* field, int info) {
  // Inactive links ignore every event. deFieldChange and deRecordChange both map to RecordChanged;
  // Edit's deRecordChange carries no field.
  if (!FActive) return;
  switch (event) {
  case deFieldChange:
  case deRecordChange:
    RecordChanged(field);
    break;
  case deDataSetChange:
    DataSetChanged();
    break;
  case deDataSetScroll:
    DataSetScrolled(info);
    break;
  case deLayoutChange:
    LayoutChanged();
    break;
  case deUpdateRecord:
    UpdateData();
    break;
  default:
    break;
  }
}

void TDataLink::DataSetScrolled(int) {
  // The default ignores the distance and treats a scroll as a whole change.
  DataSetChanged();
}

// ---------------------------------------------------------------------------------------------
// TFieldDataLink

void TFieldDataLink::SetFieldName(const QString& name) {
  // An unchanged name does nothing; otherwise the field is looked up again at once.
  if (name == FFieldName) return;
  FFieldName = name;
  UpdateField();
}

void TFieldDataLink::UpdateField() {
  // A missing field leaves the link without field rather than failing the data set's opening.
  TField* field = Active() && !FFieldName.isEmpty() ? DataSet()->FindField(FFieldName) : nullptr;
  // Only a change of field notifies, through RecordChanged(nullptr) and so OnDataChange.
  if (field == FField.Get()) return;
  FField = field;
  RecordChanged(nullptr);
}

void TFieldDataLink::ActiveChanged() {
  // Field is updated before OnActiveChange so the handler sees the current field.
  UpdateField();
  OnActiveChange(this);
}

void TFieldDataLink::EditingChanged() {
  OnEditingChange(this);
}

void TFieldDataLink::LayoutChanged() {
  // A layout change, such as EnableControls, looks the field up again by name.
  UpdateField();
}

void TFieldDataLink::RecordChanged(TField* field) {
  // Fires for whole-record changes (null) or for this link's own field; changes to other fields
  // are ignored.
  if (!field || field == FField.Get()) OnDataChange(this);
}

void TFieldDataLink::UpdateData() {
  OnUpdateData(this);
}

} // namespace platform
