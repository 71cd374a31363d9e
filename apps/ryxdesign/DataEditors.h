// Property editors of the data components: the field list editor of a data set's field
// definitions, which keeps them as text, one field a line:
//
//   city: ftString(30)        Name: Type(Size); the size is for strings and BCD decimals
//   amount: ftCurrency        Name: Type
//
// A type is a field type's name, with or without its "ft" ("String" reads as ftString).
#pragma once

#include "platform/data/DataSet.h"
#include "platform/designer/DesignEditors.h"

#include <QString>

namespace ryxdesign {

// The field definitions as the editor shows them.
QString FieldDefsText(const platform::TFieldDefs& Defs);
// Replaces the field definitions by those of Text (empty lines are skipped). A line that is not
// "Name: Type" or "Name: Type(Size)", a type that has no field kind, or a name given twice
// raises EPropertyError "Line N: ..." and leaves Defs as they were; so does an open data set
// ("Cannot perform this operation on an open dataset").
void SetFieldDefsText(platform::TFieldDefs& Defs, const QString& Text);

// FieldDefs of TMemDataSet: "(n fields)"; "..." opens the field list editor.
class TFieldDefsProperty : public platform::TClassProperty {
  RYX_CLASS(TFieldDefsProperty, platform::TClassProperty)
public:
  platform::TPropertyAttributes GetAttributes() override;
  QString GetValue() override;
  void Edit() override;
};

// Registers the editors above (called by the Standard package's registration).
void RegisterDataEditors();

} // namespace ryxdesign
