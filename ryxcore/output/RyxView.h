// TRyxViewer: the report viewer window. One preview control, or two side by side, under a tool
// bar with navigation, zoom, a progress meter and an abort button, and menus to open, save,
// export, print and navigate page files.
//
// A report shown on the screen is fed to the viewer while its page file is still being
// recorded (SetRyxFile, Generating); the viewer then shows the progress and offers to stop the
// generation through OnAbort, which the report engine sets. RyxFileView shows a stored page file
// in a modal viewer. The viewer is also the output driver's viewer (TRyxOutputViewer): the unit
// installs a factory so that a driver whose destination is the preview opens one.
//
// Ownership of page files: a preview owns the file it shows unless the file is still recorded
// (the driver owns it until the end of the document, then hands it over with TakeRyxFile) or is
// shown by the other preview as well (one of the two owns it, the other only shows it).
// Geometry in pixels at 96 pixels per inch.
#pragma once

#include "ryxcore/output/RyxOut.h"
#include "ryxcore/output/RyxZoom.h"

#include "platform/forms/Forms.h"

#include <memory>
#include <optional>

namespace platform {
class TComboBox;
class TLabel;
class TMainMenu;
class TMenuItem;
class TOpenDialog;
class TPanel;
class TPrinterSetupDialog;
class TSaveDialog;
class TSpeedButton;
} // namespace platform

namespace ryx {

class TRyxMeter;
class TRyxPreview;
class TRyxPrinterSetup;
class TRyxRyxFile;

RYX_ENUM(TRyxViewerModes, vmGenerating, vmPrinting)
using TRyxViewerMode = platform::TSet<TRyxViewerModes>;

class TRyxViewer;
// Called at the end of every viewer's creation, so that the application can adjust it.
using TRyxViewEvent = void (*)(TRyxViewer* Viewer);

// A viewer variable for applications; the library never sets it.
extern TRyxViewer* RyxViewer;
// The folder both file dialogs start in; empty by default.
extern QString RyxViewerDir;
// None by default.
extern TRyxViewEvent RyxViewEvent;

class TRyxViewer : public platform::TForm, public TRyxOutputViewer {
  RYX_CLASS(TRyxViewer, platform::TForm)
public:
  explicit TRyxViewer(platform::TComponent* AOwner);
  ~TRyxViewer() override;

  // ----- called by the report engine and the output driver -----------------------------------

  // A page file being recorded: the current preview shows it (its recorder still owns it), the
  // meter starts at 0 and the viewer is generating.
  void SetRyxFile(TRyxRyxFile* File) override;
  // The end of the recording: the preview showing File takes it over (freed here when no
  // preview shows it any more).
  void TakeRyxFile(std::unique_ptr<TRyxRyxFile> File) override;
  void SetGenerating(bool G) override;
  bool Generating() const { return FGenerating; }
  platform::TComponent* ViewerComponent() override { return this; }
  void Show() override { TForm::Show(); }
  // Selects zoom item Zoom (a TRyxZoom) and applies it as if chosen.
  void SetZoom(int Zoom);
  // Meter, page label and caption; ends the generating state when the meter shows 100.
  void UpdatePage();
  // UpdatePage as an event handler (the report's status updates).
  void UpdateStatus(platform::TObject* Sender);
  // The current preview's file's progress in percent, 0 without a file.
  double GetLoadPercent() const;
  // Enables the file commands only while idle; the tool bar is disabled while printing.
  void UpdateControls();
  // Makes P the current preview (framed) and shows its zoom choice.
  void SelectPreview(TRyxPreview* P);
  TRyxPreview* CurrentPreview() const { return FCurrentPreview; }
  TRyxViewerMode ViewerMode() const { return FViewerMode; }
  bool ShowFirst() const { return FShowFirst; }
  bool MouseIsDown() const { return FMouseIsDown; }

  // Called to stop the generation (by Stop, or by closing the viewer while generating).
  platform::TNotifyEvent OnAbort;

  // ----- the form --------------------------------------------------------------------------

  platform::TPanel* ToolBar = nullptr;
  platform::TSpeedButton* btnOpen = nullptr;
  platform::TSpeedButton* btnSave = nullptr;
  platform::TSpeedButton* sendprinter = nullptr;
  platform::TSpeedButton* btnClose = nullptr;
  platform::TComboBox* ZoomValues = nullptr;
  platform::TSpeedButton* firstpage = nullptr;
  platform::TSpeedButton* PreviousPage = nullptr;
  platform::TLabel* PageNum = nullptr;
  platform::TSpeedButton* NextPage = nullptr;
  platform::TSpeedButton* LastPage = nullptr;
  TRyxMeter* LoadMeter = nullptr;
  platform::TSpeedButton* Stop = nullptr;
  TRyxPreview* LeftPreview = nullptr;
  TRyxPreview* RightPreview = nullptr;
  platform::TPanel* Divider = nullptr;
  platform::TPanel* CursorPosition = nullptr;
  platform::TMainMenu* MainMenu1 = nullptr;
  platform::TMenuItem* File1 = nullptr;
  platform::TMenuItem* Open1 = nullptr;
  platform::TMenuItem* Close1 = nullptr;
  platform::TMenuItem* N1 = nullptr;
  platform::TMenuItem* Save1 = nullptr;
  platform::TMenuItem* N2 = nullptr;
  platform::TMenuItem* PrintSetup1 = nullptr;
  platform::TMenuItem* Print1 = nullptr;
  platform::TMenuItem* N3 = nullptr;
  platform::TMenuItem* mitemExit = nullptr;
  platform::TMenuItem* Options1 = nullptr;
  platform::TMenuItem* Synchronized = nullptr;
  platform::TMenuItem* ViewToolbar = nullptr;
  platform::TMenuItem* TwoPages = nullptr;
  platform::TMenuItem* Navigate1 = nullptr;
  platform::TMenuItem* Next1 = nullptr;
  platform::TMenuItem* Back1 = nullptr;
  platform::TMenuItem* FirstPage1 = nullptr;
  platform::TMenuItem* LastPage1 = nullptr;
  platform::TMenuItem* GotoPage1 = nullptr;
  platform::TMenuItem* Help1 = nullptr;
  platform::TMenuItem* KeyboardHelp1 = nullptr;
  platform::TOpenDialog* OpenFileDialog = nullptr;
  platform::TSaveDialog* SaveFileDialog = nullptr;
  platform::TPrinterSetupDialog* PrinterSetup = nullptr;

  // ----- commands --------------------------------------------------------------------------

  void FormKeyDown(platform::TObject* Sender, std::uint16_t& Key, platform::TShiftState Shift);
  void firstpageClick(platform::TObject* Sender);
  void PreviousPageClick(platform::TObject* Sender);
  void NextPageClick(platform::TObject* Sender);
  void LastPageClick(platform::TObject* Sender);
  void GotoPage1Click(platform::TObject* Sender);
  void ZoomValuesChange(platform::TObject* Sender);
  void SynchronizedClick(platform::TObject* Sender);
  void TwoPagesClick(platform::TObject* Sender);
  void ViewToolbarClick(platform::TObject* Sender);
  void Open1Click(platform::TObject* Sender);
  void Close1Click(platform::TObject* Sender);
  void Save1Click(platform::TObject* Sender);
  void SaveFileDialogTypeChange(platform::TObject* Sender);
  void sendprinterClick(platform::TObject* Sender);
  // The print command without the dialog: every page under the file's settings.
  void PrintWithoutAsking();
  void PrintSetup1Click(platform::TObject* Sender);
  void StopClick(platform::TObject* Sender);
  void KeyboardHelp1Click(platform::TObject* Sender);
  void ExitClick(platform::TObject* Sender);
  void DividerMouseDown(platform::TObject* Sender, platform::TMouseButton Button,
                        platform::TShiftState Shift, int X, int Y);
  void DividerMouseMove(platform::TObject* Sender, platform::TShiftState Shift, int X, int Y);
  void DividerMouseUp(platform::TObject* Sender, platform::TMouseButton Button,
                      platform::TShiftState Shift, int X, int Y);

  // The text of the keyboard help.
  static QString KeyboardHelpText();

protected:
  void DoClose(platform::TCloseAction& Action) override;
  // CM_ACTIVATE (posted when a print run ends): the viewer, still shown, takes the keyboard.
  void WndProc(platform::TMessage& Message) override;

private:
  void BuildForm();
  void BuildMenu();
  void SetTexts();
  TRyxPreview* OtherPreview(const TRyxPreview* P) const;
  // Both previews show the same file.
  bool SharedFile() const;
  // P stops showing its file: a file the other preview shows as well passes to it, any other
  // file P owns is freed.
  void LetGoOfFile(TRyxPreview* P);
  // The print run of the current preview with a status window; Ignore: the current settings
  // win over the file's page settings.
  // Copies and Collate: the print dialog's choice (else the settings' own).
  void PrintPages(bool Ignore, int StartPage, int EndPage, std::optional<int> Copies = {},
                  std::optional<bool> Collate = {});
  void CallAbort();
  void PreviewClick(platform::TObject* Sender);
  void PreviewScroll(platform::TObject* Sender);
  void ToolBarDblClick(platform::TObject* Sender);
  void ToolBarMouseDown(platform::TObject* Sender, platform::TMouseButton Button,
                        platform::TShiftState Shift, int X, int Y);
  void sendprinterMouseDown(platform::TObject* Sender, platform::TMouseButton Button,
                            platform::TShiftState Shift, int X, int Y);
  void FormDestroy(platform::TObject* Sender);

  TRyxPreview* FCurrentPreview = nullptr;
  bool FMouseIsDown = false;
  bool FShowFirst = true;
  bool FGenerating = false;
  // The user closed the viewer while it printed: it closes when the print run has ended.
  bool FClosePending = false;
  TRyxViewerMode FViewerMode;
  // UpdatePage last saw a file in the current preview.
  bool FFileShown = false;
  // The settings chosen in Printer Setup, every one flagged; null until the user chose some.
  std::unique_ptr<TRyxPrinterSetup> FPrinterChoice;
};

// Shows the page file FileName in a maximised modal viewer without owner and frees it; errors
// of loading pass on after the viewer is freed.
void RyxFileView(const QString& FileName);

// Makes the viewer's components known to form files: the preview control, the progress meter
// and the viewer window (with the standard controls).
void RegisterRyxViewClasses();

} // namespace ryx
