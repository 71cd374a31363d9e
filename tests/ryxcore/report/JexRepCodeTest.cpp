// A report as an application makes it in code: objects taken away with `delete` (the report runs
// without them), a page without data (Run raises the advice, asks nothing, writes nothing), the
// messages about objects made without names, and the warnings a run leaves for the application.
#include "ReportFixture.h"

#include "ryxcore/report/JexCtrlKinds.h"
#include "ryxcore/resources/RyxConsts.h"

#include "platform/forms/ScriptedUiServices.h"
#include "platform/printers/PdfFilePrinter.h"
#include "platform/printers/Printer.h"
#include "platform/rtl/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

using namespace report_test;
using namespace ryx;

// 56400 as a program reads it: the designer's advice ("Right click the glasses button") is no
// use there, the page and what to call are.
constexpr char NoDataAdvice[] =
    "The DataSource property on the TJexGroupPage component is not filled in.  You need to set "
    "this property to let the report know what database to skip thru.  Page Page1 has no data "
    "set: give it a data source with a data set (SetDataSource), or supply the records in "
    "OnDataStart.";

// The text of any exception, as the application's handler shows it.
QString ErrorTextOf(const std::exception& e) {
  if (auto* ex = dynamic_cast<const platform::Exception*>(&e)) return ex->Message();
  return QString::fromUtf8(e.what());
}

// Whether a page shows Text.
bool Printed(const std::vector<TPageTexts>& Pages, const QString& Text) {
  return std::any_of(Pages.begin(), Pages.end(),
                     [&Text](const TPageTexts& Page) { return Texts(Page).contains(Text); });
}

// Runs Report; answers the message Run raised, empty when it raised none.
QString RunRaised(TJexReport* Report) {
  try {
    Report->Run();
  } catch (const platform::Exception& e) {
    return e.Message();
  }
  return QString();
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
    EXPECT_EQ(error, c.NoData ? QString::fromLatin1(NoDataAdvice) : QString());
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
    EXPECT_EQ(e.Message(), QString::fromLatin1(NoDataAdvice));
    EXPECT_EQ(f.Report->ExceptionText(), e.Message());
  }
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
      {"band placed on the form",
       [](TReportFixture& f) {
         auto* band = platform::TComponent::Create<TJexBand>(f.Form);
         band->SetParent(f.Form);
       },
       "The band (unnamed TJexBand of Form1) cannot be placed on Form1 (TForm): bands go on a "
       "report page (SetParent(Page))."},
      {"label placed on the page",
       [](TReportFixture& f) {
         auto* label = platform::TComponent::Create<TJexTextLabel>(f.Form);
         label->SetParent(f.Page);
       },
       "The label (unnamed TJexTextLabel of Form1) cannot be placed on Page1 (TJexGrouppage): "
       "labels go on bands."},
      {"total label on a band without an update level",
       [](TReportFixture& f) {
         f.FillRows(1);
         auto* sum = platform::TComponent::Create<TJexTotalvar>(f.Form);
         sum->SetName(QStringLiteral("AmountSum"));
         sum->SetParent(f.Page);
         sum->SetVariable(f.DBVar(QStringLiteral("IdVar"), QStringLiteral("Id")));
         sum->SetUpdateLevel(f.Detail->Updatelevel());
         f.Foot->SetUpdatelevel(nullptr);
         auto* label = platform::TComponent::Create<TJexTotalvarLabel>(f.Form);
         label->SetParent(f.Foot);
         label->SetTotalVariable(sum);
         f.Run();
       },
       "The band Foot has no update level (Updatelevel), so the total label (unnamed "
       "TJexTotalvarLabel of Form1) cannot read AmountSum at it: give the band a TJexLevel of "
       "its own (SetUpdatelevel)."},
      {"page without its page footer",
       [](TReportFixture& f) {
         f.FillRows(1);
         f.Page->SetPageFoot(nullptr);
         f.Run();
       },
       "The report page Page1 lacks one of its five main bands (report header, page header, "
       "detail, page footer, report footer): it has no page footer (SetPageFoot). A band that "
       "should not print is hidden (SetVisible(false))."},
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

// What happens to an exception that an application's handler throws, of any type: the run
// ends and Run raises it, or the application's exception handler is shown it and the run goes
// on, or it counts as the handler's "no" and nothing is said. After each the report runs again,
// completely.
TEST(JexRepCode, HandlerErrorsEndTheRunOrAreShownAndTheReportRunsAgain) {
  enum TResult { Raises, Shown, CountsAsNo };
  using TFail = std::function<void()>;
  struct TCase {
    const char* Handler;
    std::function<void(TReportFixture&, TFail)> Install;
    TResult Result;
  };
  const TCase cases[] = {
      {"OnGetData of an expression variable",
       [](TReportFixture& f, TFail Fail) {
         f.VarLabel(f.Detail, f.ExprVar(QStringLiteral("vCalc"), f.Detail, [Fail](TJexVar* v) {
           Fail();
           v->SetAsString(QStringLiteral("calc"));
         }));
       },
       Raises},
      {"page OnDataStart",
       [](TReportFixture& f, TFail Fail) {
         f.Page->OnDataStart = [&f, Fail](platform::TObject*) {
           Fail();
           f.Data->First();
         };
       },
       Raises},
      {"page OnDataFilter",
       [](TReportFixture& f, TFail Fail) {
         f.Page->OnDataFilter = [Fail](platform::TObject*, bool& Result) {
           Fail();
           Result = true;
         };
       },
       Raises},
      {"page OnDataSkip",
       [](TReportFixture& f, TFail Fail) {
         f.Page->OnDataSkip = [&f, Fail](platform::TObject*) {
           Fail();
           f.Data->Next();
           if (f.Data->Eof()) f.Page->SetDataIsFinished(true);
         };
       },
       Raises},
      {"sub-data band OnDataStart",
       [](TReportFixture& f, TFail Fail) {
         auto* sub = f.AddBandOf<TJexSubDataBand>(QStringLiteral("Items"), 20, false);
         sub->SetBand(f.Detail);
         sub->OnDataStart = [sub, Fail](platform::TObject*) {
           Fail();
           sub->SetDataIsFinished(true);
         };
       },
       Raises},
      {"page OnAfterDataSkip",
       [](TReportFixture& f, TFail Fail) {
         f.Page->OnAfterDataSkip = [Fail](TJexGrouppage*) { Fail(); };
       },
       Shown},
      {"page OnDataFinish",
       [](TReportFixture& f, TFail Fail) {
         f.Page->OnDataFinish = [Fail](platform::TObject*) { Fail(); };
       },
       Shown},
      {"page OnUpdateStatus",
       [](TReportFixture& f, TFail Fail) {
         f.Page->OnUpdateStatus = [Fail](TJexPage*, TJexStatus) { Fail(); };
       },
       Shown},
      {"report OnBeforePrint",
       [](TReportFixture& f, TFail Fail) {
         f.Report->OnBeforePrint = [Fail](TJexReport*) { Fail(); };
       },
       Shown},
      {"report OnAfterPrint",
       [](TReportFixture& f, TFail Fail) {
         f.Report->OnAfterPrint = [Fail](TJexReport*) { Fail(); };
       },
       Shown},
      {"band OnBeforePrint",
       [](TReportFixture& f, TFail Fail) {
         f.Detail->OnBeforePrint = [Fail](TJexBand*) { Fail(); };
       },
       Shown},
      {"label OnAfterPrint",
       [](TReportFixture& f, TFail Fail) {
         f.TextLabel(f.PageHead, QStringLiteral("Heading"))->OnAfterPrint = [Fail](TJexLabel*) {
           Fail();
         };
       },
       Shown},
      {"group OnCheckBroken",
       [](TReportFixture& f, TFail Fail) {
         TJexGroup* group = f.AddGroup(QStringLiteral("CityGroup"),
                                       f.DBVar(QStringLiteral("CityVar"), QStringLiteral("City")));
         group->OnCheckBroken = [Fail](platform::TObject*) { Fail(); };
       },
       Shown},
      {"band OnPrintWhen",
       [](TReportFixture& f, TFail Fail) {
         f.PageHead->OnPrintWhen = [Fail](TJexBand*, bool& Result) {
           Fail();
           Result = true;
         };
       },
       CountsAsNo},
      {"page OnNewPage",
       [](TReportFixture& f, TFail Fail) {
         f.Page->OnNewPage = [Fail](TJexGrouppage*, platform::TObject*, int) { Fail(); };
       },
       CountsAsNo},
      {"report OnPromptPrint",
       [](TReportFixture& f, TFail Fail) {
         f.Report->SetPrompt(true);
         f.Report->OnPromptPrint = [Fail](TJexPage*, bool& Result) {
           Fail();
           Result = true;
         };
       },
       CountsAsNo},
  };
  struct TThrow {
    const char* Type;
    void (*Throw)();
    const char* Message;
  };
  static constexpr TThrow throws[] = {
      {"std::exception", [] { throw std::runtime_error("handler failed"); }, "handler failed"},
      {"platform::Exception", [] { throw platform::Exception(QStringLiteral("handler failed")); },
       "handler failed"},
      {"int", [] { throw 42; },
       "An event handler raised an exception that is not a std::exception"},
  };
  constexpr int Rows = 60; // two pages: OnNewPage is called
  for (const TCase& c : cases) {
    for (const TThrow& t : throws) {
      SCOPED_TRACE(std::string(c.Handler) + " throws " + t.Type);
      TNoQuestions asked;
      TReportFixture f;
      f.FillRows(Rows, 20);
      f.VarLabel(f.Detail, f.DBVar(QStringLiteral("NameVar"), QStringLiteral("Name")));
      f.TextLabel(f.PageHead, QStringLiteral("Title"));
      bool armed = true;
      c.Install(f, [&armed, &t] {
        if (armed) t.Throw();
      });
      QStringList shown;
      platform::Application()->SetOnException(
          [&shown](platform::TObject*, const std::exception& e) { shown << ErrorTextOf(e); });
      QString raised = QStringLiteral("(none)");
      try {
        f.Run();
      } catch (const platform::Exception& e) {
        raised = e.Message();
      }
      EXPECT_FALSE(f.Report->Printing());
      switch (c.Result) {
      case Raises:
        EXPECT_EQ(raised, QString::fromLatin1(t.Message));
        EXPECT_EQ(f.Report->ExceptionText(), QString::fromLatin1(t.Message));
        EXPECT_EQ(shown, QStringList());
        break;
      case Shown:
        EXPECT_EQ(raised, QStringLiteral("(none)"));
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_EQ(shown.front(), QString::fromLatin1(t.Message));
        break;
      case CountsAsNo:
        EXPECT_EQ(raised, QStringLiteral("(none)"));
        EXPECT_EQ(shown, QStringList());
        break;
      }
      armed = false;
      shown.clear();
      const std::vector<TPageTexts> pages = f.Run();
      EXPECT_EQ(shown, QStringList());
      ASSERT_EQ(pages.size(), 2u);
      EXPECT_TRUE(Printed(pages, QStringLiteral("Title")));
      for (int row = 1; row <= Rows; ++row)
        EXPECT_TRUE(Printed(pages, QStringLiteral("Name%1").arg(row))) << row;
      platform::Application()->SetOnException(nullptr);
    }
  }
}

// A two-pass report counts its pages in the first pass and makes them in the second. A handler's
// error in the first pass ends the run there and nothing is written: the pages it counted are not
// the report. One in the second pass leaves the pages made before it, numbered as the first pass
// counted them. Alike for a page file and a PDF.
TEST(JexRepCode, AHandlerErrorInEitherPassOfATwoPassReport) {
  enum TOutput { PageFile, Pdf };
  struct TCase {
    const char* What;
    int FailingPass;
    TOutput Output;
    const char* Footers; // the page footers of the pages left, '|' between them
  };
  static constexpr TCase cases[] = {
      {"first pass, page file", 1, PageFile, ""},
      {"first pass, PDF", 1, Pdf, ""},
      {"second pass, page file", 2, PageFile, "Page 1 of 3|Page 2 of 3"},
      {"second pass, PDF", 2, Pdf, "Page 1 of 3|Page 2 of 3"},
  };
  constexpr int Rows = 100; // 46 a page: three pages
  constexpr int FailingRow = 60;
  static constexpr char Failure[] = "Row 60 cannot be printed";
  const QString pdfPrinter = QString::fromUtf16(platform::PdfPrinterName);
  platform::SetPrinter(nullptr);
  platform::TPrinter& printer = *platform::Printer();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TNoQuestions asked;
    QTemporaryDir dir;
    const QString file =
        dir.filePath(c.Output == Pdf ? QStringLiteral("report.pdf") : QStringLiteral("report.ryx"));
    TReportFixture f;
    f.FillRows(Rows);
    f.Page->SetTwoPass(true);
    f.PageNumberInFooter(true);
    int pass = 0;
    f.Report->OnBeforePrint = [&pass](TJexReport*) { ++pass; };
    TJexDBVar* id = f.DBVar(QStringLiteral("IdVar"), QStringLiteral("Id"));
    f.VarLabel(f.Detail, f.ExprVar(QStringLiteral("vRow"), f.Detail, [&pass, &c, id](TJexVar* v) {
      if (pass == c.FailingPass && id->AsInteger() == FailingRow)
        throw platform::Exception(QString::fromLatin1(Failure));
      v->SetAsString(QStringLiteral("Row %1").arg(id->AsInteger()));
    }));
    f.Page->PageSetup()->SetDestination(c.Output == Pdf ? destPrinter : destFile);
    f.Page->SetRyxFileName(file);
    const auto run = [&] {
      pass = 0;
      if (c.Output == Pdf) {
        printer.SetPrinterIndex(printer.Printers().indexOf(pdfPrinter));
        printer.SetOutputFile(file);
      }
      const QString raised = RunRaised(f.Report);
      printer.SetOutputFile(QString());
      EXPECT_EQ(raised, QString::fromLatin1(Failure));
      EXPECT_EQ(pass, c.FailingPass);
    };
    run();
    const QStringList footers =
        QString::fromLatin1(c.Footers).split(QLatin1Char('|'), Qt::SkipEmptyParts);
    ASSERT_EQ(QFileInfo::exists(file), !footers.isEmpty());
    if (footers.isEmpty()) {
      // A file of that name stays as it was.
      static constexpr char Older[] = "an older file";
      QFile older(file);
      ASSERT_TRUE(older.open(QIODevice::WriteOnly));
      older.write(Older);
      older.close();
      run();
      ASSERT_TRUE(older.open(QIODevice::ReadOnly));
      EXPECT_EQ(older.readAll(), QByteArray(Older));
      continue;
    }
    // Each page left: its footer, and the rows made before the error.
    QStringList pages;
    if (c.Output == Pdf) {
      pages = PdfPages(file);
    } else {
      TRyxRyxFile loaded;
      loaded.LoadFromFile(file);
      for (const TPageTexts& page : DecodePages(loaded))
        pages << Texts(page).join(QLatin1Char('\n'));
    }
    ASSERT_EQ(pages.size(), footers.size()) << pages.join(QLatin1Char('|')).toStdString();
    for (qsizetype p = 0; p < pages.size(); ++p)
      EXPECT_TRUE(pages[p].contains(footers[p])) << pages[p].toStdString();
    const QString all = pages.join(QLatin1Char('\n'));
    for (int row = 1; row < FailingRow; ++row)
      EXPECT_TRUE(all.contains(QRegularExpression(QStringLiteral("\\bRow %1\\b").arg(row)))) << row;
    EXPECT_FALSE(all.contains(QStringLiteral("Row %1").arg(FailingRow)));
  }
}

// Pages that cannot be made are refused before any is: the run raises what is wrong, with the
// page, the bands and the sizes, and writes no page file.
TEST(JexRepCode, ImpossiblePagesAreRefusedBeforeAnyPageIsMade) {
  struct TCase {
    const char* What;
    void (*Set)(TReportFixture&);
    const char* Message;
  };
  static constexpr TCase cases[] = {
      {"custom paper of 0 x 0",
       [](TReportFixture& f) {
         f.Page->PageSetup()->SetSize(psCustom);
         f.Page->PageSetup()->SetWidth(0);
         f.Page->PageSetup()->SetHeight(0);
       },
       "The paper of page Page1 is 0 x 0 in: a paper needs a width and a height above 0 "
       "(PageSetup: Width, Height)"},
      {"custom paper of negative width",
       [](TReportFixture& f) {
         f.Page->PageSetup()->SetSize(psCustom);
         f.Page->PageSetup()->SetWidth(-5);
         f.Page->PageSetup()->SetHeight(11);
       },
       "The paper of page Page1 is -5 x 11 in: a paper needs a width and a height above 0 "
       "(PageSetup: Width, Height)"},
      {"top and bottom margins of 6 in",
       [](TReportFixture& f) {
         f.Page->PageSetup()->SetTopMargin(6);
         f.Page->PageSetup()->SetBottomMargin(6);
       },
       "The margins of page Page1 leave nothing of its 8.5 x 11 in paper to print on (left 0.5, "
       "right 0.5, top 6, bottom 6 in)"},
      {"left and right margins wider than the paper",
       [](TReportFixture& f) {
         f.Page->PageSetup()->SetLeftMargin(5);
         f.Page->PageSetup()->SetRightMargin(4);
       },
       "The margins of page Page1 leave nothing of its 8.5 x 11 in paper to print on (left 5, "
       "right 4, top 0.5, bottom 0.5 in)"},
      {"page footer taller than the page", [](TReportFixture& f) { f.PageFoot->SetHeight(1200); },
       "Page Page1 cannot hold its page header (PageHead, 20 px), one detail band (Detail, 20 "
       "px) and its page footer (PageFoot, 1200 px): they need 1240 px, and 960 px (10 in) lie "
       "between its top and bottom margins"},
      {"page header and detail band one pixel too tall",
       [](TReportFixture& f) {
         f.PageHead->SetHeight(500);
         f.Detail->SetHeight(441);
       },
       "Page Page1 cannot hold its page header (PageHead, 500 px), one detail band (Detail, 441 "
       "px) and its page footer (PageFoot, 20 px): they need 961 px, and 960 px (10 in) lie "
       "between its top and bottom margins"},
  };
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("out.ryx"));
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TNoQuestions asked;
    TReportFixture f;
    f.FillRows(3);
    f.PageNumberInFooter(true);
    f.Page->SetTwoPass(true);
    f.Page->PageSetup()->SetDestination(destFile);
    f.Page->SetRyxFileName(file);
    c.Set(f);
    EXPECT_EQ(RunRaised(f.Report), QString::fromLatin1(c.Message));
    EXPECT_FALSE(f.Report->Printing());
    EXPECT_FALSE(QFileInfo::exists(file));
  }
  // One pixel less fits: the edge is the printable height itself.
  TReportFixture f;
  f.FillRows(3);
  f.PageHead->SetHeight(500);
  f.Detail->SetHeight(440);
  f.Foot->SetVisible(false);
  EXPECT_EQ(f.Run().size(), 3u); // a row a page
}

// Output that would go nowhere is refused: a page file without a name, and a preview without a
// display, modal or not.
TEST(JexRepCode, OutputThatGoesNowhereIsRefused) {
  struct TCase {
    const char* What;
    void (*Set)(TReportFixture&);
    const char* Message;
  };
  static constexpr TCase cases[] = {
      {"page file without a name",
       [](TReportFixture& f) {
         f.Page->PageSetup()->SetDestination(destFile);
         f.Page->SetRyxFileName(QString());
       },
       "Page Page1 goes to a page file (destFile), but its RyxFileName names no file"},
      {"non-modal preview without a display",
       [](TReportFixture& f) {
         f.Page->PageSetup()->PreviewSettings()->SetModalPreview(mpNonModal);
       },
       "Cannot show the report's preview: there is no display to show it on (choose another "
       "destination, or take the pages in OnPreview or CustomPreview)"},
      {"default preview without a display",
       [](TReportFixture& f) {
         f.Page->PageSetup()->PreviewSettings()->SetModalPreview(mpDefault);
       },
       "Cannot show the report's preview: there is no display to show it on (choose another "
       "destination, or take the pages in OnPreview or CustomPreview)"},
      {"modal preview without a display",
       [](TReportFixture& f) { f.Page->PageSetup()->PreviewSettings()->SetModalPreview(mpModal); },
       "Cannot show the report's modal preview: there is no display to show it on (choose "
       "another destination or a non-modal preview)"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TReportFixture f;
    f.FillRows(3);
    c.Set(f);
    QString raised;
    try {
      f.Report->Run(); // no preview hook: the report's own viewer
    } catch (const platform::Exception& e) {
      raised = e.Message();
    }
    EXPECT_EQ(raised, QString::fromLatin1(c.Message));
    EXPECT_FALSE(f.Report->Printing());
  }
}

} // namespace
