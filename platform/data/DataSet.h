// Data sets and their connections: TDataSet (the abstract row cursor every data class derives
// from), its field definitions (TFieldDefs), and the chain through which controls and reports hear
// of it: TDataSource (one per data set user, published on forms) and TDataLink / TFieldDataLink
// (plain objects that follow a data source).
//
// Iteration:
//   ds->Open();                                  // or SetActive(true)
//   TField* name = ds->FieldByName("Name");      // look fields up once
//   for (ds->First(); !ds->Eof(); ds->Next())
//     use(name->AsString(), name->IsNull());
//   ds->Close();
//
// Notifications: every state change (open, close, edit...) reaches each TDataSource as
// deUpdateState, which updates each link's Active (ActiveChanged when it flips) and fires the
// source's OnStateChange; scrolling and record changes reach the links as DataSetScrolled,
// DataSetChanged and RecordChanged, and the source's OnDataChange. DisableControls holds back the
// scroll and change notifications (not the state changes) until the matching EnableControls,
// which then sends one deLayoutChange.
#pragma once

#include "platform/data/DBTypes.h"
#include "platform/data/Fields.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Persistent.h"
#include "platform/rtl/PointerSet.h"

#include <QString>
#include <QVariantList>
#include <memory>
#include <vector>

namespace platform {

class TDataSet;
class TDataSource;
class TDataLink;
class TStrings;

using TDataSetNotifyEvent = TEvent<TDataSet*>;
using TDataChangeEvent = TEvent<TObject*, TField*>;

// Registers the data-set, data-source and field classes with the class registry so that form
// files can name them. Safe to call more than once.
void RegisterDataClasses();

// One column of a data set as its source describes it.
class TFieldDef : public TCollectionItem {
  RYX_CLASS(TFieldDef, TCollectionItem)
public:
  TFieldDef() = default;

  const QString& Name() const { return FName; }
  void SetName(const QString& name) { FName = name; }
  TFieldType DataType() const { return FDataType; }
  void SetDataType(TFieldType type) { FDataType = type; }
  // Length of strings; decimals of BCD and FMTBcd.
  int Size() const { return FSize; }
  void SetSize(int size) { FSize = size; }
  // Total digits of BCD and FMTBcd (0: not given).
  int Precision() const { return FPrecision; }
  void SetPrecision(int precision) { FPrecision = precision; }
  bool Required() const { return FRequired; }
  void SetRequired(bool required) { FRequired = required; }
  // 1-based position.
  int FieldNo() const { return Index() + 1; }

  // The field class of DataType; null for types without one.
  TClass FieldClass() const;
  // A new field of FieldClass owned by owner, named and sized after this definition and joined
  // to the data set. A type without a field class raises EDatabaseError "Field '<name>' is of an
  // unknown type".
  TField* CreateField(TComponent* owner) const;

  static void Publish(TPublisher<TFieldDef>& p);

protected:
  QString GetDisplayName() const override { return FName; }

private:
  QString FName;
  TFieldType FDataType = ftUnknown;
  int FSize = 0;
  int FPrecision = 0;
  bool FRequired = false;
};

class TFieldDefs : public TCollection {
  RYX_CLASS(TFieldDefs, TCollection)
public:
  explicit TFieldDefs(TDataSet* dataSet = nullptr);

  TDataSet* DataSet() const { return FDataSet; }
  TFieldDef* Items(int index) const { return static_cast<TFieldDef*>(TCollection::Items(index)); }
  TFieldDef* operator[](int index) const { return Items(index); }
  TFieldDef* AddFieldDef() { return static_cast<TFieldDef*>(Add()); }
  TFieldDef* Add(const QString& name, TFieldType dataType, int size = 0, bool required = false);
  using TCollection::Add;
  // -1 when absent (names compare ignoring case).
  int IndexOf(const QString& name) const;
  // Raises EDatabaseError "<data set>: Field '<name>' not found" when absent.
  TFieldDef* Find(const QString& name) const;
  // Asks the data set to describe its columns (without opening it when it is closed).
  void Update();

protected:
  using TCollection::Update;

private:
  TDataSet* FDataSet;
};

class TDataSet : public TComponent {
  RYX_CLASS(TDataSet, TComponent)
public:
  TDataSet();
  ~TDataSet() override;

  // Opening runs BeforeOpen, reads the data, makes the fields, moves to the first record, turns
  // the state to dsBrowse and runs AfterOpen (and AfterScroll when there is a record). A failure
  // leaves the data set closed and propagates. While the component is being loaded from a form,
  // Active is remembered and applied in Loaded.
  void Open() { SetActive(true); }
  void Close() { SetActive(false); }
  bool Active() const { return FState != dsInactive && FState != dsOpening; }
  void SetActive(bool value);
  TDataSetState State() const { return FState; }

  void First();
  void Next();
  void Prior();
  void Last();
  // Moves up to distance records (negative: backwards) and answers how many it moved.
  int MoveBy(int distance);
  bool Eof() const { return FEof; }
  bool Bof() const { return FBof; }
  // Records in the data set; raises EDatabaseError "Cannot perform this operation on a closed
  // dataset" when closed.
  int RecordCount() const;
  // 1-based number of the current record; 0 when there is none.
  int RecNo() const;
  void SetRecNo(int value);
  bool IsEmpty() const;

  TFields* Fields() const { return FFields.get(); }
  int FieldCount() const { return FFields->Count(); }
  TFieldDefs* FieldDefs() const { return FFieldDefs.get(); }
  TField* FindField(const QString& name) const { return FFields->FindField(name); }
  TField* FieldByName(const QString& name) const { return FFields->FieldByName(name); }
  // The names of the fields; of the field definitions when there are no fields yet (updating
  // them first, which does not open the data set).
  void GetFieldNames(TStrings* list);
  // True while the fields are made by the data set (no persistent fields were given).
  bool DefaultFields() const { return FDefaultFields; }

  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return FDisableCount > 0; }

  // Editing: Append and Insert start a new record (at the end, before the current one), Edit
  // changes the current one, Post stores, Cancel drops the changes, Delete removes the current
  // record. A data set that cannot change raises EDatabaseError "Cannot modify a read-only
  // dataset".
  void Append();
  void Insert();
  void Edit();
  void Post();
  void Cancel();
  void Delete();
  virtual bool CanModify() const { return false; }
  // Appends a record whose fields, in order, take the values (QVariant() for null); fewer values
  // leave the remaining fields null. A failing value cancels the record.
  void AppendRecord(const QVariantList& values);
  // Runs OnCalcFields for the current record now (it also runs on first read of a calculated
  // field after the record changed).
  void CalculateFields();

  TDataSetNotifyEvent BeforeOpen;
  TDataSetNotifyEvent AfterOpen;
  TDataSetNotifyEvent BeforeClose;
  TDataSetNotifyEvent AfterClose;
  TDataSetNotifyEvent BeforeScroll;
  TDataSetNotifyEvent AfterScroll;
  TDataSetNotifyEvent OnCalcFields;

  void Loaded() override;
  static void Publish(TPublisher<TDataSet>& p);

protected:
  // Reads the data; FieldDefs must describe the columns afterwards.
  virtual void InternalOpen() = 0;
  virtual void InternalClose() = 0;
  // Describes the columns in FieldDefs while closed (FieldDefs.Update).
  virtual void InternalInitFieldDefs() = 0;
  virtual int GetRowCount() const = 0;
  // The stored value of column (0-based, FieldDefs order) in row (0-based).
  virtual const TFieldValue& GetRowValue(int row, int column) const = 0;
  // Stores a new row at index row, or replaces / deletes row. The defaults refuse.
  virtual void InternalInsertRow(int row, std::vector<TFieldValue> values);
  virtual void InternalUpdateRow(int row, std::vector<TFieldValue> values);
  virtual void InternalDeleteRow(int row);

  // Raises "Cannot perform this operation on an open dataset" / "... closed dataset".
  void CheckInactive() const;
  void CheckActive() const;
  // Tells the data sources (and through them the links); info is the distance of a scroll.
  void DataEvent(TDataEvent event, TField* field = nullptr, int info = 0);
  // Closes without events; concrete classes call it from their destructors.
  void CloseForDestroy() noexcept;

private:
  friend class TField;
  friend class TFields;
  friend class TFieldDefs;
  friend class TDataSource;

  void DoOpen();
  void DoClose(bool events);
  void CreateFields();
  void BindFields();
  void DestroyDefaultFields();
  void SetState(TDataSetState state);
  void CheckBrowseMode();
  void CheckCanModify() const;
  void StartInsert(bool append);
  void Scrolled(int distance);
  const TFieldValue& FieldValue(const TField* field) const;
  void SetFieldValue(TField* field, TFieldValue value);
  void RemoveField(TField* field);

  std::unique_ptr<TFields> FFields;
  std::unique_ptr<TFieldDefs> FFieldDefs;
  TDataSetState FState = dsInactive;
  // Current record, 0-based; -1 when there is none.
  int FCurrent = -1;
  bool FBof = true;
  bool FEof = true;
  bool FDefaultFields = true;
  bool FStreamedActive = false;
  int FDisableCount = 0;
  TDataSetState FDisableState = dsInactive;
  TPointerSet<TDataSource> FDataSources;
  // The record being edited or inserted (one value per column) and where an insert goes.
  std::vector<TFieldValue> FEditBuffer;
  int FInsertAt = -1;
  // Values of calculated fields for record FCalcRow (-2: not calculated yet).
  std::vector<TFieldValue> FCalcBuffer;
  int FCalcRow = -2;
};

// Connects data users (links, controls, reports) to one data set.
class TDataSource : public TComponent {
  RYX_CLASS(TDataSource, TComponent)
public:
  TDataSource() = default;
  ~TDataSource() override;

  TDataSet* DataSet() const { return FDataSet.Get(); }
  void SetDataSet(TDataSet* dataSet);
  // A disabled source shows its links an inactive data set.
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool enabled);
  // The data set's state, or dsInactive when disabled or without data set.
  TDataSetState State() const { return FState; }

  TNotifyEvent OnStateChange;
  TDataChangeEvent OnDataChange;

  static void Publish(TPublisher<TDataSource>& p);

protected:
  void Notification(TComponent* c, TOperation operation) override;

private:
  friend class TDataSet;
  friend class TDataLink;

  void UpdateState();
  void DataEvent(TDataEvent event, TField* field, int info);
  void Detach();

  TComponentRef<TDataSet> FDataSet;
  bool FEnabled = true;
  TDataSetState FState = dsInactive;
  TPointerSet<TDataLink> FDataLinks;
};

// Follows a data source. Subclasses override the virtuals to hear what happens.
class TDataLink : public TPersistent {
  RYX_CLASS(TDataLink, TPersistent)
public:
  TDataLink() = default;
  ~TDataLink() override;

  TDataSource* DataSource() const { return FDataSource; }
  void SetDataSource(TDataSource* dataSource);
  TDataSet* DataSet() const;
  // True while the source is enabled and its data set is open.
  bool Active() const { return FActive; }
  // True while the data set is in dsEdit or dsInsert.
  bool Editing() const { return FEditing; }

protected:
  // Active flipped (data set opened or closed, source changed or disabled).
  virtual void ActiveChanged() {}
  // Editing flipped.
  virtual void EditingChanged() {}
  // The data set's records changed as a whole (opened, posted, deleted...).
  virtual void DataSetChanged() { RecordChanged(nullptr); }
  // The current record moved by distance records (0 when not known).
  virtual void DataSetScrolled(int distance);
  // The fields changed (DataSetChanged by default).
  virtual void LayoutChanged() { DataSetChanged(); }
  // A field of the current record changed (null: the record as a whole).
  virtual void RecordChanged(TField*) {}
  // The data set is about to post: write pending control values into the fields.
  virtual void UpdateData() {}

private:
  friend class TDataSource;
  void UpdateState();
  void DataEvent(TDataEvent event, TField* field, int info);

  TDataSource* FDataSource = nullptr;
  bool FActive = false;
  bool FEditing = false;
};

// A link to one field of the data set, found by FieldName while the data set is open.
class TFieldDataLink : public TDataLink {
  RYX_CLASS(TFieldDataLink, TDataLink)
public:
  const QString& FieldName() const { return FFieldName; }
  void SetFieldName(const QString& name);
  // The field called FieldName; null while inactive or when the data set has no such field.
  TField* Field() const { return FField.Get(); }

  // The record (or the link's field) changed; also when the link's field changes.
  TNotifyEvent OnDataChange;
  TNotifyEvent OnEditingChange;
  TNotifyEvent OnUpdateData;
  // The link became active or inactive (Field is already updated).
  TNotifyEvent OnActiveChange;

protected:
  void ActiveChanged() override;
  void EditingChanged() override;
  void LayoutChanged() override;
  void RecordChanged(TField* field) override;
  void UpdateData() override;

private:
  void UpdateField();

  QString FFieldName;
  TComponentRef<TField> FField;
};

} // namespace platform
