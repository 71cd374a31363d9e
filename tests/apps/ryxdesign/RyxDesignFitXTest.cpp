// The designer program on a real X server, worked through the mouse and the keyboard as a person
// works it, with every saved form run by "ryx run" and its pages held against what the designer
// showed: a label sized past its band's bottom (by its bottom grab handle and by Shift+Down)
// grows the band, so it shows and prints inside it; a label let go on the grey right of the form
// stays where the form shows it, within the paper's printable width; deleting a group whose bands
// hold labels asks first, and No leaves everything; one FAST Label Utility follows the form whose
// tab is shown, and its drops land on that form. Screenshots are written next to the test program.
#include "tests/apps/ryx/PdfWords.h"
#include "tests/apps/ryxdesign/DesignerXFixture.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

using namespace designer_xtest;
using process_test::ReadPdf;
using process_test::TPdfPage;

// On the example report (from the report's top-left corner, rulers included): the City Header's
// "CityVar" label and the bottom-middle grab handle it shows when selected; a spot of the Page
// Header band below its headings, and on the master-detail report one below its title.
constexpr QPoint CityVarLabel(150, 164);
constexpr QPoint CityVarBottomHandle(234, 172);
constexpr QPoint PageHeaderBelowHeadings(150, 132);
constexpr QPoint MasterPageHeaderBelowTitle(150, 113);
// Far right of the form, on the grey of the designer's surface (the form is 416 pixels wide).
constexpr QPoint GreyRightOfTheForm(600, 161);
// How far the handle is dragged down, and how many times Shift+Down is pressed (pixels).
constexpr int HandleDrag = 20;
constexpr int ShiftDowns = 12;
// The example's labels are 16 pixels high.
constexpr int LabelHeight = 16;
// The example report's printable width on A4 with half-inch margins, and the width of its
// report component on the form (pixels).
constexpr int PrintableWidth = 698;
constexpr int ReportWidth = 400;
// Points per pixel at the report's 96 pixels per inch, and how far printed positions may lie
// from the designed ones (points).
constexpr double PointsPerPixel = 72.0 / 96.0;
constexpr double PrintSlack = 2.0;
// The Band Manager's group list: its first row (from the window's top-left corner).
constexpr QPoint FirstGroupRow(40, 277);
// "&Delete", the second item of the group list's menu, from where the menu was asked for.
constexpr QPoint DeleteItem(40, 33);
// The FAST Label Utility's title, its first variable row (from its window's top-left corner),
// and where a person moves it out of the way, below the designer window (on the screen).
const QString FastTitle = QStringLiteral("^FAST Label Utility$");
constexpr QPoint FirstVariableRow(30, 42);
constexpr QPoint AsideFromTheForm(780, 740);

// A label's geometry in a saved form.
struct TGeometry {
  int Left, Top, Width, Height;
};
TGeometry Geometry(const QString& Text, const QString& Name) {
  const QString b = Block(Text, Name);
  return {Property(b, QStringLiteral("Left")), Property(b, QStringLiteral("Top")),
          Property(b, QStringLiteral("Width")), Property(b, QStringLiteral("Height"))};
}

class RyxDesignFitXTest : public TDesignerXFixture {
protected:
  // The report's top-left corner on the screen's designer window.
  QPoint Report() { return FormOrigin() + QPoint(8, 8); }
  bool ClickOnReport(QPoint P, int Button = 1) {
    return X.Click(Window, Report().x() + P.x(), Report().y() + P.y(), Button);
  }
  bool DragOnReport(QPoint From, QPoint To) {
    const QPoint r = Report();
    return X.Drag(Window, r.x() + From.x(), r.y() + From.y(), r.x() + To.x(), r.y() + To.y());
  }
  // Lets the surface repaint before a screenshot.
  static void Settle(int Ms = 400) {
    xtest::TXServerSession::WaitUntil([] { return false; }, Ms);
  }
  // Runs the form File with "ryx run" to a PDF and answers its pages.
  std::vector<TPdfPage> Run(const QString& File, const QString& Name) {
    const QString pdf = Elsewhere.filePath(Name + QStringLiteral(".pdf"));
    const TRun run = RunProgram(QStringLiteral(RYX_CLI_PATH),
                                {QStringLiteral("run"), File, QStringLiteral("--to"), pdf});
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    return ReadPdf(pdf);
  }
  // The FAST Label Utility on show, drawn (its place as it is now).
  xtest::TWindow FastWindow() {
    const xtest::TWindow fast = X.WaitForWindow(FastTitle);
    if (fast.Id != 0) Drawn(fast);
    return fast;
  }
  // Selects the utility's first variable and drags it onto the report at P.
  bool DropFirstVariable(QPoint P) {
    const xtest::TWindow fast = FastWindow();
    const QPoint drop = Report() + P - fast.Geometry.topLeft();
    const bool done = fast.Id != 0 && X.Click(fast, FirstVariableRow.x(), FirstVariableRow.y()) &&
                      X.Drag(fast, FirstVariableRow.x(), FirstVariableRow.y(), drop.x(), drop.y());
    Settle();
    return done;
  }
  static int Count(const std::vector<TPdfPage>& Pages, const QString& Word) {
    int n = 0;
    for (const TPdfPage& page : Pages)
      for (const auto& line : page.Lines)
        for (const auto& w : line)
          n += w.Text == Word ? 1 : 0;
    return n;
  }
};

TEST_F(RyxDesignFitXTest, ALabelSizedPastItsBandsBottomGrowsTheBandAndPrintsInsideIt) {
  QProcess* designer = OpenDesigner();
  ASSERT_NE(Window.Id, 0u) << X.Reason().toStdString() << X.Output(designer).toStdString();
  ASSERT_GE(FormOrigin().x(), 0) << "the form on the surface";

  // "CityVar" selected, its bottom grab handle dragged below the City Header's bottom.
  ASSERT_TRUE(ClickOnReport(CityVarLabel));
  Settle();
  X.SaveScreenshot(QStringLiteral("ryxdesign-x-size-selected"));
  ASSERT_TRUE(DragOnReport(CityVarBottomHandle, CityVarBottomHandle + QPoint(0, HandleDrag)));
  // "City:" selected, made taller with Shift+Down.
  ASSERT_TRUE(ClickOnReport(CityCaption));
  for (int i = 0; i < ShiftDowns; ++i)
    ASSERT_TRUE(X.Key(QStringLiteral("shift+Down")));
  Settle();
  X.SaveScreenshot(QStringLiteral("ryxdesign-x-size-past-band"));

  const QString text = SaveForm();
  ASSERT_FALSE(text.isEmpty());
  const int band = Property(Block(text, QStringLiteral("CityHeaderBand")), "Height");
  const TGeometry byHandle = Geometry(text, QStringLiteral("CityLabel"));
  const TGeometry byKeys = Geometry(text, QStringLiteral("CityCaption"));
  EXPECT_EQ(byHandle.Height, LabelHeight + HandleDrag) << text.toStdString();
  EXPECT_EQ(byKeys.Height, LabelHeight + ShiftDowns) << text.toStdString();
  // Both lie inside the band, which grew to hold them.
  for (const TGeometry& g : {byHandle, byKeys})
    EXPECT_LE(g.Top + g.Height, band) << text.toStdString();

  // Printed, each label's text stands at its bottom, as the designer drew it: the city's name
  // (the taller label) below "City:" by the difference of their bottoms, and the city's first
  // order below the name by what is left of the band plus the detail label's bottom. Sized past
  // the band, the texts would stand among the orders.
  const std::vector<TPdfPage> pages = Run(Form, QStringLiteral("sized"));
  ASSERT_FALSE(pages.empty());
  const TPdfPage& first = pages.front();
  const int city = first.FindLine(QStringLiteral("City:"));
  ASSERT_GE(city, 0);
  ASSERT_LT(size_t(city + 2), first.Lines.size());
  auto bottom = [&](int Line) { return first.Lines[size_t(Line)].front().Y1; };
  const int detail = Geometry(text, QStringLiteral("NameLabel")).Top + LabelHeight;
  const int nameBottom = byHandle.Top + byHandle.Height;
  EXPECT_NEAR(bottom(city + 1) - bottom(city),
              (nameBottom - (byKeys.Top + byKeys.Height)) * PointsPerPixel, PrintSlack)
      << first.LineText(size_t(city) + 1).toStdString();
  EXPECT_NEAR(bottom(city + 2) - bottom(city + 1), (band - nameBottom + detail) * PointsPerPixel,
              PrintSlack)
      << first.LineText(size_t(city) + 2).toStdString();
  ASSERT_TRUE(KeysToDesigner(QStringLiteral("ctrl+q"))) << X.Reason().toStdString();
  EXPECT_EQ(X.WaitForExit(designer, 10000), 0) << X.Output(designer).toStdString();
}

TEST_F(RyxDesignFitXTest, ALabelLetGoOnTheGreyRightOfTheFormStaysWhereTheFormShowsIt) {
  QProcess* designer = OpenDesigner();
  ASSERT_NE(Window.Id, 0u) << X.Reason().toStdString() << X.Output(designer).toStdString();
  ASSERT_GE(FormOrigin().x(), 0) << "the form on the surface";
  ASSERT_TRUE(DragOnReport(CityCaption, GreyRightOfTheForm));
  Settle();
  X.SaveScreenshot(QStringLiteral("ryxdesign-x-drop-grey-right"));

  const QString text = SaveForm();
  ASSERT_FALSE(text.isEmpty());
  const TGeometry g = Geometry(text, QStringLiteral("CityCaption"));
  // It went right, as far as the report shows its band, and no farther than the paper prints.
  EXPECT_GT(g.Left, ReportWidth / 2) << text.toStdString();
  EXPECT_LE(g.Left + g.Width, ReportWidth) << text.toStdString();
  EXPECT_LE(g.Left + g.Width, PrintableWidth) << text.toStdString();

  // Every city's header prints it, at the place the form gives it.
  const std::vector<TPdfPage> pages = Run(Form, QStringLiteral("dropped"));
  ASSERT_FALSE(pages.empty());
  // One header caption per city footer ("Orders in the city:").
  EXPECT_EQ(Count(pages, QStringLiteral("City:")), Count(pages, QStringLiteral("city:")));
  EXPECT_GT(Count(pages, QStringLiteral("City:")), 1);
  const int city = pages.front().FindLine(QStringLiteral("City:"));
  ASSERT_GE(city, 0);
  const auto& line = pages.front().Lines[size_t(city)];
  const auto word = std::find_if(line.begin(), line.end(),
                                 [](const process_test::TWord& w) { return w.Text == "City:"; });
  ASSERT_NE(word, line.end());
  // Half-inch margin (36 points) plus the label's left.
  EXPECT_NEAR(word->X0, 36 + g.Left * PointsPerPixel, PrintSlack);
  ASSERT_TRUE(KeysToDesigner(QStringLiteral("ctrl+q"))) << X.Reason().toStdString();
  EXPECT_EQ(X.WaitForExit(designer, 10000), 0) << X.Output(designer).toStdString();
}

TEST_F(RyxDesignFitXTest, DeletingAGroupWhoseBandsHoldLabelsAsksAndNoKeepsIt) {
  QProcess* designer = OpenDesigner();
  ASSERT_NE(Window.Id, 0u) << X.Reason().toStdString() << X.Output(designer).toStdString();
  ASSERT_GE(FormOrigin().x(), 0) << "the form on the surface";
  // Beside the database, as the form it copies.
  const QString kept = Examples.filePath(QStringLiteral("kept.form"));
  const struct {
    const char* Key; // the answer to the question
    const char* Name;
  } answers[] = {{"alt+n", "no"}, {"alt+y", "yes"}};
  for (const auto& answer : answers) {
    SCOPED_TRACE(answer.Name);
    const xtest::TWindow manager =
        ClickOnFormFor(BandButton, QStringLiteral("^Band Manager for ReportPage$"));
    ASSERT_NE(manager.Id, 0u) << X.Reason().toStdString();
    ASSERT_TRUE(Drawn(manager));
    // The group's row, then "Delete" from its menu.
    ASSERT_TRUE(X.Click(manager, FirstGroupRow.x(), FirstGroupRow.y()));
    ASSERT_TRUE(X.Click(manager, FirstGroupRow.x(), FirstGroupRow.y(), 3));
    Settle();
    X.SaveScreenshot(QStringLiteral("ryxdesign-x-group-menu-%1").arg(answer.Name));
    ASSERT_TRUE(
        X.Click(manager, FirstGroupRow.x() + DeleteItem.x(), FirstGroupRow.y() + DeleteItem.y()));
    const xtest::TWindow box = X.WaitForWindow(QStringLiteral("^Confirm Delete$"), 5000);
    ASSERT_NE(box.Id, 0u) << "no question: " << X.WindowNames().toStdString();
    ASSERT_TRUE(Drawn(box));
    X.SaveScreenshot(QStringLiteral("ryxdesign-x-group-question-%1").arg(answer.Name));
    ASSERT_TRUE(X.WaitForFocus(box)) << X.Reason().toStdString();
    ASSERT_TRUE(
        X.KeyForNoWindow(QString::fromLatin1(answer.Key), QStringLiteral("^Confirm Delete$")))
        << X.Reason().toStdString();
    Settle();
    X.SaveScreenshot(QStringLiteral("ryxdesign-x-group-after-%1").arg(answer.Name));
    ASSERT_TRUE(X.KeyForNoWindow(QStringLiteral("Escape"), QStringLiteral("^Band Manager")))
        << X.Reason().toStdString();
    const QString text = SaveForm();
    ASSERT_FALSE(text.isEmpty());
    const bool no = QString::fromLatin1(answer.Name) == QLatin1String("no");
    for (const char* name :
         {"CityGroup", "CityHeaderBand", "CityFooterBand", "CityCaption", "CitySumLabel"})
      EXPECT_EQ(!Block(text, QString::fromLatin1(name)).isEmpty(), no) << name;
    if (no) {
      QFile::remove(kept);
      ASSERT_TRUE(QFile::copy(Form, kept));
    }
  }
  // What each saved form prints: the group's header and footer with No, neither with Yes; the
  // report's own total in both.
  const std::vector<TPdfPage> withGroup = Run(kept, QStringLiteral("group-kept"));
  const std::vector<TPdfPage> withoutGroup = Run(Form, QStringLiteral("group-deleted"));
  EXPECT_GT(Count(withGroup, QStringLiteral("City:")), 0);
  EXPECT_EQ(Count(withoutGroup, QStringLiteral("City:")), 0);
  for (const auto* pages : {&withGroup, &withoutGroup})
    EXPECT_EQ(Count(*pages, QStringLiteral("cities")), 1) << "the report footer's \"All cities\"";
  ASSERT_TRUE(KeysToDesigner(QStringLiteral("ctrl+q"))) << X.Reason().toStdString();
  EXPECT_EQ(X.WaitForExit(designer, 10000), 0) << X.Output(designer).toStdString();
}

TEST_F(RyxDesignFitXTest, OneFastLabelUtilityFollowsTheFormWhoseTabIsShown) {
  const QString second = Examples.filePath(QStringLiteral("master-detail.form"));
  QProcess* designer = OpenDesigner();
  ASSERT_NE(Window.Id, 0u) << X.Reason().toStdString() << X.Output(designer).toStdString();
  ASSERT_GE(FormOrigin().x(), 0) << "the form on the surface";
  ASSERT_TRUE(ClickOnForm(FastButton));
  ASSERT_NE(FastWindow().Id, 0u) << X.Reason().toStdString();

  // The second form opens in a tab of its own and is shown.
  const xtest::TWindow dialog =
      KeysToDesignerFor(QStringLiteral("ctrl+o"), QStringLiteral("^Open$"));
  ASSERT_NE(dialog.Id, 0u) << X.Reason().toStdString();
  ASSERT_TRUE(X.WaitForFocus(dialog)) << X.Reason().toStdString();
  ASSERT_TRUE(X.Type(second));
  ASSERT_TRUE(X.KeyForNoWindow(QStringLiteral("Return"), QStringLiteral("^Open$")))
      << X.Reason().toStdString();
  ASSERT_NE(X.WaitForWindow(QStringLiteral("^Ryx Designer - MasterDetailForm\\*?$")).Id, 0u);
  Settle();

  // Its "Fast" (the window open moved off it first, as a person would) leaves one window of the
  // title, and a drop from it lands on this form.
  for (const QString& id : X.FindWindows(FastTitle))
    ASSERT_TRUE(X.Xdotool({QStringLiteral("windowmove"), id, QString::number(AsideFromTheForm.x()),
                           QString::number(AsideFromTheForm.y())}));
  Settle();
  ASSERT_TRUE(ClickOnForm(FastButton));
  Settle();
  X.SaveScreenshot(QStringLiteral("ryxdesign-x-fast-second-form"));
  EXPECT_EQ(X.FindWindows(FastTitle).size(), 1);
  ASSERT_TRUE(DropFirstVariable(MasterPageHeaderBelowTitle));
  X.SaveScreenshot(QStringLiteral("ryxdesign-x-fast-drop-second"));
  Form = second;
  const QString secondText = SaveForm();

  // Back on the first form's tab the window lists its variables: the drop lands there.
  ASSERT_TRUE(X.Click(Window, FirstTab.x(), FirstTab.y()));
  ASSERT_NE(X.WaitForWindow(QStringLiteral("^Ryx Designer - GroupedListForm\\*?$")).Id, 0u);
  Settle();
  EXPECT_EQ(X.FindWindows(FastTitle).size(), 1);
  ASSERT_TRUE(DropFirstVariable(PageHeaderBelowHeadings));
  X.SaveScreenshot(QStringLiteral("ryxdesign-x-fast-drop-first"));
  Form = Examples.filePath(QStringLiteral("work.form"));
  const QString firstText = SaveForm();

  // Each form got one new label in its Page Header, showing one of its own variables; each
  // saved form runs and prints it.
  for (const auto& [text, file] :
       {std::pair{secondText, second}, std::pair{firstText, Examples.filePath("work.form")}}) {
    SCOPED_TRACE(file.toStdString());
    const QString label = Block(text, QStringLiteral("Jexvarlabel"));
    ASSERT_FALSE(label.isEmpty()) << "no dropped label:\n" << text.toStdString();
    const QRegularExpressionMatch var =
        QRegularExpression(QStringLiteral("\\n *Variable = (\\w+)\\n")).match(label);
    ASSERT_TRUE(var.hasMatch()) << label.toStdString();
    EXPECT_FALSE(Block(text, var.captured(1)).isEmpty())
        << var.captured(1).toStdString() << " is not on this form";
    EXPECT_TRUE(
        Block(Block(text, QStringLiteral("PageHeaderBand")), QStringLiteral("Jexvarlabel")).size() >
        0)
        << "not on the Page Header";
    EXPECT_FALSE(Run(file, QFileInfo(file).baseName()).empty());
  }
  ASSERT_TRUE(KeysToDesigner(QStringLiteral("ctrl+q"))) << X.Reason().toStdString();
  EXPECT_EQ(X.WaitForExit(designer, 10000), 0) << X.Output(designer).toStdString();
}

} // namespace
