// An in-memory table: columns described in code (FieldDefs.Add), made with CreateDataSet, filled
// with Append/Insert/Edit/Post/Delete (or AppendRecord). Records stay while the data set is
// closed, so it can be opened again with the same data; CreateDataSet starts over empty.
//
//   auto* ds = TComponent::Create<TMemDataSet>(owner);
//   ds->FieldDefs()->Add("Name", ftString, 30);
//   ds->FieldDefs()->Add("Amount", ftCurrency);
//   ds->CreateDataSet();
//   ds->AppendRecord({"Ann", 12.5});
#pragma once

#include "platform/data/DataSet.h"
#include "platform/data/RowStore.h"

namespace platform {

class TMemDataSet : public TDataSet {
  RYX_CLASS(TMemDataSet, TDataSet)
public:
  TMemDataSet() = default;
  ~TMemDataSet() override;

  // Makes an empty table of FieldDefs' columns and opens it; without field definitions raises
  // EDatabaseError "No fields defined. Cannot create dataset".
  void CreateDataSet();
  // Removes every record.
  void EmptyDataSet();
  bool CanModify() const override { return true; }

  // Active is not stored in form files: the records live only in memory, so a form that said
  // Active = True could not be opened when read back. FieldDefs are stored: the columns a form
  // designed over the data set knows, for the application to fill.
  static void Publish(TPublisher<TMemDataSet>& p);

protected:
  // Opening a table that was never created raises "Missing data provider or data packet".
  void InternalOpen() override;
  void InternalClose() override {}
  void InternalInitFieldDefs() override {}
  int GetRowCount() const override { return FRows.RowCount(); }
  const TFieldValue& GetRowValue(int row, int column) const override {
    return FRows.Value(row, column);
  }
  void InternalInsertRow(int row, std::vector<TFieldValue> values) override;
  void InternalUpdateRow(int row, std::vector<TFieldValue> values) override;
  void InternalDeleteRow(int row) override;

private:
  TRowStore FRows;
  bool FCreated = false;
};

} // namespace platform
