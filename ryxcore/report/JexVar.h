// Update levels and report variables.
//
// A report variable is an invisible control on a report page that keeps a typed value for the
// current record (DataNow) and one for the previous record (DataLast). Every variable belongs to
// an update level (TJexLevel), a marker control on the page that bands name as theirs: when the
// page moves its level to a new record it copies DataNow into DataLast, marks the variable stale
// (umNeedUpdate) and recomputes it. A stale variable that another one reads is computed on
// demand, so variables may depend on each other in any order.
//
// Kinds: a data-set field (TJexDBVar), a value computed by the application's OnGetData handler
// (TJexExprVar), the date and time the run started (TJexDateTimeVar), the page counter
// (TJexPageVar) and the running totals of another variable (TJexTotalvar), which keep one
// aggregate per update level of the page.
//
// Form files: besides the published properties a variable streams "AutoVar" (Boolean) and "ID"
// (the enumerator name of its TJexVarId), both always written; a level streams "IsHeader"
// (Boolean), written only when true.
#pragma once

#include "platform/data/DBTypes.h"
#include "platform/forms/Controls.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Properties.h"
#include "ryxcore/report/JexCalc.h"
#include "ryxcore/report/JexData.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {
class TDataSource;
class TField;
class TFieldDataLink;
class TFiler;
class TReader;
class TStream;
class TStrings;
class TWinControl;
} // namespace platform

namespace ryx {

class TJexPage;

// The update state of a variable: stale, being computed, current.
RYX_ENUM(TJexUpdateMode, umNeedUpdate, umUpdating, umNoUpdate)

// The kind of a variable; vidAutoDataVar marks database variables that the design tools made by
// themselves.
RYX_ENUM(TJexVarId, vidAbstract, vidDBVar, vidExprVar, vidTotalVar, vidAutoDataVar, vidDateTimeVar,
         vidPageVar)

// Chooses the data type of FMTBcd fields: currency when true, float when false (the default).
extern bool jexvarFmtBCDUseCurrency;

// The data type that holds values of a field type (its ordinal is taken modulo 128).
TJexDataTypes GetRyxDataType(platform::TFieldType FieldType);

// An update level. The page numbers its levels when a run starts; totals keep one aggregate per
// level at that index.
class TJexLevel : public platform::TControl {
  RYX_CLASS(TJexLevel, platform::TControl)
public:
  explicit TJexLevel(platform::TComponent* AOwner);
  ~TJexLevel() override;

  // Index in the page's level registry, set by the page at run start; 0 at creation.
  std::int32_t Level() const { return FLevel; }
  void SetLevel(std::int32_t Value) { FLevel = Value; }
  // True for the levels of header bands, which receive no totals.
  bool IsHeader() const { return FIsHeader; }
  void SetIsHeader(bool Value) { FIsHeader = Value; }
  TJexPage* Page() const { return GetPage(); }

  // The parent page; null when the parent is not a page.
  virtual TJexPage* GetPage() const;

  // Accepts only a page (or none): any other parent raises EAbort. Registers with a new page
  // and unregisters from the old one.
  void SetParent(platform::TWinControl* AParent) override;
  // A level draws nothing.
  void PaintTo(platform::TDeviceContext& Dc, int X, int Y) override;

protected:
  void DefineProperties(platform::TFiler& Filer) override;

private:
  std::int32_t FLevel = 0;
  bool FIsHeader = false;
};

// The base of report variables.
class TJexVar : public platform::TControl {
  RYX_CLASS(TJexVar, platform::TControl)
public:
  explicit TJexVar(platform::TComponent* AOwner);
  ~TJexVar() override;

  // The current value, computed first when stale; null before Initialize.
  TJexData* DataNow() { return GetDataNow(); }
  // The value of the previous record; null before Initialize.
  TJexData* DataLast() const { return FDataLast.get(); }
  TJexData* Data() { return GetData(); }

  bool AutoVar() const { return FAutovar; }
  void SetAutoVar(bool Value) { FAutovar = Value; }
  TJexDataTypes DataType() const { return GetDataType(); }
  // Tells the page when the type changes.
  void SetDataType(TJexDataTypes Value);
  TJexUpdateMode UpdateMode() const { return FUpdateMode; }
  void SetUpdateMode(TJexUpdateMode Value) { FUpdateMode = Value; }
  TJexLevel* UpdateLevel() const { return FUpdateLevel.Get(); }
  // Tells the page when the level changes.
  void SetUpdateLevel(TJexLevel* Value);
  TJexVarId Id() const { return FId; }
  void SetId(TJexVarId Value) { FId = Value; }
  // Labels do not read the value of an inactive variable.
  bool Active() const { return GetActive(); }
  void SetActive(bool Value) { FActive = Value; }
  bool Initialized() const { return FInitialized; }
  void SetInitialized(bool Value) { FInitialized = Value; }
  // True while a report run uses the variable; switching it off initialises the variable again.
  bool Running() const { return FRunning; }
  void SetRunning(bool Value);
  // The parent page; null when the parent is not a page.
  TJexPage* Page() const;

  QString AsString() { return GetAsString(); }
  std::int32_t AsInteger() { return GetAsInteger(); }
  double AsFloat() { return GetAsFloat(); }
  platform::Currency AsCurrency() { return GetAsCurrency(); }
  platform::TDateTime AsDateTime() { return GetAsDateTime(); }
  bool AsBoolean() { return GetAsBoolean(); }
  // Owned by the value; valid until the value changes.
  platform::TStream* AsStream() { return GetAsStream(); }
  platform::TStrings* AsStrings() { return GetAsStrings(); }
  bool IsNull() { return GetIsNull(); }
  void SetIsNull(bool Value);
  bool GetIsNull();

  // The conversions of the current value (GetDataNow); every kind of value converts as its
  // class does, a conversion it lacks raises EAbstractError.
  virtual QString GetAsString();
  virtual std::int32_t GetAsInteger();
  virtual double GetAsFloat();
  virtual platform::Currency GetAsCurrency();
  virtual platform::TDateTime GetAsDateTime();
  virtual bool GetAsBoolean();
  virtual platform::TStream* GetAsStream();
  virtual platform::TStrings* GetAsStrings();
  virtual void SetAsString(const QString& Value);
  virtual void SetAsInteger(std::int32_t Value);
  virtual void SetAsFloat(double Value);
  virtual void SetAsCurrency(platform::Currency Value);
  virtual void SetAsDateTime(platform::TDateTime Value);
  virtual void SetAsBoolean(bool Value);
  virtual void SetAsStream(platform::TStream* Value);
  virtual void SetAsStrings(platform::TStrings* Value);
  virtual TJexDataTypes GetDataType() const;
  // Computes the value first when it is stale (umNeedUpdate).
  virtual TJexData* GetDataNow();
  virtual TJexData* GetData();
  virtual bool GetActive() const;
  // Computes the value of a stale variable; the base only marks it current.
  virtual void UpdateData();
  // DataLast := a copy of the current value.
  virtual void UpdateLast();
  // The current value := a copy of DataLast.
  virtual void ReverseUpdate();
  // A fresh pair of values of the class that DataType names.
  virtual void Initialize();
  // Resets the current value.
  virtual void Reset();
  // A stale variable becomes a current null value.
  virtual void ResetData();

  void SetParent(platform::TWinControl* AParent) override;
  void SetName(const QString& Value) override;
  void Loaded() override;
  // A variable draws nothing.
  void PaintTo(platform::TDeviceContext& Dc, int X, int Y) override;

protected:
  void DefineProperties(platform::TFiler& Filer) override;
  void Notification(platform::TComponent* AComponent, platform::TOperation Operation) override;
  // The level that Loaded gives a variable read without one: the detail band's level.
  virtual TJexLevel* DefaultLevel(TJexPage& APage) const;
  // The mode of a computation that failed: stale again, so that it is not taken for a
  // computation still running.
  void UpdateFailed() { FUpdateMode = umNeedUpdate; }
  // Replaces both values (null: none).
  void SetValues(std::unique_ptr<TJexData> Last, std::unique_ptr<TJexData> Now);

  std::unique_ptr<TJexData> FDataLast;
  std::unique_ptr<TJexData> FDataNow;
  bool FAutovar = false;
  TJexDataTypes FDataType = dtypeUnknown;
  TJexUpdateMode FUpdateMode = umNoUpdate;
  platform::TComponentRef<TJexLevel> FUpdateLevel;
  TJexVarId FId = vidAbstract;
  bool FActive = true;
  bool FInitialized = false;
  bool FRunning = false;

private:
  void ReadId(platform::TReader& Reader);
};

// The value of one field of a data set, read through its data source.
class TJexDBVar : public TJexVar {
  RYX_CLASS(TJexDBVar, TJexVar)
public:
  explicit TJexDBVar(platform::TComponent* AOwner);
  ~TJexDBVar() override;

  const QString& DataField() const { return FDataField; }
  void SetDataField(const QString& Value);
  platform::TDataSource* DataSource() const;
  void SetDataSource(platform::TDataSource* Value);
  // The field found when the variable was initialised; null without one.
  platform::TField* Field() const { return GetField(); }
  platform::TField* GetField() const;
  // Position of Field in the data set's field list; -1 when no field was found.
  std::int32_t FieldNo() const { return FFieldNo; }
  platform::TFieldType FieldDataType() { return GetFieldDataType(); }
  // The field's display text at the last read.
  const QString& DisplayText() const { return FDisplayText; }
  platform::TFieldDataLink* DataLink() const { return FDataLink.get(); }

  // The field's type; else the type of the field definition called DataField; else ftUnknown.
  virtual platform::TFieldType GetFieldDataType();

  TJexDataTypes GetDataType() const override;
  void UpdateData() override;
  void Initialize() override;

  // The data link's active-change event: the data set opened or closed.
  void ActiveChange(platform::TObject* Sender);

protected:
  void Notification(platform::TComponent* AComponent, platform::TOperation Operation) override;

private:
  static void Publish(platform::TPublisher<TJexDBVar>& P);
  // Step 5 of UpdateData: the field's value into DataNow by the field's type.
  void ReadField(platform::TField& AField);
  void ReadMemo(platform::TField& AField);

  std::int32_t FFieldNo = -1;
  QString FDataField;
  std::unique_ptr<platform::TFieldDataLink> FDataLink;
  QString FDisplayText;
};

class TJexExprVar;
// The handler that computes an expression variable: it sets oVar's value through SetAs...
using TGetDataEvent = platform::TEvent<TJexVar*>;

// A value computed by the application's OnGetData handler on every update of its level.
class TJexExprVar : public TJexVar {
  RYX_CLASS(TJexExprVar, TJexVar)
public:
  explicit TJexExprVar(platform::TComponent* AOwner);

  TGetDataEvent OnGetData;
  // Sets the handler; the page's design tools are told (they show which handler computes it).
  void SetOnGetData(const TGetDataEvent& Value);

  // Raises "Circular variable reference for variable: %s" when entered while the variable is
  // being computed, "Datatype is bad for variable: %s" before Initialize. A failing handler's
  // exception propagates and leaves the variable stale.
  void UpdateData() override;

protected:
  // Inactive while designed, except during a run: a run in the designer calls the handler as
  // a run elsewhere does.
  bool GetActive() const override;

private:
  static void Publish(platform::TPublisher<TJexExprVar>& P);
};

// The date and time at which the variable was initialised (the run's start).
class TJexDateTimeVar : public TJexVar {
  RYX_CLASS(TJexDateTimeVar, TJexVar)
public:
  explicit TJexDateTimeVar(platform::TComponent* AOwner);

  TJexDataTypes GetDataType() const override;
  void Initialize() override;

protected:
  // The report header band's level.
  TJexLevel* DefaultLevel(TJexPage& APage) const override;

private:
  static void Publish(platform::TPublisher<TJexDateTimeVar>& P);
};

// Counts the updates of its level: on the page header band's level, the pages from 1.
class TJexPageVar : public TJexVar {
  RYX_CLASS(TJexPageVar, TJexVar)
public:
  explicit TJexPageVar(platform::TComponent* AOwner);

  TJexDataTypes GetDataType() const override;
  void UpdateData() override;

protected:
  // The page header band's level.
  TJexLevel* DefaultLevel(TJexPage& APage) const override;

private:
  static void Publish(platform::TPublisher<TJexPageVar>& P);
};

// Running totals of another variable, one aggregate per update level of the page: the aggregate
// of level L covers the updates since L was last reset. Read only through the level operations;
// every generic read raises "Invalid access to totalvar: %s". A level whose index has no
// aggregate (not a level of the page when the total was initialised) raises "Level %d is not a
// level of totalvar: %s".
class TJexTotalvar : public TJexVar {
  RYX_CLASS(TJexTotalvar, TJexVar)
public:
  explicit TJexTotalvar(platform::TComponent* AOwner);
  ~TJexTotalvar() override;

  TJexVar* Variable() const { return FVariable.Get(); }
  // Tells the page when the variable changes.
  void SetVariable(TJexVar* Value);
  bool IgnoreNulls() const { return FIgnoreNulls; }
  void SetIgnoreNulls(bool Value) { FIgnoreNulls = Value; }
  // Per level index: the current and the last aggregate (TJexCurrency for a currency total,
  // else TJexFloat) and the pending reset marks. Empty before the first Initialize.
  const std::vector<std::unique_ptr<TJexData>>& DataNowList() const { return FDataNowList; }
  const std::vector<std::unique_ptr<TJexData>>& DataLastList() const { return FDataLastList; }
  const std::vector<bool>& ResetNowList() const { return FResetNowList; }
  const std::vector<bool>& ResetLastList() const { return FResetLastList; }

  TJexDataTypes GetDataType() const override;
  TJexData* GetDataNow() override;
  bool GetActive() const override;
  void UpdateData() override;
  void UpdateLast() override;
  void ReverseUpdate() override;
  void Initialize() override;
  void Reset() override;
  void ResetData() override;

  // Marks the level's current aggregate for reset (applied by the next accumulation).
  virtual void ResetLevel(TJexLevel* Level);
  // Applies a pending reset of the level now.
  virtual void ResetMarkedLevel(TJexLevel* Level);
  // Resets the level's current aggregate now; the mark stays.
  virtual void ResetAtlevel(TJexLevel* Level);
  // The level's last aggregate := a copy of its current one.
  virtual void UpdateAtlevel(TJexLevel* Level);
  // As GetLevelNow.
  virtual TJexData* Getlevel(TJexLevel* Level, TJexTotalType TotalType);
  // The current aggregate of the level (accumulated first when stale), answering with
  // TotalType. Owned by the total.
  virtual TJexData* GetLevelNow(TJexLevel* Level, TJexTotalType TotalType);
  // The last aggregate of the level, answering with TotalType. Owned by the total.
  virtual TJexData* GetLevelLast(TJexLevel* Level, TJexTotalType TotalType);
  // One aggregate pair and mark pair per level of the page.
  virtual void AddLevels();
  virtual void DeleteLevels();
  virtual bool IsCurrency() const { return FIsCurrency; }

protected:
  void Notification(platform::TComponent* AComponent, platform::TOperation Operation) override;

private:
  static void Publish(platform::TPublisher<TJexTotalvar>& P);
  // The index of Level into the lists; raises when it has none.
  std::size_t LevelIndex(const TJexLevel* Level) const;
  std::unique_ptr<TJexData> NewAggregate() const;

  platform::TComponentRef<TJexVar> FVariable;
  std::vector<std::unique_ptr<TJexData>> FDataNowList;
  std::vector<std::unique_ptr<TJexData>> FDataLastList;
  std::vector<bool> FResetNowList;
  std::vector<bool> FResetLastList;
  bool FIgnoreNulls = false;
  // Follows the totalled variable until the total is initialised.
  mutable bool FIsCurrency = false;
};

// Registers the level and variable classes for form files.
void RegisterJexVarClasses();

} // namespace ryx
