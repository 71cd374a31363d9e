// Reports in form files: a report built in code is written to form text, read back into a new
// form and run again with the same pages; the streamed values of the report, the page and groups;
// a malformed report form gives the reader's error; a form holding one object of every class of
// the report library reads with the library's own registration.
#include "ReportFixture.h"

#include "ryxcore/report/JexCtrlKinds.h"

#include "platform/rtl/Filer.h"

#include <gtest/gtest.h>

namespace {

using namespace report_test;
using namespace ryx;
using platform::TComponent;
using platform::TComponentPtr;

// A grouped list with a page header title and the page number in the page footer.
void BuildGroupedList(TReportFixture& f) {
  f.FillRows(60, 20);
  f.TextLabel(f.PageHead, QStringLiteral("Customers"));
  auto* city = f.DBVar(QStringLiteral("vCity"), QStringLiteral("City"));
  auto* group = f.AddGroup(QStringLiteral("GroupCity"), city);
  f.VarLabel(group->Header(), city);
  f.TextLabel(group->Footer(), QStringLiteral("End of city"));
  f.VarLabel(f.Detail, f.DBVar(QStringLiteral("vName"), QStringLiteral("Name")));
  // The page number is a variable of the page itself, not a database variable, and is placed on
  // the page footer's own update level.
  auto* page = platform::TComponent::Create<TJexPageVar>(f.Form);
  page->SetName(QStringLiteral("vPage"));
  page->SetParent(f.Page);
  page->SetUpdateLevel(f.PageFoot->Updatelevel());
  f.VarLabel(f.PageFoot, page);
}

// A new form read from Text. Form names are unique: Written, the form the text came from, takes
// the name OldName first.
TComponentPtr<platform::TForm> ReadBack(const QString& Text, platform::TForm* Written,
                                        const QString& OldName) {
  // The written form is renamed before reading, so the loaded copy can take the name stored in
  // Text without clashing with a live form of the same name.
  Written->SetName(OldName);
  // The new form has no owner; the returned TComponentPtr holds it. The reader fills it in place,
  // children and references included.
  TComponentPtr<platform::TForm> loaded(TComponent::Create<platform::TForm>(nullptr));
  platform::ReadComponentFromText(Text, loaded.get());
  return loaded;
}

// Finds Page1 and Report1 by the names BuildGroupedList and the fixture gave them, runs the report
// and decodes the page file the page produced. It answers an empty list if either component is
// missing or no file was made, so a failed read shows up as a page count mismatch.
std::vector<TPageTexts> RunLoaded(platform::TForm* Form) {
  auto* page = dynamic_cast<TJexGrouppage*>(Form->FindComponent(QStringLiteral("Page1")));
  auto* report = dynamic_cast<TJexReport*>(Form->FindComponent(QStringLiteral("Report1")));
  if (!page || !report) return {};
  // A no-op preview keeps the run headless; it is reset right after the run so later tests start
  // without it.
  CustomPreview = [](TJexPage*) {};
  report->Run();
  CustomPreview = nullptr;
  // The page file is taken out of the page, so the caller owns it and it is decoded once.
  std::unique_ptr<TRyxRyxFile> file = page->TakeRyxFile();
  return file ? DecodePages(*file) : std::vector<TPageTexts>{};
}

TEST(JexRepForm, AReportReadBackFromItsFormTextPrintsTheSamePages) {
  TReportFixture f;
  BuildGroupedList(f);
  const auto expected = f.Run();
  // 60 details, three group headers and three group footers cannot fit on one page, so the
  // comparison spans a page break.
  ASSERT_EQ(expected.size(), 2u);
  const QString text = platform::WriteComponentToText(f.Form);
  // The written text must hold the report's class, its Prompt flag, the version and the page's
  // reference to its detail band by name.
  EXPECT_TRUE(text.contains(QLatin1String("object Report1: TJexReport")));
  EXPECT_TRUE(text.contains(QLatin1String("Prompt = False")));
  EXPECT_TRUE(text.contains(QLatin1String("Version = vRyx1_0")));
  EXPECT_TRUE(text.contains(QLatin1String("Detail = Detail")));

  // From here on only the loaded copy is run; the fixture's form keeps the name OldForm1.
  TComponentPtr<platform::TForm> loaded = ReadBack(text, f.Form, QStringLiteral("OldForm1"));
  // An in-memory data set keeps no rows in the form: the copy gets the same rows here.
  auto* data = dynamic_cast<platform::TMemDataSet*>(loaded->FindComponent(QStringLiteral("Data")));
  ASSERT_NE(data, nullptr);
  // The copy's data set is rebuilt with the same fields and rows the fixture gave: row i lies in
  // City((i - 1) / 20 + 1), so rows 20 and 21 fall in City1 and City2.
  data->Close();
  data->FieldDefs()->Clear();
  data->FieldDefs()->Add(QStringLiteral("Id"), platform::ftInteger);
  data->FieldDefs()->Add(QStringLiteral("Name"), platform::ftString, 30);
  data->FieldDefs()->Add(QStringLiteral("City"), platform::ftString, 30);
  data->CreateDataSet();
  for (int i = 1; i <= 60; ++i)
    data->AppendRecord(
        {i, QStringLiteral("Name%1").arg(i), QStringLiteral("City%1").arg((i - 1) / 20 + 1)});
  // Appending leaves the cursor on the last record; the run must start from row 1.
  data->First();
  const auto pages = RunLoaded(loaded.get());
  // Page counts are compared first so the loop below never indexes past either list.
  ASSERT_EQ(pages.size(), expected.size());
  for (size_t i = 0; i < pages.size(); ++i)
    EXPECT_EQ(Texts(pages[i]), Texts(expected[i]));
  // The loaded form writes a text that reads back to itself. (A page placed by reading keeps its
  // own size: the page ignores bounds while it is read.)
  const QString again = platform::WriteComponentToText(loaded.get());
  // The copy is renamed OldForm2 so the second read can take its name in turn; the two texts must
  // match byte for byte.
  TComponentPtr<platform::TForm> second = ReadBack(again, loaded.get(), QStringLiteral("OldForm2"));
  EXPECT_EQ(platform::WriteComponentToText(second.get()).toStdString(), again.toStdString());
}

TEST(JexRepForm, MinimisedReportKeepsBothBoundsInTheFormFile) {
  TReportFixture f;
  // The S and M values are the report's streamed bounds; each is set to a distinct number so a
  // mix-up between fields shows.
  f.Report->SetSTop(11);
  f.Report->SetSLeft(12);
  f.Report->SetSWidth(300);
  f.Report->SetSHeight(150);
  f.Report->SetMLeft(5);
  f.Report->SetMTop(6);
  f.Report->SetSAlign(platform::alTop);
  const QString text = platform::WriteComponentToText(f.Form);
  // Each bound is written under its own name, along with the form resolution of 96 pixels per
  // inch.
  for (const char* line : {"STop = 11", "SLeft = 12", "SWidth = 300", "SHeight = 150", "MTop = 6",
                           "MLeft = 5", "SAlign = alTop", "PixelsPerInch = 96"})
    EXPECT_TRUE(text.contains(QLatin1String(line))) << line;
  TComponentPtr<platform::TForm> loaded = ReadBack(text, f.Form, QStringLiteral("OldForm1"));
  auto* report = dynamic_cast<TJexReport*>(loaded->FindComponent(QStringLiteral("Report1")));
  ASSERT_NE(report, nullptr);
  // The values come back from the form text, not from the original report, which was renamed and
  // left as it was.
  EXPECT_EQ(report->STop(), 11);
  EXPECT_EQ(report->SWidth(), 300);
  EXPECT_EQ(report->MTop(), 6);
  EXPECT_EQ(report->SAlign(), platform::alTop);
  // Tag selects the field while the values are streamed and is restored afterwards.
  EXPECT_EQ(report->Tag(), 0);
}

TEST(JexRepForm, PageStreamsItsOrderAndNoDsgListAndDropsAnOldDataSetEntry) {
  TReportFixture f;
  f.Page->SetOrder(1);
  f.Page->NoDsgList() << QStringLiteral("Source");
  QString text = platform::WriteComponentToText(f.Form);
  EXPECT_TRUE(text.contains(QLatin1String("Order = 1")));
  EXPECT_TRUE(text.contains(QLatin1String("NoDsgList = (")));
  // A DataSet line is added under the page's Order line. Reading must accept this entry and drop
  // it without failing, while Order and NoDsgList still read back.
  text.replace(QLatin1String("Order = 1"), QLatin1String("Order = 1\n    DataSet = Table1"));
  TComponentPtr<platform::TForm> loaded = ReadBack(text, f.Form, QStringLiteral("OldForm1"));
  auto* page = dynamic_cast<TJexGrouppage*>(loaded->FindComponent(QStringLiteral("Page1")));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->Order(), 1);
  EXPECT_EQ(page->NoDsgList(), QStringList{QStringLiteral("Source")});
}

TEST(JexRepForm, AnEmptyNoDsgListIsNotWritten) {
  TReportFixture f;
  // A fresh fixture page has an empty NoDsgList, so the property name must not appear in the text
  // at all.
  EXPECT_FALSE(platform::WriteComponentToText(f.Form).contains(QLatin1String("NoDsgList")));
}

TEST(JexRepForm, GroupLevelIsStreamedAlways) {
  TReportFixture f;
  f.FillRows(1);
  f.AddGroup(QStringLiteral("G1"), nullptr);

  // The group's level is 0, yet the line is still written.
  EXPECT_TRUE(platform::WriteComponentToText(f.Form).contains(QLatin1String("Level = 0")));
}

TEST(JexRepForm, ABandPlacedOnAnythingButAPageIsRefusedSilently) {
  TReportFixture f;
  auto* band = TComponent::Create<TJexBand>(f.Form);
  // EAbort is the exception class that ends an action without a message box. The band keeps no
  // parent after the refusal.
  EXPECT_THROW(band->SetParent(f.Report), platform::EAbort);
  EXPECT_EQ(band->Parent(), nullptr);
  auto* sub = TComponent::Create<TJexSubBand>(f.Form);
  auto* plain = TComponent::Create<TJexPage>(f.Form);
  // A sub-band is refused on a plain page as well, not only on the report.
  EXPECT_THROW(sub->SetParent(plain), platform::EAbort);
}

// One object of every class a report form may hold, each where it belongs.
const char* const EveryClassForm = R"form(object EveryClass: TForm
  object Data: TMemDataSet
  end
  object Source: TDataSource
    DataSet = Data
  end
  object Button: TJexReportButton
    Report = Report
  end
  object Preview: TRyxPreview
  end
  object Meter: TRyxMeter
  end
  object Report: TJexReport
    Prompt = False
    object Page: TJexGrouppage
      DataSource = Source
      Head = Head
      PageHead = PageHead
      Detail = Detail
      PageFoot = PageFoot
      Foot = Foot
      object Head: TJexBand
        Updatelevel = HeadLevel
      end
      object PageHead: TJexBand
        Updatelevel = PageHeadLevel
      end
      object Detail: TJexBand
        Updatelevel = DetailLevel
        object Text: TJexTextLabel
          Caption = 'Text'
        end
        object Var: TJexvarlabel
          Variable = vName
        end
        object Total: TJexTotalvarLabel
          TotalVariable = vTotal
        end
        object Check: TJexCheckLabel
        end
        object Line: TJexLine
        end
        object Shape: TJexShape
        end
        object Image: TJexImageLabel
        end
        object Divider: TJexVerticalDivider
        end
        object Custom: TJexCustomLabel
        end
        object BarCode: TJexBarCodeLabel
        end
        object Rich: TJexRichTextLabel
        end
      end
      object PageFoot: TJexBand
        Updatelevel = PageFootLevel
      end
      object Foot: TJexBand
        Updatelevel = FootLevel
      end
      object Sub: TJexSubBand
        Band = Detail
      end
      object Overlay: TJexOverlayBand
      end
      object SubData: TJexSubDataBand
        Band = Detail
        DataSource = Source
      end
      object DataHead: TJexDataHeadBand
        Band = SubData
      end
      object DataFoot: TJexDataFootBand
        Band = SubData
      end
      object Group: TJexGroup
        Variable = vName
      end
      object HeadLevel: TJexLevel
      end
      object PageHeadLevel: TJexLevel
      end
      object DetailLevel: TJexLevel
      end
      object PageFootLevel: TJexLevel
      end
      object FootLevel: TJexLevel
      end
      object vName: TJexDBVar
        DataSource = Source
        DataField = 'Name'
        UpdateLevel = DetailLevel
      end
      object vExpr: TJexExprVar
        UpdateLevel = DetailLevel
      end
      object vDate: TJexDateTimeVar
      end
      object vPage: TJexPageVar
      end
      object vTotal: TJexTotalvar
        Variable = vName
        UpdateLevel = DetailLevel
      end
      object Guide: TJexDataSourceGuide
        DataSource = Source
        UpdateLevel = DetailLevel
      end
    end
    object Plain: TJexPage
    end
  end
end
)form";

TEST(JexRepForm, AFormHoldingEveryClassOfTheLibraryReadsWithItsRegistration) {
  // Registration must come before reading: the reader resolves each class name in the text through
  // it.
  RegisterJexRepClasses();
  const QString text = QString::fromUtf8(EveryClassForm);
  TComponentPtr<platform::TForm> form(TComponent::Create<platform::TForm>(nullptr));
  platform::ReadComponentFromText(text, form.get());
  QStringList found;
  // The reader makes the form the owner of every object, nested ones included, so the form's own
  // component list holds all classes.
  for (int i = 0; i < form->ComponentCount(); ++i)
    found << form->Components(i)->ClassName();
  // Every class the library lists must be declared in the text as ": Name" at a line's end, so a
  // class added to the library without a line in EveryClassForm fails here.
  for (platform::TClass cls : JexFormClasses()) {
    EXPECT_TRUE(text.contains(QStringLiteral(": %1\n").arg(cls->ClassName())))
        << cls->ClassName().toStdString() << " is missing from the form";
    EXPECT_TRUE(found.contains(cls->ClassName())) << cls->ClassName().toStdString();
  }
  // The image label is nested in the Detail band, so after reading it must be attached to a band.
  auto* image = dynamic_cast<TJexImageLabel*>(form->FindComponent(QStringLiteral("Image")));
  ASSERT_NE(image, nullptr);
  EXPECT_NE(image->Band(), nullptr);
}

} // namespace
