// A design session: the modules (forms, data modules) that the designer has open, each with its
// TFormDesigner, the IDesigner of that module.
//
// A module is read from its form file with csDesigning set on the root before anything is read,
// so every component it holds is being designed from its construction on. A form whose file
// starts with "inherited" is read over its ancestor: the ancestor's form file (found among the
// open modules, or as a file with the same suffix in the same directory whose root class is the
// form class's parent class, recursively) is read into the new root first, then the form's own
// file; a second copy of the ancestor is kept to save only the differences and to revert
// properties. Event properties hold handler names only. Saving writes the root through the
// form-file writer, so controls that the design tools put on the form without an owner (grab
// handles, overlays) never reach the file.
//
// Gestures (the designer program and tests drive them alike) work in the root form's client
// coordinates, pixels:
//   press on a control: select it (Shift: add or remove it); drag: move the selection;
//   a control dropped onto another container moves into it (as cut and paste would put it
//   there) unless that container refuses it or an ancestor form brought the control; a control
//   dropped in a container that does not
//   scroll (a panel, a band) is kept inside that container's client area, where it shows;
//   press on a grab handle of the one selected control and drag: size it;
//   press on the form and drag: rubber band, selecting the form's controls it touches;
//   with a palette class chosen (SetInsertClass), a press puts a new component there;
//   double click: the component editor's Edit; right button: the context menu callback.
// Mouse messages of csDesigning controls arrive through IsDesignMsg (the form's designer hook).
#pragma once

#include "platform/designer/DesignRegistry.h"
#include "platform/designer/Designer.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/rtl/Component.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace platform {

class TDesignSession;
class TControl;
class TWinControl;

class TFormDesigner : public IDesigner {
public:
  // Size of a grab handle and of a non-visual component's icon (pixels).
  static constexpr int HandleSize = 5;
  static constexpr int IconSize = 28;

  explicit TFormDesigner(TDesignSession& Session);
  ~TFormDesigner() override;
  TFormDesigner(const TFormDesigner&) = delete;
  TFormDesigner& operator=(const TFormDesigner&) = delete;

  TDesignSession& Session() const { return FSession; }
  // The ancestor's copy (null without one).
  TComponent* Ancestor() const { return FAncestor.get(); }
  const QString& FileName() const { return FFileName; }
  void SetFileName(const QString& Value) { FFileName = Value; }
  bool IsModified() const { return FModified; }
  // A module made by NewModule that was neither changed nor saved since.
  bool IsUntouchedNew() const { return FUntouchedNew; }
  void SetModified(bool Value);
  // The form text that saving writes.
  QString FormText() const;
  // The root's name, with the name of its file when it has one ("Form1 (orders.form)"): what
  // tells apart modules that share a name.
  QString DisplayName() const;

  // --- IDesignerHook ---
  bool IsDesignMsg(TControl* Sender, TMessage& Message) override;
  void Modified() override;
  void Notification(TComponent* Component, TOperation Operation) override;
  void ValidateRename(TComponent* Component, const QString& CurName,
                      const QString& NewName) override;
  // BaseName followed by the first number from 1 that no component of the root has as name.
  QString UniqueName(const QString& BaseName) override;
  TComponent* GetRoot() override { return FRoot.get(); }

  // --- IDesigner ---
  void SelectComponent(TPersistent* Instance) override;
  void GetSelections(TDesignerSelectionList& List) override;
  void SetSelections(const TDesignerSelectionList& List) override;
  void GetComponentNames(TClass ClassType, const TGetStrProc& Proc) override;
  TComponent* GetComponent(const QString& Name) override;
  QString GetComponentName(TComponent* Component) override;
  bool IsComponentLinkable(TComponent* Component) override;
  void MakeComponentLinkable(TComponent* Component) override;
  QString GetMethodName(const TMethod& Method) override;
  void Revert(TPersistent* Instance, const TPropInfo* PropInfo) override;
  TComponent* CreateComponent(TClass ComponentClass, TComponent* Parent, int Left, int Top,
                              int Width, int Height) override;
  void DeleteSelection() override;

  // --- selection helpers ---
  std::vector<TComponent*> Selection() const;
  bool IsSelected(const TComponent* Component) const;
  // Adds or removes Component (Shift-click).
  void ToggleSelection(TComponent* Component);

  // --- clipboard ---
  // The selected components (and the controls on them) as form text: one "object" block each.
  QString SelectionText() const;
  void CopySelection();
  // Copies, then deletes the selection.
  void CutSelection();
  // Adds the components of Text (form text of "object" blocks) to the root. Their controls go on
  // the selected control when it holds controls, else on the control that holds the selection,
  // else on the root; a control that refuses that place fails the paste ("Line N: TClass cannot
  // be placed on Name"). Names in use are replaced by new ones (references among the pasted
  // components follow). The pasted components become the selection. Text that is not such form
  // text raises EReadError naming the line, and nothing changes.
  void PasteText(const QString& Text);
  void PasteFromClipboard();

  // --- gestures (root client coordinates) ---
  void SetInsertClass(TClass Class) { FInsertClass = Class; }
  TClass InsertClass() const { return FInsertClass; }
  void MouseDown(TComponent* Target, TPoint P, TShiftState Shift);
  void MouseMove(TPoint P);
  void MouseUp(TPoint P);
  void DblClick(TComponent* Target);
  void ContextMenu(TComponent* Target, TPoint P);
  // Moves the selected controls (and icons) by (DX, DY); sizes them by (DW, DH).
  void MoveSelection(int DX, int DY);
  void SizeSelection(int DW, int DH);
  void BringSelectionToFront();
  void SendSelectionToBack();
  // The rubber band being dragged (empty when none).
  TRect RubberBand() const;
  bool Dragging() const { return FGesture != TGesture::None; }
  // The selection is being moved with the mouse.
  bool MovingSelection() const { return FGesture == TGesture::Move; }

  // --- geometry (root client coordinates) ---
  // The control's bounds; an icon's rectangle for a non-visual component.
  TRect DesignRect(TComponent* Component) const;
  // The eight grab handles around R: corners and edge middles, clockwise from the top left.
  static std::array<TRect, 8> GrabHandles(const TRect& R);
  // Where Component can show: the root's client area within the client areas of every control
  // that holds it (empty when none of it is left); the root's client area for the root and
  // non-visual components. Grab handles are drawn and taken only there.
  TRect VisibleArea(TComponent* Component) const;
  // The handle of the one selected control under P (0..7) within its VisibleArea, or -1.
  int GrabHandleAt(TPoint P) const;
  // The components shown as icons (no control), in the root's order.
  std::vector<TComponent*> NonVisualComponents() const;
  // The topmost component at P: an icon, else the deepest control; the root when none.
  TComponent* ComponentAt(TPoint P) const;
  // The deepest control at P that holds controls (csAcceptsControls) and is owned by the root,
  // passing over the controls of Skipped and what they hold; the root itself when P is on no
  // such control, null when P is outside the root's client area.
  TWinControl* ContainerAt(TPoint P, const std::vector<TControl*>& Skipped) const;
  // P (client coordinates of Control) in root client coordinates.
  TPoint RootPoint(const TControl* Control, TPoint P) const;

  // --- notifications to the program ---
  std::function<void()> OnSelectionChanged;
  // The form or the modified mark changed (repaint, refresh the inspector).
  std::function<void()> OnChanged;
  std::function<void(TComponent* Target, TPoint P)> OnContextMenu;

private:
  friend class TDesignSession;
  enum class TGesture { None, Move, Size, RubberBand };
  struct TStartRect {
    TComponentRef<TComponent> Component;
    TRect Rect;
  };

  void SetRoot(TComponent* Root, TComponent* Ancestor);
  void SelectionChanged();
  void Changed();
  // Where a non-visual component's icon is: its DesignInfo, which the form file keeps.
  TPoint IconPos(TComponent* Component) const;
  static void SetIconPos(TComponent* Component, TPoint P);
  void SetDesignRect(TComponent* Component, const TRect& R);
  // The end of a move with the mouse released at P: each moved control goes to the container
  // under its drop point, then is kept where its container shows it.
  void DropMoved(TPoint P);
  // Keeps Control inside its container when the container does not scroll. A moved control
  // comes back inside what shows of the container (its client area within the root's client
  // area and the client areas of the controls that hold it; its whole client area when none of
  // it shows), as far as its size allows (one larger keeps to the top left); a sized one loses
  // the parts of it that run past the container's client area.
  void KeepInContainer(TControl* Control, bool Sized) const;
  // A control just put from the palette, moved or sized: the packages fit it and what holds it
  // to each other (a band grows to hold a label), then what still runs past what shows is kept
  // inside.
  void Placed(TControl* Control, TDesignRegistry::TPlacement How);
  // Reads pasted Text onto Container; a fault names its line of the pasted text.
  void ReadPasted(const QString& Text, TComponent* Container);
  void ReadPastedLines(const QString& Text, TComponent* Container);

  TDesignSession& FSession;
  TComponentPtr<TComponent> FRoot;
  TComponentPtr<TComponent> FAncestor;
  QString FFileName;
  bool FModified = false;
  bool FUntouchedNew = false;
  std::vector<TComponentRef<TComponent>> FSelection;
  // Modules (by name) this root refers to.
  QStringList FUses;
  TClass FInsertClass = nullptr;
  TGesture FGesture = TGesture::None;
  TPoint FStart;
  TPoint FLast;
  int FHandle = -1;
  std::vector<TStartRect> FStartRects;
  // The control the move was started on.
  TComponentRef<TComponent> FGrabbed;
};

// The open modules.
class TDesignSession {
public:
  TDesignSession();
  ~TDesignSession();
  TDesignSession(const TDesignSession&) = delete;
  TDesignSession& operator=(const TDesignSession&) = delete;

  // A new module of RootClass (a form by default) named UniqueName of the class's base name.
  TFormDesigner* NewModule(TClass RootClass);
  // Opens a form file. A failure raises Exception "<file>: <cause>" and opens nothing. An
  // untouched new module (IsUntouchedNew) of the form's name is closed first, so the form takes
  // its place. Forms of one name open side by side; a data module fails the open beside another
  // module of its name, and so does any module beside a data module of its name.
  TFormDesigner* Open(const QString& FileName);
  // Opens form text (FileName, which may be empty, is where it came from and where ancestors
  // are looked for).
  TFormDesigner* OpenText(const QString& Text, const QString& FileName = {});
  // Writes the module to its file (or to FileName, which then becomes its file); clears the
  // modified mark. A failure raises Exception "<file>: <cause>".
  void Save(TFormDesigner* Designer, const QString& FileName = {});
  // Asks before losing changes (Yes saves, No discards, Cancel keeps the module open) and
  // closes the module; false when the user cancelled or the save failed.
  bool Close(TFormDesigner* Designer);
  // The save question of Close without closing: true when the module may go.
  bool CloseQuery(TFormDesigner* Designer);

  int ModuleCount() const { return static_cast<int>(FModules.size()); }
  TFormDesigner* Modules(int Index) const { return FModules.at(std::size_t(Index)).get(); }
  // The open module whose root is called Name (ignoring case; the first of forms that share
  // it), or null.
  TFormDesigner* FindModule(const QString& Name) const;
  // The designer of the module that holds Component (or whose root it is), or null.
  TFormDesigner* DesignerOf(const TComponent* Component) const;

  // Called before the session closes a module on its own (an untouched new module giving way
  // to an opened form), so that the program lets go of it.
  std::function<void(TFormDesigner*)> OnModuleClosing;

  // Ancestor form texts that do not come from files (tests, built-in forms): the text of the
  // form whose root class is ClassName.
  void AddAncestorText(const QString& ClassName, const QString& Text);

  // The most bytes the pictures of one form opened here may hold together (TPictureBudget; 0:
  // no bound), and the advice that the refusal of a picture past them ends with ("allow more
  // with ...").
  void SetPictureLimit(std::int64_t Bytes, const QString& Advice);

  // The file dialog filter of form files, and the extension (without dot) forms are saved with.
  static const QString FormFileFilter;
  static const QString FormFileExt;
  // The extensions of form files that are read (the saved one first).
  static const QStringList FormFileSuffixes;

private:
  // The ancestor chain of a form text (base first) for root class Class, looked up near
  // FileName.
  QStringList AncestorTexts(TClass Class, const QString& FileName) const;
  QString FindAncestorText(TClass Class, const QString& FileName) const;

  std::vector<std::unique_ptr<TFormDesigner>> FModules;
  std::vector<std::pair<QString, QString>> FAncestorTexts;
  std::int64_t FPictureLimit = 0;
  QString FPictureAdvice;
};

} // namespace platform
