// The control layer: TControl (a rectangle on a parent with a font, a colour, a caption, mouse
// events and window messages), TWinControl (a control that holds child controls and, once shown,
// a Qt widget), TGraphicControl (painted by its parent on the parent's surface) and
// TCustomControl (a windowed control that paints itself on its own canvas), plus the drag and
// drop protocol and the designer hook.
//
// Coordinates are pixels. A control's Left and Top are relative to its parent's client area;
// ClientRect is (0, 0, ClientWidth, ClientHeight) of the control's own client area, which a
// windowed control may inset by a border (BorderInset) from its bounds.
//
// Widgets are made lazily: a TWinControl has no QWidget until it (or a form holding it) is shown,
// or until Handle() is asked for. A report that only runs never makes one. Painting does not need
// a widget either: PaintTo paints a control and its children on any device context.
//
// Everything a control hears arrives as a TMessage through WndProc: the Qt widget turns its
// mouse and key events into WM_* messages, property changes send CM_* notifications, and
// subclasses handle any of them with a message map (see platform/rtl/Messages.h). At design time
// (csDesigning) mouse and key messages are offered to the form's designer hook first.
#pragma once

#include "platform/forms/WindowMessages.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/Alignment.h"
#include "platform/rtl/Component.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class QWidget;

namespace platform {

class TControl;
class TWinControl;
class TCustomForm;
class TDragObject;
class TControlCanvas;

RYX_ENUM(TAlign, alNone, alTop, alBottom, alLeft, alRight, alClient)
RYX_ENUM(TMouseButton, mbLeft, mbRight, mbMiddle)
RYX_ENUM(TShiftStateFlag, ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble)
using TShiftState = TSet<TShiftStateFlag>;
RYX_ENUM(TDragMode, dmManual, dmAutomatic)
RYX_ENUM(TDragState, dsDragEnter, dsDragLeave, dsDragMove)
// What a CM_DRAG message asks (its WParam).
RYX_ENUM(TDragMessage, dmDragEnter, dmDragLeave, dmDragMove, dmDragDrop, dmDragCancel, dmFindTarget)
RYX_ENUM(TControlStyleFlag, csAcceptsControls, csCaptureMouse, csDesignInteractive, csClickEvents,
         csFramed, csSetCaption, csOpaque, csDoubleClicks, csFixedWidth, csFixedHeight,
         csNoDesignVisible, csReplicatable, csNoStdEvents, csDisplayDragImage, csReflector,
         csActionClient, csMenuEvents, csNeedsBorderPaint, csParentBackground, csPannable,
         csAlignWithMargins, csGestures, csPaintBlackOpaqueOnGlass, csOverrideStylePaint)
using TControlStyle = TSet<TControlStyleFlag>;
RYX_ENUM(TControlStateFlag, csLButtonDown, csClicked, csPalette, csReadingState, csAlignmentNeeded,
         csFocusing, csCreating, csPaintCopy, csCustomPaint, csDestroyingHandle, csDocking)
using TControlState = TSet<TControlStateFlag>;
// Border styles of panels, scroll boxes and forms (panels and scroll boxes use the first two).
RYX_ENUM(TFormBorderStyle, bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin)
using TBorderStyle = TFormBorderStyle;

// Mouse cursors (the framework's numbers).
using TCursor = int;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crUpArrow = -10;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crMultiDrag = -16;
constexpr TCursor crSQLWait = -17;
constexpr TCursor crNo = -18;
constexpr TCursor crAppStart = -19;
constexpr TCursor crHelp = -20;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;
// The names form files write for cursors ("crHandPoint"; type "TCursor"), registered with the
// property registry on first use.
const TIntegerIdents& CursorIdents();

// Event signatures.
using TMouseEvent =
    TEvent<TObject*, TMouseButton, TShiftState, int, int>;       // Sender, Button, Shift, X, Y
using TMouseMoveEvent = TEvent<TObject*, TShiftState, int, int>; // Sender, Shift, X, Y
using TKeyEvent = TEvent<TObject*, std::uint16_t&, TShiftState>; // Sender, var Key, Shift
using TKeyPressEvent = TEvent<TObject*, QChar&>;                 // Sender, var Key
// Sender, Source, X, Y, State, var Accept.
using TDragOverEvent = TEvent<TObject*, TObject*, int, int, TDragState, bool&>;
using TDragDropEvent = TEvent<TObject*, TObject*, int, int>; // Sender, Source, X, Y
using TEndDragEvent = TEvent<TObject*, TObject*, int, int>;  // Sender, Target (null: no drop), X, Y
using TStartDragEvent = TEvent<TObject*, TDragObject*&>;     // Sender, var DragObject

// The LParam of CM_DRAG.
struct TDragRec {
  TPoint Pos;                    // the mouse, screen coordinates
  TDragObject* Source = nullptr; // what is dragged
  TControl* Target = nullptr;    // the control under the mouse (dmFindTarget answers it here)
  bool Docking = false;
};

// What is being dragged. The drag manager owns the object of a drag in progress unless the
// OnStartDrag handler that supplied it says otherwise (its own objects are not freed).
class TDragObject : public TObject {
  RYX_CLASS(TDragObject, TObject)
public:
  TDragObject() = default;
  TControl* DragTarget() const { return FDragTarget; }
  TPoint DragPos() const { return FDragPos; }
  bool Cancelling() const { return FCancelling; }
  bool Dropped() const { return FDropped; }
  // The object the drag target's events receive as Source.
  virtual TObject* SourceObject() { return this; }
  // Called when the drag ends: Target is null when nothing accepted the drop.
  virtual void Finished(TObject* Target, int X, int Y, bool Accepted);

private:
  friend class TDragManager;
  TControl* FDragTarget = nullptr;
  TPoint FDragPos;
  bool FCancelling = false;
  bool FDropped = false;
};

// Dragging a control: drop targets see the control itself as Source.
class TDragControlObject : public TDragObject {
  RYX_CLASS(TDragControlObject, TDragObject)
public:
  TDragControlObject() = default;
  explicit TDragControlObject(TControl* Control) : FControl(Control) {}
  TControl* Control() const { return FControl; }
  TObject* SourceObject() override;
  void Finished(TObject* Target, int X, int Y, bool Accepted) override;

private:
  TControl* FControl = nullptr;
};

// A form's designer (set on forms being designed): mouse and key messages of csDesigning
// controls are offered to IsDesignMsg first; it answers true when it consumed the message. A
// designer usually sends CM_DESIGNHITTEST to the control and leaves the message to it when the
// answer is non-zero.
class IDesignerHook {
public:
  virtual ~IDesignerHook() = default;
  virtual bool IsDesignMsg(TControl* Sender, TMessage& Message) = 0;
  // The form or something on it was changed by the designer.
  virtual void Modified() = 0;
  // A component of the designed root was inserted or removed.
  virtual void Notification(TComponent* Component, TOperation Operation) = 0;
  // Paints the alignment grid on the form's canvas (the default draws nothing).
  virtual void PaintGrid() {}
  virtual void ValidateRename(TComponent* Component, const QString& CurName,
                              const QString& NewName) = 0;
  virtual QString UniqueName(const QString& BaseName) = 0;
  virtual TComponent* GetRoot() = 0;
};

class TControl : public TComponent {
  RYX_CLASS(TControl, TComponent)
public:
  explicit TControl(TComponent* AOwner);
  ~TControl() override;

  // --- bounds (pixels; Left and Top in the parent's client coordinates) ---
  int Left() const { return FLeft; }
  int Top() const { return FTop; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  // The largest position or size either way, in pixels: the largest size of a widget. Kept far
  // below the int limits, so that sums of positions, sizes and page offsets do not overflow.
  static constexpr int MaxExtent = 16777215;
  // Each (and SetClientWidth, SetClientHeight) raises EPropertyError ("Width = 2147483647 is out
  // of range (-16777215 to 16777215 pixels)") for a value beyond MaxExtent either way.
  void SetLeft(int Value) { SetBounds(CheckedExtent("Left", Value), FTop, FWidth, FHeight); }
  void SetTop(int Value) { SetBounds(FLeft, CheckedExtent("Top", Value), FWidth, FHeight); }
  void SetWidth(int Value) { SetBounds(FLeft, FTop, CheckedExtent("Width", Value), FHeight); }
  void SetHeight(int Value) { SetBounds(FLeft, FTop, FWidth, CheckedExtent("Height", Value)); }
  // Moves and sizes the control (negative sizes count as 0). A change invalidates the old and
  // new areas, tells a windowed control WM_MOVE / WM_SIZE (handled by realigning its children
  // and firing OnResize), asks the parent to realign, and moves the widget when there is one.
  virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
  TRect BoundsRect() const { return Bounds(FLeft, FTop, FWidth, FHeight); }
  void SetBoundsRect(const TRect& R) { SetBounds(R.Left, R.Top, R.Width(), R.Height()); }
  // The client area in the control's own coordinates: (0, 0, ClientWidth, ClientHeight).
  virtual TRect ClientRect() const;
  int ClientWidth() const { return ClientRect().Width(); }
  int ClientHeight() const { return ClientRect().Height(); }
  // Sizes the control so that its client area gets the given size.
  void SetClientWidth(int Value);
  void SetClientHeight(int Value);
  // The screen position of the client area's top left corner: the parent chain's client origins
  // plus Left/Top; a form (or a control without parent) at its own Left/Top.
  virtual TPoint ClientOrigin() const;
  TPoint ClientToScreen(TPoint P) const;
  TPoint ScreenToClient(TPoint P) const;
  // A point of the control's client area in its parent's client coordinates and back.
  TPoint ClientToParent(TPoint P) const { return TPoint{P.X + FLeft, P.Y + FTop}; }

  // --- parent ---
  TWinControl* Parent() const { return FParent; }
  // Moves the control into AParent's list of controls (null removes it from its parent). A
  // subclass may refuse a parent by throwing before it calls this (EAbort for a silent
  // refusal); the control then stays where it was. Raises EInvalidOperation "A control cannot
  // have itself as its parent" for itself and for one of its own children.
  virtual void SetParent(TWinControl* AParent);

  // --- appearance ---
  bool Visible() const { return FVisible; }
  // Sends CM_VISIBLECHANGED; shows or hides the widget.
  void SetVisible(bool Value);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Visible, and so is every parent up to a showing form (a control without parent never shows;
  // a form without parent shows when visible).
  virtual bool Showing() const;
  bool Enabled() const { return FEnabled; }
  virtual void SetEnabled(bool Value);
  // The caption and the text are the same string; changes send CM_TEXTCHANGED.
  QString Caption() const { return GetText(); }
  void SetCaption(const QString& Value) { SetText(Value); }
  QString Text() const { return GetText(); }
  virtual QString GetText() const { return FText; }
  virtual void SetText(const QString& Value);
  TFont* Font() const { return FFont.get(); }
  // Copies Value into the control's font (ParentFont becomes false).
  void SetFont(TFont* Value) { FFont->Assign(Value); }
  bool ParentFont() const { return FParentFont; }
  void SetParentFont(bool Value);
  TColor Color() const { return FColor; }
  // Sends CM_COLORCHANGED; ParentColor becomes false.
  void SetColor(TColor Value);
  bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool Value);
  TAlign Align() const { return FAlign; }
  void SetAlign(TAlign Value);
  bool AutoSize() const { return FAutoSize; }
  virtual void SetAutoSize(bool Value);
  QString Hint() const { return FHint; }
  void SetHint(const QString& Value);
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool Value);
  bool ParentShowHint() const { return FParentShowHint; }
  void SetParentShowHint(bool Value);
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor Value);
  TDragMode DragMode() const { return FDragMode; }
  virtual void SetDragMode(TDragMode Value) { FDragMode = Value; }
  TCursor DragCursor() const { return FDragCursor; }
  void SetDragCursor(TCursor Value) { FDragCursor = Value; }
  bool IsDesigning() const { return ComponentState().Contains(csDesigning); }

  TControlStyle ControlStyle() const { return FControlStyle; }
  void SetControlStyle(TControlStyle Value) { FControlStyle = Value; }
  TControlState ControlState() const { return FControlState; }
  void SetControlState(TControlState Value) { FControlState = Value; }

  // --- painting ---
  // Asks for a repaint of the control's area (nothing happens without a widget to show it).
  virtual void Invalidate();
  // Paints pending invalid areas now.
  virtual void Update();
  void Repaint();
  void Refresh() { Repaint(); }
  // Paints the control (and its children) on Dc with the control's top left corner at (X, Y)
  // of Dc's logical coordinates. Works without widgets: tests record it on a TRecordingDC.
  virtual void PaintTo(TDeviceContext& Dc, int X, int Y) = 0;

  // --- z-order ---
  void BringToFront();
  void SendToBack();
  void SetZOrderPosition(int Position);

  // --- scaling ---
  // Scales bounds (and the font unless ParentFont) by M / D.
  void ScaleBy(int M, int D) { ChangeScale(M, D); }
  virtual void ChangeScale(int M, int D);

  // --- mouse, keys, drag and drop ---
  virtual void Click();
  virtual void DblClick();
  // Starts dragging this control: at once, or once the mouse has moved Threshold pixels (-1: the
  // default threshold) with the left button down.
  void BeginDrag(bool Immediate, int Threshold = -1);
  // Ends the drag in progress: with Drop, dropping on the target under the mouse when it
  // accepts; otherwise cancelling.
  void EndDrag(bool Drop);
  bool Dragging() const;
  // Sends the message through WndProc and answers its Result.
  std::intptr_t Perform(unsigned Msg, std::intptr_t WParam = 0, std::intptr_t LParam = 0);
  // Every message reaches the control here: design-time and drag handling, then Dispatch to
  // the message map. Subclasses may override it to see messages first.
  virtual void WndProc(TMessage& Message);
  // Goes through WndProc (SendMessage and posted messages arrive here).
  void Dispatch(TMessage& Message) override;

  // Public events (assign in code or through a form file where a class publishes them).
  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseMoveEvent OnMouseMove;
  TMouseEvent OnMouseUp;
  TNotifyEvent OnResize;
  TDragOverEvent OnDragOver;
  TDragDropEvent OnDragDrop;
  TEndDragEvent OnEndDrag;
  TStartDragEvent OnStartDrag;

  // --- form-file support ---
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* Value) override;
  void SetName(const QString& Value) override;
  void Loaded() override;

  // Default publication helpers used by the published lists of the concrete classes.
  bool IsFontStored() const { return !FParentFont; }
  bool IsColorStored() const { return !FParentColor; }
  bool IsShowHintStored() const { return !FParentShowHint; }

  static void Publish(TPublisher<TControl>& P);

  // Mouse handling that subclasses and composite controls forward to (they fire the events).
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseMove(TShiftState Shift, int X, int Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  // Fires OnDragOver (Accept starts false; true when a handler is assigned, which may change it).
  virtual void DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept);
  // Fires OnDragDrop.
  virtual void DragDrop(TObject* Source, int X, int Y);

protected:
  // Value, or EPropertyError naming the property when it lies beyond MaxExtent either way.
  static int CheckedExtent(const char* Name, int Value);
  // Ends a drag this control is part of and leaves the parent while the control is still whole
  // (the parent's bookkeeping and the control's widget hooks see its full class).
  void Destroying() override;
  // Fires OnResize (not while loading).
  virtual void Resize();
  // Asks the parent to realign its children (this one first among equals).
  void RequestAlign();
  // The widget to invalidate for this control's area and the offset of the area in it.
  virtual QWidget* PaintWidget(TPoint& Offset) const;
  // Hooks for subclasses.
  virtual void VisibleChanging() {}
  virtual void DoStartDrag(TDragObject*& DragObject);
  virtual void DoEndDrag(TObject* Target, int X, int Y);
  // Whether a left press on a control that drags automatically starts the drag at once and is
  // taken by it (the default). A control that answers false gets the press as any press and
  // starts the drag itself.
  virtual bool PressStartsAutoDrag() const { return true; }
  virtual void FontChanged(TObject* Sender);
  // After SetBounds changed the bounds: a graphic control fires OnResize when sized; a windowed
  // one moves its widget and performs WM_MOVE / WM_SIZE.
  virtual void BoundsChanged(bool Moved, bool Sized);
  TWinControl* FParent = nullptr;
  TControlStyle FControlStyle;
  TControlState FControlState;

private:
  friend class TWinControl;
  friend class TCustomForm;
  friend class TDragManager;
  friend class TDragControlObject;

  static void Messages(TMessageMap<TControl>& M);
  void WMMouseButton(TMessage& Message);
  void WMMouseMove(TMessage& Message);
  void CMParentFontChanged(TMessage& Message);
  void CMParentColorChanged(TMessage& Message);
  void CMParentShowHintChanged(TMessage& Message);
  void CMDrag(TMessage& Message);
  void CMHitTest(TMessage& Message);
  void CMInvalidate(TMessage& Message);
  void DoDragMsg(TMessage& Message);
  void ApplyCursor();
  void ApplyHint();
  // Hands the control's font (face, pixel height, styles) to its window.
  void ApplyFont();

  int FLeft = 0;
  int FTop = 0;
  int FWidth = 0;
  int FHeight = 0;
  bool FVisible = true;
  bool FEnabled = true;
  QString FText;
  std::unique_ptr<TFont> FFont;
  bool FParentFont = true;
  bool FSettingParentFont = false;
  TColor FColor = clWindow;
  bool FParentColor = true;
  TAlign FAlign = alNone;
  bool FAutoSize = false;
  QString FHint;
  bool FShowHint = false;
  bool FParentShowHint = true;
  TCursor FCursor = crDefault;
  TDragMode FDragMode = dmManual;
  TCursor FDragCursor = crDrag;
};

// The parent form of a control (the outermost TCustomForm in its parent chain, or the control
// itself when it is a form without parent); null when there is none.
TCustomForm* GetParentForm(const TControl* Control);

class TWinControl : public TControl {
  RYX_CLASS(TWinControl, TControl)
public:
  explicit TWinControl(TComponent* AOwner);
  ~TWinControl() override;

  // Child controls in z-order (bottom first). Windowed children cover graphic ones where they
  // overlap.
  int ControlCount() const { return static_cast<int>(FControls.size()); }
  TControl* Controls(int Index) const;
  // Lower-level list operations (SetParent calls them): no parenting checks.
  void InsertControl(TControl* AControl);
  void RemoveControl(TControl* AControl);
  bool ContainsControl(const TControl* Control) const;
  // The topmost visible (and enabled unless AllowDisabled) child under P (client coordinates);
  // windowed children only when AllowWinControls.
  TControl* ControlAtPos(TPoint P, bool AllowDisabled, bool AllowWinControls = false) const;
  TControl* FindChildControl(const QString& ControlName) const;

  // Sends Message to every child (stops at the first that sets Result).
  void Broadcast(TMessage& Message);
  // Sends Msg (with WParam 0 and LParam this) to every child.
  void NotifyControls(unsigned Msg);

  // Alignment. DisableAlign / EnableAlign nest; the children are aligned once when the last
  // EnableAlign comes and alignment was asked for meanwhile.
  void DisableAlign();
  void EnableAlign();
  void Realign();
  bool AlignDisabled() const { return FAlignLevel > 0; }
  // Called by a child whose bounds or alignment changed (null: everything).
  void AlignControl(TControl* AControl);

  // The widget (made, with its parents' widgets, on first use; EInvalidOperation "Control '%s'
  // has no parent window" when a parent is missing above a non-form control).
  QWidget* Handle();
  bool HandleAllocated() const { return FWidget != nullptr; }
  void HandleNeeded() { Handle(); }
  // Drops the widget (children's first).
  void DestroyHandle();
  // The non-client border on each side (pixels) between the bounds and the client area.
  virtual int BorderInset() const { return 0; }
  TRect ClientRect() const override;
  TPoint ClientOrigin() const override;

  // Focus and tab order.
  int TabOrder() const;
  void SetTabOrder(int Value);
  bool TabStop() const { return FTabStop; }
  void SetTabStop(bool Value);
  // The windowed children in tab order.
  std::vector<TWinControl*> TabList() const;
  virtual bool CanFocus() const;
  bool Focused() const;
  virtual void SetFocus();
  // The next (or previous) tab stop after CurControl among this control's descendants.
  TWinControl* FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop,
                               bool CheckParent) const;
  void SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop);

  TBrush* Brush() const { return FBrush.get(); }
  bool DoubleBuffered() const { return FDoubleBuffered; }
  void SetDoubleBuffered(bool Value) { FDoubleBuffered = Value; }
  // Moves every child control by (DeltaX, DeltaY).
  void ScrollBy(int DeltaX, int DeltaY);

  void Invalidate() override;
  void Update() override;
  // Scales the children too.
  void ChangeScale(int M, int D) override;
  void SetEnabled(bool Value) override;
  void PaintTo(TDeviceContext& Dc, int X, int Y) override;
  // Paints the client area on Dc (logical coordinates = client coordinates): erases the
  // background (WM_ERASEBKGND with Dc), paints the control itself (PaintWindow), then its graphic
  // children. The widget's paint event calls it; PaintTo calls it too.
  void PaintHandler(TDeviceContext& Dc);
  // Paints the graphic children, each with the origin moved to its top left and clipped to it.
  void PaintControls(TDeviceContext& Dc, TControl* First = nullptr);

  // Key events (fired after the form's KeyPreview had its turn).
  TKeyEvent OnKeyDown;
  TKeyPressEvent OnKeyPress;
  TKeyEvent OnKeyUp;
  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;

  void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) override;
  void SetChildOrder(TComponent* Child, int Order) override;
  void ReadState(TReader& Reader) override;
  void Loaded() override;

  static void Publish(TPublisher<TWinControl>& P);

  // Key handling (the widget sends WM_KEYDOWN / WM_CHAR / WM_KEYUP).
  virtual void KeyDown(std::uint16_t& Key, TShiftState Shift);
  virtual void KeyPress(QChar& Key);
  virtual void KeyUp(std::uint16_t& Key, TShiftState Shift);

protected:
  // Makes the widget. The default makes the bridge widget that paints through PaintHandler and
  // turns Qt's events into messages; controls built on a Qt widget class override it (the
  // widget must be parented to Parent, and should be made with MakeBridgeWidget's conventions:
  // see FormsBridge.h).
  virtual QWidget* CreateWidget(QWidget* ParentWidget);
  // Called after the widget is made and placed (apply properties to it) and before it goes.
  virtual void WidgetCreated() {}
  virtual void WidgetDestroying() {}
  // Paints the control itself; the default does nothing (TCustomControl calls Paint).
  virtual void PaintWindow(TDeviceContext& Dc);
  // Paints the non-client border (bounds coordinates); the default draws nothing.
  virtual void PaintNonClient(TDeviceContext& Dc);
  // Aligns the children within Rect (the client rectangle after AdjustClientRect). A change of a
  // control that is not aligned itself (AlignsOnly answers true) moves no aligned control: then
  // nothing is done, so placing many controls one by one costs no more than placing each.
  virtual void AlignControls(TControl* AControl, TRect& Rect);
  // True when AControl's change leaves every other control where it is: AControl is a child
  // without Align and no earlier alignment is waiting.
  bool AlignsOnly(const TControl* AControl) const;
  // The part of the client area that aligned children fill (borders and bevels excluded).
  virtual void AdjustClientRect(TRect& Rect) const;
  QWidget* PaintWidget(TPoint& Offset) const override;
  void BoundsChanged(bool Moved, bool Sized) override;
  // The widget's geometry in its parent widget for the current bounds.
  void UpdateWidgetBounds();
  void ShowWidget();

  std::unique_ptr<TBrush> FBrush;

private:
  friend class TControl;
  friend class TControlWidget;
  friend class TCustomForm;

  static void Messages(TMessageMap<TWinControl>& M);
  void WMSize(TMessage& Message);
  void WMMove(TMessage& Message);
  void WMEraseBkgnd(TMessage& Message);
  void WMKeyDown(TMessage& Message);
  void WMKeyUp(TMessage& Message);
  void WMChar(TMessage& Message);
  void CMColorChanged(TMessage& Message);
  void CMFontChanged(TMessage& Message);
  void CMVisibleChanged(TMessage& Message);
  void CMEnabledChanged(TMessage& Message);
  void CMShowHintChanged(TMessage& Message);
  void CreateHandle();
  bool DoKeyDown(std::uint16_t& Key, TShiftState Shift);
  bool DoKeyUp(std::uint16_t& Key, TShiftState Shift);
  bool DoKeyPress(QChar& Key);

  // The context of the paint in progress and its client-origin state (see TWindowDC).
  struct TPaintState {
    TDeviceContext* Dc = nullptr;
    TPoint WindowOrg;
    TPoint ViewportOrg;
  };
  friend class TWindowDC;

  std::vector<TControl*> FControls;
  std::vector<TWinControl*> FTabList;
  TPaintState FPaint;
  QWidget* FWidget = nullptr;
  int FAlignLevel = 0;
  bool FTabStop = false;
  bool FDoubleBuffered = false;
  // Set while the widget's own geometry change (a window moved by the user) updates the bounds.
  bool FSyncingFromWidget = false;
};

// A control painted by its parent: Paint draws on Canvas, which during the parent's paint is the
// parent's device context with the origin at the control's top left and clipping to its bounds;
// outside a paint Canvas measures (text sizes) without drawing anywhere visible.
class TGraphicControl : public TControl {
  RYX_CLASS(TGraphicControl, TControl)
public:
  explicit TGraphicControl(TComponent* AOwner);
  ~TGraphicControl() override;

  TCanvas* Canvas() const;
  void PaintTo(TDeviceContext& Dc, int X, int Y) override;
  // Paints on Dc whose logical origin is already the control's top left (the parent's
  // PaintControls calls it).
  void PaintOn(TDeviceContext& Dc);

protected:
  virtual void Paint() {}

private:
  static void Messages(TMessageMap<TGraphicControl>& M);
  void WMPaint(TMessage& Message);

  std::unique_ptr<TControlCanvas> FCanvas;
};

// A windowed control that paints itself: Paint draws on Canvas (the widget's painter during a
// paint, a measuring context outside one).
class TCustomControl : public TWinControl {
  RYX_CLASS(TCustomControl, TWinControl)
public:
  explicit TCustomControl(TComponent* AOwner);
  ~TCustomControl() override;

  TCanvas* Canvas() const;

protected:
  virtual void Paint() {}
  void PaintWindow(TDeviceContext& Dc) override;

private:
  std::unique_ptr<TControlCanvas> FCanvas;
};

// The device context of a windowed control's client area, as a window's own DC is had outside
// the paint protocol: while the control (or one of its graphic children) paints, the painting
// context with its state saved, the origin back at the client area's top left and the clipping
// widened to the whole client area (all restored when this goes); otherwise a measuring context
// at the screen's resolution whose drawing is seen nowhere.
class TWindowDC {
public:
  explicit TWindowDC(TWinControl* Control);
  ~TWindowDC();
  TWindowDC(const TWindowDC&) = delete;
  TWindowDC& operator=(const TWindowDC&) = delete;

  TDeviceContext* Handle() const { return FDc; }
  // True when drawing on it shows (the control is painting).
  bool Painting() const { return FSaved != 0; }

private:
  TDeviceContext* FDc = nullptr;
  int FSaved = 0;
  std::unique_ptr<TCanvas> FMeasure;
};

// The canvas of a control: bound to a device context while the control paints, and to a small
// measuring context at the screen's resolution otherwise.
class TControlCanvas : public TCanvas {
  RYX_CLASS(TControlCanvas, TCanvas)
public:
  TControlCanvas();
  ~TControlCanvas() override;
  // Binds Dc for a paint (null: back to measuring).
  void BeginPaint(TDeviceContext* Dc);
  void EndPaint() { BeginPaint(nullptr); }
  bool Painting() const { return FPainting; }

protected:
  void CreateHandle() override;

private:
  std::unique_ptr<TCanvas> FMeasure;
  bool FPainting = false;
};

// Registers the control classes of this module with the class registry so form files can name
// them (done also when the first control is made).
void RegisterFormsClasses();

} // namespace platform
