// The designer's registrations: palette, icon-less classes, property and component editors,
// packages and their bitmaps.
#include "platform/designer/DesignRegistry.h"

#include "platform/rtl/Component.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Persistent.h"
#include "platform/rtl/Properties.h"
#include "platform/rtl/Strings.h"

#include <QPainter>

namespace platform {

namespace {

// Steps from Class up to Ancestor (0 for the class itself); -1 when Class does not inherit
// from Ancestor.
int Distance(TClass Class, TClass Ancestor) {
  // Walks the Parent chain from Class, counting steps until Ancestor turns up; a null Class gives
  // -1 at once. Example: with TB derived from TA, Distance(TB, TA) is 1 and Distance(TA, TB) is
  // -1.
  int steps = 0;
  for (TClass c = Class; c; c = c->Parent, ++steps)
    if (c == Ancestor) return steps;
  return -1;
}

// The palette's default picture: a plain framed square (24 x 24 pixels).
QImage DefaultPicture() {
  // Filled light grey and framed in darker grey, with white lines along the inner top and left
  // edges; PalettePicture answers it for any class that has no bitmap of its own.
  QImage image(24, 24, QImage::Format_ARGB32);
  image.fill(QColor(0xC0, 0xC0, 0xC0));
  QPainter painter(&image);
  painter.setPen(QColor(0x80, 0x80, 0x80));
  painter.drawRect(2, 2, 19, 19);
  painter.setPen(QColor(0xFF, 0xFF, 0xFF));
  painter.drawLine(3, 3, 20, 3);
  painter.drawLine(3, 3, 3, 20);
  return image;
}

} // namespace

QString PropertyTypeName(const TPropInfo* PropInfo) {
  // The checks run in this order: a class reference answers its class name before anything else,
  // and a Boolean answers "Boolean" even when it also carries an enumeration type; the kind's own
  // name is the last resort, so GetEditorClass can match registrations for names such as
  // "Integer".
  if (PropInfo->RefClass()) return PropInfo->RefClass()->ClassName();
  if (PropInfo->Kind() == pkBoolean) return QStringLiteral("Boolean");
  if (PropInfo->EnumType()) return PropInfo->EnumType()->Name();
  if (PropInfo->Idents()) return PropInfo->Idents()->TypeName;
  return PropKindName(PropInfo->Kind());
}

void TDesignRegistry::RegisterComponents(const QString& Page,
                                         std::initializer_list<TClass> Classes) {
  auto it = std::find_if(FPages.begin(), FPages.end(),
                         [&](const TPalettePage& p) { return p.Name == Page; });
  // Pages are matched by exact, case-sensitive name; an unknown page is appended after all
  // existing ones, so pages keep the order of their first registration.
  if (it == FPages.end()) it = FPages.insert(FPages.end(), TPalettePage{Page, {}});
  for (TClass c : Classes) {
    // A class already on this page is not added twice, so registering a package again leaves the
    // palette as it was.
    if (std::find(it->Classes.begin(), it->Classes.end(), c) == it->Classes.end())
      it->Classes.push_back(c);
  }
  // Every class of the list, duplicates included, is passed on to RegisterClasses.
  RegisterClasses(Classes);
}

void TDesignRegistry::RegisterNoIcon(std::initializer_list<TClass> Classes) {
  // A class already known is skipped, so FNoIcon holds each class once.
  for (TClass c : Classes)
    if (!IsNoIcon(c)) FNoIcon.push_back(c);
}

bool TDesignRegistry::IsNoIcon(TClass Class) const {
  return std::find(FNoIcon.begin(), FNoIcon.end(), Class) != FNoIcon.end();
}

bool TDesignRegistry::FindPaletteClass(const QString& ClassName, TClass& Class) const {
  // Pages are searched in palette order and classes in page order; the first class whose name
  // matches ignoring case wins, and Class is left untouched when nothing matches.
  for (const TPalettePage& page : FPages)
    for (TClass c : page.Classes)
      if (SameText(c->ClassName(), ClassName)) {
        Class = c;
        return true;
      }
  return false;
}

void TDesignRegistry::RegisterPropertyEditor(const TPropertyType& PropertyType,
                                             TClass ComponentClass, const QString& PropertyName,
                                             TClass EditorClass) {
  // Registrations are only appended, never replaced: GetEditorClass lets the later of two equally
  // specific ones win, so a package registered later overrides an earlier one.
  FPropertyEditors.push_back({PropertyType, ComponentClass, PropertyName, EditorClass});
}

void TDesignRegistry::RegisterComponentEditor(TClass ComponentClass, TClass EditorClass) {
  // Only appended; GetComponentEditorClass lets the later of two registrations at the same
  // distance win.
  FComponentEditors.push_back({ComponentClass, EditorClass});
}

TClass TDesignRegistry::GetEditorClass(const TPropInfo* PropInfo, TClass ComponentClass) const {
  // How specific a registration is, compared field by field (greater is more specific).
  struct TRank {
    int Named;
    int ClassDepth; // -1: all classes; else the depth of the registered class
    int TypeScore;  // higher for a closer type
    // The defaulted comparison orders ranks member by member in declaration order, so a name match
    // outweighs any class depth and class depth outweighs type closeness. Example: {1, -1, -3}
    // beats {0, 5, 0}.
    auto operator<=>(const TRank&) const = default;
  };
  const QString typeName = PropertyTypeName(PropInfo);
  const TPropertyEditorRec* best = nullptr;
  TRank bestRank{};
  for (const TPropertyEditorRec& rec : FPropertyEditors) {
    int typeScore;
    if (rec.Type.Class) {
      if (!PropInfo->RefClass()) continue;
      // Class-type registrations match any property whose class descends from the registered one;
      // the score falls by one per step, so for a property of class TB, where TB derives from TA,
      // a registration for TB scores 0 and one for TA scores -1.
      const int d = Distance(PropInfo->RefClass(), rec.Type.Class);
      if (d < 0) continue;
      typeScore = -d;
    } else {
      // Name registrations compare against PropertyTypeName ignoring case and score 0, the same as
      // an exact class.
      if (!SameText(rec.Type.Name, typeName)) continue;
      typeScore = 0;
    }
    int classDepth = -1;
    if (rec.ComponentClass) {
      if (!ComponentClass || Distance(ComponentClass, rec.ComponentClass) < 0) continue;
      // The number of steps from the registered class up to TObject: a more derived registered
      // class gives a larger number, and the -1 of a registration for all classes loses to it.
      classDepth = Distance(rec.ComponentClass, TObject::StaticClass());
    }
    if (!rec.PropertyName.isEmpty() && !SameText(rec.PropertyName, PropInfo->Name())) continue;
    const TRank rank{rec.PropertyName.isEmpty() ? 0 : 1, classDepth, typeScore};
    // The first match is taken whatever bestRank holds; after that >= rather than > lets a later
    // registration of equal rank replace an earlier one.
    if (!best || rank >= bestRank) {
      best = &rec;
      bestRank = rank;
    }
  }
  return best ? best->EditorClass : nullptr;
}

TClass TDesignRegistry::GetComponentEditorClass(TClass ComponentClass) const {
  TClass best = nullptr;
  int bestDistance = 0;
  for (const TComponentEditorRec& rec : FComponentEditors) {
    const int d = Distance(ComponentClass, rec.ComponentClass);
    if (d < 0) continue;
    // The nearest registered ancestor wins, and <= lets the later of two registrations at the same
    // distance win. Example: for TC derived from TB derived from TA, registrations for TA
    // (distance 2) and TB (distance 1) pick TB's editor.
    if (!best || d <= bestDistance) {
      best = rec.EditorClass;
      bestDistance = d;
    }
  }
  return best ? best : TDefaultEditor::StaticClass();
}

void TDesignRegistry::RegisterPackage(const QString& Name, std::function<void()> Register) {
  for (TDesignPackage& p : FPackages)
    if (SameText(p.Name, Name)) {
      // Registering a known name again, ignoring case, replaces only the entry point: the package
      // keeps its place and its Loaded flag, so an already loaded package is not run again.
      p.Register = std::move(Register);
      return;
    }
  FPackages.push_back({Name, std::move(Register), false});
}

void TDesignRegistry::LoadPackage(const QString& Name) {
  for (TDesignPackage& p : FPackages) {
    if (!SameText(p.Name, Name)) continue;
    if (p.Loaded) return;
    // Loaded is set before Register runs, so a Register that loads its own package again returns
    // at once instead of recursing.
    p.Loaded = true;
    // Register may add packages (and move this one): run a copy.
    const std::function<void()> reg = p.Register;
    if (reg) reg();
    return;
  }
  // Reached only when no package has that name, compared ignoring case.
  throw Exception(QStringLiteral("Package %1 is not installed").arg(Name));
}

void TDesignRegistry::LoadPackages() {
  // The size is read on every pass, so packages registered while loading are loaded too; the name
  // is copied first because LoadPackage may grow FPackages and move its elements.
  for (std::size_t i = 0; i < FPackages.size(); ++i) {
    const QString name = FPackages[i].Name;
    LoadPackage(name);
  }
}

void TDesignRegistry::RegisterBitmap(const QString& Name, const QImage& Image) {
  // A name already present, ignoring case, keeps its place and gets the new image.
  for (auto& [name, image] : FBitmaps)
    if (SameText(name, Name)) {
      image = Image;
      return;
    }
  FBitmaps.emplace_back(Name, Image);
}

QImage TDesignRegistry::FindBitmap(const QString& Name) const {
  for (const auto& [name, image] : FBitmaps)
    if (SameText(name, Name)) return image;
  return {};
}

QImage TDesignRegistry::PalettePicture(TClass Class) const {
  // A class named TFoo looks for the bitmap "TFOO"; a null image falls back to the default
  // picture.
  QImage image = FindBitmap(Class->ClassName().toUpper());
  return image.isNull() ? DefaultPicture() : image;
}

void TDesignRegistry::RegisterItemPlaced(TItemPlaced Notify) {
  FItemPlaced.push_back(std::move(Notify));
}

void TDesignRegistry::ItemPlaced(TComponent* Item, TPlacement How) const {
  // Handlers are called in registration order.
  for (const TItemPlaced& notify : FItemPlaced)
    notify(Item, How);
}

void TDesignRegistry::RegisterModuleShown(TModuleShown Notify) {
  FModuleShown.push_back(std::move(Notify));
}

void TDesignRegistry::ModuleShown(TComponent* Root) const {
  for (const TModuleShown& notify : FModuleShown)
    notify(Root);
}

void TDesignRegistry::Clear() {
  // Empties every list, packages and their Loaded flags included, so packages registered
  // afterwards load afresh.
  FItemPlaced.clear();
  FModuleShown.clear();
  FPages.clear();
  FNoIcon.clear();
  FPropertyEditors.clear();
  FComponentEditors.clear();
  FPackages.clear();
  FBitmaps.clear();
}

TDesignRegistry& DesignRegistry() {
  // Function-local static: made on the first call and shared by every caller after it.
  static TDesignRegistry registry;
  return registry;
}

void RegisterComponents(const QString& Page, std::initializer_list<TClass> Classes) {
  DesignRegistry().RegisterComponents(Page, Classes);
}

void RegisterNoIcon(std::initializer_list<TClass> Classes) {
  DesignRegistry().RegisterNoIcon(Classes);
}

void RegisterPropertyEditor(const TPropertyType& PropertyType, TClass ComponentClass,
                            const QString& PropertyName, TClass EditorClass) {
  DesignRegistry().RegisterPropertyEditor(PropertyType, ComponentClass, PropertyName, EditorClass);
}

void RegisterComponentEditor(TClass ComponentClass, TClass EditorClass) {
  DesignRegistry().RegisterComponentEditor(ComponentClass, EditorClass);
}

std::unique_ptr<TComponentEditor> GetComponentEditor(TComponent* Component, IDesigner* Designer) {
  // The class is the nearest registered component editor or TDefaultEditor; MakeEditorObject
  // throws if it does not make a TComponentEditor, and Create binds the editor to Component and
  // Designer before it is returned.
  const TClass cls = DesignRegistry().GetComponentEditorClass(Component->ClassType());
  auto result = MakeEditorObject<TComponentEditor>(cls, "component editor");
  result->Create(Component, Designer);
  return result;
}

} // namespace platform
