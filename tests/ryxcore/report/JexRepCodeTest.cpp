// A report as an application makes it in code: objects taken away with `delete` (the report runs
// without them), a page without data (Run raises the advice, asks nothing, writes nothing), the
// messages about objects made without names, and the warnings a run leaves for the application.
#include "ReportFixture.h"

#include "ryxcore/resources/RyxConsts.h"

#include "platform/forms/ScriptedUiServices.h"
#include "platform/rtl/Exceptions.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using namespace report_test;
using namespace ryx;

// Whether a page shows Text.
bool Printed(const std::vector<TPageTexts>& Pages, const QString& Text) {
  return std::any_of(Pages.begin(), Pages.end(),
                     [&Text](const TPageTexts& Page) { return Texts(Page).contains(Text); });
}

// Questions fail the test: a run of a report made in code asks nobody anything.
class TNoQuestions {
public:
  TNoQuestions() {
    auto services = std::make_unique<platform::TScriptedUiServices>();
    FUi = services.get();
    FPrevious = platform::SetUiServices(std::move(services));
  }
  ~TNoQuestions() { platform::SetUiServices(std::move(FPrevious)); }
  const platform::TScriptedUiServices& Ui() const { return *FUi; }

private:
  platform::TScriptedUiServices* FUi = nullptr;
  std::unique_ptr<platform::IUiServices> FPrevious;
};

// The report of the cases below: three rows, a group on the city with a footer, the names on the
// detail band beside a caption that stays.
struct TDeleteFixture : TReportFixture {
  TDeleteFixture() {
    FillRows(3);
    NameVar = DBVar(QStringLiteral("NameVar"), QStringLiteral("Name"));
    CityVar = DBVar(QStringLiteral("CityVar"), QStringLiteral("City"));
    Group = AddGroup(QStringLiteral("CityGroup"), CityVar);
    TextLabel(Group->Footer(), QStringLiteral("GroupEnd"));
    Kept = TextLabel(Detail, QStringLiteral("Kept"));
    Gone = TextLabel(Detail, QStringLiteral("Gone"), 300);
    VarLabel(Detail, NameVar, 500);
  }
  TJexVar* NameVar = nullptr;
  TJexVar* CityVar = nullptr;
  TJexGroup* Group = nullptr;
  TJexTextLabel* Kept = nullptr;
  TJexTextLabel* Gone = nullptr;
};

// `delete` on a label, a band, a variable or a data set takes it out of everything that held it:
// the next Run runs without it (or, without data, says so).
TEST(JexRepCode, DeleteTakesAComponentOutOfTheReport) {
  struct TCase {
    const char* What;
    std::function<void(TDeleteFixture&)> Delete;
    const char* Absent;  // a text the pages no longer hold
    const char* Present; // one they still hold
    bool NoData;         // the run ends with 56400
  };
  const TCase cases[] = {
      {"label", [](TDeleteFixture& f) { delete f.Gone; }, "Gone", "Kept", false},
      {"band", [](TDeleteFixture& f) { delete f.Group->Footer(); }, "GroupEnd", "Kept", false},
      {"variable", [](TDeleteFixture& f) { delete f.NameVar; }, "Name1", "Kept", false},
      {"data set", [](TDeleteFixture& f) { delete f.Data; }, "Kept", "", true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TNoQuestions asked;
    TDeleteFixture f;
    const QString absent = QString::fromLatin1(c.Absent);
    ASSERT_TRUE(Printed(f.Run(), absent));
    c.Delete(f);
    std::vector<TPageTexts> pages;
    QString error;
    try {
      pages = f.Run();
    } catch (const platform::Exception& e) {
      error = e.Message();
    }
    EXPECT_EQ(error, c.NoData ? LoadRyxResString(SJexNoDataSource) : QString());
    EXPECT_FALSE(Printed(pages, absent));
    if (*c.Present) {
      EXPECT_TRUE(Printed(pages, QString::fromLatin1(c.Present)));
    }
    EXPECT_EQ(asked.Ui().Asked(), QStringList());
  }
}

// All records and nothing to take them from: Run raises the advice, shows no box and delivers
// nothing, to a page file or to the printer; OnDataStart in place of a data set runs.
TEST(JexRepCode, APageWithoutDataSourceEndsTheRunWithTheAdvice) {
  TNoQuestions asked;
  QTemporaryDir dir;
  TReportFixture f;
  f.TextLabel(f.PageHead, QStringLiteral("Heading"));
  f.Page->SetDataSource(nullptr);
  const QString file = dir.filePath(QStringLiteral("out.ryx"));
  f.Page->PageSetup()->SetDestination(destFile);
  f.Page->SetRyxFileName(file);
  try {
    f.Report->Run();
    ADD_FAILURE() << "the run went on without data";
  } catch (const platform::Exception& e) {
    EXPECT_EQ(e.Message(),
              QStringLiteral("The DataSource property on the TJexGroupPage component is not filled "
                             "in.  You need to set this property to let the report know what "
                             "database to skip thru.  Right click the glasses button, this "
                             "selects the TJexGroupPage component."));
  }
  EXPECT_EQ(f.Report->ExceptionText(), LoadRyxResString(SJexNoDataSource));
  EXPECT_FALSE(f.Report->Printing());
  EXPECT_FALSE(QFileInfo::exists(file));
  EXPECT_EQ(asked.Ui().Asked(), QStringList());

  // The application's own data: OnDataStart says where it ends.
  f.Page->OnDataStart = [&f](platform::TObject*) { f.Page->SetDataIsFinished(true); };
  EXPECT_NO_THROW(f.Report->Run());
  EXPECT_TRUE(QFileInfo::exists(file));
}

// Objects made in code often have no name: a message names the class and the owner instead.
TEST(JexRepCode, MessagesNameUnnamedObjectsByClassAndOwner) {
  struct TCase {
    const char* What;
    std::function<void(TReportFixture&)> Fail;
    const char* Message;
  };
  const TCase cases[] = {
      {"expression variable without a data type",
       [](TReportFixture& f) {
         f.FillRows(1);
         auto* v = platform::TComponent::Create<TJexExprVar>(f.Form);
         v->SetParent(f.Page);
         v->SetUpdateLevel(f.Detail->Updatelevel());
         v->OnGetData = [](TJexVar* Var) { Var->SetAsFloat(1.5); };
         f.VarLabel(f.Detail, v);
         f.Run();
       },
       "Abstract Error: the variable (unnamed TJexExprVar of Form1) has no data type that holds "
       "this value (SetDataType)"},
      {"variable read before a run",
       [](TReportFixture& f) {
         auto* v = platform::TComponent::Create<TJexExprVar>(f.Form);
         v->SetParent(f.Page);
         (void)v->AsString();
       },
       "Datatype is bad for variable: (unnamed TJexExprVar of Form1)"},
      {"total variable read as a value",
       [](TReportFixture& f) {
         auto* v = platform::TComponent::Create<TJexTotalvar>(f.Form);
         v->SetParent(f.Page);
         (void)v->AsFloat();
       },
       "Invalid access to totalvar: (unnamed TJexTotalvar of Form1)"},
      {"report without a page",
       [](TReportFixture& f) {
         auto* r = platform::TComponent::Create<TJexReport>(f.Form);
         r->SetParent(f.Form);
         r->SetPrompt(false);
         r->Run();
       },
       "The report (unnamed TJexReport of Form1) has no report page."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TReportFixture f;
    QString message;
    try {
      c.Fail(f);
    } catch (const platform::Exception& e) {
      message = e.Message();
    }
    EXPECT_EQ(message, QString::fromLatin1(c.Message));
  }
}

// A field the data set lacks prints the placeholder on every row, as it always did, and the
// application reads why in the report's warnings (once, also over two passes).
TEST(JexRepCode, AnUnknownFieldLeavesAWarning) {
  TReportFixture f;
  f.FillRows(2);
  f.Page->SetTwoPass(true);
  f.VarLabel(f.Detail, f.DBVar(QStringLiteral("NameVar"), QStringLiteral("Nmae")));
  const std::vector<TPageTexts> pages = f.Run();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(Texts(pages[0]).count(QStringLiteral("Unknown type, check to see if field exists.")),
            2);
  EXPECT_EQ(f.Report->Warnings(),
            QStringList{QStringLiteral("variable NameVar names the field \"Nmae\", which data set "
                                       "Data does not have")});
  f.Page->VarList().front()->Free();
  f.Run();
  EXPECT_EQ(f.Report->Warnings(), QStringList());
}

} // namespace
