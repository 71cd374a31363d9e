// The designer program on a real X server guards the data sets of a form it opens as "ryx run"
// does: a form whose data set opens as it loads (Active = True), on the private PostgreSQL server
// as its superuser, is refused before its statement reaches the server (the server's statement
// log never shows it); the message names the data set and the option that allows it, in a
// message box and on stderr, and the form opens for editing. Given --allow-superuser, the data
// set opens. A data set whose database name holds a line break is refused as the form opens,
// before a listener at its host and port gets a connection. A data set that opens as the form
// loads, counting the rows of a table whose b-tree loops, is interrupted at its time limit, and
// one whose server lets it in and then never answers is cut off at the limit: the designer says
// so and opens the form. Screenshots are written next to the test program.
#include "tests/apps/ryxdesign/DesignerXFixture.h"
#include "tests/support/FakePgServer.h"
#include "tests/support/PgTestServer.h"

#include "platform/data/DataBounds.h"

namespace {

using namespace designer_xtest;

class RyxDesignDataGuardXTest : public TDesignerXFixture {
protected:
  // Writes the example form with a long memo as the form the designer opens, its data set's
  // database given by the form-file lines DataSet instead of the example's SQLite file.
  void WriteForm(const QString& DataSet) {
    QString text = ReadText(Examples.filePath(QStringLiteral("long-memo.form")));
    const QString database = QStringLiteral("    DatabaseName = 'shop.db'\n");
    ASSERT_TRUE(text.contains(database));
    text.replace(database, DataSet);
    QFile form(Form);
    ASSERT_TRUE(form.open(QIODevice::WriteOnly | QIODevice::Truncate));
    form.write(text.toUtf8());
  }
};

TEST_F(RyxDesignDataGuardXTest, AFormsDataSetIsRefusedASuperusersSessionUnlessAllowed) {
  pgtest::TPgServer server;
  if (!server.Start()) GTEST_SKIP() << "no PostgreSQL server: " << server.Reason().toStdString();
  ASSERT_EQ(server.Exec(QStringLiteral("postgres"),
                        {QStringLiteral("CREATE TABLE customers (id int, name text, city text, "
                                        "notes text)"),
                         QStringLiteral("INSERT INTO customers VALUES (1, 'Ann', 'Oslo', 'n')")}),
            QString());
  // The example form's data set on the private server as its superuser, opening as it loads.
  WriteForm(QStringLiteral("    DriverName = 'QPSQL'\n    DatabaseName = 'postgres'\n"
                           "    HostName = '%1'\n    UserName = 'ryx'\n    Active = True\n")
                .arg(server.SocketDir()));
  const QString statement = QStringLiteral("FROM customers ORDER BY id");
  const QString refusal =
      QStringLiteral(
          "ryxdesign: Customers: Cannot run a form's statement on QPSQL database 'postgres' at "
          "socket "
          "directory '%1', user 'ryx': the user is a superuser, so its statements could read and "
          "write files of the server or run programs there; run reports as a role that can only "
          "read, or allow it with ryxdesign --allow-superuser\n")
          .arg(server.SocketDir());
  const QString title = QStringLiteral("^Ryx Designer - LongMemoForm$");
  // What a program wrote so far, after waiting a moment for more (its pipe is read only while
  // the test waits on it).
  const auto output = [&](QProcess* Program) {
    Program->waitForReadyRead(1000);
    return X.Output(Program);
  };

  // The refusal comes while the form loads, before the designer window shows.
  QProcess* designer = X.Launch(QStringLiteral(RYXDESIGN_PATH), {Form}, Elsewhere.path());
  const xtest::TWindow box = X.WaitForWindow(QStringLiteral("^Ryx Designer$"));
  ASSERT_NE(box.Id, 0u) << X.Reason().toStdString() << X.Output(designer).toStdString();
  ASSERT_TRUE(Drawn(box));
  X.SaveScreenshot(QStringLiteral("ryxdesign-x-superuser-refused"));
  EXPECT_EQ(output(designer), refusal);
  EXPECT_FALSE(server.Log().contains(statement)) << "the form's statement ran";
  ASSERT_TRUE(X.WaitForFocus(box)) << X.Reason().toStdString();
  ASSERT_TRUE(X.KeyForNoWindow(QStringLiteral("Return"), QStringLiteral("^Ryx Designer$")))
      << X.Reason().toStdString();

  // The form is open for editing, and nothing asks again.
  Window = X.WaitForWindow(title);
  ASSERT_NE(Window.Id, 0u) << X.Reason().toStdString() << X.WindowNames().toStdString();
  ASSERT_GE(FormOrigin().x(), 0) << "the form on the surface";
  X.SaveScreenshot(QStringLiteral("ryxdesign-x-superuser-form-open"));
  EXPECT_EQ(X.FindWindows(QStringLiteral("^Ryx Designer$")), QStringList());
  EXPECT_EQ(output(designer), refusal);
  EXPECT_FALSE(server.Log().contains(statement)) << "the form's statement ran";
  designer->kill();
  designer->waitForFinished();

  // Allowed, the data set opens as the form loads: its statement runs, and nothing is refused.
  QProcess* allowed = X.Launch(QStringLiteral(RYXDESIGN_PATH),
                               {Form, QStringLiteral("--allow-superuser")}, Elsewhere.path());
  Window = X.WaitForWindow(title);
  ASSERT_NE(Window.Id, 0u) << X.Reason().toStdString() << X.Output(allowed).toStdString();
  EXPECT_TRUE(server.Log().contains(statement)) << server.Log().toStdString();
  EXPECT_EQ(X.FindWindows(QStringLiteral("^Ryx Designer$")), QStringList());
  EXPECT_EQ(output(allowed), QString());
}

TEST_F(RyxDesignDataGuardXTest, ALineBreakInADataSetsFieldReachesNoListenerAsTheFormOpens) {
  pgtest::TFakePgServer listener(pgtest::TFakePgServer::AsksForCleartext);
  ASSERT_NE(listener.Port(), 0);
  WriteForm(
      QStringLiteral("    DriverName = 'QPSQL'\n    DatabaseName = 'shop'#13#10'SET pwned 1'\n"
                     "    HostName = '127.0.0.1'\n    Port = %1\n    Active = True\n")
          .arg(listener.Port()));

  QProcess* designer = X.Launch(QStringLiteral(RYXDESIGN_PATH), {Form}, Elsewhere.path());
  const xtest::TWindow box = X.WaitForWindow(QStringLiteral("^Ryx Designer$"));
  ASSERT_NE(box.Id, 0u) << X.Reason().toStdString() << X.Output(designer).toStdString();
  ASSERT_TRUE(Drawn(box));
  X.SaveScreenshot(QStringLiteral("ryxdesign-x-line-break-refused"));
  designer->waitForReadyRead(1000);
  EXPECT_EQ(X.Output(designer), QStringLiteral("ryxdesign: Customers: DatabaseName must not hold "
                                               "control characters: U+000D at character 5\n"));
  ASSERT_TRUE(X.WaitForFocus(box)) << X.Reason().toStdString();
  Window = AnswerBox(QStringLiteral("^Ryx Designer$"), QStringLiteral("Return"),
                     QStringLiteral("^Ryx Designer - LongMemoForm$"));
  ASSERT_NE(Window.Id, 0u) << X.Reason().toStdString() << X.WindowNames().toStdString();
  designer->kill();
  designer->waitForFinished();
  listener.Stop();
  EXPECT_EQ(listener.Connections(), 0) << "the form's listener was reached";
}

TEST_F(RyxDesignDataGuardXTest, AServerSilentAfterTheLoginIsCutOffAndTheFormOpens) {
  pgtest::TFakePgServer server(pgtest::TFakePgServer::SilentAfterLogin);
  ASSERT_NE(server.Port(), 0);
  WriteForm(QStringLiteral("    DriverName = 'QPSQL'\n    DatabaseName = 'shop'\n"
                           "    HostName = '127.0.0.1'\n    Port = %1\n"
                           "    ConnectOptions = 'connect_timeout=2'\n    Active = True\n")
                .arg(server.Port()));
  constexpr int LimitMs = 3000;
  QProcess* designer =
      X.Launch(QStringLiteral(RYXDESIGN_PATH),
               {Form, QStringLiteral("--statement-timeout"), QString::number(LimitMs / 1000)},
               Elsewhere.path());
  const xtest::TWindow box = X.WaitForWindow(QStringLiteral("^Ryx Designer$"));
  ASSERT_NE(box.Id, 0u) << X.Reason().toStdString() << X.Output(designer).toStdString();
  ASSERT_TRUE(Drawn(box));
  X.SaveScreenshot(QStringLiteral("ryxdesign-x-silent-server-cut-off"));
  designer->waitForReadyRead(1000);
  EXPECT_EQ(X.Output(designer),
            QStringLiteral("ryxdesign: Customers: Cannot connect to QPSQL database 'shop' at host "
                           "'127.0.0.1', port %1: the server did not answer within the time "
                           "limit of 3 seconds; allow more with ryxdesign --statement-timeout "
                           "SECONDS\n")
                .arg(server.Port()));
  // The connection was cut off at the limit (its clock started a moment before the login),
  // within its grace.
  server.Stop();
  constexpr int MomentMs = 1000;
  EXPECT_GE(server.WaitedMs(), LimitMs - MomentMs);
  EXPECT_LT(server.WaitedMs(), LimitMs + int(platform::TDataBounds::Grace.count()));
  ASSERT_TRUE(X.WaitForFocus(box)) << X.Reason().toStdString();
  Window = AnswerBox(QStringLiteral("^Ryx Designer$"), QStringLiteral("Return"),
                     QStringLiteral("^Ryx Designer - LongMemoForm$"));
  ASSERT_NE(Window.Id, 0u) << X.Reason().toStdString() << X.WindowNames().toStdString();
  ASSERT_GE(FormOrigin().x(), 0) << "the form on the surface";
  X.SaveScreenshot(QStringLiteral("ryxdesign-x-silent-server-form-open"));
  EXPECT_EQ(X.FindWindows(QStringLiteral("^Ryx Designer$")), QStringList());
  designer->kill();
  designer->waitForFinished();
}

TEST_F(RyxDesignDataGuardXTest, ADataSetThatLoopsAsTheFormLoadsStopsAtItsTimeLimit) {
  const TRun made =
      RunProgram(QStringLiteral("python3"), {QStringLiteral(RYX_LOOPING_BTREE_SCRIPT),
                                             Examples.filePath(QStringLiteral("loop.db"))});
  ASSERT_EQ(made.ExitCode, 0) << made.Err.toStdString();
  QString text = ReadText(Examples.filePath(QStringLiteral("long-memo.form")));
  const QString database = QStringLiteral("    DatabaseName = 'shop.db'\n");
  const QString query = QStringLiteral("'SELECT id, name, city, notes FROM customers ORDER BY id'");
  ASSERT_TRUE(text.contains(database) && text.contains(query));
  text.replace(database, QStringLiteral("    DatabaseName = 'loop.db'\n    Active = True\n"))
      .replace(query, QStringLiteral("'SELECT count(*) FROM t'"));
  QFile form(Form);
  ASSERT_TRUE(form.open(QIODevice::WriteOnly | QIODevice::Truncate));
  form.write(text.toUtf8());
  form.close();

  QProcess* designer = X.Launch(QStringLiteral(RYXDESIGN_PATH),
                                {Form, QStringLiteral("--statement-timeout"), QStringLiteral("1")},
                                Elsewhere.path());
  const xtest::TWindow box = X.WaitForWindow(QStringLiteral("^Ryx Designer$"));
  ASSERT_NE(box.Id, 0u) << X.Reason().toStdString() << X.Output(designer).toStdString();
  ASSERT_TRUE(Drawn(box));
  X.SaveScreenshot(QStringLiteral("ryxdesign-x-looping-table-interrupted"));
  designer->waitForReadyRead(1000);
  EXPECT_EQ(X.Output(designer),
            QStringLiteral("ryxdesign: Customers: canceling statement due to statement timeout\n"));
  ASSERT_TRUE(X.WaitForFocus(box)) << X.Reason().toStdString();
  Window = AnswerBox(QStringLiteral("^Ryx Designer$"), QStringLiteral("Return"),
                     QStringLiteral("^Ryx Designer - LongMemoForm$"));
  ASSERT_NE(Window.Id, 0u) << X.Reason().toStdString() << X.WindowNames().toStdString();
  ASSERT_GE(FormOrigin().x(), 0) << "the form on the surface";
}

} // namespace
