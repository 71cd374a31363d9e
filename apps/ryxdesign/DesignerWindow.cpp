// The designer program's main window.
#include "apps/ryxdesign/DesignerWindow.h"

#include "apps/ryxdesign/OwnedWindows.h"

#include "platform/designer/DataModule.h"
#include "platform/designer/DesignEditors.h"
#include "platform/designer/DesignRegistry.h"
#include "platform/forms/Forms.h"
#include "platform/forms/FormsBridge.h"
#include "platform/forms/UiServices.h"
#include "platform/rtl/Exceptions.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

namespace ryxdesign {

using namespace platform;

// Builds a column with the palette strip above and the module tabs below. The tabs get stretch
// factor 1, so they take all the height the palette leaves. The inspector sits in a dock on the
// left.
TDesignerWindow::TDesignerWindow() {
  setObjectName(QStringLiteral("DesignerWindow"));
  resize(1000, 700);
  FPalette = new QTabWidget;
  FPalette->setObjectName(QStringLiteral("Palette"));
  // The 72-pixel cap keeps the palette a strip of one toolbar row, so resizing the window gives or
  // takes height only from the module tabs.
  FPalette->setMaximumHeight(72);
  FModules = new QTabWidget;
  FModules->setObjectName(QStringLiteral("Modules"));
  auto* central = new QWidget;
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FPalette);
  layout->addWidget(FModules, 1);
  setCentralWidget(central);
  FInspector = new TInspector;
  FInspectorDock = new QDockWidget(QStringLiteral("Object Inspector"), this);
  FInspectorDock->setObjectName(QStringLiteral("InspectorDock"));
  FInspectorDock->setWidget(FInspector);
  FInspectorDock->setMinimumWidth(280);
  addDockWidget(Qt::LeftDockWidgetArea, FInspectorDock);
  BuildMenus();
  BuildPalette();
  // The tab switch runs through Guard, so a failure in ModuleChanged is shown to the user instead
  // of leaving the Qt slot as an exception.
  connect(FModules, &QTabWidget::currentChanged, this,
          [this](int) { Guard([this] { ModuleChanged(); }); });
  // TOwnedWindows takes this window as its QObject parent, so it is deleted with the window and
  // removes its application-wide event filter then.
  new TOwnedWindows(this);
  // The session calls this when it closes a module itself; RemoveModule drops the tab, the surface
  // and the designer's callbacks, so nothing on screen keeps pointing at that designer.
  FSession.OnModuleClosing = [this](TFormDesigner* Designer) { RemoveModule(Designer); };
  UpdateTitle();
}

// FSession is a member and is destroyed only after this body runs. Detaching the inspector and
// deleting each tab here removes every editor and surface while the designers they use still
// exist. removeTab does not delete the page, hence the explicit delete.
TDesignerWindow::~TDesignerWindow() {
  FInspector->SetDesigner(nullptr);
  // Surfaces first: they point at the designers the session owns.
  while (FModules->count() > 0) {
    QWidget* w = FModules->widget(0);
    FModules->removeTab(0);
    delete w;
  }
}

// Answers true only when Action ran to its end. After a failure, the current surface is repainted
// so it shows the model's state rather than whatever the failed action left drawn.
bool TDesignerWindow::Guard(const std::function<void()>& Action) {
  if (GuardedEntry(Action)) return true;
  if (CurrentSurface()) CurrentSurface()->update();
  return false;
}

// Action is moved into a copyable slot that captures this. Every caller passes this as the
// action's context, so Qt drops the connection when the window goes.
std::function<void()> TDesignerWindow::Guarded(std::function<void()> Action) {
  return [this, Action = std::move(Action)] { Guard(Action); };
}

void TDesignerWindow::BuildMenus() {
  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  file->addAction(QStringLiteral("New &Form"), this,
                  Guarded([this] { NewModule(TForm::StaticClass()); }));
  file->addAction(QStringLiteral("New &Data Module"), this,
                  Guarded([this] { NewModule(TDataModule::StaticClass()); }));
  file->addAction(QStringLiteral("&Open..."), QKeySequence::Open, this,
                  Guarded([this] { Open(); }));
  // Ctrl+S saves the form whose tab is shown also from the tool windows (the Band Manager, the
  // Data Control Center, the FAST Label Utility); a modal dialog still keeps it.
  file->addAction(QStringLiteral("&Save"), QKeySequence::Save, this, Guarded([this] { Save(); }))
      ->setShortcutContext(Qt::ApplicationShortcut);
  file->addAction(QStringLiteral("Save &As..."), QKeySequence::SaveAs, this,
                  Guarded([this] { SaveAs(); }));
  file->addAction(QStringLiteral("&Close"), QKeySequence::Close, this,
                  Guarded([this] { CloseCurrent(); }));
  file->addSeparator();
  file->addAction(QStringLiteral("E&xit"), QKeySequence::Quit, this, Guarded([this] { close(); }));
  QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
  edit->addAction(QStringLiteral("Cu&t"), QKeySequence::Cut, this, Guarded([this] { Cut(); }));
  edit->addAction(QStringLiteral("&Copy"), QKeySequence::Copy, this, Guarded([this] { Copy(); }));
  edit->addAction(QStringLiteral("&Paste"), QKeySequence::Paste, this,
                  Guarded([this] { Paste(); }));
  edit->addAction(QStringLiteral("&Delete"), this, Guarded([this] { Delete(); }));
  // The Component menu stays disabled until UpdateComponentMenu finds a selected component with
  // its own editor. Its items are made only on aboutToShow, in FillComponentMenu.
  FComponentMenu = menuBar()->addMenu(QStringLiteral("&Component"));
  FComponentMenu->setEnabled(false);
  connect(FComponentMenu, &QMenu::aboutToShow, this, [this] { FillComponentMenu(); });
  QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
  view->addAction(QStringLiteral("Object &Inspector"), QKeySequence(Qt::Key_F11), this,
                  Guarded([this] { ShowInspector(); }));
}

// Makes one toolbar tab per registered palette page. Each class becomes a checkable button whose
// object name is the class name, which is how PaletteButton finds it.
void TDesignerWindow::BuildPalette() {
  for (const TPalettePage& page : DesignRegistry().PalettePages()) {
    auto* bar = new QToolBar(page.Name);
    bar->setIconSize(QSize(24, 24));
    for (TClass cls : page.Classes) {
      auto* button = new QToolButton(bar);
      button->setObjectName(cls->ClassName());
      button->setIcon(QIcon(QPixmap::fromImage(DesignRegistry().PalettePicture(cls))));
      button->setToolTip(cls->ClassName());
      button->setCheckable(true);
      button->setAutoRaise(true);
      connect(button, &QToolButton::clicked, this, [this, cls, button](bool checked) {
        // Capturing by reference is fine here because Guard runs the lambda at once. Unchecking a
        // button passes checked == false, so the designer's insert class is cleared rather than
        // set.
        Guard([&] {
          // One class at a time is chosen; the next press on the form puts it there.
          for (QToolButton* other : FPalette->findChildren<QToolButton*>())
            if (other != button) other->setChecked(false);
          if (TFormDesigner* d = CurrentDesigner()) d->SetInsertClass(checked ? cls : nullptr);
        });
      });
      bar->addWidget(button);
    }
    FPalette->addTab(bar, page.Name);
  }
}

// findChild searches every page recursively by object name and returns the first match, or null
// when no button carries that class name.
QToolButton* TDesignerWindow::PaletteButton(const QString& ClassName) const {
  return FPalette->findChild<QToolButton*>(ClassName);
}

TFormDesigner* TDesignerWindow::CurrentDesigner() const {
  TDesignSurface* s = CurrentSurface();
  return s ? s->Designer() : nullptr;
}

// Every module tab is a QScrollArea whose widget is the TDesignSurface that ShowModule put there;
// the static_cast relies on that.
TDesignSurface* TDesignerWindow::CurrentSurface() const {
  auto* scroll = qobject_cast<QScrollArea*>(FModules->currentWidget());
  return scroll ? static_cast<TDesignSurface*>(scroll->widget()) : nullptr;
}

// Wires the designer's callbacks to this surface before the tab is added. Each callback touches
// the inspector and menus only while its surface is the shown one, so edits in a background module
// never rebuild the inspector for the wrong designer.
void TDesignerWindow::ShowModule(TFormDesigner* Designer) {
  auto* surface = new TDesignSurface(Designer);
  surface->setObjectName(QStringLiteral("Surface"));
  auto* scroll = new QScrollArea;
  scroll->setWidget(surface);
  scroll->setBackgroundRole(QPalette::Dark);
  Designer->OnChanged = [this, surface] {
    surface->UpdateSize();
    surface->update();
    if (CurrentSurface() == surface) FInspector->UpdateValues();
    UpdateTitle();
  };
  Designer->OnSelectionChanged = [this, surface, Designer] {
    surface->update();
    // A chosen palette class is used up by the press that put it on the form.
    if (!Designer->InsertClass())
      for (QToolButton* b : FPalette->findChildren<QToolButton*>())
        b->setChecked(false);
    if (CurrentSurface() == surface) {
      FInspector->Rebuild();
      UpdateComponentMenu();
    }
  };
  // The menu pops up at the pointer without blocking. ContextMenu keeps it alive until the next
  // context menu replaces it.
  Designer->OnContextMenu = [this](TComponent* Target, TPoint) {
    QMenu* menu = ContextMenu(Target);
    menu->popup(QCursor::pos());
  };
  FModules->addTab(scroll, Designer->GetRoot()->Name());
  FModules->setCurrentWidget(scroll);
  // Selecting the root makes the inspector start on the module itself.
  Designer->SelectComponent(Designer->GetRoot());
  // addTab and setCurrentWidget may already have fired currentChanged, before the root was
  // selected. Calling ModuleChanged here makes the inspector, menu and title match the finished
  // state.
  ModuleChanged();
}

// Palette checks belong to the window, while insert classes belong to each designer. Clearing them
// on every switch keeps a class chosen in one module from staying pressed for another.
void TDesignerWindow::ModuleChanged() {
  TFormDesigner* d = CurrentDesigner();
  for (QToolButton* b : FPalette->findChildren<QToolButton*>())
    b->setChecked(false);
  FInspector->SetDesigner(d);
  UpdateComponentMenu();
  UpdateTitle();
  // The packages' tool windows follow the form shown.
  DesignRegistry().ModuleShown(d ? d->GetRoot() : nullptr);
}

// For a modified module whose root is named Form1, the title becomes "Ryx Designer - Form1*"; with
// no module open it is just "Ryx Designer".
void TDesignerWindow::UpdateTitle() {
  TFormDesigner* d = CurrentDesigner();
  QString title = QStringLiteral("Ryx Designer");
  if (d)
    title += QStringLiteral(" - ") + d->GetRoot()->Name() +
             (d->IsModified() ? QStringLiteral("*") : QString());
  setWindowTitle(title);
  // Each tab names its module and the file it was opened from or saved to, so that forms of
  // one name tell apart; the tab's tip gives the file's whole path.
  for (int i = 0; i < FModules->count(); ++i) {
    auto* scroll = qobject_cast<QScrollArea*>(FModules->widget(i));
    TFormDesigner* tab =
        scroll ? static_cast<TDesignSurface*>(scroll->widget())->Designer() : nullptr;
    // A page that is not a scroll area is skipped and keeps its text.
    if (!tab) continue;
    FModules->setTabText(i, tab->DisplayName() +
                                (tab->IsModified() ? QStringLiteral("*") : QString()));
    FModules->setTabToolTip(i, QDir::toNativeSeparators(tab->FileName()));
  }
}

// A failure inside the session is shown by Guard and leaves d null, so no tab is made and null is
// returned.
TFormDesigner* TDesignerWindow::NewModule(TClass RootClass) {
  TFormDesigner* d = nullptr;
  Guard([&] { d = FSession.NewModule(RootClass); });
  if (d) ShowModule(d);
  return d;
}

TFormDesigner* TDesignerWindow::OpenFile(const QString& FileName) {
  TFormDesigner* d = nullptr;
  Guard([&] { d = FSession.Open(FileName); });
  if (d) ShowModule(d);
  return d;
}

void TDesignerWindow::Open() {
  TFileDialogRequest request;
  request.Title = QStringLiteral("Open");
  request.Filter = TDesignSession::FormFileFilter;
  if (UiServices().ExecuteFileDialog(request)) OpenFile(request.FileName);
}

// A module that has never been saved goes through SaveAs. The answer is true only when the file
// was written.
bool TDesignerWindow::Save() {
  TFormDesigner* d = CurrentDesigner();
  if (!d) return false;
  if (d->FileName().isEmpty()) return SaveAs();
  return Guard([&] { FSession.Save(d); });
}

bool TDesignerWindow::SaveAs() {
  TFormDesigner* d = CurrentDesigner();
  if (!d) return false;
  TFileDialogRequest request;
  request.Save = true;
  request.Title = QStringLiteral("Save %1 As").arg(d->GetRoot()->Name());
  request.Filter = TDesignSession::FormFileFilter;
  request.DefaultExt = TDesignSession::FormFileExt;
  // With no file yet, the dialog proposes the root's name plus '.' plus FormFileExt in the current
  // directory.
  request.FileName = d->FileName().isEmpty()
                         ? d->GetRoot()->Name() + QLatin1Char('.') + TDesignSession::FormFileExt
                         : d->FileName();
  request.OverwritePrompt = true;
  if (!UiServices().ExecuteFileDialog(request)) return false;
  // request.FileName holds the name the user chose, after ExecuteFileDialog has answered true.
  return Guard([&] { FSession.Save(d, request.FileName); });
}

bool TDesignerWindow::CloseCurrent() {
  TFormDesigner* d = CurrentDesigner();
  // CloseQuery may refuse, for example when unsaved changes are kept; then nothing is closed and
  // false is returned.
  if (!d || !FSession.CloseQuery(d)) return false;
  // The tab and surface go before FSession.Close, so the surface is deleted while the designer it
  // uses is still alive.
  RemoveModule(d);
  d->SetModified(false);
  FSession.Close(d);
  // Removing the tab may already have run ModuleChanged through currentChanged. The direct call
  // also covers closing the last tab, after which CurrentDesigner answers null.
  ModuleChanged();
  return true;
}

// The callbacks capture the surface that is about to be deleted, so they are cleared first. A
// designer with no tab changes nothing beyond its callbacks.
void TDesignerWindow::RemoveModule(TFormDesigner* Designer) {
  Designer->OnChanged = nullptr;
  Designer->OnSelectionChanged = nullptr;
  Designer->OnContextMenu = nullptr;
  for (int i = 0; i < FModules->count(); ++i) {
    auto* scroll = qobject_cast<QScrollArea*>(FModules->widget(i));
    if (!scroll || static_cast<TDesignSurface*>(scroll->widget())->Designer() != Designer) continue;
    // The inspector lets go only when it shows this designer. A background module's removal leaves
    // the shown one's rows alone.
    if (FInspector->Designer() == Designer) FInspector->SetDesigner(nullptr);
    FModules->removeTab(i);
    delete scroll;
    return;
  }
}

void TDesignerWindow::Cut() {
  if (TFormDesigner* d = CurrentDesigner()) Guard([&] { d->CutSelection(); });
}

void TDesignerWindow::Copy() {
  if (TFormDesigner* d = CurrentDesigner()) Guard([&] { d->CopySelection(); });
}

void TDesignerWindow::Paste() {
  if (TFormDesigner* d = CurrentDesigner()) Guard([&] { d->PasteFromClipboard(); });
}

void TDesignerWindow::Delete() {
  if (TFormDesigner* d = CurrentDesigner()) Guard([&] { d->DeleteSelection(); });
}

void TDesignerWindow::ShowInspector() {
  FInspectorDock->show();
  FInspectorDock->raise();
  FInspector->setFocus();
}

// Only one context menu exists at a time. The previous one is deleted and the menu is rebuilt each
// time, so its verbs fit the clicked component.
QMenu* TDesignerWindow::ContextMenu(TComponent* Component) {
  delete FContextMenu;
  FContextMenu = new QMenu(this);
  // The separator comes only when the editor added at least one verb.
  if (AddVerbs(FContextMenu, Component)) FContextMenu->addSeparator();
  FContextMenu->addAction(QStringLiteral("Cu&t"), this, Guarded([this] { Cut(); }));
  FContextMenu->addAction(QStringLiteral("&Copy"), this, Guarded([this] { Copy(); }));
  FContextMenu->addAction(QStringLiteral("&Paste"), this, Guarded([this] { Paste(); }));
  FContextMenu->addAction(QStringLiteral("&Delete"), this, Guarded([this] { Delete(); }));
  FContextMenu->addSeparator();
  FContextMenu->addAction(QStringLiteral("Bring to &Front"), this, Guarded([this] {
                            if (TFormDesigner* d2 = CurrentDesigner()) d2->BringSelectionToFront();
                          }));
  FContextMenu->addAction(QStringLiteral("Send to &Back"), this, Guarded([this] {
                            if (TFormDesigner* d2 = CurrentDesigner()) d2->SendSelectionToBack();
                          }));
  return FContextMenu;
}

// A null component and the root never get verbs, so both answer false.
bool TDesignerWindow::AddVerbs(QMenu* Menu, TComponent* Component) {
  TFormDesigner* d = CurrentDesigner();
  if (!d || !Component || Component == d->GetRoot()) return false;
  bool any = false;
  Guard([&] {
    // The editor is a shared_ptr captured by every verb's action, so it lives as long as those
    // actions, past this call. If GetComponentEditor or a verb call fails, Guard shows it and any
    // keeps what was added so far.
    std::shared_ptr<TComponentEditor> editor = GetComponentEditor(Component, d);
    for (int i = 0; i < editor->GetVerbCount(); ++i) {
      Menu->addAction(editor->GetVerb(i), this,
                      [this, editor, i] { Guard([&] { editor->ExecuteVerb(i); }); });
      any = true;
    }
  });
  return any;
}

void TDesignerWindow::UpdateComponentMenu() {
  // The editor is made only when the menu opens: making one may have effects (a report page's
  // editor makes its Band Manager), which a mere selection must not cause.
  FComponentMenu->clear();
  TFormDesigner* d = CurrentDesigner();
  const std::vector<TComponent*> selection = d ? d->Selection() : std::vector<TComponent*>{};
  // selection[0] and d are used only after size() == 1 holds, and a non-empty selection implies d
  // is non-null. The menu is enabled only for exactly one non-root component whose editor class is
  // not TDefaultEditor.
  FComponentMenu->setEnabled(selection.size() == 1 && selection[0] != d->GetRoot() &&
                             DesignRegistry().GetComponentEditorClass(selection[0]->ClassType()) !=
                                 TDefaultEditor::StaticClass());
}

// Runs on aboutToShow and rebuilds the verbs each time; an empty or multiple selection leaves the
// menu empty.
void TDesignerWindow::FillComponentMenu() {
  FComponentMenu->clear();
  TFormDesigner* d = CurrentDesigner();
  const std::vector<TComponent*> selection = d ? d->Selection() : std::vector<TComponent*>{};
  if (selection.size() == 1) AddVerbs(FComponentMenu, selection[0]);
}

void TDesignerWindow::closeEvent(QCloseEvent* Event) {
  // A question that fails keeps the window open.
  bool close = false;
  // Modules are asked in order and the first refusal stops the loop. With three modules, if the
  // second refuses, the third is not asked.
  Guard([&] {
    for (int i = 0; i < FSession.ModuleCount(); ++i)
      if (!FSession.CloseQuery(FSession.Modules(i))) return;
    close = true;
  });
  Event->setAccepted(close);
  // The program ends with its designer window, also while tool windows are open (exit, not
  // quit: quit asks every window to close first, and a form's window answers through its form).
  if (close) QCoreApplication::exit(0);
}

} // namespace ryxdesign
