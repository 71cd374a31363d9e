// The designer program on a real X server, worked through the server's mouse and keyboard: the
// palette's pictures, an SQL data set dropped from the "Data Access" page, its SQL typed into the
// inspector's line editor, the form saved through the file dialog and read back. Screenshots are
// left in the test's build folder.
#include "tests/support/XServerSession.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Places in the designer's window (pixels from its top left), as its layout puts them at its
// size of 1000 x 700 with the inspector docked on the left.
constexpr int DataAccessTabX = 414, TabY = 31;
constexpr int SqlDataSetButtonX = 374, PaletteButtonY = 65;
constexpr int DropX = 560, DropY = 220;
// The inspector's rows of a TSqlDataSet: Name, Tag, Active, DatabaseName, DriverName, HostName,
// Port, UserName, ConnectOptions, SQL (the tenth); a row's "..." button ends its value.
constexpr int ValueColumnX = 200, DotsX = 266, FirstRowY = 119, RowHeight = 14, SqlRow = 9;
// In the lines editor (400 x 300): the memo and the OK button.
constexpr int MemoX = 100, MemoY = 60, OkX = 273, OkY = 276;

constexpr int FileMenuX = 19, MenuY = 8;

// Waits until a new window has been drawn (an X window shows black until its first paint).
bool Painted(xtest::TXServerSession& X, const xtest::TWindow& Window) {
  return X.WaitUntil([&] {
    const QImage picture = X.Screenshot(Window);
    return !picture.isNull() && picture.pixel(4, 4) != qRgb(0, 0, 0);
  });
}

QString ReadText(const QString& FileName) {
  QFile f(FileName);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

TEST(RyxDesignXTest, ADataSetFromThePaletteGetsItsSqlInTheInspectorAndIsSaved) {
  xtest::TXServerSession x(QStringLiteral(RYX_TEST_OUTPUT_DIR));
  if (!x.Start()) GTEST_SKIP() << x.Reason().toStdString();
  QTemporaryDir dir;
  x.Launch(QStringLiteral(RYXDESIGN_PATH), {}, dir.path());
  const xtest::TWindow window = x.WaitForWindow(QStringLiteral("^Ryx Designer"));
  ASSERT_NE(window.Id, 0u) << x.Reason().toStdString();
  x.SaveImage(x.Screenshot(window), QStringLiteral("ryxdesign-x-standard-palette"));

  // The "Data Access" page, its SQL data set put on the form.
  ASSERT_TRUE(x.Click(window, DataAccessTabX, TabY));
  QImage before = x.Screenshot(window);
  ASSERT_TRUE(x.Click(window, SqlDataSetButtonX, PaletteButtonY));
  ASSERT_TRUE(x.Click(window, DropX, DropY));
  ASSERT_TRUE(x.WaitForChange(window, before)) << x.Reason().toStdString();
  ASSERT_TRUE(x.WaitUntil([&] { return x.WindowName(window).endsWith(QLatin1Char('*')); }));
  x.SaveImage(x.Screenshot(window), QStringLiteral("ryxdesign-x-sql-dropped"));

  // Its SQL row: the "..." button at the end of the value opens the lines editor.
  const int sqlY = FirstRowY + SqlRow * RowHeight;
  ASSERT_TRUE(x.Click(window, ValueColumnX, sqlY));
  before = x.Screenshot(window);
  ASSERT_TRUE(x.Click(window, DotsX, sqlY));
  const xtest::TWindow editor = x.WaitForWindow(QStringLiteral("^String List Editor$"));
  ASSERT_NE(editor.Id, 0u) << x.Reason().toStdString();
  ASSERT_TRUE(Painted(x, editor));
  ASSERT_TRUE(x.Click(editor, MemoX, MemoY));
  ASSERT_TRUE(x.Type(QStringLiteral("SELECT name, city")));
  ASSERT_TRUE(x.Key(QStringLiteral("Return")));
  ASSERT_TRUE(x.Type(QStringLiteral("FROM customers")));
  x.SaveImage(x.Screenshot(editor), QStringLiteral("ryxdesign-x-sql-editor"));
  ASSERT_TRUE(x.Click(editor, OkX, OkY));
  ASSERT_TRUE(x.WaitForNoWindow(QStringLiteral("^String List Editor$")));

  // Saved through the file dialog, the form holds the SQL and where the icon was dropped.
  const QString file = dir.filePath(QStringLiteral("data.rfm"));
  ASSERT_TRUE(x.Click(window, FileMenuX, MenuY));
  ASSERT_TRUE(x.Key(QStringLiteral("a"))); // "Save &As..."
  const xtest::TWindow dialog = x.WaitForWindow(QStringLiteral("^Save Form1 As$"));
  ASSERT_NE(dialog.Id, 0u) << x.Reason().toStdString();
  ASSERT_TRUE(Painted(x, dialog));
  ASSERT_TRUE(x.Type(file));
  ASSERT_TRUE(x.Key(QStringLiteral("Return")));
  ASSERT_TRUE(x.WaitUntil([&] { return ReadText(file).contains(QLatin1String("FROM customers")); }))
      << ReadText(file).toStdString();
  x.SaveImage(x.Screenshot(window), QStringLiteral("ryxdesign-x-saved"));
  const QString text = ReadText(file);
  EXPECT_TRUE(text.contains(QStringLiteral("  object SqlDataSet1: TSqlDataSet\n"
                                           "    Left = 264\n"
                                           "    Top = 68\n")))
      << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("    SQL.Strings = (\n"
                                           "      'SELECT name, city'\n"
                                           "      'FROM customers')\n")))
      << text.toStdString();
  x.Stop();
}

} // namespace
