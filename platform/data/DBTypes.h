// The vocabulary of the data-access layer: field types (numbered as the framework numbers them),
// data-set states, the events data sets send to their data sources and links, the database error
// and the value a record holds for one field.
#pragma once

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/TypeInfo.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <variant>

namespace platform {

class TComponent;

// Field types; the ordinals are the framework's (0..51) and must not change.
RYX_ENUM(TFieldType, ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat,
         ftCurrency, ftBCD, ftDate, ftTime, ftDateTime, ftBytes, ftVarBytes, ftAutoInc, ftBlob,
         ftMemo, ftGraphic, ftFmtMemo, ftParadoxOle, ftDBaseOle, ftTypedBinary, ftCursor,
         ftFixedChar, ftWideString, ftLargeint, ftADT, ftArray, ftReference, ftDataSet, ftOraBlob,
         ftOraClob, ftVariant, ftInterface, ftIDispatch, ftGuid, ftTimeStamp, ftFMTBcd,
         ftFixedWideChar, ftWideMemo, ftOraTimeStamp, ftOraInterval, ftLongWord, ftShortint, ftByte,
         ftExtended, ftConnection, ftParams, ftStream, ftTimeStampOffset, ftObject, ftSingle)

// The short names the framework shows for field types ("String", "SmallInt", "FMTBcd"...), as
// used in type-mismatch messages. Empty for a value outside the enumeration.
QString FieldTypeName(TFieldType type);

RYX_ENUM(TDataSetState, dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey, dsCalcFields, dsFilter,
         dsNewValue, dsOldValue, dsCurValue, dsBlockRead, dsInternalCalc, dsOpening)

// What a data set tells its data sources, and they their links.
RYX_ENUM(TDataEvent, deFieldChange, deRecordChange, deDataSetChange, deDataSetScroll,
         deLayoutChange, deUpdateRecord, deUpdateState, deCheckBrowseMode, dePropertyChange,
         deFieldListChange, deFocusControl, deParentScroll, deConnectChange, deReconcileError,
         deDisabledStateChange)

RYX_ENUM(TFieldKind, fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate)

// A failure of the data-access layer.
RYX_DECLARE_EXCEPTION(EDatabaseError, Exception)

// Raises EDatabaseError with message, prefixed by "<component name>: " when a named component is
// given (the framework's rule).
[[noreturn]] void DatabaseError(const QString& message, const TComponent* component = nullptr);

// A stored value that could not be read as its field's type (for example a date column holding
// text that is not a date). Reading the field raises EDatabaseError with Message.
struct TBadValue {
  QString Message;
  friend bool operator==(const TBadValue&, const TBadValue&) = default;
};

// The value of one field in one record. Each field kind keeps one alternative:
//   null                       std::monostate
//   Boolean                    bool
//   integer kinds              std::int64_t (never narrowed, whatever the declared width)
//   float kinds, date/time     double (date/time: TDateTime, days since 1899-12-30)
//   BCD                        Currency
//   strings, memos, FMTBcd     QString (FMTBcd: the exact decimal text, "-123.45")
//   blobs                      QByteArray
using TFieldValue = std::variant<std::monostate, bool, std::int64_t, double, Currency, QString,
                                 QByteArray, TBadValue>;

inline bool IsNullValue(const TFieldValue& value) {
  return std::holds_alternative<std::monostate>(value);
}

} // namespace platform
