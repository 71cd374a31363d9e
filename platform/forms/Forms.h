// Scrolling containers (TScrollBox), forms (TCustomForm, TForm), the screen (TScreen) and the
// forms-level application services (TFormApplication: main form, title, message boxes, exception
// display, modal forms).
//
// A form is a top-level window once shown (its widget's geometry is its client area: Left, Top,
// Width and Height are those of the client area, the frame is the window manager's). Every modal
// question - ShowModal, message boxes, exception messages - goes through UiServices(), so tests
// answer them from a script.
#pragma once

#include <functional>

#include "platform/forms/Controls.h"
#include "platform/rtl/Application.h"

#include <QString>
#include <memory>
#include <mutex>
#include <vector>

class QScrollBar;

namespace platform {

class IDesignerHook;
class TButton;

RYX_ENUM(TScrollBarKind, sbHorizontal, sbVertical)

class TScrollingWinControl;

// One scroll bar of a scrolling control. Range is the extent (pixels) of the scrolled content;
// Position the scrolled-off part, 0 .. Range - the client extent. Changing Position moves the
// child controls by the difference.
class TControlScrollBar : public TPersistent {
  RYX_CLASS(TControlScrollBar, TPersistent)
public:
  TControlScrollBar() = default;
  TControlScrollBar(TScrollingWinControl* Control, TScrollBarKind Kind)
      : FControl(Control), FKind(Kind) {}

  void Assign(TPersistent* Source) override;

  TScrollBarKind Kind() const { return FKind; }
  int Range() const { return FRange; }
  void SetRange(int Value);
  int Position() const { return FPosition; }
  // Clamped to 0 .. Range - client extent.
  void SetPosition(int Value);
  int Increment() const { return FIncrement; }
  void SetIncrement(int Value) { FIncrement = Value; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  bool Tracking() const { return FTracking; }
  void SetTracking(bool Value) { FTracking = Value; }
  // The largest Position.
  int MaxPosition() const;
  // Visible and the range exceeds the client extent.
  bool IsScrollBarVisible() const;
  // Width of a vertical bar, height of a horizontal one (pixels).
  static constexpr int Size = 17;

private:
  static void Publish(TPublisher<TControlScrollBar>& P);
  friend class TScrollingWinControl;
  // The client extent the bar scrolls over (width for horizontal).
  int ControlSize() const;
  void ScrollMessage(int Code, int Pos);

  TScrollingWinControl* FControl = nullptr;
  TScrollBarKind FKind = sbHorizontal;
  int FRange = 0;
  int FPosition = 0;
  int FIncrement = 8;
  bool FVisible = true;
  bool FTracking = false;
};

// A control whose children scroll: scroll bars appear when the range exceeds the client area;
// WM_HSCROLL / WM_VSCROLL (SB_* codes) move them. With AutoScroll the ranges follow the
// children's extents.
class TScrollingWinControl : public TWinControl {
  RYX_CLASS(TScrollingWinControl, TWinControl)
public:
  explicit TScrollingWinControl(TComponent* AOwner);
  ~TScrollingWinControl() override;

  TControlScrollBar* HorzScrollBar() const { return FHorzScrollBar.get(); }
  TControlScrollBar* VertScrollBar() const { return FVertScrollBar.get(); }
  void SetHorzScrollBar(TControlScrollBar* Value) { FHorzScrollBar->Assign(Value); }
  void SetVertScrollBar(TControlScrollBar* Value) { FVertScrollBar->Assign(Value); }
  bool AutoScroll() const { return FAutoScroll; }
  void SetAutoScroll(bool Value);
  // Scrolls so that AControl is wholly in view where possible.
  void ScrollInView(TControl* AControl);
  TRect ClientRect() const override;
  // Shows, hides and sets the Qt scroll bars from the model.
  void UpdateScrollBars();

protected:
  void AlignControls(TControl* AControl, TRect& Rect) override;
  void WidgetCreated() override;
  void WidgetDestroying() override;
  void BoundsChanged(bool Moved, bool Sized) override;
  // The corner where both scroll bars meet, in the button face.
  void PaintNonClient(TDeviceContext& Dc) override;

private:
  static void Messages(TMessageMap<TScrollingWinControl>& M);
  void WMHScroll(TMessage& Message);
  void WMVScroll(TMessage& Message);
  void CalcAutoRange();
  // The ranges after one unaligned child changed: they grow to take it in, or are calculated
  // anew when it was the child that reached furthest.
  void ExtendAutoRange(TControl* AControl);

  std::unique_ptr<TControlScrollBar> FHorzScrollBar;
  std::unique_ptr<TControlScrollBar> FVertScrollBar;
  bool FAutoScroll = true;
  // The children that reach furthest right and down (compared by address only, never used).
  const TControl* FRightmost = nullptr;
  const TControl* FBottommost = nullptr;
  bool FUpdatingScrollBars = false;
  QScrollBar* FQtHorz = nullptr;
  QScrollBar* FQtVert = nullptr;
};

class TScrollBox : public TScrollingWinControl {
  RYX_CLASS(TScrollBox, TScrollingWinControl)
public:
  explicit TScrollBox(TComponent* AOwner);

  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  // Two pixels of sunken edge with bsSingle.
  int BorderInset() const override { return FBorderStyle == bsSingle ? 2 : 0; }

  static void Publish(TPublisher<TScrollBox>& P);

protected:
  void PaintNonClient(TDeviceContext& Dc) override;

private:
  TBorderStyle FBorderStyle = bsSingle;
};

RYX_ENUM(TCloseAction, caNone, caHide, caFree, caMinimize)
RYX_ENUM(TFormStyle, fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop)
RYX_ENUM(TWindowState, wsNormal, wsMinimized, wsMaximized)
RYX_ENUM(TBorderIcon, biSystemMenu, biMinimize, biMaximize, biHelp)
using TBorderIcons = TSet<TBorderIcon>;
RYX_ENUM(TPosition, poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter,
         poDesktopCenter, poMainFormCenter, poOwnerFormCenter)

using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;
constexpr TModalResult mrAll = 8;

using TCloseEvent = TEvent<TObject*, TCloseAction&>; // Sender, var Action
using TCloseQueryEvent = TEvent<TObject*, bool&>;    // Sender, var CanClose

class TCustomForm : public TScrollingWinControl {
  RYX_CLASS(TCustomForm, TScrollingWinControl)
public:
  explicit TCustomForm(TComponent* AOwner);
  ~TCustomForm() override;

  // Makes a form of class T owned by Owner, reads FormText (a form file's text, optional) into
  // it and fires OnCreate: the way forms with a designed layout are made.
  template <class T> static T* CreateForm(TComponent* Owner, const QString& FormText = {});
  // Reads a form file's text into Form (its class name in the text is not checked).
  static void ReadFormText(TCustomForm* Form, const QString& FormText);
  // Fires OnCreate (CreateForm calls it once the form is read); not for forms being designed.
  void DoCreate();

  // Shows the window (Visible := true, brought to front). A form being designed is not shown.
  void Show();
  // Keeps this window above Form's and lets it take input while Form runs modally (a window
  // shown from a modal one, such as a progress window with its own Cancel button); null lets go.
  void SetPopupParent(TCustomForm* Form);
  // Shows the form modally through UiServices() and answers its ModalResult. Raises
  // EInvalidOperation "Cannot make a visible window modal" when it is already showing.
  virtual TModalResult ShowModal();
  // Closes: a modal form gets ModalResult mrCancel; otherwise OnCloseQuery may refuse, then
  // OnClose chooses the action (caHide by default): hide, minimise or Release.
  void Close();
  // The end of a modal run: asks CloseQuery and OnClose (caHide by default); caNone keeps the
  // form open (ModalResult back to mrNone) and answers false. UiServices implementations call it
  // once ModalResult is set.
  bool CloseModal();
  // Asks OnCloseQuery (true when no handler).
  virtual bool CloseQuery();
  // Frees the form once the posted CM_RELEASE arrives (safe from the form's own handlers).
  void Release();
  bool Modal() const { return FModal; }

  TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult Value) { FModalResult = Value; }
  TFormStyle FormStyle() const { return FFormStyle; }
  void SetFormStyle(TFormStyle Value);
  TWindowState WindowState() const { return FWindowState; }
  void SetWindowState(TWindowState Value);
  TFormBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TFormBorderStyle Value);
  // The buttons of the window's title bar: without biSystemMenu none at all (no close button
  // either); biMinimize and biMaximize only on sizeable and single borders, biHelp only without
  // them.
  TBorderIcons BorderIcons() const { return FBorderIcons; }
  void SetBorderIcons(TBorderIcons Value);
  TPosition Position() const { return FPosition; }
  void SetPosition(TPosition Value) { FPosition = Value; }
  bool KeyPreview() const { return FKeyPreview; }
  void SetKeyPreview(bool Value) { FKeyPreview = Value; }
  int PixelsPerInch() const { return FPixelsPerInch; }
  void SetPixelsPerInch(int Value) { FPixelsPerInch = Value; }
  bool Scaled() const { return FScaled; }
  void SetScaled(bool Value) { FScaled = Value; }
  // The client size as the form file stores it: inside the border, whether or not scroll bars
  // show (they come and go with the controls, which are read after the size).
  int StoredClientWidth() const { return TWinControl::ClientRect().Width(); }
  int StoredClientHeight() const { return TWinControl::ClientRect().Height(); }
  void SetStoredClientWidth(int Value) {
    SetWidth(Width() - StoredClientWidth() + CheckedExtent("ClientWidth", Value));
  }
  void SetStoredClientHeight(int Value) {
    SetHeight(Height() - StoredClientHeight() + CheckedExtent("ClientHeight", Value));
  }
  bool Active() const;
  TWinControl* ActiveControl() const { return FActiveControl.Get(); }
  void SetActiveControl(TWinControl* Control);
  IDesignerHook* Designer() const { return FDesigner; }
  void SetDesigner(IDesignerHook* Value) { FDesigner = Value; }
  // Places the form by its Position (the screen's centre for poScreenCenter...).
  void ApplyPosition();

  bool Showing() const override;

  // A form shown inside another window (a designer's surface paints the form being designed):
  // the placement answers where the form's client area begins on the screen (px). The form's
  // controls then have their screen coordinates there, and drags find them there.
  using TScreenPlacement = std::function<TPoint()>;
  void SetScreenPlacement(TScreenPlacement Value) { FScreenPlacement = std::move(Value); }
  bool HasScreenPlacement() const { return static_cast<bool>(FScreenPlacement); }
  TPoint ClientOrigin() const override;

  TNotifyEvent OnCreate;
  // Fired once when the form is freed, whichever way (Free, Release, Close with caFree, its
  // owner's teardown, TComponentPtr), while it still holds its controls; an exception from it is
  // reported and the form is freed all the same. Not fired for a form being designed.
  TNotifyEvent OnDestroy;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TNotifyEvent OnPaint;

  void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) override;
  void Loaded() override;

protected:
  QWidget* CreateWidget(QWidget* ParentWidget) override;
  void WidgetCreated() override;
  void PaintWindow(TDeviceContext& Dc) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Destroying() override;
  virtual void DoShow() { OnShow(this); }
  virtual void DoHide() { OnHide(this); }
  virtual void DoClose(TCloseAction& Action) { OnClose(this, Action); }

private:
  friend class TWinControl;
  friend class TControlWidget;
  static void Messages(TMessageMap<TCustomForm>& M);
  void CMVisibleChanged(TMessage& Message);
  void CMTextChanged(TMessage& Message);
  void CMRelease(TMessage& Message);
  void CMDialogKey(TMessage& Message);
  void ApplyWindowFlags();
  void ShowPending();

  TModalResult FModalResult = mrNone;
  TFormStyle FFormStyle = fsNormal;
  TWindowState FWindowState = wsNormal;
  TFormBorderStyle FBorderStyle = bsSizeable;
  TBorderIcons FBorderIcons{biSystemMenu, biMinimize, biMaximize};
  TPosition FPosition = poDesigned;
  bool FKeyPreview = false;
  int FPixelsPerInch = 96;
  bool FScaled = true;
  bool FModal = false;
  bool FCreated = false;
  // Visible was set while the form was being read: it shows once loaded (after OnCreate when
  // CreateForm reads it).
  bool FShowPending = false;
  bool FReadByCreateForm = false;
  TComponentRef<TWinControl> FActiveControl;
  TScreenPlacement FScreenPlacement;
  IDesignerHook* FDesigner = nullptr;
};

class TForm : public TCustomForm {
  RYX_CLASS(TForm, TCustomForm)
public:
  explicit TForm(TComponent* AOwner) : TCustomForm(AOwner) {}
  static void Publish(TPublisher<TForm>& P);
};

// The screen: its size and resolution (overridable in tests), the forms that exist, the active
// form and the last known mouse position.
class TScreen {
public:
  TScreen();
  // Pixels per inch of the screen (the graphics layer's screen resolution).
  int PixelsPerInch() const;
  void SetPixelsPerInch(int Value);
  // Pixels; from the primary Qt screen when one exists (1024 x 768 otherwise) unless set.
  int Width() const;
  int Height() const;
  void SetSize(int Width, int Height);
  // The list of forms is guarded: reports build their forms on worker threads too.
  int FormCount() const;
  TCustomForm* Forms(int Index) const;
  TCustomForm* ActiveForm() const { return FActiveForm; }
  TWinControl* ActiveControl() const;
  TCursor Cursor() const { return FCursor; }
  // Sets the application-wide override cursor (crDefault restores).
  void SetCursor(TCursor Value);
  // The last mouse position a control saw (screen coordinates).
  TPoint CursorPos() const { return FCursorPos; }
  void SetCursorPos(TPoint Value) { FCursorPos = Value; }

private:
  friend class TCustomForm;
  void AddForm(TCustomForm* Form);
  void RemoveForm(TCustomForm* Form);
  void SetActiveForm(TCustomForm* Form) { FActiveForm = Form; }

  mutable std::mutex FFormsMutex;
  std::vector<TCustomForm*> FForms;
  TCustomForm* FActiveForm = nullptr;
  int FWidth = 0;
  int FHeight = 0;
  TCursor FCursor = crDefault;
  TPoint FCursorPos;
};

TScreen* Screen();

// Message box buttons and icons (flags of MessageBox) and its answers.
constexpr int MB_OK = 0x0000;
constexpr int MB_OKCANCEL = 0x0001;
constexpr int MB_ABORTRETRYIGNORE = 0x0002;
constexpr int MB_YESNOCANCEL = 0x0003;
constexpr int MB_YESNO = 0x0004;
constexpr int MB_RETRYCANCEL = 0x0005;
constexpr int MB_TYPEMASK = 0x000F;
constexpr int MB_ICONHAND = 0x0010;
constexpr int MB_ICONERROR = 0x0010;
constexpr int MB_ICONSTOP = 0x0010;
constexpr int MB_ICONQUESTION = 0x0020;
constexpr int MB_ICONEXCLAMATION = 0x0030;
constexpr int MB_ICONWARNING = 0x0030;
constexpr int MB_ICONASTERISK = 0x0040;
constexpr int MB_ICONINFORMATION = 0x0040;
constexpr int MB_ICONMASK = 0x00F0;
constexpr int MB_DEFBUTTON1 = 0x0000;
constexpr int MB_DEFBUTTON2 = 0x0100;
constexpr int MB_DEFBUTTON3 = 0x0200;
constexpr int MB_APPLMODAL = 0x0000;
constexpr int MB_SYSTEMMODAL = 0x1000;
constexpr int MB_TASKMODAL = 0x2000;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// The forms-level face of the application object (platform::Application() keeps the message
// queue, the title and the OnException event; this adds what needs windows).
//
// Exceptions reach the user through UiServices().ShowException: the first use of the forms
// layer installs a handler as Application()->OnException unless the program set one, so
// Application()->HandleException (called by the message queue and by report code) shows them too.
class TFormApplication {
public:
  TFormApplication();

  TCustomForm* MainForm() const { return FMainForm.Get(); }
  void SetMainForm(TCustomForm* Form) { FMainForm = Form; }
  // The title of the application (Application()->Title()).
  QString Title() const;
  void SetTitle(const QString& Value);
  // Asks through UiServices(); an empty caption stands for the title. Answers IDOK, IDCANCEL,
  // IDYES, IDNO... as the flags' buttons allow.
  int MessageBox(const QString& Text, const QString& Caption = {}, int Flags = MB_OK);
  // A message box with the title as caption and an OK button.
  void ShowMessage(const QString& Text);
  // EAbort is silent; otherwise the application's OnException, or ShowException.
  void HandleException(const std::exception& E);
  // Shows the exception's message through UiServices().ShowException.
  void ShowException(const std::exception& E);
  // Delivers posted messages and runs Qt's event loop once.
  void ProcessMessages();
  // Makes a form of class T owned by the application object (the first one becomes MainForm).
  template <class T> T* CreateForm(const QString& FormText = {});
  // Shows the main form and pumps events until Terminate or until the main form closes.
  void Run();
  void Terminate();
  bool Terminated() const;

private:
  TComponentRef<TCustomForm> FMainForm;
};

TFormApplication* FormApplication();

// ShowMessage(Text): FormApplication()->ShowMessage.
void ShowMessage(const QString& Text);

template <class T> T* TCustomForm::CreateForm(TComponent* Owner, const QString& FormText) {
  T* form = TComponent::Create<T>(Owner);
  if (!FormText.isEmpty()) {
    try {
      ReadFormText(form, FormText);
    } catch (...) {
      TComponentDeleter{}(form);
      throw;
    }
  }
  form->DoCreate();
  return form;
}

template <class T> T* TFormApplication::CreateForm(const QString& FormText) {
  T* form = TCustomForm::CreateForm<T>(Application(), FormText);
  if (!FMainForm.Get()) FMainForm = form;
  return form;
}

} // namespace platform
