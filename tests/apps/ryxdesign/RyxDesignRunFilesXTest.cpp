// The designer's Run on a real X server writes no file a form names without the person's word:
// an RTF report whose RtfFile is a file in HOME asks where to write, offering that file; Escape
// leaves it as it was and runs nothing, another name typed gets the document. A relative RtfFile
// is offered in the form's folder, not the designer's working folder. A page file the form names
// (RyxFileName, destination file) is not written by a Run, which previews. A message quoting the
// form shows an HTML image in it as text, and reads no file (a FIFO hung the designer). HOME is
// a folder of
// the test's own; its files, the form's folder and the working folder are compared before and
// after. Screenshots are written next to the test program.
#include "tests/apps/ryxdesign/DesignerXFixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <map>
#include <sys/stat.h>

namespace {

using namespace designer_xtest;

const QString VictimText = QStringLiteral("echo the user's own file\n");

class RyxDesignRunFilesXTest : public TDesignerXFixture {
protected:
  void SetUp() override {
    ASSERT_TRUE(Home.isValid());
    FSavedHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(Home.path()));
    QFile victim(Home.filePath(QStringLiteral(".bashrc")));
    ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
    victim.write(VictimText.toUtf8());
    victim.close();
    TDesignerXFixture::SetUp();
  }
  void TearDown() override { qputenv("HOME", FSavedHome); }

  // Opens the designer on the grouped list with Lines after its page's destination; null when
  // its window did not come.
  QProcess* OpenWith(const QString& Lines) {
    AddToPage(Lines);
    QProcess* designer = OpenDesigner();
    EXPECT_NE(Window.Id, 0u) << X.Reason().toStdString() << X.Output(designer).toStdString();
    return Window.Id ? designer : nullptr;
  }

  // Every file of HOME, the form's folder and the working folder, by place and name, with the
  // hash of its bytes (a FIFO with its mode).
  std::map<QString, QByteArray> Files() {
    std::map<QString, QByteArray> files;
    for (const auto& [place, folder] :
         {std::pair{"HOME/", Home.path()}, std::pair{"form folder/", Examples.path()},
          std::pair{"working folder/", Elsewhere.path()}}) {
      const QDir dir(folder);
      for (const QString& name :
           dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        struct stat info {};
        if (::lstat(QFile::encodeName(dir.filePath(name)).constData(), &info) == 0 &&
            !S_ISREG(info.st_mode)) {
          files[QLatin1String(place) + name] = QByteArray::number(info.st_mode, 8);
          continue; // a FIFO is not read: that would wait for a writer
        }
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        files[QLatin1String(place) + name] =
            QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
      }
    }
    return files;
  }

  // Presses Run (left button) and answers the RTF question that comes.
  xtest::TWindow RunToQuestion() {
    const xtest::TWindow question =
        ClickOnFormFor(RunButton, QStringLiteral("^Save RTF document$"));
    EXPECT_NE(question.Id, 0u) << X.Reason().toStdString() << X.WindowNames().toStdString();
    if (question.Id) {
      EXPECT_TRUE(Drawn(question));
      EXPECT_TRUE(X.WaitForFocus(question)) << X.Reason().toStdString();
    }
    return question;
  }

  // Waits until File holds an RTF document.
  bool WaitForRtf(const QString& File) {
    return xtest::TXServerSession::WaitUntil(
        [&] { return ReadText(File).startsWith(QStringLiteral("{\\rtf1")); }, 10000);
  }

  QTemporaryDir Home;

private:
  QByteArray FSavedHome;
};

TEST_F(RyxDesignRunFilesXTest, AnRtfReportAsksWhereToWriteAndEscapeWritesNothing) {
  const QString victim = Home.filePath(QStringLiteral(".bashrc"));
  QProcess* designer =
      OpenWith(QStringLiteral("      OutputType = otRichText\n      RtfFile = '%1'\n").arg(victim));
  ASSERT_NE(designer, nullptr);
  const auto before = Files();

  // The question offers the form's file; Escape cancels it, and the run does not happen.
  xtest::TWindow question = RunToQuestion();
  ASSERT_NE(question.Id, 0u);
  X.SaveScreenshot(QStringLiteral("ryxdesign-x-rtf-question"));
  ASSERT_TRUE(X.KeyForNoWindow(QStringLiteral("Escape"), QStringLiteral("^Save RTF document$")))
      << X.Reason().toStdString();

  // Asked again, another file: the document goes there (the cancelled run, had it gone on, would
  // have ended before this one started).
  question = RunToQuestion();
  ASSERT_NE(question.Id, 0u);
  const QString chosen = Home.filePath(QStringLiteral("chosen.rtf"));
  ASSERT_TRUE(X.Type(chosen));
  ASSERT_TRUE(X.Key(QStringLiteral("Return")));
  ASSERT_TRUE(WaitForRtf(chosen)) << X.Output(designer).toStdString();
  X.SaveScreenshot(QStringLiteral("ryxdesign-x-rtf-written"));

  EXPECT_EQ(ReadText(victim), VictimText);
  auto after = Files();
  ASSERT_EQ(after.erase(QStringLiteral("HOME/chosen.rtf")), 1u);
  EXPECT_EQ(after, before);
  EXPECT_EQ(X.WindowName(Window), QStringLiteral("Ryx Designer - GroupedListForm"))
      << "the run marked the form changed";
  EXPECT_EQ(X.Output(designer), QString());
}

TEST_F(RyxDesignRunFilesXTest, ARelativeRtfFileIsOfferedInTheFormsFolder) {
  QProcess* designer =
      OpenWith(QStringLiteral("      OutputType = otRichText\n      RtfFile = 'notes.rtf'\n"));
  ASSERT_NE(designer, nullptr);
  const auto before = Files();
  // Accepted as offered.
  ASSERT_NE(RunToQuestion().Id, 0u);
  X.SaveScreenshot(QStringLiteral("ryxdesign-x-rtf-relative-question"));
  ASSERT_TRUE(X.Key(QStringLiteral("Return")));
  ASSERT_TRUE(WaitForRtf(Examples.filePath(QStringLiteral("notes.rtf"))))
      << X.Output(designer).toStdString();
  auto after = Files();
  ASSERT_EQ(after.erase(QStringLiteral("form folder/notes.rtf")), 1u);
  EXPECT_EQ(after, before) << "nothing in the working folder";
}

TEST_F(RyxDesignRunFilesXTest, APageFileTheFormNamesIsNotWrittenByARun) {
  const QString pageFile = Home.filePath(QStringLiteral(".bashrc"));
  QProcess* designer = OpenWith(QStringLiteral("      RyxFileName = '%1'\n").arg(pageFile));
  ASSERT_NE(designer, nullptr);
  const auto before = Files();
  const xtest::TWindow preview = ClickOnFormFor(RunButton, QStringLiteral("^Orders by city$"));
  ASSERT_NE(preview.Id, 0u) << X.Reason().toStdString() << X.Output(designer).toStdString();
  // The report is generated when the preview offers its pages for saving; closed, it is done.
  ASSERT_TRUE(Drawn(preview));
  X.SaveScreenshot(QStringLiteral("ryxdesign-x-page-file-preview"));
  ASSERT_TRUE(X.ClickForNoWindow(preview, PreviewClose.x(), PreviewClose.y(),
                                 QStringLiteral("^Orders by city$")))
      << X.Reason().toStdString();
  EXPECT_EQ(ReadText(pageFile), VictimText);
  EXPECT_EQ(Files(), before);
}

TEST_F(RyxDesignRunFilesXTest, AMessageQuotingTheFormShowsItsTextAndLoadsNothing) {
  // A refused statement of a data set that opens as the form loads is quoted in a message box:
  // an HTML image in it is text, not a picture read from the file it names (a FIFO would block
  // the designer before the box shows).
  // The FIFO in the designer's working folder, named short enough for the message to quote it.
  const QString pipe = Elsewhere.filePath(QStringLiteral("p"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  QString text = ReadText(Form);
  const QString database = QStringLiteral("    DatabaseName = 'shop.db'\n");
  ASSERT_TRUE(text.contains(database));
  const QString statement = QStringLiteral("DELETE FROM orders WHERE '<img src=p>' = ''");
  text.replace(database, database + QStringLiteral("    Active = True\n"));
  text.replace(
      QStringLiteral("'SELECT c.city"),
      QStringLiteral("'%1 --'\n      'SELECT c.city").arg(QString(statement).replace(u'\'', "''")));
  QFile file(Form);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(text.toUtf8());
  file.close();
  const auto before = Files();
  QProcess* designer = X.Launch(QStringLiteral(RYXDESIGN_PATH), {Form}, Elsewhere.path());
  const xtest::TWindow box = X.WaitForWindow(QStringLiteral("^Ryx Designer$"));
  ASSERT_NE(box.Id, 0u) << X.Reason().toStdString() << X.Output(designer).toStdString();
  ASSERT_TRUE(Drawn(box));
  X.SaveScreenshot(QStringLiteral("ryxdesign-x-message-quoting-html"));
  ASSERT_TRUE(X.WaitForFocus(box)) << X.Reason().toStdString();
  Window = AnswerBox(QStringLiteral("^Ryx Designer$"), QStringLiteral("Return"),
                     QStringLiteral("^Ryx Designer - GroupedListForm$"));
  ASSERT_NE(Window.Id, 0u) << X.Reason().toStdString() << X.Output(designer).toStdString();
  designer->waitForReadyRead(1000);
  const QString said = X.Output(designer);
  EXPECT_TRUE(said.contains(statement)) << said.toStdString();
  EXPECT_EQ(Files(), before);
}

} // namespace
