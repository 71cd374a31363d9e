// The field list editor of the designer program's data components.
#include "apps/ryxdesign/DataEditors.h"

#include "platform/data/DBConsts.h"
#include "platform/data/MemDataSet.h"
#include "platform/designer/DesignRegistry.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"

#include <QRegularExpression>
#include <QStringList>
#include <vector>

namespace ryxdesign {

using namespace platform;

namespace {

// Prepended to a type name that lacks it, so "String" is looked up as "ftString".
const QLatin1String TypePrefix("ft");

struct TFieldLine {
  QString Name;
  TFieldType Type = ftUnknown;
  int Size = 0;
};

[[noreturn]] void LineError(int Line, const QString& Text) {
  throw EPropertyError(QStringLiteral("Line %1: %2").arg(Line).arg(Text));
}

// "city : String ( 30 )" matches with name "city", type "String" and size "30"; a line without a
// colon, or with an empty name, is rejected.
TFieldLine ParseLine(const QString& Line, int Number) {
  // Name: Type, optionally (Size); spaces around each part are allowed.
  static const QRegularExpression form(
      QStringLiteral(R"(^\s*(.*?)\s*:\s*([A-Za-z0-9_]+)\s*(?:\(\s*([^)]*?)\s*\))?\s*$)"));
  const QRegularExpressionMatch m = form.match(Line);
  if (!m.hasMatch() || m.captured(1).isEmpty())
    LineError(Number, QStringLiteral("a field is written Name: Type or Name: Type(Size)"));
  TFieldLine field;
  field.Name = m.captured(1);
  QString type = m.captured(2);
  // The prefix test ignores case, so "ftString" and "FTString" are looked up unchanged.
  if (!type.startsWith(TypePrefix, Qt::CaseInsensitive)) type.prepend(TypePrefix);
  const int ordinal = TypeInfo<TFieldType>()->ValueOf(type);
  // Values at or below ftUnknown are rejected, ftUnknown itself included.
  if (ordinal <= ftUnknown)
    LineError(Number, QStringLiteral("%1 is not a field type").arg(m.captured(2)));
  field.Type = static_cast<TFieldType>(ordinal);
  // A scratch definition tells whether a field class exists for the type, before anything in Defs
  // is touched.
  TFieldDef probe;
  probe.SetDataType(field.Type);
  if (!probe.FieldClass())
    LineError(Number, QStringLiteral("fields of type %1 are not supported").arg(m.captured(2)));
  // "Name: String()" captures an empty size, which toInt cannot read, so it is reported as not a
  // whole number.
  if (m.hasCaptured(3)) {
    bool ok = false;
    field.Size = m.captured(3).toInt(&ok);
    if (!ok || field.Size < 0)
      LineError(Number, QStringLiteral("the size %1 is not a whole number").arg(m.captured(3)));
  }
  return field;
}

} // namespace

QString FieldDefsText(const TFieldDefs& Defs) {
  QStringList lines;
  for (int i = 0; i < Defs.Count(); ++i) {
    const TFieldDef* def = Defs.Items(i);
    QString line =
        def->Name() + QStringLiteral(": ") + TypeInfo<TFieldType>()->NameOf(def->DataType());
    // A size of 0 is left out, so a field with no size is written as "amount: ftCurrency".
    if (def->Size() != 0) line += QStringLiteral("(%1)").arg(def->Size());
    lines << line;
  }
  return lines.join(QLatin1Char('\n'));
}

void SetFieldDefsText(TFieldDefs& Defs, const QString& Text) {
  std::vector<TFieldLine> fields;
  const QStringList lines = Text.split(QLatin1Char('\n'));
  for (int i = 0; i < lines.size(); ++i) {
    // Line numbers count blank lines too, so an error names the line as it appears in the editor.
    if (lines[i].trimmed().isEmpty()) continue;
    TFieldLine field = ParseLine(lines[i], i + 1);
    // Names are compared with SameText against every field already read from the text.
    for (const TFieldLine& earlier : fields)
      if (SameText(earlier.Name, field.Name))
        LineError(i + 1, QStringLiteral("the field %1 is defined twice").arg(field.Name));
    fields.push_back(std::move(field));
  }
  // All lines are parsed and the open data set is checked before Clear, so any of these failures
  // leaves Defs as they were.
  if (TDataSet* ds = Defs.DataSet(); ds && ds->Active())
    DatabaseError(dbconsts::Msg(dbconsts::SDataSetOpen), ds);
  Defs.BeginUpdate();
  try {
    Defs.Clear();
    for (const TFieldLine& field : fields)
      Defs.Add(field.Name, field.Type, field.Size);
  } catch (...) {
    Defs.EndUpdate();
    throw;
  }
  Defs.EndUpdate();
}

TPropertyAttributes TFieldDefsProperty::GetAttributes() {
  return {paDialog, paReadOnly};
}

QString TFieldDefsProperty::GetValue() {
  auto* defs = dynamic_cast<TFieldDefs*>(GetObjectValue());
  const int count = defs ? defs->Count() : 0;
  // Gives "(1 field)" for one field, and "(0 fields)" when there is no field list.
  return count == 1 ? QStringLiteral("(1 field)") : QStringLiteral("(%1 fields)").arg(count);
}

void TFieldDefsProperty::Edit() {
  auto* defs = dynamic_cast<TFieldDefs*>(GetObjectValue());
  if (!defs) return;
  QString text = FieldDefsText(*defs);
  // A cancelled dialog changes nothing and marks nothing modified.
  if (!EditLinesDialog(QStringLiteral("FieldListEditor"), QStringLiteral("Field List Editor"), text,
                       QStringLiteral("One field a line: Name: Type or Name: Type(Size)")))
    return;
  SetFieldDefsText(*defs, text);
  Modified();
}

void RegisterDataEditors() {
  RegisterPropertyEditor(TFieldDefs::StaticClass(), TMemDataSet::StaticClass(),
                         QStringLiteral("FieldDefs"), TFieldDefsProperty::StaticClass());
}

} // namespace ryxdesign
