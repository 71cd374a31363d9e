// What design-time packages tell the designer: the palette (pages of component classes in the
// order they were registered, with a picture per class), the classes known without a palette
// button, the property editors by property type, component class and property name, the
// component editors by component class, the packages themselves and their bitmaps.
//
// Property editor matching: a registration (type, class or all, name or all) applies to a
// property when the property's type is the registered type (for class types: the property's
// class inherits from it), the component's class inherits from the registered class (or all)
// and the names are equal ignoring case (or all). Of the registrations that apply the most
// specific wins: a named one over one for all names, then one for a component class over one
// for all classes (the more derived class over its ancestor), then an exact type over an
// ancestor type (the more derived over its ancestor); between equally specific ones the later
// registration wins.
#pragma once

#include "platform/designer/DesignEditors.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Object.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace platform {

class TPropInfo;
class TComponent;

// The type a property editor is registered for: a class (the property's declared class, or an
// ancestor of it) or a type name (an enumeration, a named integer type such as "TColor", or a
// kind's name: "Integer", "String", "Float", "Boolean"...).
struct TPropertyType {
  TPropertyType(TClass Class) : Class(Class) {}
  TPropertyType(const char* Name) : Name(QString::fromLatin1(Name)) {}
  TPropertyType(QString Name) : Name(std::move(Name)) {}
  TClass Class = nullptr;
  QString Name;
};

// The type name under which a property's type is known (see TPropertyType); class kinds answer
// their class's name.
QString PropertyTypeName(const TPropInfo* PropInfo);

// One palette page: its name and its classes in registration order.
struct TPalettePage {
  QString Name;
  std::vector<TClass> Classes;
};

// A design-time package: its name and its Register entry point.
struct TDesignPackage {
  QString Name;
  std::function<void()> Register;
  bool Loaded = false;
};

// The registrations (one process-wide instance; tests may Clear it).
class TDesignRegistry {
public:
  // Appends Classes to the palette page Page (made after the pages before it on first use) and
  // makes them known to form files.
  void RegisterComponents(const QString& Page, std::initializer_list<TClass> Classes);
  // Classes the designer knows without a palette button (made by other tools).
  void RegisterNoIcon(std::initializer_list<TClass> Classes);
  void RegisterPropertyEditor(const TPropertyType& PropertyType, TClass ComponentClass,
                              const QString& PropertyName, TClass EditorClass);
  void RegisterComponentEditor(TClass ComponentClass, TClass EditorClass);

  // Packages: Register is called by LoadPackage (once; later loads do nothing).
  void RegisterPackage(const QString& Name, std::function<void()> Register);
  // Raises Exception "Package %s is not installed" for an unknown name.
  void LoadPackage(const QString& Name);
  // Loads every registered package in registration order.
  void LoadPackages();
  const std::vector<TDesignPackage>& Packages() const { return FPackages; }

  // Bitmaps of packages, by resource name (capitals by convention: "TJEXLINE").
  void RegisterBitmap(const QString& Name, const QImage& Image);
  // The bitmap of that name (case-insensitive); a null image when there is none.
  QImage FindBitmap(const QString& Name) const;
  // The palette picture of a class: the bitmap named after the class in capitals, else a plain
  // default picture.
  QImage PalettePicture(TClass Class) const;

  const std::vector<TPalettePage>& PalettePages() const { return FPages; }
  bool IsNoIcon(TClass Class) const;
  // The palette class named ClassName (ignoring case); false when it is not on the palette.
  bool FindPaletteClass(const QString& ClassName, TClass& Class) const;

  // Packages are told of each component the designer has just placed: put from the palette
  // (its parent and bounds set), moved or sized by the mouse or the keys, to fit it and what
  // holds it to each other.
  enum class TPlacement { Inserted, Moved, Sized };
  using TItemPlaced = std::function<void(TComponent* Item, TPlacement How)>;
  void RegisterItemPlaced(TItemPlaced Notify);
  void ItemPlaced(TComponent* Item, TPlacement How) const;

  // Packages are told which module's root the designer shows now (null when it shows none), so
  // that their tool windows follow the form on show.
  using TModuleShown = std::function<void(TComponent* Root)>;
  void RegisterModuleShown(TModuleShown Notify);
  void ModuleShown(TComponent* Root) const;

  // The editor class for PropInfo of a component of class ComponentClass; null when no
  // registration applies (the kind's default is used then).
  TClass GetEditorClass(const TPropInfo* PropInfo, TClass ComponentClass) const;
  // The component editor class of the most derived registered ancestor of ComponentClass
  // (TDefaultEditor when none).
  TClass GetComponentEditorClass(TClass ComponentClass) const;

  void Clear();

private:
  struct TPropertyEditorRec {
    TPropertyType Type;
    TClass ComponentClass;
    QString PropertyName;
    TClass EditorClass;
  };
  struct TComponentEditorRec {
    TClass ComponentClass;
    TClass EditorClass;
  };
  std::vector<TPalettePage> FPages;
  std::vector<TClass> FNoIcon;
  std::vector<TPropertyEditorRec> FPropertyEditors;
  std::vector<TComponentEditorRec> FComponentEditors;
  std::vector<TDesignPackage> FPackages;
  std::vector<std::pair<QString, QImage>> FBitmaps;
  std::vector<TItemPlaced> FItemPlaced;
  std::vector<TModuleShown> FModuleShown;
};

TDesignRegistry& DesignRegistry();

// The registration calls of packages, on DesignRegistry().
void RegisterComponents(const QString& Page, std::initializer_list<TClass> Classes);
void RegisterNoIcon(std::initializer_list<TClass> Classes);
void RegisterPropertyEditor(const TPropertyType& PropertyType, TClass ComponentClass,
                            const QString& PropertyName, TClass EditorClass);
void RegisterComponentEditor(TClass ComponentClass, TClass EditorClass);

// Makes an editor of the registered class Class, which must derive from T; otherwise raises
// Exception "<class> is not a <Kind> class".
template <class T> std::unique_ptr<T> MakeEditorObject(TClass Class, const char* Kind) {
  std::unique_ptr<TObject> made(Class->Factory ? Class->Factory(nullptr) : nullptr);
  if (!dynamic_cast<T*>(made.get()))
    throw Exception(
        QStringLiteral("%1 is not a %2 class").arg(Class->ClassName(), QLatin1String(Kind)));
  return std::unique_ptr<T>(static_cast<T*>(made.release()));
}

// Makes the component editor for Component (registered or default), bound to Designer.
std::unique_ptr<TComponentEditor> GetComponentEditor(TComponent* Component, IDesigner* Designer);

} // namespace platform
