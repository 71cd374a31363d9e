// The designer's editors and files on a real X server, worked through the mouse and the keyboard:
// a form saved as Form1 opens over the untouched new Form1 the designer starts with; the SQL of a
// data set typed into the String List Editor keeps its lines (Return starts a new one, OK and
// Escape close); a Run over a query the database refuses shows the database's message and no
// preview. Screenshots are written next to the test program.
#include "tests/apps/ryxdesign/DesignerXFixture.h"

#include <QRegularExpression>

namespace {

using namespace designer_xtest;

// The title of the designer's message boxes (the main window's title goes on with the module).
const QString MessageBoxTitle = QStringLiteral("^Ryx Designer$");
// The inspector of the designer window at its size of 1000 x 700: its list of components at the
// top, and the rows of a TSqlDataSet (Name, Tag, Active, DatabaseName, DriverName, HostName,
// Port, UserName, ConnectOptions, SQL: the tenth), their value column and its "..." button.
constexpr QPoint ComponentList(140, 50);
constexpr int ValueColumnX = 200, FirstRowY = 119, RowHeight = 14, SqlRow = 9;
constexpr int DialogButtonX = 270;
// An image label's Picture row (the eleventh: Name, Tag, Left, Top, Width, Height, Cursor, Hint,
// Row, RtfPrint, Picture).
constexpr int PictureRow = 10;
// The String List Editor's OK button (from its window's top-left corner).
constexpr QPoint LinesOk(273, 276);
// The Picture Editor's Load and OK buttons (from its window's top-left corner).
constexpr QPoint PictureLoad(45, 289);
constexpr QPoint PictureOk(233, 289);

class RyxDesignEditorsXTest : public TDesignerXFixture {
protected:
  // Opens the "..." dialog of the inspector's row Row (of the selected component) and answers the
  // window whose title matches Title once it has the keyboard focus.
  xtest::TWindow OpenRowDialog(int Row, const QString& Title) {
    const int y = FirstRowY + Row * RowHeight;
    const QImage before = X.Screenshot(Window);
    X.Click(Window, ValueColumnX, y);
    X.WaitForChange(Window, before, 5000);
    X.Click(Window, DialogButtonX, y);
    const xtest::TWindow dialog = X.WaitForWindow(Title);
    if (dialog.Id != 0 && !X.WaitForFocus(dialog)) return {};
    return dialog;
  }

  // Picks Name in the inspector's list of components (typed into the open list).
  bool SelectInInspector(const QString& Name) {
    return X.Click(Window, ComponentList.x(), ComponentList.y()) && X.Type(Name) &&
           X.Key(QStringLiteral("Return"));
  }
};

TEST_F(RyxDesignEditorsXTest, AFormSavedAsForm1OpensOverTheUntouchedNewForm1) {
  if (!WindowManagerInstalled()) GTEST_SKIP() << "openbox is not installed";
  ASSERT_TRUE(StartWindowManager()) << "the window manager runs";
  Form = Examples.filePath(QStringLiteral("Form1.form"));
  QString text = ReadText(Examples.filePath(QStringLiteral("grouped-list.form")));
  text.replace(QStringLiteral("object GroupedListForm: TForm"),
               QStringLiteral("object Form1: TForm"));
  QFile file(Form);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text.toUtf8());
  file.close();

  QProcess* designer = X.Launch(QStringLiteral(RYXDESIGN_PATH), {}, Elsewhere.path());
  Window = X.WaitForWindow(QStringLiteral("^Ryx Designer - Form1$"));
  ASSERT_NE(Window.Id, 0u) << X.Reason().toStdString() << X.Output(designer).toStdString();
  ASSERT_GE(FormOrigin().x(), 0) << "the new form on the surface";
  const xtest::TWindow dialog =
      KeysToDesignerFor(QStringLiteral("ctrl+o"), QStringLiteral("^Open$"));
  ASSERT_NE(dialog.Id, 0u) << X.Reason().toStdString();
  Drawn(dialog);
  X.SaveScreenshot(QStringLiteral("ryxdesign-x-open-dialog"));
  ASSERT_TRUE(X.WaitForFocus(dialog)) << X.Reason().toStdString();
  ASSERT_TRUE(X.Type(Form));
  ASSERT_TRUE(X.KeyForNoWindow(QStringLiteral("Return"), QStringLiteral("^Open$")))
      << X.Reason().toStdString();

  // The opened form is the current module, with its file: Ctrl+S writes it there at once.
  FOrigin = QPoint(-1, -1);
  ASSERT_GE(FormOrigin().x(), 0);
  X.SaveScreenshot(QStringLiteral("ryxdesign-x-opened-over-new"));
  EXPECT_TRUE(X.FindWindows(MessageBoxTitle).isEmpty()) << "a message instead of the form";
  const QString saved = SaveForm();
  EXPECT_TRUE(saved.startsWith(QStringLiteral("object Form1: TForm"))) << saved.toStdString();
  EXPECT_TRUE(saved.contains(QStringLiteral("object Report: TJexReport"))) << saved.toStdString();
  ASSERT_TRUE(KeysToDesigner(QStringLiteral("ctrl+q"))) << X.Reason().toStdString();
  EXPECT_EQ(X.WaitForExit(designer, 10000), 0) << X.Output(designer).toStdString();
}

TEST_F(RyxDesignEditorsXTest, TheSqlEditorKeepsItsLinesAndClosesOnOkAndEscape) {
  QProcess* designer = OpenDesigner();
  ASSERT_NE(Window.Id, 0u) << X.Reason().toStdString() << X.Output(designer).toStdString();
  ASSERT_GE(FormOrigin().x(), 0) << "the form on the surface";
  ASSERT_TRUE(SelectInInspector(QStringLiteral("Orders")));
  auto openEditor = [&] { return OpenRowDialog(SqlRow, QStringLiteral("^String List Editor$")); };
  xtest::TWindow editor = openEditor();
  ASSERT_NE(editor.Id, 0u) << X.Reason().toStdString();
  // Typed over the old query: Return starts the second line.
  ASSERT_TRUE(X.Key(QStringLiteral("ctrl+a")));
  ASSERT_TRUE(X.Type(QStringLiteral("SELECT c.city, c.name, o.id, o.amount")));
  ASSERT_TRUE(X.Key(QStringLiteral("Return")));
  ASSERT_TRUE(X.Type(QStringLiteral("FROM orders o JOIN customers c ON c.id = o.customer_id")));
  ASSERT_TRUE(X.Key(QStringLiteral("Return")));
  ASSERT_TRUE(X.Type(QStringLiteral("ORDER BY c.city")));
  X.SaveScreenshot(QStringLiteral("ryxdesign-x-sql-editor"));
  EXPECT_EQ(X.FindWindows(QStringLiteral("^String List Editor$")).size(), 1)
      << "Return closed the editor";
  ASSERT_TRUE(
      X.ClickForNoWindow(editor, LinesOk.x(), LinesOk.y(), QStringLiteral("^String List Editor$")));

  // Escape closes the editor and keeps what OK took.
  editor = openEditor();
  ASSERT_NE(editor.Id, 0u) << X.Reason().toStdString();
  ASSERT_TRUE(X.Type(QStringLiteral("typed, then given up")));
  ASSERT_TRUE(X.KeyForNoWindow(QStringLiteral("Escape"), QStringLiteral("^String List Editor$")));
  const QString saved = SaveForm();
  EXPECT_TRUE(saved.contains(QStringLiteral("    SQL.Strings = (\n"
                                            "      'SELECT c.city, c.name, o.id, o.amount'\n"
                                            "      'FROM orders o JOIN customers c ON c.id = "
                                            "o.customer_id'\n"
                                            "      'ORDER BY c.city')\n")))
      << saved.toStdString();
  ASSERT_TRUE(KeysToDesigner(QStringLiteral("ctrl+q"))) << X.Reason().toStdString();
  EXPECT_EQ(X.WaitForExit(designer, 10000), 0) << X.Output(designer).toStdString();
}

TEST_F(RyxDesignEditorsXTest, ARunOverAQueryTheDatabaseRefusesShowsTheDatabasesMessage) {
  if (!WindowManagerInstalled()) GTEST_SKIP() << "openbox is not installed";
  ASSERT_TRUE(StartWindowManager()) << "the window manager runs";
  QString text = ReadText(Form);
  text.replace(QStringLiteral("'ORDER BY c.city, c.name, o.order_date, o.id')"),
               QStringLiteral("'ORDER BY c.city limitx')"));
  ASSERT_TRUE(text.contains(QStringLiteral("limitx")));
  QFile file(Form);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text.toUtf8());
  file.close();
  QProcess* designer = OpenDesigner();
  ASSERT_NE(Window.Id, 0u) << X.Reason().toStdString() << X.Output(designer).toStdString();
  const xtest::TWindow box = ClickOnFormFor(RunButton, MessageBoxTitle);
  ASSERT_NE(box.Id, 0u) << X.Reason().toStdString() << X.Output(designer).toStdString();
  Drawn(box);
  X.SaveScreenshot(QStringLiteral("ryxdesign-x-run-bad-query"));
  // The designer writes each error it shows to stderr as well.
  ASSERT_TRUE(X.WaitUntil([&] {
    designer->waitForReadyRead(100);
    return X.Output(designer).contains(u"ryxdesign: ");
  }));
  const QString message = X.Output(designer);
  EXPECT_TRUE(message.contains(QStringLiteral("ryxdesign: Orders: near \"limitx\": syntax error")))
      << message.toStdString();
  EXPECT_FALSE(message.contains(QStringLiteral("closed dataset"))) << message.toStdString();
  EXPECT_TRUE(X.FindWindows(QStringLiteral("^Orders by city$")).isEmpty())
      << "a preview of a report without its data";
  ASSERT_TRUE(X.KeyForNoWindow(QStringLiteral("Return"), MessageBoxTitle));
  EXPECT_TRUE(X.FindWindows(QStringLiteral("^Orders by city$")).isEmpty());
  ASSERT_TRUE(KeysToDesigner(QStringLiteral("ctrl+q"))) << X.Reason().toStdString();
  EXPECT_EQ(X.WaitForExit(designer, 10000), 0) << X.Output(designer).toStdString();
}

TEST_F(RyxDesignEditorsXTest, AnImageLabelGetsItsPictureFromThePictureEditorAndKeepsIt) {
  // The example's page header with an image label beside its title.
  QString text = ReadText(Form);
  const QString title = QStringLiteral("        object TitleLabel: TJexTextLabel\n");
  ASSERT_TRUE(text.contains(title));
  text.replace(title, QStringLiteral("        object Logo: TJexImageLabel\n"
                                     "          Left = 230\n"
                                     "          Top = 2\n"
                                     "          Width = 60\n"
                                     "          Height = 30\n"
                                     "        end\n") +
                          title);
  QFile file(Form);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text.toUtf8());
  file.close();
  const QString png = Elsewhere.filePath(QStringLiteral("logo.png"));
  QImage logo(48, 24, QImage::Format_RGB32);
  logo.fill(QColor(200, 0, 0));
  ASSERT_TRUE(logo.save(png));

  QProcess* designer = OpenDesigner();
  ASSERT_NE(Window.Id, 0u) << X.Reason().toStdString() << X.Output(designer).toStdString();
  ASSERT_GE(FormOrigin().x(), 0) << "the form on the surface";
  ASSERT_TRUE(SelectInInspector(QStringLiteral("Logo")));
  const xtest::TWindow editor = OpenRowDialog(PictureRow, QStringLiteral("^Picture Editor$"));
  ASSERT_NE(editor.Id, 0u) << X.Reason().toStdString();
  ASSERT_TRUE(X.Click(editor, PictureLoad.x(), PictureLoad.y()));
  const xtest::TWindow dialog = X.WaitForWindow(QStringLiteral("^Load Picture$"));
  ASSERT_NE(dialog.Id, 0u) << X.Reason().toStdString();
  Drawn(dialog);
  ASSERT_TRUE(X.WaitForFocus(dialog)) << X.Reason().toStdString();
  ASSERT_TRUE(X.Type(png));
  ASSERT_TRUE(X.KeyForNoWindow(QStringLiteral("Return"), QStringLiteral("^Load Picture$")));
  Drawn(editor);
  X.SaveScreenshot(QStringLiteral("ryxdesign-x-picture-editor"));
  ASSERT_TRUE(
      X.ClickForNoWindow(editor, PictureOk.x(), PictureOk.y(), QStringLiteral("^Picture Editor$")));

  // The label shows the picture on the form, and the form file keeps it.
  ASSERT_TRUE(X.WaitUntil([&] { return X.WindowName(Window).endsWith(u'*'); }, 5000));
  X.SaveScreenshot(QStringLiteral("ryxdesign-x-picture-on-label"));
  const QString saved = SaveForm();
  const qsizetype at = saved.indexOf(QStringLiteral("object Logo: TJexImageLabel"));
  ASSERT_GE(at, 0) << saved.toStdString();
  EXPECT_TRUE(saved.mid(at, 200).contains(QStringLiteral("Picture.Data = {")))
      << saved.mid(at, 400).toStdString();
  ASSERT_TRUE(KeysToDesigner(QStringLiteral("ctrl+q"))) << X.Reason().toStdString();
  EXPECT_EQ(X.WaitForExit(designer, 10000), 0) << X.Output(designer).toStdString();
}

} // namespace
