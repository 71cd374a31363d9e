// The designer program's main window: the menu (File, Edit, View), the palette pages of the
// registered components (buttons with their pictures, in registration order), one tab per open
// module with its form surface, and the object inspector (F11 brings it to the front). The
// window's title carries the current module's name and "*" while it has unsaved changes;
// closing asks before losing changes.
#pragma once

#include "apps/ryxdesign/DesignSurface.h"
#include "apps/ryxdesign/Inspector.h"

#include "platform/designer/DesignSession.h"

#include <QMainWindow>
#include <memory>

class QAction;
class QMenu;
class QTabWidget;
class QToolButton;
class QDockWidget;

namespace ryxdesign {

class TDesignerWindow : public QMainWindow {
public:
  TDesignerWindow();
  ~TDesignerWindow() override;

  platform::TDesignSession& Session() { return FSession; }
  // Opens a form file (a failure is shown and answers null).
  platform::TFormDesigner* OpenFile(const QString& FileName);
  platform::TFormDesigner* NewModule(platform::TClass RootClass);
  // Gives a module opened in the session its tab and makes it current.
  void ShowModule(platform::TFormDesigner* Designer);
  // The module of the current tab, its surface (null when none is open).
  platform::TFormDesigner* CurrentDesigner() const;
  TDesignSurface* CurrentSurface() const;
  TInspector* Inspector() const { return FInspector; }
  QDockWidget* InspectorDock() const { return FInspectorDock; }
  QTabWidget* Palette() const { return FPalette; }
  // The palette button of a class (null when it is not on the palette).
  QToolButton* PaletteButton(const QString& ClassName) const;
  QTabWidget* Modules() const { return FModules; }

  // The menu commands (what the menu items run), for the current module.
  void Open();
  bool Save();
  bool SaveAs();
  bool CloseCurrent();
  void Cut();
  void Copy();
  void Paste();
  void Delete();
  void ShowInspector();
  // The context menu of a component: its editor's verbs, then the edit commands.
  QMenu* ContextMenu(platform::TComponent* Component);
  // The "Component" menu: the verbs of the one selected component's editor (made anew each time
  // the menu opens, as the editor's verbs may depend on the component's state); enabled when
  // that component has an editor of its own.
  QMenu* ComponentMenu() const { return FComponentMenu; }

protected:
  void closeEvent(QCloseEvent* Event) override;

private:
  void BuildMenus();
  void BuildPalette();
  void ModuleChanged();
  void UpdateTitle();
  void UpdateComponentMenu();
  // Lets go of a module the session closes: its tab and surface go.
  void RemoveModule(platform::TFormDesigner* Designer);
  void FillComponentMenu();
  // Adds the verbs of Component's editor to Menu; false when it has none.
  bool AddVerbs(QMenu* Menu, platform::TComponent* Component);
  // Runs Action behind the one guard of entries from Qt (GuardedEntry): a failure is shown and
  // the surface repainted; answers whether Action completed.
  bool Guard(const std::function<void()>& Action);
  // Action as a slot for Qt: run through Guard.
  std::function<void()> Guarded(std::function<void()> Action);

  platform::TDesignSession FSession;
  QTabWidget* FPalette;
  QTabWidget* FModules;
  TInspector* FInspector;
  QDockWidget* FInspectorDock;
  QMenu* FContextMenu = nullptr;
  QMenu* FComponentMenu = nullptr;
};

} // namespace ryxdesign
