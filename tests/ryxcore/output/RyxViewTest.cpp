// Tests of the viewer window, driven by key and mouse events on its offscreen widgets with the
// dialogs answered from a script: geometry and texts, opening, paging by buttons and keys, going
// to a page, every zoom, the two-page view and its divider, saving and exporting, printing with
// and without the dialog, stopping and closing while a report generates, and RyxFileView.
// Screenshots of the viewer and its dialogs are written next to the test program.
#include "ryxcore/output/RyxView.h"

#include "tests/ryxcore/output/ScriptedPrinterFixture.h"
#include "tests/ryxcore/output/ViewerSupport.h"

#include "ryxcore/output/RyxDest.h"
#include "ryxcore/output/RyxFileFiler.h"
#include "ryxcore/output/RyxGoto.h"
#include "ryxcore/output/RyxMeter.h"
#include "ryxcore/output/RyxOut.h"
#include "ryxcore/output/RyxPrev.h"
#include "ryxcore/output/RyxStr.h"
#include "ryxcore/output/RyxXport.h"

#include "platform/forms/Buttons.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Edits.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/ListCtrls.h"
#include "platform/forms/Menus.h"
#include "platform/forms/StdCtrls.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/Streams.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <sys/stat.h>

namespace ryx {
namespace {

using viewer_test::MakeFile;
using viewer_test::Pump;

// An export filter that notes what it was asked to do.
class TNotingFilter : public TRyxExportFilter {
  RYX_CLASS(TNotingFilter, TRyxExportFilter)
public:
  TNotingFilter() = default;
  // Each call adds one line with the name it was given, the page it was given and only whether the
  // stream held any bytes ("some" or "no"), for example "/somewhere/Report Out.TXT page 5, some
  // bytes", so a test can compare all calls against one string list.
  void GenerateToFile(platform::TStream& RyxFileStream, const QString& FileName,
                      int CurrentPage) override {
    Calls << QStringLiteral("%1 page %2, %3 bytes")
                 .arg(FileName)
                 .arg(CurrentPage)
                 .arg(RyxFileStream.Size() > 0 ? "some" : "no");
  }
  // One entry per GenerateToFile call, in call order; an empty list shows the filter was never
  // chosen.
  QStringList Calls;
};

// Each test starts with one scripted printer installed, a fresh temporary folder holding a 12-page
// file described as "Monthly Sales", and a viewer with no owner that the fixture frees itself.
class RyxViewerTest : public testing::ScriptedPrinterTest {
protected:
  void SetUp() override {
    Install({Office()});
    // Stops the test before the sample file is written into a folder that could not be made.
    ASSERT_TRUE(FDir.isValid());
    viewer_test::TFileOptions o;
    o.Pages = 12;
    o.Description = QStringLiteral("Monthly Sales");
    FPath = viewer_test::SaveFile(*MakeFile(o), FDir.path(), QStringLiteral("sales.ryx"));
    // With no owner, FViewer is the only thing that frees the viewer, unless a test releases it.
    FViewer.reset(platform::TComponent::Create<TRyxViewer>(nullptr));
  }
  // The viewer is freed first and its pending events are pumped, so nothing of it is left when the
  // base fixture tears down its printers.
  void TearDown() override {
    FViewer.reset();
    Pump();
    ScriptedPrinterTest::TearDown();
  }

  TRyxViewer& V() { return *FViewer; }
  // Left dereferences LeftPreview, which starts out as the current preview.
  TRyxPreview& Left() { return *V().LeftPreview; }

  // Opens the sample file through the Open command and shows the viewer.
  void OpenSample(viewer_test::TScriptedUi& Ui) {
    // The answer must be queued before the click, because the Open dialog runs inside Click; it
    // checks that the dialog is an Open dialog with the Ryx filter, then picks FPath and accepts.
    Ui->ExpectFileDialog([this](platform::TFileDialogRequest& r) {
      EXPECT_FALSE(r.Save);
      EXPECT_EQ(r.Filter, QStringLiteral("Ryx File (*.ryx)|*.ryx|All Files (*.*)|*.*"));
      EXPECT_EQ(r.DefaultExt, QStringLiteral("Ryx"));
      r.FileName = FPath;
      return true;
    });
    // Loading comes before Show, and the pump lets layout and painting finish before the test
    // reads any geometry.
    V().btnOpen->Click();
    V().Show();
    Pump();
  }

  // Clicks a tool-bar control with the mouse.
  void ClickToolBar(platform::TControl* Control, Qt::MouseButton Button = Qt::LeftButton) {
    // The click goes to the tool bar widget at 5,5 inside the control's bounds, so the control's
    // Left and Top are taken as tool bar coordinates; a right click reaches controls that treat it
    // differently, such as sendprinter.
    QTest::mouseClick(V().ToolBar->Handle(), Button, {},
                      QPoint(Control->Left() + 5, Control->Top() + 5));
    Pump();
  }

  // The same click for a viewer the fixture does not hold, such as one opened by a TRyxOutput.
  static void ClickToolBarOf(TRyxViewer& Viewer, platform::TControl* Control) {
    QTest::mouseClick(Viewer.ToolBar->Handle(), Qt::LeftButton, {},
                      QPoint(Control->Left() + 5, Control->Top() + 5));
    Pump();
  }

  void Key(int QtKey, Qt::KeyboardModifiers Modifiers = {}) {
    // Keys go to the left preview's widget, so they act on it while it is the current preview.
    QTest::keyClick(Left().Handle(), Qt::Key(QtKey), Modifiers);
    Pump();
  }

  // A point of the tool bar where no control lies (the viewer made wide enough for one).
  QPoint FreeToolBarPoint() {
    // Widening comes first so that a point 20 px past Stop's right edge, for example x = 445 for a
    // Stop at Left 400 and 25 wide, still falls on the tool bar.
    if (V().Width() < 800) V().SetWidth(800);
    return QPoint(V().Stop->Left() + V().Stop->Width() + 20, V().ToolBar->Height() / 2);
  }

  // The texts printed on the pages of Job, in order.
  static QStringList PrintedTexts(const platform::TRecordedJob& Job) {
    // Pages are walked in job order and draw records in draw order, keeping only non-empty texts,
    // so a job printing pages 2 and 3 twice, uncollated, yields "Page 2", "Page 2", "Page 3",
    // "Page 3".
    QStringList texts;
    for (const platform::TRecordedPage& page : Job.Pages)
      for (const platform::TDcRecord& r : page.DC->DrawRecords())
        if (!r.Text.isEmpty()) texts << r.Text;
    return texts;
  }

  QImage Screenshot() {
    // Pumping first lets pending paints reach the widget before it is grabbed.
    Pump();
    return V().Handle()->grab().toImage();
  }

  // The folder and everything written in it go away with the fixture; FPath may be pointed at
  // another file in it before OpenSample.
  QTemporaryDir FDir;
  QString FPath;
  platform::TComponentPtr<TRyxViewer> FViewer;
};

TEST_F(RyxViewerTest, TakesItsPlaceOnTheScreenAndItsTexts) {
  // With this screen the expected bounds are 5 % of 1080 (54) and of 1920 (96), 90 % of 1080
  // (972), and three quarters of 972 (729).
  platform::Screen()->SetSize(1920, 1080);
  int adjusted = 0;
  // The hook runs while the viewer is created; raising Tag counts the runs, and clearing the hook
  // right after keeps it off every later viewer.
  RyxViewEvent = [](TRyxViewer* Viewer) { Viewer->SetTag(Viewer->Tag() + 1); };
  platform::TComponentPtr<TRyxViewer> v(platform::TComponent::Create<TRyxViewer>(nullptr));
  RyxViewEvent = nullptr;
  adjusted = v->Tag();
  EXPECT_EQ(adjusted, 1);
  EXPECT_EQ(v->Top(), 54);
  EXPECT_EQ(v->Left(), 96);
  EXPECT_EQ(v->Height(), 972);
  EXPECT_EQ(v->Width(), 729);
  EXPECT_EQ(v->Caption(), QStringLiteral("Ryx Viewer"));
  // No file, no page.
  EXPECT_EQ(v->PageNum->Caption(), QStringLiteral("Page: 0/0"));
  // Each entry pairs the text read from the new viewer with the text it must have.
  const struct {
    QString Seen;
    const char* Text;
  } texts[] = {
      {v->File1->Caption(), "&File"},
      {v->Options1->Caption(), "&Options"},
      {v->Navigate1->Caption(), "&Navigate"},
      {v->Open1->Caption(), "&Open"},
      {v->Close1->Caption(), "&Close"},
      {v->Save1->Caption(), "&Save"},
      {v->PrintSetup1->Caption(), "Printer Setup"},
      {v->Print1->Caption(), "Print"},
      {v->mitemExit->Caption(), "&Exit"},
      {v->Synchronized->Caption(), "&Synchronize"},
      {v->ViewToolbar->Caption(), "&Toolbar"},
      {v->TwoPages->Caption(), "Two Pa&ge"},
      {v->NextPage->Hint(), "Next Page"},
      {v->Next1->Caption(), "Next Page"},
      {v->PreviousPage->Hint(), "Previous Page"},
      {v->Back1->Caption(), "Previous Page"},
      {v->firstpage->Hint(), "First Page"},
      {v->FirstPage1->Caption(), "First Page"},
      {v->LastPage->Hint(), "Last Page"},
      {v->LastPage1->Caption(), "Last Page"},
      {v->GotoPage1->Caption(), "Jump To Page"},
      {v->btnClose->Caption(), "&Close"},
      {v->btnClose->Hint(), "Close the Preview Window"},
      {v->sendprinter->Hint(), "Send To Printer, Right-Click to skip prompt"},
      {v->Stop->Hint(), "Abort Report"},
      {v->ZoomValues->Hint(), "Double Click Toolbar for Zoom Toggle between Page/100%"},
      {v->PageNum->Hint(), "Double Click for Jump to specific page"},
      {v->btnOpen->Hint(), "Open Report"},
      {v->btnSave->Hint(), "Save Report"},
      {v->Help1->Caption(), "Help"},
      {v->KeyboardHelp1->Caption(), "Keyboard Help"},
  };
  for (const auto& t : texts)
    EXPECT_EQ(t.Seen, QString::fromLatin1(t.Text));
  // Ten zoom choices; entry 7 is "Page Width", and the list starts on the 100 % choice.
  EXPECT_EQ(v->ZoomValues->Items()->Count(), 10);
  EXPECT_EQ(v->ZoomValues->Items()->Get(7), QStringLiteral("Page Width"));
  EXPECT_EQ(v->ZoomValues->ItemIndex(), int(rz100));
  EXPECT_FALSE(v->Stop->Enabled());
  EXPECT_TRUE(v->ViewToolbar->Checked());
  EXPECT_FALSE(v->RightPreview->Visible());
  EXPECT_EQ(v->CurrentPreview(), v->LeftPreview);
  // A scroll step of 24, the amount one arrow key moves in the next test.
  EXPECT_EQ(v->LeftPreview->HorzScrollBar()->Increment(), 24);
}

TEST_F(RyxViewerTest, OpensAFileAndPagesByButtonsAndKeys) {
  viewer_test::TScriptedUi ui;
  OpenSample(ui);
  // Once the file is open, the viewer's caption becomes the file's description.
  EXPECT_EQ(V().Caption(), QStringLiteral("Monthly Sales"));
  EXPECT_EQ(V().PageNum->Caption(), QStringLiteral("Page: 1/12"));
  EXPECT_EQ(V().LoadMeter->Progress(), 100);

  const struct {
    platform::TControl* Button;
    int Page;
  } clicks[] = {{V().NextPage, 2},  {V().NextPage, 3},  {V().PreviousPage, 2},
                {V().LastPage, 12}, {V().NextPage, 12}, {V().firstpage, 1}};
  for (const auto& c : clicks) {
    ClickToolBar(c.Button);
    EXPECT_EQ(Left().Page(), c.Page) << c.Button->Name().toStdString();
  }
  EXPECT_EQ(V().PageNum->Caption(), QStringLiteral("Page: 1/12"));

  const struct {
    int QtKey;
    Qt::KeyboardModifiers Modifiers;
    int Page;
  } keys[] = {{Qt::Key_PageDown, {}, 2},
              {Qt::Key_PageDown, {}, 3},
              {Qt::Key_PageUp, {}, 2},
              {Qt::Key_PageDown, Qt::ControlModifier, 12},
              {Qt::Key_PageUp, Qt::ControlModifier, 1}};
  for (const auto& k : keys) {
    Key(k.QtKey, k.Modifiers);
    EXPECT_EQ(Left().Page(), k.Page) << k.QtKey;
  }
  // The menu does the same.
  platform::ClickMenuItem(*V().MainMenu1, QStringLiteral("Navigate|Last Page"));
  EXPECT_EQ(V().PageNum->Caption(), QStringLiteral("Page: 12/12"));
}

TEST_F(RyxViewerTest, ArrowKeysScrollTheCurrentPreview) {
  viewer_test::TScriptedUi ui;
  OpenSample(ui);
  // At 200 % the page is larger than the preview, so both scroll bars have room to move.
  V().SetZoom(rz200);
  platform::TControlScrollBar& v = *Left().VertScrollBar();
  platform::TControlScrollBar& h = *Left().HorzScrollBar();
  // From 0: Down moves one step (24), Control+Down a whole client height more, and Up one step
  // back, leaving exactly ClientHeight.
  Key(Qt::Key_Down);
  EXPECT_EQ(v.Position(), 24);
  Key(Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(v.Position(), 24 + Left().ClientHeight());
  Key(Qt::Key_Up);
  EXPECT_EQ(v.Position(), Left().ClientHeight());
  // Right moves one step, End goes to the right edge, Shift+Home changes nothing, Home returns to
  // 0, and Control+Right moves one client width, capped at the bar's maximum.
  Key(Qt::Key_Right);
  EXPECT_EQ(h.Position(), 24);
  Key(Qt::Key_End);
  EXPECT_EQ(h.Position(), h.MaxPosition()) << "the right edge of the page";
  EXPECT_GT(h.MaxPosition(), 24);
  Key(Qt::Key_Home, Qt::ShiftModifier);
  EXPECT_EQ(h.Position(), h.MaxPosition()) << "Home with a modifier is not handled";
  Key(Qt::Key_Home);
  EXPECT_EQ(h.Position(), 0);
  Key(Qt::Key_Right, Qt::ControlModifier);
  EXPECT_EQ(h.Position(), std::min(Left().ClientWidth(), h.MaxPosition()));
}

TEST_F(RyxViewerTest, GoesToThePageAskedFor) {
  viewer_test::TScriptedUi ui;
  OpenSample(ui);
  const struct {
    const char* Entry;
    int Page;
  } cases[] = {{"5", 5}, {"0", 1}, {"9999", 12}, {"12", 12}, {"3", 3}};
  for (const auto& c : cases) {
    // A fresh answer is queued on every pass, since each double click opens the dialog again.
    ui->ExpectShowModal([&](platform::TCustomForm& Form) {
      auto& d = dynamic_cast<TRyxGotoPage&>(Form);
      EXPECT_EQ(d.Caption(), QStringLiteral("Page Movement"));
      EXPECT_EQ(d.Label1->Caption(), QStringLiteral("GoTo Page:"));
      EXPECT_EQ(d.Button1->Caption(), QStringLiteral("&Go"));
      EXPECT_EQ(d.Button2->Caption(), QStringLiteral("&Cancel"));
      d.PageNum->SetText(QString::fromLatin1(c.Entry));
      return platform::mrOk;
    });
    // A double click on the page label opens the dialog.
    QTest::mouseDClick(V().ToolBar->Handle(), Qt::LeftButton, {},
                       QPoint(V().PageNum->Left() + 10, V().PageNum->Top() + 5));
    Pump();
    EXPECT_EQ(Left().Page(), c.Page) << c.Entry;
  }
  // Cancel and an empty entry move nothing; the empty entry is refused.
  ui->ExpectShowModal(platform::mrCancel);
  V().GotoPage1Click(nullptr);
  ui->ExpectShowModal(platform::mrOk);
  EXPECT_THROW(V().GotoPage1Click(nullptr), platform::EConvertError);
  // Neither the cancelled nor the refused entry moved the viewer off page 3.
  EXPECT_EQ(Left().Page(), 3);
}

TEST_F(RyxViewerTest, EveryZoomChoiceSizesThePageAndItsScrollRange) {
  viewer_test::TScriptedUi ui;
  OpenSample(ui);
  const int ppi = platform::ScreenPixelsPerInch();
  // Choices rz200 through rz10 are the first seven values, in the order of percents, which is why
  // choice indexes that table; later choices compute their zoom and are checked only through the
  // sizes below.
  for (int choice = rz200; choice <= rzPage; ++choice) {
    V().SetZoom(choice);
    const int zoom = Left().Zoom();
    if (choice <= rz10) {
      constexpr int percents[] = {200, 150, 100, 75, 50, 25, 10};
      EXPECT_EQ(zoom, percents[choice]);
    }
    // The page is 8.5 by 11 inches; at 96 pixels per inch and 100 % that is 816 by 1056 pixels,
    // the figures a later test expects.
    const int width = int(platform::Round(8.5 * zoom / 100.0 * ppi));
    const int length = int(platform::Round(11.0 * zoom / 100.0 * ppi));
    EXPECT_EQ(Left().PaintBox()->Width(), width) << choice;
    EXPECT_EQ(Left().HorzScrollBar()->Range(), width) << choice;
    EXPECT_EQ(Left().VertScrollBar()->Range(), length) << choice;
    EXPECT_EQ(Left().RyxZoom(), TRyxZoom(choice));
  }
  V().SetZoom(rzWidth);
  // Page Width makes the zoom the preview width over the page width in percent, less 2: a preview
  // 700 wide at 96 ppi gives 700 × 100 / 816 ≈ 85.8, rounded to 86, so a zoom of 84.
  EXPECT_EQ(Left().Zoom(), int(platform::Round(Left().Width() * 100.0 / (ppi * 8.5))) - 2);
  V().SetZoom(rzHeight);
  // Page Height does the same with the preview height and the 11-inch length.
  EXPECT_EQ(Left().Zoom(), int(platform::Round(Left().Height() * 100.0 / (ppi * 11.0))) - 2);
  // A double click on the tool bar toggles between the whole page and 100 %.
  QTest::mouseDClick(V().ToolBar->Handle(), Qt::LeftButton, {}, FreeToolBarPoint());
  Pump();
  EXPECT_EQ(Left().RyxZoom(), rzPage);
  QTest::mouseDClick(V().ToolBar->Handle(), Qt::LeftButton, {}, FreeToolBarPoint());
  Pump();
  EXPECT_EQ(Left().RyxZoom(), rz100);
  EXPECT_EQ(V().ZoomValues->ItemIndex(), int(rz100));
}

TEST_F(RyxViewerTest, ShowsTwoPagesThatScrollTogetherWhenSynchronized) {
  viewer_test::TScriptedUi ui;
  OpenSample(ui);
  platform::ClickMenuItem(*V().MainMenu1, QStringLiteral("Options|Two Page"));
  EXPECT_TRUE(V().TwoPages->Checked());
  EXPECT_TRUE(V().RightPreview->Visible());
  EXPECT_TRUE(V().Divider->Visible());
  // The right preview shows the left one's file, one page further on, and takes half the window's
  // width.
  EXPECT_EQ(V().RightPreview->RyxFile(), Left().RyxFile()) << "both show the same file";
  EXPECT_EQ(V().RightPreview->Page(), Left().Page() + 1) << "the page after the left one";
  EXPECT_EQ(V().RightPreview->Width(), V().Width() / 2);
  V().RightPreview->SetPage(2);
  // At 200 % both previews can scroll, so a page-down can move the left one.
  V().SetZoom(rz200);

  // Perform delivers the scroll message directly to the left preview, with no key or mouse event
  // needed.
  Left().Perform(platform::WM_VSCROLL, platform::SB_PAGEDOWN);
  EXPECT_EQ(V().RightPreview->VertScrollBar()->Position(), 0) << "not synchronized";
  platform::ClickMenuItem(*V().MainMenu1, QStringLiteral("Options|Synchronize"));
  EXPECT_EQ(V().RightPreview->Zoom(), 200) << "synchronizing takes the current zoom";
  // After synchronizing, one line down on the left leaves both previews at the same position,
  // although only the left one had been paged down before.
  Left().Perform(platform::WM_VSCROLL, platform::SB_LINEDOWN);
  EXPECT_EQ(V().RightPreview->VertScrollBar()->Position(), Left().VertScrollBar()->Position());
  EXPECT_GT(Left().VertScrollBar()->Position(), 0);
  V().SetZoom(rz50);
  EXPECT_EQ(V().RightPreview->Zoom(), 50) << "zoom choices go to both";
  viewer_test::SaveScreenshot(Screenshot(), QStringLiteral("viewer-two-pages"));

  // The divider moves the border between the two.
  const int clientWidth = V().ClientWidth();
  // The X given to the move handler is relative to the divider, so 200 - Divider->Left puts the
  // marker at 200 in the window; -5000 is held at the smallest place, 20.
  V().DividerMouseDown(V().Divider, platform::mbLeft, {}, 2, 10);
  EXPECT_TRUE(V().MouseIsDown());
  EXPECT_TRUE(V().CursorPosition->Visible());
  V().DividerMouseMove(V().Divider, {}, 200 - V().Divider->Left(), 10);
  EXPECT_EQ(V().CursorPosition->Left(), 200);
  V().DividerMouseMove(V().Divider, {}, -5000, 10);
  EXPECT_EQ(V().CursorPosition->Left(), 20);
  V().DividerMouseMove(V().Divider, {}, 300 - V().Divider->Left(), 10);
  // The up event's own X of 0 is not where the border lands: the checks below show the last move,
  // at 300, sets the right preview's left edge.
  V().DividerMouseUp(V().Divider, platform::mbLeft, {}, 0, 10);
  EXPECT_FALSE(V().CursorPosition->Visible());
  EXPECT_EQ(V().RightPreview->Width(), clientWidth - 300);
  EXPECT_EQ(V().RightPreview->Left() + V().RightPreview->Width(), clientWidth);
  EXPECT_EQ(Left().Align(), platform::alClient);

  // Closing the shared file in one leaves it with the other; leaving two-page view selects the
  // left one again.
  V().SelectPreview(V().RightPreview);
  V().Close1Click(nullptr);
  EXPECT_EQ(V().RightPreview->RyxFile(), nullptr);
  ASSERT_NE(Left().RyxFile(), nullptr);
  EXPECT_EQ(Left().RyxFile()->PageCount(), 12);
  EXPECT_TRUE(Left().Filer().OwnsRyxFile());
  // Choosing Two Page again leaves the two-page view.
  platform::ClickMenuItem(*V().MainMenu1, QStringLiteral("Options|Two Page"));
  EXPECT_FALSE(V().RightPreview->Visible());
  EXPECT_EQ(V().CurrentPreview(), &Left());
}

TEST_F(RyxViewerTest, SavesThePageFileAndExportsThroughARegisteredFilter) {
  viewer_test::TScriptedUi ui;
  OpenSample(ui);
  const QString saved = QDir(FDir.path()).filePath(QStringLiteral("copy.txt"));
  // With no export filter, the Save dialog offers only the Ryx type; choosing it while naming
  // copy.txt writes copy.ryx, which is loaded below to check all 12 pages arrived.
  ui->ExpectFileDialog([&](platform::TFileDialogRequest& r) {
    EXPECT_TRUE(r.Save);
    EXPECT_EQ(r.Filter, QStringLiteral("Ryx File (*.ryx)|*.ryx")) << "no filter registered";
    r.FileName = saved;
    r.FilterIndex = 1;
    return true;
  });
  V().btnSave->Click();
  TRyxRyxFile copy;
  copy.LoadFromFile(QDir(FDir.path()).filePath(QStringLiteral("copy.ryx")));
  EXPECT_EQ(copy.PageCount(), 12);

  // Filters appear in the Save dialog after the Ryx entry, in the order they were created, each as
  // its display name and its extension pattern; the pointers free them when the test ends.
  platform::TComponentPtr<TNotingFilter> html(platform::TComponent::Create<TNotingFilter>(nullptr));
  html->SetDisplayName(QStringLiteral("Web Page"));
  html->SetFileExtension(QStringLiteral("*.htm;*.html"));
  platform::TComponentPtr<TNotingFilter> text(platform::TComponent::Create<TNotingFilter>(nullptr));
  text->SetDisplayName(QStringLiteral("Text"));
  text->SetFileExtension(QStringLiteral("*.txt"));
  // The page shown when saving is the page the chosen filter is given.
  Left().SetPage(5);
  QStringList typed;
  ui->ExpectFileDialog([&](platform::TFileDialogRequest& r) {
    EXPECT_EQ(r.Filter, QStringLiteral("Ryx File (*.ryx)|*.ryx|Web Page|*.htm;*.html|Text|*.txt"));
    r.FileName = QStringLiteral("report.ryx");
    // Choosing a type gives the name in the dialog that type's extension.
    for (int index : {2, 3, 1}) {
      V().SaveFileDialog->TypeChanged(index);
      typed << QFileInfo(V().SaveFileDialog->FileName()).fileName();
    }
    // Type 3 is the Text filter; the name is passed on as given, its upper-case .TXT included.
    r.FileName = QStringLiteral("/somewhere/Report Out.TXT");
    r.FilterIndex = 3;
    return true;
  });
  V().Save1Click(nullptr);
  EXPECT_EQ(typed, (QStringList{"report.htm", "report.txt", "report.ryx"}));
  EXPECT_TRUE(html->Calls.isEmpty());
  // Only the chosen filter is called, once, with page 5 and a stream holding the file.
  EXPECT_EQ(text->Calls, QStringList{"/somewhere/Report Out.TXT page 5, some bytes"});
}

// A filter that notes what the temporary folder holds while it reads, and how it is given the
// pages.
class TTempFolderFilter : public TRyxExportFilter {
  // While it runs, GenerateToFile lists everything in the temporary folder, hidden entries too,
  // and, when handed a file stream, records how many names the open file has and its size.
  RYX_CLASS(TTempFolderFilter, TRyxExportFilter)
public:
  TTempFolderFilter() = default;
  void GenerateToFile(platform::TStream& RyxFileStream, const QString&, int) override {
    TempFolder = QDir(platform::TempDirectory())
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    if (auto* file = dynamic_cast<platform::TFileStream*>(&RyxFileStream)) {
      struct stat info {};
      // fstat's st_nlink counts the directory entries of the open file; 0 means it has no name
      // left in any folder.
      if (::fstat(file->Handle(), &info) == 0) CopyLinks = int(info.st_nlink);
      Bytes = RyxFileStream.Size();
    }
  }
  QStringList TempFolder;
  // -1 marks that the stream handed over was not a file stream.
  int CopyLinks = -1; // -1: the copy is not a file
  std::int64_t Bytes = 0;
};

// A page file that spilled into the temporary folder is exported from a copy there too: that
// copy has no name (nothing stays behind however the program ends), like the spill itself.
TEST_F(RyxViewerTest, ExportsALargePageFileFromACopyWithoutAName) {
  QTemporaryDir temp;
  ASSERT_TRUE(temp.isValid());
  // TMPDIR is pointed at a fresh, empty folder for the export; whether it was set, and its value,
  // are kept so it can be put back exactly as it was, unset included.
  const bool hadTemp = qEnvironmentVariableIsSet("TMPDIR");
  const QByteArray savedTemp = qgetenv("TMPDIR");
  qputenv("TMPDIR", QFile::encodeName(temp.path()));
  platform::TComponentPtr<TTempFolderFilter> filter(
      platform::TComponent::Create<TTempFolderFilter>(nullptr));
  filter->SetDisplayName(QStringLiteral("Text"));
  filter->SetFileExtension(QStringLiteral("*.txt"));
  {
    viewer_test::TScriptedUi ui;
    OpenSample(ui);
    // The open file's stream is made to spill to disk before the export, the case this test is
    // about.
    Left().RyxFile()->Stream()->DumpToFile();
    ui->ExpectFileDialog([&](platform::TFileDialogRequest& r) {
      r.FileName = QDir(FDir.path()).filePath(QStringLiteral("out.txt"));
      // Filter index 2 is the one registered filter, Text.
      r.FilterIndex = 2;
      return true;
    });
    V().Save1Click(nullptr);
  }
  // TMPDIR is put back right after the export, before any result is checked.
  if (hadTemp)
    qputenv("TMPDIR", savedTemp);
  else
    qunsetenv("TMPDIR");
  // An empty listing, a link count of 0 and the full size of the saved file: the filter read a
  // complete copy that had no name in the temporary folder.
  EXPECT_EQ(filter->TempFolder, QStringList());
  EXPECT_EQ(filter->CopyLinks, 0);
  EXPECT_EQ(filter->Bytes, QFileInfo(FPath).size());
}

TEST_F(RyxViewerTest, PrintsTheRangeCopiesAndCollationChosenInTheDialog) {
  viewer_test::TScriptedUi ui;
  OpenSample(ui);
  // The right button prints every page without asking.
  ClickToolBar(V().sendprinter, Qt::RightButton);
  ASSERT_EQ(FBackend->Jobs().size(), 1u);
  EXPECT_EQ(FBackend->Jobs()[0]->Pages.size(), 12u);
  // Installing the printer again starts a new list of jobs, as the check for exactly one job below
  // shows.
  Install({Office()});

  // The current page is 4 but the range chosen is 2 to 3, so the range, not the current page,
  // decides what prints.
  Left().SetPage(4);
  ui->ExpectShowModal([&](platform::TCustomForm& Form) {
    auto& d = dynamic_cast<TRyxPrintDestination&>(Form);
    EXPECT_EQ(d.Preview, &Left());
    EXPECT_EQ(d.Viewer, &V());
    viewer_test::SaveScreenshot(d.Handle()->grab().toImage(),
                                QStringLiteral("viewer-print-dialog"));
    d.rangePages->SetChecked(true);
    d.StartRange->SetText(QStringLiteral("2"));
    d.EndRange->SetText(QStringLiteral("3"));
    d.Copies->SetText(QStringLiteral("2"));
    d.CollatedCopies->SetChecked(false);
    // Print is clicked inside the modal script, so printing runs from the dialog itself and the
    // returned result is only mrNone.
    d.btnPrint->Click();
    return platform::mrNone;
  });
  ClickToolBar(V().sendprinter);
  ASSERT_EQ(FBackend->Jobs().size(), 1u);
  QStringList pages;
  for (const platform::TRecordedPage& page : FBackend->Jobs()[0]->Pages) {
    for (const platform::TDcRecord& r : page.DC->DrawRecords())
      if (!r.Text.isEmpty()) pages << r.Text;
    // Every recorded page asks the device for one copy and stays on the file's Letter paper.
    EXPECT_EQ(page.DeviceMode.dmCopies, 1) << "copies are made by repeating pages";
    EXPECT_EQ(page.DeviceMode.dmPaperSize, platform::DMPAPER_LETTER);
  }
  // Two uncollated copies of pages 2 to 3 give each page twice in a row.
  EXPECT_EQ(pages, (QStringList{"Page 2", "Page 2", "Page 3", "Page 3"}));
  // After the run, the viewer has left every printing mode and given back its tool bar.
  EXPECT_TRUE(V().ViewerMode().Empty());
  EXPECT_TRUE(V().ToolBar->Enabled());
}

// Copies are made by repeating pages, so they reach the paper also from a printer that makes
// only one copy a job itself (a PDF file, many spoolers).
TEST_F(RyxViewerTest, CopiesAndCollationFromTheDialogReachThePaperOnEveryPrinter) {
  struct TCase {
    const char* Name;
    int MaxCopies;
    bool Collate;
    QStringList Pages;
  };
  // The collated order (2, 3, 2, 3) and the uncollated one (2, 2, 3, 3) are the same whether the
  // printer could make 999 copies or only 1.
  const TCase cases[] = {
      {"office printer, collated", 999, true, {"Page 2", "Page 3", "Page 2", "Page 3"}},
      {"one-copy printer, collated", 1, true, {"Page 2", "Page 3", "Page 2", "Page 3"}},
      {"one-copy printer, not collated", 1, false, {"Page 2", "Page 2", "Page 3", "Page 3"}},
  };
  viewer_test::TScriptedUi ui;
  OpenSample(ui);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case installs a copy of the office printer changed only in its copy limit, which also
    // starts a new job list.
    platform::TScriptedPrinter printer = Office();
    printer.Caps.MaxCopies = c.MaxCopies;
    Install({printer});
    ui->ExpectShowModal([&](platform::TCustomForm& Form) {
      auto& d = dynamic_cast<TRyxPrintDestination&>(Form);
      d.rangePages->SetChecked(true);
      d.StartRange->SetText(QStringLiteral("2"));
      d.EndRange->SetText(QStringLiteral("3"));
      d.Copies->SetText(QStringLiteral("2"));
      d.CollatedCopies->SetChecked(c.Collate);
      d.btnPrint->Click();
      return platform::mrNone;
    });
    ClickToolBar(V().sendprinter);
    ASSERT_EQ(FBackend->Jobs().size(), 1u);
    EXPECT_EQ(PrintedTexts(*FBackend->Jobs()[0]), c.Pages);
  }
}

// The spooler refuses the job at its end: the viewer says so instead of passing it for printed.
TEST_F(RyxViewerTest, ARefusedPrintIsShown) {
  viewer_test::TScriptedUi ui;
  OpenSample(ui);
  // The scripted spooler fails the job at its end with this message, and the script expects the
  // viewer to show the same text as an error.
  FBackend->SetFailure(platform::TScriptedFailure::EndDoc,
                       QStringLiteral("Cannot print on \"Office\": Not allowed to print"));
  ui->ExpectException(QStringLiteral("Cannot print on \"Office\": Not allowed to print"));
  ClickToolBar(V().sendprinter, Qt::RightButton);
  // Even after the failure, the viewer returns from printing mode.
  EXPECT_TRUE(V().ViewerMode().Empty());
}

// Copies or a range chosen in the dialog keep every page on its own paper; only a paper or an
// orientation the user chooses replaces the pages' own.
TEST_F(RyxViewerTest, CopiesFromTheDialogKeepEachPageOnItsPaper) {
  {
    TRyxOutput output;
    output.SetDestination(rdRyxFile);
    const int papers[] = {platform::DMPAPER_A4, platform::DMPAPER_LEGAL, platform::DMPAPER_A5};
    for (int paper : papers) {
      // The paper is set before each page is started, so the three pages carry A4, Legal and A5 in
      // that order.
      output.RyxPrinterSetup().SetPaperSize(paper);
      if (paper == papers[0])
        output.BeginDoc();
      else
        output.NewPage();
      output.RyxCanvas().Textout(100, 100, QStringLiteral("Paper %1").arg(paper));
    }
    output.EndDoc();
    // The recorded file is handed over and saved, and FPath now names it, so OpenSample below
    // opens this three-page file.
    FPath =
        viewer_test::SaveFile(*output.ReleaseRyxFile(), FDir.path(), QStringLiteral("mixed.ryx"));
  }
  viewer_test::TScriptedUi ui;
  OpenSample(ui);
  // With no range chosen, all three pages print; two collated copies give six pages, each on its
  // own paper.
  ui->ExpectShowModal([&](platform::TCustomForm& Form) {
    auto& d = dynamic_cast<TRyxPrintDestination&>(Form);
    d.Copies->SetText(QStringLiteral("2"));
    d.CollatedCopies->SetChecked(true);
    d.btnPrint->Click();
    return platform::mrNone;
  });
  ClickToolBar(V().sendprinter);
  ASSERT_EQ(FBackend->Jobs().size(), 1u);
  std::vector<int> printed;
  for (const platform::TRecordedPage& page : FBackend->Jobs()[0]->Pages)
    printed.push_back(page.DeviceMode.dmPaperSize);
  EXPECT_EQ(printed, (std::vector<int>{platform::DMPAPER_A4, platform::DMPAPER_LEGAL,
                                       platform::DMPAPER_A5, platform::DMPAPER_A4,
                                       platform::DMPAPER_LEGAL, platform::DMPAPER_A5}));
}

TEST_F(RyxViewerTest, AfterCloseThereIsNothingToPrintOrSave) {
  viewer_test::TScriptedUi ui;
  OpenSample(ui);
  Left().SetPage(4);
  // Page 4 is shown and the caption brought up to date first, so the check after closing shows the
  // close reset it to 0/0.
  V().UpdatePage();
  platform::ClickMenuItem(*V().MainMenu1, QStringLiteral("File|Close"));
  EXPECT_EQ(V().PageNum->Caption(), QStringLiteral("Page: 0/0"));
  EXPECT_FALSE(V().sendprinter->Enabled());
  EXPECT_FALSE(V().Print1->Enabled());
  EXPECT_FALSE(V().Save1->Enabled());
  EXPECT_FALSE(V().btnSave->Enabled());
  // Neither way to print asks anything (the script holds no answer) or prints.
  V().sendprinterClick(nullptr);
  ClickToolBar(V().sendprinter, Qt::RightButton);
  EXPECT_TRUE(FBackend->Jobs().empty());
  // Opening a file again brings the page count back and re-enables printing and saving.
  OpenSample(ui);
  EXPECT_EQ(V().PageNum->Caption(), QStringLiteral("Page: 1/12"));
  EXPECT_TRUE(V().sendprinter->Enabled());
  EXPECT_TRUE(V().Print1->Enabled());
  EXPECT_TRUE(V().btnSave->Enabled());
}

// Landscape chosen in Printer Setup turns the printed pages, with the print dialog and without;
// the screen goes on showing the file's portrait pages.
TEST_F(RyxViewerTest, PrinterSetupChangesThePrintNotThePageOnTheScreen) {
  viewer_test::TScriptedUi ui;
  OpenSample(ui);
  V().SetZoom(rz100);
  // Printer Setup opens the print dialog for setup only, starting in portrait; the answer switches
  // to landscape.
  ui->ExpectPrintDialog([](platform::TPrintDialogRequest& r) {
    EXPECT_TRUE(r.SetupOnly);
    EXPECT_FALSE(r.Landscape);
    r.Landscape = true;
    return true;
  });
  platform::ClickMenuItem(*V().MainMenu1, QStringLiteral("File|Printer Setup"));
  // Going through Page Width and back to 100 % sizes the page again after the setup; it stays 816
  // by 1056, portrait Letter at 96 ppi, and so does page 2.
  V().SetZoom(rzWidth);
  V().SetZoom(rz100);
  EXPECT_EQ(Left().PaintBox()->Width(), 816);
  EXPECT_EQ(Left().PaintBox()->Height(), 1056);
  Left().SetPage(2);
  EXPECT_EQ(Left().PaintBox()->Width(), 816);

  // Only the left click asks; the right click prints without the dialog, so one answer serves both
  // jobs.
  ui->ExpectShowModal([](platform::TCustomForm& Form) {
    dynamic_cast<TRyxPrintDestination&>(Form).btnPrint->Click();
    return platform::mrNone;
  });
  ClickToolBar(V().sendprinter);
  ClickToolBar(V().sendprinter, Qt::RightButton);
  ASSERT_EQ(FBackend->Jobs().size(), 2u);
  // Both jobs print all 12 pages in landscape on Letter paper.
  for (const auto& job : FBackend->Jobs()) {
    EXPECT_EQ(job->Pages.size(), 12u);
    for (const platform::TRecordedPage& page : job->Pages) {
      EXPECT_EQ(page.DeviceMode.dmOrientation, platform::DMORIENT_LANDSCAPE);
      EXPECT_EQ(page.DeviceMode.dmPaperSize, platform::DMPAPER_LETTER);
      EXPECT_TRUE(page.Geometry.Landscape);
    }
  }
  EXPECT_EQ(Left().PaintBox()->Width(), 816);
}

TEST_F(RyxViewerTest, DisablesTheToolBarWhilePrintingAndClosesWhenThePrintRunEnds) {
  viewer_test::TScriptedUi ui;
  OpenSample(ui);
  // The viewer frees itself when closed.
  platform::TComponentRef<TRyxViewer> viewer(FViewer.release());
  bool toolBarEnabled = true;
  bool fileMenuEnabled = true;
  ui->ExpectShowModal([&](platform::TCustomForm& Form) {
    dynamic_cast<TRyxPrintDestination&>(Form).btnPrint->Click();
    // The user closes the viewer once the first page is out (the printer lets Qt run after
    // every page).
    QTimer::singleShot(0, [&] {
      toolBarEnabled = viewer->ToolBar->Enabled();
      fileMenuEnabled = viewer->File1->Enabled();
      viewer->Close();
      // Close during the run must not free the viewer yet, since the run is still using it.
      EXPECT_NE(viewer.Get(), nullptr) << "closed inside the print run";
    });
    return platform::mrNone;
  });
  viewer->sendprinterClick(nullptr);
  EXPECT_FALSE(toolBarEnabled);
  EXPECT_FALSE(fileMenuEnabled);
  ASSERT_EQ(FBackend->Jobs().size(), 1u);
  // The job holds only the page that was out before the close, and it was still ended.
  EXPECT_EQ(FBackend->Jobs()[0]->Pages.size(), 1u) << "the run stopped after the page";
  EXPECT_TRUE(FBackend->Jobs()[0]->Ended);
  Pump();
  // Freeing waited until the run ended and the next pump.
  EXPECT_EQ(viewer.Get(), nullptr) << "closed when the run had ended";
}

TEST_F(RyxViewerTest, ShowsAReportWhileItIsGeneratedAndStopsIt) {
  viewer_test::TScriptedUi ui;
  TRyxOutput output;
  // With the preview as destination, BeginDoc opens a viewer that shows the file while it is being
  // recorded.
  output.SetDestination(rdPreview);
  output.SetDescription(QStringLiteral("Generated"));
  output.BeginDoc();
  auto* v = dynamic_cast<TRyxViewer*>(output.RyxViewer());
  ASSERT_NE(v, nullptr) << "the driver opened a viewer";
  platform::TComponentRef<TRyxViewer> viewer(v);
  int aborts = 0;
  // The handler checks that the viewer is the sender and counts calls, so the test can tell a stop
  // from a close and a second abort from the first.
  v->OnAbort = [&](platform::TObject* Sender) {
    EXPECT_EQ(Sender, v);
    ++aborts;
  };
  EXPECT_TRUE(v->Generating());
  EXPECT_TRUE(v->Stop->Enabled());
  EXPECT_FALSE(v->btnOpen->Enabled()) << "the file being recorded cannot be replaced";
  EXPECT_FALSE(v->File1->Enabled());
  EXPECT_EQ(v->CurrentPreview()->RyxFile(), output.RyxFile());
  // Each pass reports 30 % more and adds a page; UpdateStatus reads the driver's state, so the
  // last pass leaves 90 % and three pages, while the view stays on page 1.
  for (int page = 2; page <= 3; ++page) {
    output.SetLoadPercent(page * 30);
    output.NewPage();
    output.RyxCanvas().Textout(50, 50, QStringLiteral("Page %1").arg(page));
    v->UpdateStatus(&output);
  }
  EXPECT_EQ(v->PageNum->Caption(), QStringLiteral("Page: 1/3"));
  EXPECT_EQ(v->LoadMeter->Progress(), 90);
  EXPECT_EQ(v->Caption(), QStringLiteral("Generated"));
  EXPECT_FALSE(v->ShowFirst()) << "the first page was drawn again once complete";

  // Stop aborts once, ends the generating state and disables itself.
  ClickToolBarOf(*v, v->Stop);
  EXPECT_EQ(aborts, 1);
  EXPECT_FALSE(v->Generating());
  EXPECT_FALSE(v->Stop->Enabled());
  v->Close();
  // Closing after Stop does not call the abort handler again.
  EXPECT_EQ(aborts, 1) << "Stop, then close: one abort";
  Pump();
  EXPECT_EQ(viewer.Get(), nullptr);
  // The driver still holds its file and ends it.
  output.EndDoc();
  EXPECT_NE(output.RyxFile(), nullptr);
}

TEST_F(RyxViewerTest, ClosingWhileGeneratingAbortsOnceAndTheEndHandsTheFileOver) {
  viewer_test::TScriptedUi ui;
  {
    TRyxOutput output;
    output.SetDestination(rdPreview);
    output.BeginDoc();
    platform::TComponentRef<TRyxViewer> viewer(dynamic_cast<TRyxViewer*>(output.RyxViewer()));
    int aborts = 0;
    // The abort handler fails; the error is shown through the script, and the viewer still closes
    // and is freed on the next pump.
    viewer->OnAbort = [&](platform::TObject*) {
      ++aborts;
      throw platform::Exception(QStringLiteral("abort failed"));
    };
    ui->ExpectException(QStringLiteral("abort failed"));
    viewer->Close();
    EXPECT_EQ(aborts, 1);
    Pump();
    EXPECT_EQ(viewer.Get(), nullptr);
    output.EndDoc();
  }
  TRyxOutput output;
  output.SetDestination(rdPreview);
  output.BeginDoc();
  // This viewer is never closed, so the test owns it and frees it through TComponentPtr.
  platform::TComponentPtr<TRyxViewer> viewer(dynamic_cast<TRyxViewer*>(output.RyxViewer()));
  output.NewPage();
  TRyxRyxFile* file = output.RyxFile();
  // Ending the document with the viewer open hands the file over: the driver no longer holds it,
  // the left preview shows it and owns it, and the viewer leaves the generating state with two
  // pages, the first and the one added.
  output.EndDoc();
  EXPECT_EQ(output.RyxFile(), nullptr);
  EXPECT_EQ(viewer->LeftPreview->RyxFile(), file);
  EXPECT_TRUE(viewer->LeftPreview->Filer().OwnsRyxFile());
  EXPECT_FALSE(viewer->Generating());
  EXPECT_TRUE(viewer->btnOpen->Enabled());
  EXPECT_EQ(viewer->LoadMeter->Progress(), 100);
  EXPECT_EQ(viewer->PageNum->Caption(), QStringLiteral("Page: 1/2"));
}

TEST_F(RyxViewerTest, AnswersTheKeyboardHelpAndTheVersion) {
  viewer_test::TScriptedUi ui;
  // Answers are queued in the order the boxes appear: the keyboard help from the menu, then the
  // version from the Control click below.
  ui->ExpectMessageBox(
      platform::IDOK,
      QStringLiteral(
          "Keyboard Navigation in the RYX Previewer\n\nUP - scroll current page up one line\n"));
  ui->ExpectMessageBox(platform::IDOK, QStringLiteral("Ryx Reporter Version 2.17"));
  platform::ClickMenuItem(*V().MainMenu1, QStringLiteral("Help|Keyboard Help"));
  EXPECT_TRUE(TRyxViewer::KeyboardHelpText().endsWith(
      QStringLiteral("END - move screen to right edge of page\n")));
  // Sixteen newline characters, the last ending the line about END.
  EXPECT_EQ(TRyxViewer::KeyboardHelpText().count(QLatin1Char('\n')), 16);
  V().Show();
  // A Control click on a free part of the tool bar brings up the version box.
  QTest::mouseClick(V().ToolBar->Handle(), Qt::LeftButton, Qt::ControlModifier, FreeToolBarPoint());
  Pump();
}

TEST_F(RyxViewerTest, ViewsAStoredFileModallyAndFreesTheViewerOnce) {
  viewer_test::TScriptedUi ui;
  QString shown;
  // The file is shown modally and maximized; the script reads the page caption and closes the
  // viewer to end the modal run.
  ui->ExpectShowModal([&](platform::TCustomForm& Form) {
    auto& v = dynamic_cast<TRyxViewer&>(Form);
    shown = v.PageNum->Caption();
    EXPECT_EQ(v.WindowState(), platform::wsMaximized);
    v.Close();
    return platform::mrNone;
  });
  RyxFileView(FPath);
  EXPECT_EQ(shown, QStringLiteral("Page: 1/12"));
  Pump();
  // A file that is none: the error passes on, the viewer is freed all the same.
  QFile junk(QDir(FDir.path()).filePath(QStringLiteral("junk.ryx")));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("no page file");
  junk.close();
  // The error must come out of RyxFileView; reaching the next line means none did.
  try {
    RyxFileView(junk.fileName());
    ADD_FAILURE() << "no error";
  } catch (const platform::Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("ERROR: not an RYX file"));
  }
}

TEST_F(RyxViewerTest, Screenshots) {
  viewer_test::TScriptedUi ui;
  OpenSample(ui);
  // Fixed bounds keep the screenshots the same size from run to run.
  V().SetBounds(40, 40, 700, 800);
  V().SetZoom(rz100);
  viewer_test::SaveScreenshot(Screenshot(), QStringLiteral("viewer-100"));
  V().SetZoom(rzWidth);
  const QImage width = Screenshot();
  viewer_test::SaveScreenshot(width, QStringLiteral("viewer-page-width"));
  // The page is on the screenshot: white paper and the dark frame drawn on it.
  const platform::TPoint left = Left().ClientOrigin();
  const platform::TPoint form = V().ClientOrigin();
  const QPoint origin(left.X - form.X, left.Y - form.Y);
  EXPECT_EQ(width.pixelColor(origin + QPoint(10, 10)), QColor(Qt::white));
  // The Go To dialog is grabbed while it is shown, then cancelled so no page changes.
  ui->ExpectShowModal([&](platform::TCustomForm& Form) {
    viewer_test::SaveScreenshot(Form.Handle()->grab().toImage(), QStringLiteral("viewer-goto"));
    return platform::mrCancel;
  });
  V().GotoPage1Click(nullptr);
}

} // namespace
} // namespace ryx
