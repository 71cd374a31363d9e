// The designer's preview on a real X server, worked through the mouse and the keyboard as a
// person works it: in one session a form on a custom page narrower than its labels shows nothing
// on the grey beside its sheet and closes with Escape, and an A4 form opened afterwards is
// designed on its own paper and previews on A4 with its "Page n of m" footers, page for page what
// "ryx run" prints; an A5 page at 100 % shows what its PDF shows and no more; printing from the
// preview to the PDF printer gives the keyboard back to the preview, and the next PDF question
// opens in the first PDF's folder; the two-page view shows two consecutive pages and marks the
// pane that moves. Screenshots are
// written next to the test program.
#include "tests/apps/ryxdesign/DesignerXFixture.h"

#include <QDir>
#include <QImage>
#include <QRegularExpression>

namespace {

using namespace designer_xtest;

// The preview's Print button, from the preview window's top-left corner (beside Save).
constexpr QPoint PreviewPrint(66, 40);
// Screen pixels per inch of the test's display, as the preview draws a page at 100 %.
constexpr int ScreenPpi = 96;
// Side of the squares in which the preview's ink is compared with the PDF's (pixels), and the
// largest share of squares that may disagree (anti-aliasing and hinting differ at edges).
constexpr int InkCell = 8;
constexpr double MostCellsApart = 0.03;
// How far right of the sheet the grey is looked at (pixels).
constexpr int GreyChecked = 150;
// How far apart two panes' sheets may be placed (pixels).
constexpr int Slack = 3;
// The mark of the pane that moves: a border in the highlight colour, found within this many
// pixels of the pane's left edge (the window's left, or its middle for the right pane, which
// takes half the window) by its colour's saturation (the pages are black, white and grey).
constexpr int MarkReach = 4;
constexpr int MarkSaturation = 100;

// The grouped list under another form name and title, on another paper (PaperLines replace
// its A4 portrait page setup).
QString OtherPageForm(QString Text, const QString& FormName, const QString& Title,
                      const QString& PaperLines) {
  Text.replace(QStringLiteral("object GroupedListForm: TForm"),
               QStringLiteral("object %1: TForm").arg(FormName));
  Text.replace(QStringLiteral("'Orders by city'"), QStringLiteral("'%1'").arg(Title));
  Text.replace(QStringLiteral("PageSetup.Size = psA4\n      PageSetup.Orientation = poPortrait"),
               PaperLines);
  return Text;
}

// A custom page 5 inches wide and 8 inches high, narrower than the labels, which end at 7.3
// inches; landscape, as the page keeps the shape its width and height give.
const QString CustomPaper = QStringLiteral("PageSetup.Size = psCustom\n"
                                           "      PageSetup.Orientation = poLandscape\n"
                                           "      PageSetup.Height = 8.000000000000000000\n"
                                           "      PageSetup.Width = 5.000000000000000000");
// A5 portrait, 5.83 inches wide: also narrower than the labels.
const QString A5Paper = QStringLiteral("PageSetup.Size = psA5\n"
                                       "      PageSetup.Orientation = poPortrait");

bool Ink(QRgb Pixel) {
  return qGray(Pixel) < 160;
}

// The sheet's top-left corner in a screenshot of a preview window: the first pixel below the
// tool bar and left of MaxX that starts a white square of the page's margin; (-1, -1) without.
QPoint SheetCorner(const QImage& Shot, int MinX = 0, int MaxX = -1) {
  constexpr int MinY = 60;   // below the menu and the tool bar
  constexpr int Square = 30; // within the half-inch margin
  if (MaxX < 0) MaxX = Shot.width();
  const auto white = [&](int X, int Y) { return Shot.pixel(X, Y) == qRgb(255, 255, 255); };
  for (int y = MinY; y + Square < Shot.height(); ++y)
    for (int x = std::max(MinX, 1); x + Square < MaxX; ++x) {
      if (!white(x, y) || white(x - 1, y) || white(x, y - 1)) continue;
      bool square = true;
      for (int i = 0; i < Square && square; ++i)
        square = white(x + i, y + i) && white(x + Square - 1, y + i) && white(x + i, y);
      if (square) return {x, y};
    }
  return {-1, -1};
}

// The first page of a PDF as pdftoppm draws it at the screen's resolution.
QImage PdfFirstPage(const QString& Pdf) {
  const QString out = Pdf + QStringLiteral("-page1");
  RunProgram(QStringLiteral("pdftoppm"),
             {QStringLiteral("-r"), QString::number(ScreenPpi), QStringLiteral("-f"),
              QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
              QStringLiteral("-singlefile"), QStringLiteral("-png"), Pdf, out});
  return QImage(out + QStringLiteral(".png"));
}

// The share of InkCell squares of Page where Shot, from Corner on, has ink and Page none or
// the other way round.
double CellsApart(const QImage& Shot, QPoint Corner, const QImage& Page) {
  int cells = 0;
  int apart = 0;
  for (int cy = 0; cy + InkCell <= Page.height(); cy += InkCell)
    for (int cx = 0; cx + InkCell <= Page.width(); cx += InkCell) {
      bool shotInk = false;
      bool pageInk = false;
      for (int y = cy; y < cy + InkCell; ++y)
        for (int x = cx; x < cx + InkCell; ++x) {
          pageInk = pageInk || Ink(Page.pixel(x, y));
          const QPoint s = Corner + QPoint(x, y);
          shotInk = shotInk || (Shot.rect().contains(s) && Ink(Shot.pixel(s)));
        }
      ++cells;
      apart += shotInk != pageInk;
    }
  return cells ? double(apart) / cells : 1.0;
}

class RyxDesignPreviewXTest : public TDesignerXFixture {
protected:
  // Clicks the preview's Save button until its dialog comes (Save is offered once the report is
  // generated), saves the pages to PageFile and answers their text as a PDF reader reads it.
  QString SavePages(const xtest::TWindow& Preview, const QString& PageFile) {
    xtest::TWindow dialog;
    for (int attempt = 0; attempt < SaveAttempts * 4 && !dialog.Id; ++attempt) {
      if (!X.Click(Preview, PreviewSave.x(), PreviewSave.y())) return {};
      dialog = X.WaitForWindow(QStringLiteral("^Save"), 5000);
    }
    if (!dialog.Id || !X.WaitForFocus(dialog) || !X.Type(PageFile) ||
        !X.Key(QStringLiteral("Return")))
      return {};
    QString text;
    xtest::TXServerSession::WaitUntil(
        [&] {
          text = PageFileText(PageFile);
          return !text.isEmpty();
        },
        10000);
    return text;
  }

  // Prints every page of the preview to the PDF printer: the print dialog's default button,
  // then FileName typed into the PDF file question. False when a window does not come.
  bool PrintToPdf(const xtest::TWindow& Preview, const QString& FileName) {
    // A click that only gives the window back its focus (a manager's) is followed by another.
    const xtest::TWindow dialog = X.ClickForWindow(Preview, PreviewPrint.x(), PreviewPrint.y(),
                                                   QStringLiteral("^Report Destination$"));
    if (!dialog.Id) X.SaveScreenshot(QStringLiteral("ryxdesign-x-no-print-dialog"));
    if (!dialog.Id || !X.WaitForFocus(dialog)) return false;
    const xtest::TWindow question =
        X.KeyForWindow(QStringLiteral("Return"), QStringLiteral("^Print to PDF file$"));
    return question.Id && X.WaitForFocus(question) && X.Type(FileName) &&
           X.Key(QStringLiteral("Return"));
  }

  // Runs "ryx run" on FormFile into a PDF beside the test's other files; its path.
  QString RyxRunPdf(const QString& FormFile, const QString& Name) {
    const QString pdf = Elsewhere.filePath(Name);
    const TRun run = RunProgram(QStringLiteral(RYX_CLI_PATH),
                                {QStringLiteral("run"), FormFile, QStringLiteral("--to"), pdf});
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    return pdf;
  }

  // A window as it stands once the window manager (when one runs) has framed it: the manager
  // moves a new window's inside below its title bar. Its place on the screen is xwininfo's:
  // xdotool counts the frame's offset twice under a manager.
  xtest::TWindow Framed(xtest::TWindow W) {
    const auto info = [&] {
      return RunProgram(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(W.Id)},
                        {}, X.Environment())
          .Out;
    };
    if (FManaged)
      xtest::TXServerSession::WaitUntil([&] {
        return RunProgram(QStringLiteral("xprop"),
                          {QStringLiteral("-id"), QString::number(W.Id),
                           QStringLiteral("_NET_FRAME_EXTENTS")},
                          {}, X.Environment())
            .Out.contains(u'=');
      });
    const QString text = info();
    const auto value = [&](const char* Name) {
      const QRegularExpressionMatch m =
          QRegularExpression(QLatin1String(Name) + QStringLiteral(": +(-?[0-9]+)")).match(text);
      return m.hasMatch() ? m.captured(1).toInt() : 0;
    };
    W.Geometry = QRect(value("Absolute upper-left X"), value("Absolute upper-left Y"),
                       value("Width"), value("Height"));
    return W;
  }

  // Writes the form Text beside the example database; its path.
  QString WriteForm(const QString& Name, const QString& Text) {
    const QString path = Examples.filePath(Name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Text.toUtf8());
    return path;
  }

  // Opens FileName in the running designer through File > Open (Ctrl+O) and waits until its form,
  // FormName, is the one on show.
  bool OpenForm(const QString& FileName, const QString& FormName) {
    if (!KeysToDesigner(QStringLiteral("ctrl+o"))) return false;
    const xtest::TWindow open = X.WaitForWindow(QStringLiteral("^Open$"));
    if (!open.Id || !X.WaitForFocus(open) || !X.Type(FileName) || !X.Key(QStringLiteral("Return")))
      return false;
    const QString title = QStringLiteral("Ryx Designer - ") + FormName;
    if (!xtest::TXServerSession::WaitUntil([&] { return X.WindowName(Window) == title; }))
      return false;
    FOrigin = QPoint(-1, -1);
    return FormOrigin().x() >= 0;
  }

  // Waits until the preview shows its sheet (Width x Height pixels at 100 %) and answers the
  // screenshot with the sheet's corner; the pixels right of the sheet that are not the grey
  // around it go to DrawnOnGrey.
  QImage SheetShot(const xtest::TWindow& Preview, QSize Sheet, QPoint& Corner, int& DrawnOnGrey,
                   const QImage& Pdf = {}) {
    QImage shot;
    xtest::TXServerSession::WaitUntil([&] {
      shot = X.Screenshot(Preview);
      Corner = SheetCorner(shot);
      return Corner.x() >= 0 && (Pdf.isNull() || CellsApart(shot, Corner, Pdf) < MostCellsApart);
    });
    DrawnOnGrey = -1;
    if (Corner.x() < 0) return shot;
    const QPoint beside = Corner + QPoint(Sheet.width() + 2, 0);
    const QRgb grey = shot.pixel(beside + QPoint(6, 6));
    if (grey == qRgb(255, 255, 255)) return shot; // the sheet is wider than the page
    DrawnOnGrey = 0;
    for (int y = beside.y(); y < std::min(beside.y() + Sheet.height(), shot.height() - 20); ++y)
      for (int x = beside.x(); x < std::min(beside.x() + GreyChecked, shot.width() - 20); ++x)
        DrawnOnGrey += shot.pixel(x, y) != grey;
    return shot;
  }

  bool FManaged = false;
};

TEST_F(RyxDesignPreviewXTest, ACustomPageShowsOnlyItsSheetAndLeavesNothingToTheNextFormsRun) {
  const QString custom =
      WriteForm(QStringLiteral("custom.form"),
                OtherPageForm(ReadText(Form), QStringLiteral("CustomPageForm"),
                              QStringLiteral("Orders on a custom page"), CustomPaper));
  QProcess* designer = X.Launch(QStringLiteral(RYXDESIGN_PATH), {custom}, Elsewhere.path());
  Window = X.WaitForWindow(QStringLiteral("^Ryx Designer - CustomPageForm$"));
  ASSERT_NE(Window.Id, 0u) << X.Reason().toStdString() << X.Output(designer).toStdString();
  ASSERT_GE(FormOrigin().x(), 0) << "the form on the surface";

  // The custom page at 100 %: the labels that run past its right edge leave the grey beside
  // the sheet untouched.
  const xtest::TWindow narrow =
      ClickOnFormFor(RunButton, QStringLiteral("^Orders on a custom page$"));
  ASSERT_NE(narrow.Id, 0u) << X.Reason().toStdString() << X.Output(designer).toStdString();
  QPoint corner;
  int drawnOnGrey = -1;
  const QImage shot = SheetShot(narrow, QSize(5 * ScreenPpi, 8 * ScreenPpi), corner, drawnOnGrey);
  X.SaveImage(shot, QStringLiteral("ryxdesign-x-custom-page-preview"));
  ASSERT_GE(corner.x(), 0) << "no sheet on show";
  EXPECT_EQ(drawnOnGrey, 0) << "pixels drawn beside the sheet";

  // Escape closes the preview.
  ASSERT_TRUE(X.WaitForFocus(narrow)) << X.Reason().toStdString();
  ASSERT_TRUE(
      X.KeyForNoWindow(QStringLiteral("Escape"), QStringLiteral("^Orders on a custom page$")))
      << X.Reason().toStdString();

  // The A4 grouped list, opened now, previews on A4 with every order and its "Page n of m",
  // as "ryx run" prints it.
  ASSERT_TRUE(OpenForm(Form, QStringLiteral("GroupedListForm"))) << X.Reason().toStdString();
  // It is designed on its own paper (A4, or Letter where the printer's paper is Letter), not on
  // the custom page's: saved, its page is at least 11 inches high.
  const QString saved = SaveForm();
  const QRegularExpressionMatch height =
      QRegularExpression(QStringLiteral("PageSetup.Height = ([0-9.]+)")).match(saved);
  ASSERT_TRUE(height.hasMatch()) << saved.toStdString();
  EXPECT_GE(height.captured(1).toDouble(), 11.0) << saved.toStdString();
  const xtest::TWindow preview = ClickOnFormFor(RunButton, QStringLiteral("^Orders by city$"));
  ASSERT_NE(preview.Id, 0u) << X.Reason().toStdString() << X.Output(designer).toStdString();
  const QString pages = Elsewhere.filePath(QStringLiteral("a4.ryx"));
  const QString text = SavePages(preview, pages);
  X.SaveScreenshot(QStringLiteral("ryxdesign-x-a4-after-custom"));
  const QString pdf = RyxRunPdf(Form, QStringLiteral("a4.pdf"));
  const QString printed = RunProgram(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).Out;
  EXPECT_TRUE(printed.contains(QStringLiteral("Page 1 of 6"))) << printed.toStdString();
  EXPECT_EQ(text, printed);
  // The page file's paper (its PDF, as "ryx convert" writes it) is A4.
  const QString info = RunProgram(QStringLiteral("pdfinfo"), {pages + QStringLiteral(".pdf")}).Out;
  EXPECT_TRUE(info.contains(QStringLiteral("(A4)"))) << info.toStdString();
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages: +6\n"))))
      << info.toStdString();

  ASSERT_TRUE(X.ClickForNoWindow(preview, PreviewClose.x(), PreviewClose.y(),
                                 QStringLiteral("^Orders by city$")))
      << X.Reason().toStdString();
  ASSERT_TRUE(KeysToDesigner(QStringLiteral("ctrl+q"))) << X.Reason().toStdString();
  EXPECT_EQ(X.WaitForExit(designer, 10000), 0) << X.Output(designer).toStdString();
}

TEST_F(RyxDesignPreviewXTest, APageShowsWhatItsPdfShowsPrintsAndShowsTwoPages) {
  // Under a window manager, where the keyboard goes when a window closes is the manager's
  // choice: the preview must ask for it back.
  if (WindowManagerInstalled()) {
    ASSERT_TRUE(StartWindowManager()) << "the window manager runs";
    FManaged = true;
  }
  ASSERT_TRUE(QFile::remove(Form));
  ASSERT_TRUE(QFile::copy(Examples.filePath(QStringLiteral("grouped-list.form")),
                          Examples.filePath(QStringLiteral("a4.form"))));
  Form = WriteForm(QStringLiteral("work.form"),
                   OtherPageForm(ReadText(Examples.filePath(QStringLiteral("a4.form"))),
                                 QStringLiteral("SmallPageForm"), QStringLiteral("Orders on A5"),
                                 A5Paper));
  QProcess* designer = OpenDesigner(QStringLiteral("^Ryx Designer - SmallPageForm$"));
  ASSERT_NE(Window.Id, 0u) << X.Reason().toStdString() << X.Output(designer).toStdString();
  Window = Framed(Window);
  const xtest::TWindow preview =
      Framed(ClickOnFormFor(RunButton, QStringLiteral("^Orders on A5$")));
  ASSERT_NE(preview.Id, 0u) << X.Reason().toStdString() << X.Output(designer).toStdString();

  // At 100 % the sheet shows what the PDF of "ryx run" shows, and nothing beside it.
  const QImage page = PdfFirstPage(RyxRunPdf(Form, QStringLiteral("a5.pdf")));
  ASSERT_FALSE(page.isNull());
  X.SaveImage(page, QStringLiteral("ryxdesign-x-a5-pdf"));
  QPoint corner;
  int drawnOnGrey = -1;
  const QImage shot = SheetShot(preview, page.size(), corner, drawnOnGrey, page);
  X.SaveImage(shot, QStringLiteral("ryxdesign-x-a5-preview"));
  ASSERT_GE(corner.x(), 0) << "no sheet on show";
  EXPECT_LT(CellsApart(shot, corner, page), MostCellsApart);
  EXPECT_EQ(drawnOnGrey, 0) << "pixels drawn beside the sheet";
  // Generated and saved: its footers read "Page n of m".
  const QString text = SavePages(preview, Elsewhere.filePath(QStringLiteral("run.ryx")));
  EXPECT_TRUE(text.contains(QStringLiteral("Page 1 of "))) << text.toStdString();

  // Printed to a PDF file in a folder of its own: the keyboard comes back to the preview.
  const QDir folder(Elsewhere.filePath(QStringLiteral("pdfs")));
  ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
  ASSERT_TRUE(PrintToPdf(preview, folder.filePath(QStringLiteral("first.pdf"))))
      << X.Reason().toStdString() << X.WindowNames().toStdString();
  EXPECT_TRUE(xtest::TXServerSession::WaitUntil(
      [&] { return QFile::exists(folder.filePath(QStringLiteral("first.pdf"))); }));
  EXPECT_TRUE(X.WaitForFocus(preview)) << X.Reason().toStdString();
  // The next question opens in that folder: a bare name lands there.
  ASSERT_TRUE(PrintToPdf(preview, QStringLiteral("second.pdf")))
      << X.Reason().toStdString() << X.WindowNames().toStdString();
  EXPECT_TRUE(xtest::TXServerSession::WaitUntil([&] {
    return QFile::exists(folder.filePath(QStringLiteral("second.pdf")));
  })) << "not in "
      << folder.path().toStdString();
  EXPECT_TRUE(X.WaitForFocus(preview)) << X.Reason().toStdString();

  // Options > Two Page: the right pane shows the page after the left pane's.
  ASSERT_TRUE(X.Key(QStringLiteral("alt+o")));
  ASSERT_TRUE(X.Key(QStringLiteral("g")));
  QImage two;
  QPoint left;
  QPoint right;
  const int half = preview.Geometry.width() / 2;
  ASSERT_TRUE(xtest::TXServerSession::WaitUntil([&] {
    two = X.Screenshot(preview);
    left = SheetCorner(two, 0, half - 40);
    right = SheetCorner(two, half - 40);
    return left.x() >= 0 && right.x() >= 0;
  })) << "two sheets";
  X.SaveImage(two, QStringLiteral("ryxdesign-x-two-pages"));
  // The panes' borders differ: the sheets are compared a few pixels either way, at their best.
  const int width = std::min(half - 40 - left.x(), two.width() - right.x()) - 2 * Slack;
  const int height = two.height() - std::max(left.y(), right.y()) - 2 * Slack;
  int different = width * height;
  for (int dy = -Slack; dy <= Slack; ++dy)
    for (int dx = -Slack; dx <= Slack; ++dx) {
      int count = 0;
      for (int y = Slack; y < height; ++y)
        for (int x = Slack; x < width; ++x)
          count += two.pixel(left + QPoint(x, y)) != two.pixel(right + QPoint(x + dx, y + dy));
      different = std::min(different, count);
    }
  EXPECT_GT(different, 1000) << "both panes show the same page";

  // The pane the keys and buttons move is marked by its border in the highlight colour: the
  // left one first; a click into the right one marks it instead, and PgDn then moves it alone.
  const auto marked = [](const QImage& Shot, int From, int To) {
    for (int x = From; x < To; ++x)
      if (QColor(Shot.pixel(x, Shot.height() / 2)).saturation() > MarkSaturation) return true;
    return false;
  };
  EXPECT_TRUE(marked(two, 0, MarkReach)) << "the left pane is not marked";
  EXPECT_FALSE(marked(two, half, half + MarkReach)) << "the right pane is marked";
  ASSERT_TRUE(X.Click(preview, right.x() + 40, right.y() + 40));
  QImage rightMarked;
  EXPECT_TRUE(xtest::TXServerSession::WaitUntil([&] {
    rightMarked = X.Screenshot(preview);
    return marked(rightMarked, half, half + MarkReach) && !marked(rightMarked, 0, MarkReach);
  })) << "the click into the right pane did not mark it";
  X.SaveImage(rightMarked, QStringLiteral("ryxdesign-x-two-pages-right-marked"));
  ASSERT_TRUE(X.Key(QStringLiteral("Next")));
  ASSERT_TRUE(X.WaitForChange(preview, rightMarked)) << X.Reason().toStdString();
  xtest::TXServerSession::WaitUntil([] { return false; }, 300);
  const QImage moved = X.Screenshot(preview);
  X.SaveImage(moved, QStringLiteral("ryxdesign-x-two-pages-right-moved"));
  const QRect leftPane(0, left.y(), half - 40, moved.height() - left.y());
  const QRect rightPane(right.x(), right.y(), moved.width() - right.x(),
                        moved.height() - right.y());
  EXPECT_EQ(moved.copy(leftPane), rightMarked.copy(leftPane)) << "the left pane moved";
  EXPECT_NE(moved.copy(rightPane), rightMarked.copy(rightPane)) << "the right pane stayed";

  // A double click on the tool bar zooms to the whole page; the zoom box says so.
  ASSERT_TRUE(X.Click(preview, preview.Geometry.width() - 10, PreviewSave.y(), 1, 2));
  xtest::TXServerSession::WaitUntil([] { return false; }, 500); // the previews repaint
  X.SaveScreenshot(QStringLiteral("ryxdesign-x-whole-page"));

  ASSERT_TRUE(X.KeyForNoWindow(QStringLiteral("Escape"), QStringLiteral("^Orders on A5$")))
      << X.Reason().toStdString();
  ASSERT_TRUE(KeysToDesigner(QStringLiteral("ctrl+q"))) << X.Reason().toStdString();
  EXPECT_EQ(X.WaitForExit(designer, 10000), 0) << X.Output(designer).toStdString();
}

} // namespace

// The Run button's right click asks where and which pages: a range the report (six pages) does
// not have, past its end or backwards, prints nothing and says so in one message.
TEST_F(RyxDesignPreviewXTest, APageRangeTheReportLacksIsOneMessage) {
  // Places in the destination dialog, from its top-left corner: the Printer and Pages choices,
  // the From and To entries.
  constexpr QPoint PrinterChoice(26, 34);
  constexpr QPoint PagesChoice(26, 145);
  constexpr QPoint FromEntry(80, 171);
  constexpr QPoint ToEntry(162, 171);
  QProcess* designer = OpenDesigner();
  ASSERT_NE(Window.Id, 0u) << X.Reason().toStdString();
  ASSERT_GE(FormOrigin().x(), 0) << "the form on the surface";
  const struct {
    const char* From;
    const char* To;
    const char* Shot;
  } ranges[] = {{"20", "25", "ryxdesign-x-range-past-the-end"},
                {"3", "2", "ryxdesign-x-range-backwards"}};
  for (const auto& r : ranges) {
    SCOPED_TRACE(r.Shot);
    const xtest::TWindow dialog =
        ClickOnFormFor(RunButton, QStringLiteral("^Report Destination$"), 3);
    ASSERT_NE(dialog.Id, 0u) << X.Reason().toStdString();
    ASSERT_TRUE(Drawn(dialog));
    ASSERT_TRUE(X.Click(dialog, PrinterChoice.x(), PrinterChoice.y()));
    ASSERT_TRUE(X.Click(dialog, PagesChoice.x(), PagesChoice.y()));
    for (const auto& [entry, text] : {std::pair{FromEntry, r.From}, std::pair{ToEntry, r.To}}) {
      ASSERT_TRUE(X.Click(dialog, entry.x(), entry.y()));
      ASSERT_TRUE(X.Key(QStringLiteral("ctrl+a")));
      ASSERT_TRUE(X.Type(QString::fromLatin1(text)));
    }
    X.SaveScreenshot(QString::fromLatin1(r.Shot) + QStringLiteral("-asked"));
    ASSERT_TRUE(X.Key(QStringLiteral("Return")));
    const xtest::TWindow message = X.WaitForWindow(QStringLiteral("^Page Range$"));
    ASSERT_NE(message.Id, 0u) << X.Reason().toStdString();
    ASSERT_TRUE(Drawn(message));
    EXPECT_EQ(X.FindWindows(QStringLiteral("^Page Range$")).size(), 1);
    // Nothing went to a printer: no question for a PDF file's name.
    EXPECT_TRUE(X.FindWindows(QStringLiteral("^Print to PDF file$")).isEmpty());
    X.SaveScreenshot(QString::fromLatin1(r.Shot));
    ASSERT_TRUE(X.WaitForFocus(message)) << X.Reason().toStdString();
    ASSERT_TRUE(X.KeyForNoWindow(QStringLiteral("Return"), QStringLiteral("^Page Range$")))
        << X.Reason().toStdString();
  }
  ASSERT_TRUE(KeysToDesigner(QStringLiteral("ctrl+q"))) << X.Reason().toStdString();
  EXPECT_EQ(X.WaitForExit(designer, 10000), 0) << X.Output(designer).toStdString();
}
