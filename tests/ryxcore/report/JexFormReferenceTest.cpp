// The form file reference (docs/form-reference.md) made from the class registry: every class a
// report form may hold, its published properties with their types and the values of a new
// object, and the values it streams itself; then the sub-objects those properties hold. The test
// fails while the file and the registry differ; with RYX_WRITE_FORM_REFERENCE=1 in the
// environment it writes the file instead.
#include "ryxcore/report/JexRep.h"

#include "platform/data/DataSet.h"
#include "platform/data/MemDataSet.h"
#include "platform/data/SqlDataSet.h"
#include "platform/forms/Forms.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Persistent.h"
#include "platform/rtl/Properties.h"

#include <QFile>
#include <QSet>
#include <gtest/gtest.h>

#include <deque>

namespace {

using namespace platform;

// RYX_TEST_DATA_DIR must expand to a string literal, because it is joined to the relative part at
// compile time; the result points two directories above the test data directory, into docs.
const char* const ReferencePath = RYX_TEST_DATA_DIR "/../../docs/form-reference.md";
// Only the value 1 switches the test from comparing to writing; qEnvironmentVariableIntValue gives
// 0 when the variable is unset or not a number, so any other value compares.
const char* const WriteVariable = "RYX_WRITE_FORM_REFERENCE";

// Records the names of the values an object streams itself (DefineProperties).
class TNameFiler : public TFiler {
  RYX_CLASS(TNameFiler, TFiler)
public:
  // The reader and writer procedures are ignored and never called, so passing this filer to
  // DefineProperties collects names without reading or writing any data.
  void DefineProperty(const QString& name, const TReaderProc&, const TWriterProc&, bool) override {
    Names << name;
  }
  void DefineBinaryProperty(const QString& name, const TStreamProc&, const TStreamProc&,
                            bool) override {
    // Binary values get a suffix so the reference can tell them from ordinary streamed values.
    Names << name + QStringLiteral(" (binary)");
  }
  QStringList Names;
};

// Wraps Text in backticks and escapes each '|' so a value cannot split a Markdown table cell; for
// example a|b becomes `a\|b`.
QString Code(const QString& Text) {
  QString escaped = Text;
  escaped.replace(QLatin1Char('|'), QLatin1String("\\|"));
  return QLatin1Char('`') + escaped + QLatin1Char('`');
}

// Fills the Type column from the property's kind alone, never from an object; enumerations and
// sets list every name of their type, and kinds not handled give an empty cell.
QString TypeText(const TPropInfo& P) {
  switch (P.Kind()) {
  case pkBoolean:
    return QStringLiteral("Boolean");
  case pkChar:
    return QStringLiteral("Char");
  case pkEnumeration:
    return Code(P.EnumType()->Name()) + QStringLiteral(": ") +
           P.EnumType()->Names().join(QStringLiteral(", "));
  case pkSet:
    return QStringLiteral("set of ") + Code(P.EnumType()->Name()) + QStringLiteral(": ") +
           P.EnumType()->Names().join(QStringLiteral(", "));
  case pkInteger:
  case pkInt64: {
    const QString number =
        P.Kind() == pkInteger ? QStringLiteral("Integer") : QStringLiteral("Int64");
    // An integer with an ident mapping is shown under the mapping's type name, since a form file
    // may write either a number or one of its names.
    return P.Idents() ? Code(P.Idents()->TypeName) + QStringLiteral(" (") + number +
                            QStringLiteral(" or a name)")
                      : number;
  }
  case pkFloat:
    return QStringLiteral("Float");
  case pkString:
    return QStringLiteral("String");
  case pkStringList:
    return QStringLiteral("lines of text");
  case pkClass:
    return QStringLiteral("sub-object ") + Code(P.RefClass()->ClassName());
  case pkComponent:
    return QStringLiteral("name of a ") + Code(P.RefClass()->ClassName());
  case pkEvent:
    return QStringLiteral("event (handler name)");
  }
  return {};
}

// The value as a form file writes it; sub-objects by their class.
QString ValueText(const TPropInfo& P, const TObject* Obj) {
  // Fills the New object column by reading Obj's current value through the property's getter, so
  // it depends on what the class factory left in the object.
  switch (P.Kind()) {
  case pkBoolean:
    return P.GetOrd(Obj) ? QStringLiteral("True") : QStringLiteral("False");
  case pkChar:
    // The ordinal is taken as a single UTF-16 code unit and quoted the way a form file writes
    // characters.
    return Code(QLatin1Char('\'') + QChar(char16_t(P.GetOrd(Obj))) + QLatin1Char('\''));
  case pkEnumeration:
    return Code(P.EnumType()->NameOf(P.GetOrd(Obj)));
  case pkSet:
    // The ordinal is reinterpreted as an unsigned bit mask before SetToString turns it into the
    // names of its members.
    return Code(SetToString(P.EnumType(), std::uint64_t(P.GetOrd(Obj))));
  case pkInteger:
  case pkInt64: {
    const std::int64_t value = P.GetOrd(Obj);
    QString ident;
    // IntToIdent may be absent; a name is printed only when the mapping exists and returns true
    // for this value, otherwise the number is printed.
    if (P.Idents() && P.Idents()->IntToIdent && P.Idents()->IntToIdent(value, ident))
      return Code(ident);
    // For unsigned properties the stored int64 is reinterpreted, so a stored -1 prints as
    // 18446744073709551615.
    return Code(P.IsUnsigned() ? QString::number(std::uint64_t(value)) : QString::number(value));
  }
  case pkFloat:
    // Fifteen significant digits in 'g' style, so 0.1 prints as 0.1 and large values switch to
    // exponent form.
    return Code(QString::number(P.GetFloat(Obj), 'g', 15));
  case pkString:
    return Code(QLatin1Char('\'') + P.GetStr(Obj) + QLatin1Char('\''));
  case pkStringList: {
    // The cast yields null when the property holds no TStrings, which then reads as no lines, the
    // same as an empty list.
    auto* lines = dynamic_cast<TStrings*>(P.GetObject(Obj));
    return lines && lines->Count() > 0 ? QStringLiteral("%1 lines").arg(lines->Count())
                                       : QStringLiteral("no lines");
  }
  case pkClass: {
    const TObject* sub = P.GetObject(Obj);
    // A present sub-object is only named here; its own properties appear later, in the Sub-objects
    // section.
    return sub ? QStringLiteral("see ") + Code(sub->ClassName()) : QStringLiteral("none");
  }
  case pkComponent:
  case pkEvent:
    // Component references and events are not read at all: a new object is assumed to have neither
    // set.
    return QStringLiteral("none");
  }
  return {};
}

// When a form file writes the property (the rules of the writer; a class may store less).
QString StoredText(const TPropInfo& P) {
  // The answer depends only on the kind and on HasDefault, not on any object's value.
  switch (P.Kind()) {
  case pkClass:
    return QStringLiteral("its own properties");
  case pkStringList:
    return QStringLiteral("when it has lines");
  case pkComponent:
  case pkEvent:
    return QStringLiteral("when set");
  case pkFloat:
  case pkString:
  case pkInt64:
    // Float, string and Int64 properties without a declared default are left out when their value
    // is empty or zero.
    if (!P.HasDefault()) return QStringLiteral("unless empty or 0");
    break;
  default:
    // The remaining ordinal kinds without a declared default (Boolean, Char, enumeration, set,
    // Integer) are written every time.
    if (!P.HasDefault()) return QStringLiteral("always");
    break;
  }
  return QStringLiteral("unless it is the default");
}

// Collects the Markdown text in FText. Section creates and describes one object per class, and
// Describe queues every sub-object it meets in FPending. SubObjects empties that queue, so it is
// called after the last Section.
class TReference {
public:
  explicit TReference(TComponent* Owner) : FOwner(Owner) {}

  void Section(const QString& Title, const QString& About, const std::vector<TClass>& Classes) {
    FText +=
        QStringLiteral("## ") + Title + QStringLiteral("\n\n") + About + QStringLiteral("\n\n");
    for (TClass cls : Classes) {
      // Each object is created with FOwner as its owner, so its values are those of a new object
      // placed on a form.
      TObject* obj = cls->Factory(FOwner);
      Describe(cls, obj);
      // Components are left for their owner to delete; any other object is deleted here.
      if (!dynamic_cast<TComponent*>(obj)) delete obj;
    }
  }

  // The sub-objects met so far, each described once with the values of the first object that
  // held one.
  void SubObjects() {
    FText += QStringLiteral("## Sub-objects\n\n"
                            "Properties of the sub-objects above, written in a form file as "
                            "`Property.SubProperty = value`.\n\n");
    // Sub-objects are deduplicated by class name, so a second sub-object of the same class is
    // skipped even if its values differ.
    QSet<QString> done;
    // Describe can push more sub-objects while the queue is being emptied, so nested sub-objects
    // are reached breadth-first.
    while (!FPending.empty()) {
      const TObject* sub = FPending.front();
      FPending.pop_front();
      if (done.contains(sub->ClassName())) continue;
      done.insert(sub->ClassName());
      // The object's own class is used, which may be a subclass of the class the property
      // declares.
      Describe(sub->ClassType(), sub);
    }
  }

  const QString& Text() const { return FText; }

private:
  // Writes a heading with the class and its parent, then one table row per published property,
  // queueing the sub-objects it finds, and then lists the names the object streams itself.
  void Describe(TClass Cls, const TObject* Obj) {
    FText += QStringLiteral("### ") + Code(Cls->ClassName());
    if (Cls->Parent) FText += QStringLiteral(" (from ") + Code(Cls->Parent->ClassName()) + ')';
    FText += QStringLiteral("\n\n");
    const TPropList& props = GetPropList(Cls);
    // An empty property list gives a sentence instead of a table; the header row and the closing
    // blank line below follow the same test.
    if (props.empty()) FText += QStringLiteral("No published properties.\n\n");
    if (!props.empty())
      FText += QStringLiteral("| Property | Type | New object | Written |\n|---|---|---|---|\n");
    for (const TPropInfo* p : props) {
      // A component's name is its object line ("object Name: TClass").
      if (p->Name() == QLatin1String("Name") && dynamic_cast<const TComponent*>(Obj)) continue;
      FText += QStringLiteral("| ") + Code(p->Name()) + QStringLiteral(" | ") + TypeText(*p) +
               QStringLiteral(" | ") + ValueText(*p, Obj) + QStringLiteral(" | ") + StoredText(*p) +
               QStringLiteral(" |\n");
      // Only sub-object properties that currently hold an object are queued; a null one shows as
      // none and is not described.
      if (p->Kind() == pkClass)
        if (const TObject* sub = p->GetObject(Obj)) FPending.push_back(sub);
    }
    if (!props.empty()) FText += '\n';
    if (auto* persistent = dynamic_cast<const TPersistent*>(Obj)) {
      TNameFiler filer;
      // DefineProperties is not const, hence the cast; with TNameFiler it only records names.
      const_cast<TPersistent*>(persistent)->DefineProperties(filer);
      if (!filer.Names.isEmpty()) {
        QStringList names;
        for (const QString& n : filer.Names)
          names << Code(n);
        FText += QStringLiteral("Also streamed by the class itself: ") +
                 names.join(QStringLiteral(", ")) + QStringLiteral(".\n\n");
      }
    }
  }

  TComponent* FOwner;
  QString FText;
  std::deque<const TObject*> FPending;
};

// The classes are registered first because GetPropList and the class factories read the registry;
// the sections then appear in this order: report classes, data classes, sub-objects.
QString MakeReference() {
  ryx::RegisterJexRepClasses();
  // The form owns every component the sections create and frees them when MakeReference returns,
  // after the text has been copied into the result.
  TComponentPtr<TForm> owner(TComponent::Create<TForm>(nullptr));
  TReference ref(owner.get());
  ref.Section(QStringLiteral("Report classes"),
              QStringLiteral("The report, its pages, bands, groups, levels, variables, "
                             "data-source guides and labels, the report button and the preview "
                             "control and meter."),
              ryx::JexFormClasses());
  ref.Section(QStringLiteral("Data classes"),
              QStringLiteral("The data sets and data sources a report form reads its data from."),
              {TDataSource::StaticClass(), TSqlDataSet::StaticClass(), TMemDataSet::StaticClass()});
  ref.SubObjects();
  return QStringLiteral(
             "# Form file reference\n\n"
             "Every class a report form file may hold, with its published properties: the type of "
             "each value, the value a new object has (what the object keeps when the form file "
             "leaves the property out) and when a form file writes it (a class may write less). "
             "Values are shown as a form file writes them. Inherited properties are listed with "
             "each class; an object's name is the one in its line `object Name: TClass`.\n\n"
             "This file is made from the class registry by the test `JexFormReferenceTest`, which "
             "fails while the two differ. After changing a published property, write it again "
             "with\n\n"
             "    RYX_WRITE_FORM_REFERENCE=1 build/default/tests/ryxcore/report/"
             "JexFormReferenceTest\n\n") +
         ref.Text();
}

TEST(JexFormReference, TheReferenceInDocsIsTheRegistrys) {
  const QString made = MakeReference();
  QFile file(QString::fromLatin1(ReferencePath));
  if (qEnvironmentVariableIntValue(WriteVariable) == 1) {
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Written as UTF-8, matching the fromUtf8 read in the comparing branch; this mode returns
    // without comparing, so it always passes.
    file.write(made.toUtf8());
    return;
  }
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << ReferencePath;
  // Both sides are compared as std::string so a failure prints the two texts readably.
  EXPECT_EQ(QString::fromUtf8(file.readAll()).toStdString(), made.toStdString())
      << "docs/form-reference.md differs from the class registry; write it again with "
      << WriteVariable << "=1";
}

} // namespace
