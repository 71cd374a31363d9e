// The designer program on a real X server holds the pictures of a form it opens to the memory
// bound: a form whose pictures together would pass it opens without the ones past it, says which
// in a message box and on stderr, and keeps everything else. Screenshots are written next to the
// test program.
#include "tests/apps/ryxdesign/DesignerXFixture.h"

#include <QBuffer>
#include <QImage>
#include <algorithm>

namespace {

using namespace designer_xtest;

using RyxDesignPicturesXTest = TDesignerXFixture;

// A form whose pictures together decode past the memory bound opens with the pictures that fit:
// seven image labels of 1800 x 1800 red pixels (12.4 MiB each decoded) under a bound of 64 MiB
// keep the first five; the message box and stderr name the two left out and the option, and
// the form opens with everything else it holds (saved again, every component is there, the five
// pictures with their data).
TEST_F(RyxDesignPicturesXTest, APictureThatWouldPassTheMemoryBoundIsLeftOutAsTheFormOpens) {
  constexpr int Pictures = 7;
  constexpr int Kept = 5;
  constexpr int Side = 1800;
  QImage red(Side, Side, QImage::Format_RGB32);
  red.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
  ASSERT_TRUE(red.save(&buffer, "PNG"));
  const QByteArray kind = "TPngImage";
  const QString data = QString::fromLatin1((char(kind.size()) + kind + png).toHex()).toUpper();
  QString labels;
  for (int i = 1; i <= Pictures; ++i)
    labels += QStringLiteral("        object Logo%1: TJexImageLabel\n          Left = %2\n"
                             "          Top = 2\n          Width = 24\n          Height = 24\n"
                             "          Picture.Data = {\n            %3}\n        end\n")
                  .arg(i)
                  .arg(10 + 30 * (i - 1))
                  .arg(data);
  const QString original = ReadText(Form);
  const QString title = QStringLiteral("        object TitleLabel: TJexTextLabel\n");
  ASSERT_TRUE(original.contains(title));
  QFile form(Form);
  ASSERT_TRUE(form.open(QIODevice::WriteOnly | QIODevice::Truncate));
  form.write(QString(original).replace(title, labels + title).toUtf8());
  form.close();

  QProcess* designer =
      X.Launch(QStringLiteral(RYXDESIGN_PATH),
               {Form, QStringLiteral("--memory-limit"), QStringLiteral("64")}, Elsewhere.path());
  const xtest::TWindow box = X.WaitForWindow(QStringLiteral("^Ryx Designer$"));
  ASSERT_NE(box.Id, 0u) << X.Reason().toStdString() << X.Output(designer).toStdString();
  ASSERT_TRUE(Drawn(box));
  X.SaveScreenshot(QStringLiteral("ryxdesign-x-pictures-past-the-bound"));
  designer->waitForReadyRead(1000);
  EXPECT_EQ(X.Output(designer),
            QStringLiteral("ryxdesign: %1: The pictures of the form would hold more than 64 MiB "
                           "together: the pictures of Logo6, Logo7 are left out; allow more with "
                           "ryxdesign --memory-limit MIB\n")
                .arg(Form));
  ASSERT_TRUE(X.WaitForFocus(box)) << X.Reason().toStdString();
  Window = AnswerBox(QStringLiteral("^Ryx Designer$"), QStringLiteral("Return"),
                     QStringLiteral("^Ryx Designer - GroupedListForm$"));
  ASSERT_NE(Window.Id, 0u) << X.Reason().toStdString() << X.WindowNames().toStdString();
  ASSERT_GE(FormOrigin().x(), 0) << "the form on the surface";
  X.SaveScreenshot(QStringLiteral("ryxdesign-x-pictures-form-open"));
  // The kept pictures are drawn on the band: five red squares side by side (runs of red at
  // least half a label wide on one line of the window), the other two labels empty.
  constexpr int SquareWidth = 12;
  const QImage shot = X.Screenshot(Window);
  int squares = 0;
  for (int y = 0; y < shot.height(); ++y) {
    int runs = 0;
    for (int x = 0, run = 0; x < shot.width(); ++x) {
      run = shot.pixel(x, y) == qRgb(255, 0, 0) ? run + 1 : 0;
      runs += run == SquareWidth;
    }
    squares = std::max(squares, runs);
  }
  EXPECT_EQ(squares, Kept);

  const QString saved = SaveForm();
  static const QRegularExpression objectLine(QStringLiteral("\n *object (\\w+): "));
  for (auto it = objectLine.globalMatch(original); it.hasNext();) {
    const QString name = it.next().captured(1);
    EXPECT_FALSE(Block(saved, name).isEmpty()) << name.toStdString();
  }
  for (int i = 1; i <= Pictures; ++i) {
    const QString block = Block(saved, QStringLiteral("Logo%1").arg(i));
    ASSERT_FALSE(block.isEmpty()) << i;
    QString hex = block;
    hex.remove(QRegularExpression(QStringLiteral("[^0-9A-F]")));
    EXPECT_EQ(block.contains(QStringLiteral("Picture.Data")), i <= Kept) << i;
    EXPECT_EQ(hex.contains(data), i <= Kept) << i;
  }
}

} // namespace
