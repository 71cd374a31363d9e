// The debug status log: the environment switch, the toggles, status and time lines in the log
// form's list box, and saving the list with a double click.
#include "ryxcore/output/RyxDeb.h"

#include "platform/forms/Forms.h"
#include "platform/forms/FormsBridge.h"
#include "platform/forms/ListCtrls.h"
#include "platform/forms/ScriptedUiServices.h"
#include "platform/rtl/Messages.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace platform;

namespace ryx {
namespace {

// Each test starts with RYXDEBUG unset and the log re-initialised, so the log is off and no status
// list exists; the teardown frees any list a test left and switches the log off again.
class RyxDebTest : public ::testing::Test {
protected:
  // The log form and its list box are widgets owned by the application object, so a widget
  // application must exist before any test makes them.
  static void SetUpTestSuite() { EnsureWidgetApplication(); }
  void SetUp() override {
    // The variable is removed before initialisation so that initialisation finds no switch and
    // leaves the log off, which the toggle test checks first.
    unsetenv("RYXDEBUG");
    RyxDebInitialization();
  }
  void TearDown() override {
    // Freeing the status list also frees its form, so the next test finds no RyxDebugForm on the
    // screen.
    if (TStatList* list = RyxDebugStatList()) list->Free();
    DisableRyxDebug();
    // Messages posted while the list and form are freed are handled here, inside this test, and
    // not during the next one.
    DeliverPostedMessages();
  }
  // Answers the list box's lines in order, or an empty list when there is no status list or no
  // list box.
  static QStringList Lines() {
    TStatList* list = RyxDebugStatList();
    return list && list->MyList() ? list->MyList()->Items()->ToStringList() : QStringList();
  }
};

// Only the exact word yes, in any mix of cases, switches the log on; "Y", "1" and "YES " with a
// trailing space all leave it off.
TEST_F(RyxDebTest, TheEnvironmentSwitchesTheLogOnWithYesInAnyCase) {
  const struct {
    const char* Value; // null: unset
    bool On;
  } cases[] = {{"YES", true}, {"yes", true}, {"yEs", true},  {nullptr, false},
               {"Y", false},  {"1", false},  {"YES ", false}};
  for (const auto& c : cases) {
    if (c.Value)
      setenv("RYXDEBUG", c.Value, 1);
    else
      unsetenv("RYXDEBUG");
    // Initialisation is run again for each case so that it reads the value set just above.
    RyxDebInitialization();
    EXPECT_EQ(IsDebugEnabled(), c.On) << (c.Value ? c.Value : "unset");
  }
  // The variable is removed again so that it cannot reach later tests.
  unsetenv("RYXDEBUG");
}

// ToggleRyxDebug answers the state after the toggle: from off it gives true, and then false.
TEST_F(RyxDebTest, ToggleAnswersTheNewValue) {
  EXPECT_FALSE(IsDebugEnabled());
  EXPECT_TRUE(ToggleRyxDebug());
  EXPECT_FALSE(ToggleRyxDebug());
  EnableRyxDebug();
  EXPECT_TRUE(IsDebugEnabled());
  DisableRyxDebug();
  EXPECT_FALSE(IsDebugEnabled());
}

// While the log is off, neither call makes a status list or a form named RyxDebugForm.
TEST_F(RyxDebTest, NothingIsMadeWhileTheLogIsOff) {
  DebugStatus(QStringLiteral("ignored"));
  DebugTime(QStringLiteral("ignored"));
  EXPECT_EQ(RyxDebugStatList(), nullptr);
  for (int i = 0; i < Screen()->FormCount(); ++i)
    EXPECT_NE(Screen()->Forms(i)->Name(), QStringLiteral("RyxDebugForm"));
}

TEST_F(RyxDebTest, LinesGoToTheListOfTheLogForm) {
  EnableRyxDebug();
  DebugStatus(QStringLiteral("first"));
  TStatList* stat = RyxDebugStatList();
  ASSERT_NE(stat, nullptr);
  EXPECT_EQ(stat->Owner(), Application());
  ASSERT_NE(stat->MyForm(), nullptr);
  EXPECT_EQ(stat->MyForm()->Name(), QStringLiteral("RyxDebugForm"));
  EXPECT_EQ(stat->MyForm()->Owner(), nullptr);
  EXPECT_TRUE(stat->MyForm()->Visible());
  EXPECT_EQ(stat->MyList()->Name(), QStringLiteral("RyxDebugList"));
  EXPECT_EQ(stat->MyList()->Align(), alClient);
  EXPECT_EQ(stat->MyList()->Owner(), stat->MyForm());

  // A hidden form comes back with the next line.
  stat->MyForm()->Hide();
  // Writing a line shows the hidden form again, and the line is appended after "first".
  DebugStatus(QStringLiteral("second"));
  EXPECT_TRUE(stat->MyForm()->Visible());
  EXPECT_EQ(Lines(), (QStringList{"first", "second"}));

  // The first time stamp after ResetTime shows no elapsed time.
  ResetTime();
  DebugTime(QStringLiteral("step"));
  DebugTime(QStringLiteral("next"));
  const QStringList lines = Lines();
  // Each DebugTime adds two lines, an elapsed line and then a stamped line, so the two calls bring
  // the count from 2 to 6: index 2 is the zero elapsed line, 3 is the stamp for "step", 4 is the
  // elapsed time before "next", and 5 is its stamp.
  ASSERT_EQ(lines.size(), 6);
  EXPECT_EQ(lines[2], QStringLiteral("   Elapsed: 00:00:00:000"));
  const QRegularExpression stamp(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d:\\d\\d\\d   step$"));
  EXPECT_TRUE(stamp.match(lines[3]).hasMatch()) << lines[3].toStdString();
  // The pattern only allows a single-digit seconds field, so the gap between the two stamps must
  // be under ten seconds.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^   Elapsed: 00:00:0\\d:\\d\\d\\d$"))
                  .match(lines[4])
                  .hasMatch())
      << lines[4].toStdString();

  // Freeing the status list frees its form.
  stat->Free();
  EXPECT_EQ(RyxDebugStatList(), nullptr);
  for (int i = 0; i < Screen()->FormCount(); ++i)
    EXPECT_NE(Screen()->Forms(i)->Name(), QStringLiteral("RyxDebugForm"));
}

// The first double click saves through a scripted dialog that picks a file, and the second gets a
// cancelled dialog, which must write nothing.
TEST_F(RyxDebTest, ADoubleClickSavesTheLinesThroughASaveDialog) {
  EnableRyxDebug();
  DebugStatus(QStringLiteral("alpha"));
  DebugStatus(QStringLiteral("beta"));
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("debug.log"));
  // The raw pointer is kept because ownership moves into SetUiServices; the services it replaces
  // are restored at the end.
  auto scripted = std::make_unique<TScriptedUiServices>();
  TScriptedUiServices* ui = scripted.get();
  auto previous = SetUiServices(std::move(scripted));
  ui->ExpectFileDialog([&](TFileDialogRequest& r) {
    EXPECT_TRUE(r.Save);
    r.FileName = file;
    return true;
  });
  // The second expectation is queued now and used up by the second double click.
  ui->ExpectFileDialog([](TFileDialogRequest&) { return false; });
  TListBox* list = RyxDebugStatList()->MyList();
  list->Perform(WM_LBUTTONDBLCLK, 0, PointToLParam(5, 5));
  QFile saved(file);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  // Each list line is written followed by a newline, as UTF-8.
  EXPECT_EQ(QString::fromUtf8(saved.readAll()), QStringLiteral("alpha\nbeta\n"));
  saved.close();
  QFile::remove(file);
  list->Perform(WM_LBUTTONDBLCLK, 0, PointToLParam(5, 5));
  EXPECT_FALSE(QFile::exists(file)) << "a cancelled dialog saves nothing";
  // Both scripted dialogs were used and none was unexpected.
  EXPECT_EQ(ui->Pending(), 0);
  EXPECT_TRUE(ui->Failures().isEmpty());
  SetUiServices(std::move(previous));
}

} // namespace
} // namespace ryx
