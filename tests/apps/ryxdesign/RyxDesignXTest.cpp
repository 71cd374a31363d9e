// The designer program on a real X server, worked through the server's mouse and keyboard: the
// palette's pictures, an SQL data set dropped from the "Data Access" page, its SQL typed into its
// row of the inspector, the form saved through the file dialog and read back with the SQL and the
// icon's place. Screenshots are left in the test's build folder.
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
// Port, UserName, ConnectOptions, SQL (the tenth).
constexpr int ValueColumnX = 200, FirstRowY = 119, RowHeight = 14, SqlRow = 9;
// The "File" menu.
constexpr int FileMenuX = 19, MenuY = 8;
// How long a new window is given to draw itself (milliseconds).
constexpr int DrawTimeout = 3000;

// Waits until a new window has been drawn where it now is (an X window shows black until its
// first paint). Dialogs the designer opens have been seen to stay black on this server while
// taking input, so the answer only tells whether it was drawn in time.
bool Painted(xtest::TXServerSession& X, const xtest::TWindow& Window) {
  return X.WaitUntil(
      [&] {
        const xtest::TWindow now{Window.Id, X.WindowGeometry(Window.Id)};
        const QImage picture = X.Screenshot(now);
        return !picture.isNull() && picture.pixel(picture.width() / 2, 10) != qRgb(0, 0, 0);
      },
      DrawTimeout);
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
  // Clicks go to the palette only once it is painted.
  ASSERT_TRUE(x.WaitForSettled(window)) << x.Reason().toStdString();
  x.SaveImage(x.Screenshot(window), QStringLiteral("ryxdesign-x-standard-palette"));

  // The "Data Access" page, its SQL data set put on the form.
  ASSERT_TRUE(x.Click(window, DataAccessTabX, TabY));
  QImage before = x.Screenshot(window);
  ASSERT_TRUE(x.Click(window, SqlDataSetButtonX, PaletteButtonY));
  ASSERT_TRUE(x.Click(window, DropX, DropY));
  ASSERT_TRUE(x.WaitForChange(window, before)) << x.Reason().toStdString();
  ASSERT_TRUE(x.WaitUntil([&] { return x.WindowName(window).endsWith(QLatin1Char('*')); }));
  x.SaveImage(x.Screenshot(window), QStringLiteral("ryxdesign-x-sql-dropped"));

  // Its SQL row: the query typed into the row's line, one line of SQL.
  const int sqlY = FirstRowY + SqlRow * RowHeight;
  ASSERT_TRUE(x.Click(window, ValueColumnX, sqlY));
  ASSERT_TRUE(x.Key(QStringLiteral("ctrl+a")));
  ASSERT_TRUE(x.Type(QStringLiteral("SELECT name, city FROM customers")));
  ASSERT_TRUE(x.Key(QStringLiteral("Return")));
  x.SaveImage(x.Screenshot(window), QStringLiteral("ryxdesign-x-sql-typed"));

  // Saved through the file dialog, the form holds the SQL and where the icon was dropped.
  const QString file = dir.filePath(QStringLiteral("data.rfm"));
  // The File menu, then "Save &As..." by its key; both again only while no dialog came.
  const xtest::TWindow dialog = [&] {
    if (!x.SendUntil(
            [&] { return x.Click(window, FileMenuX, MenuY) && x.Key(QStringLiteral("a")); },
            [&] { return !x.FindWindows(QStringLiteral("^Save Form1 As$")).isEmpty(); }))
      return xtest::TWindow{};
    return x.WaitForDrawnWindow(QStringLiteral("^Save Form1 As$"));
  }();
  ASSERT_NE(dialog.Id, 0u) << x.Reason().toStdString();
  Painted(x, dialog);
  x.SaveScreenshot(QStringLiteral("ryxdesign-x-save-dialog"));
  ASSERT_TRUE(x.WaitForFocus(dialog)) << x.Reason().toStdString();
  ASSERT_TRUE(x.Type(file));
  ASSERT_TRUE(x.KeyForNoWindow(QStringLiteral("Return"), QStringLiteral("^Save Form1 As$")))
      << x.Reason().toStdString();
  ASSERT_TRUE(x.WaitUntil([&] { return ReadText(file).contains(QLatin1String("FROM customers")); }))
      << ReadText(file).toStdString();
  x.SaveImage(x.Screenshot(window), QStringLiteral("ryxdesign-x-saved"));
  const QString text = ReadText(file);
  EXPECT_TRUE(text.contains(QStringLiteral("  object SqlDataSet1: TSqlDataSet\n"
                                           "    SQL.Strings = (\n"
                                           "      'SELECT name, city FROM customers')\n"
                                           "    Left = 263\n"
                                           "    Top = 69\n"
                                           "  end\n")))
      << text.toStdString();
  x.Stop();
}

} // namespace
