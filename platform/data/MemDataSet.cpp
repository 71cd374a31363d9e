// The in-memory data set.
#include "platform/data/MemDataSet.h"

#include "platform/data/DBConsts.h"

namespace platform {

using dbconsts::Msg;

// Closes the data set while its virtual calls still reach this class's overrides; in the base
// destructor they would not.
TMemDataSet::~TMemDataSet() {
  CloseForDestroy();
}

void TMemDataSet::CreateDataSet() {
  // Creating is refused while open.
  CheckInactive();
  if (FieldDefs()->Count() == 0) DatabaseError(Msg(dbconsts::SNoFieldDefs), this);
  // Every definition is checked before the store is reset, so a failing call leaves the earlier
  // records untouched.
  for (int i = 0; i < FieldDefs()->Count(); ++i)
    if (!FieldDefs()->Items(i)->FieldClass())
      DatabaseError(Msg(dbconsts::SUnknownFieldType).arg(FieldDefs()->Items(i)->Name()), this);
  // Any earlier records are dropped: creating always starts empty, and FCreated lets later
  // openings reuse what is added.
  FRows.Reset(FieldDefs()->Count());
  FCreated = true;
  Open();
}

void TMemDataSet::EmptyDataSet() {
  CheckActive();
  // Drops a pending insert or edit before its row disappears.
  Cancel();
  // Keeps the column count, so InternalOpen finds it still matches FieldDefs.
  FRows.Reset(FRows.ColumnCount());
  First();
}

void TMemDataSet::InternalOpen() {
  // Open without a CreateDataSet call fails, since the store has no columns yet.
  if (!FCreated) DatabaseError(Msg(dbconsts::SMissingDataPacket), this);
  // Definitions changed since the table was made: the old records no longer fit.
  if (FRows.ColumnCount() != FieldDefs()->Count()) FRows.Reset(FieldDefs()->Count());
}

void TMemDataSet::InternalInsertRow(int row, std::vector<TFieldValue> values) {
  FRows.InsertRow(row, std::move(values));
}

void TMemDataSet::InternalUpdateRow(int row, std::vector<TFieldValue> values) {
  FRows.ReplaceRow(row, std::move(values));
}

void TMemDataSet::Publish(TPublisher<TMemDataSet>& p) {
  p.Property("Active", &TMemDataSet::Active, &TMemDataSet::SetActive).Default(false).Stored(false);
  p.Property("FieldDefs", &TMemDataSet::FieldDefs);
}

void TMemDataSet::InternalDeleteRow(int row) {
  FRows.DeleteRow(row);
}

} // namespace platform
