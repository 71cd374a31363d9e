// A small report built in code for whole-report tests: a form owning a report, its page, the five
// main bands with their levels, and an in-memory data set; helpers add groups, labels and
// variables, run the report headless (no prompt, no status window, the preview taken over by a
// hook) and decode the page file into the texts drawn on each page with their positions; the
// pages of a PDF file read back as text.
#pragma once

#include "ryxcore/output/RyxFile.h"
#include "ryxcore/report/JexCtrl.h"
#include "ryxcore/report/JexRep.h"
#include "ryxcore/report/JexVar.h"
#include "ryxcore/report/PSetup.h"

#include "platform/data/MemDataSet.h"
#include "platform/forms/Forms.h"
#include "platform/gdi/RecordingDC.h"
#include "tests/support/ExternalTool.h"

#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace report_test {

// One text drawn on a page: where its reference point lies (px at the report's resolution).
struct TDrawnText {
  QString Text;
  int X;
  int Y;
};
using TPageTexts = std::vector<TDrawnText>;

// The texts of every page of a page file, in drawing order.
inline std::vector<TPageTexts> DecodePages(ryx::TRyxRyxFile& File) {
  std::vector<TPageTexts> pages;
  for (int p = 1; p <= File.PageCount(); ++p) {
    platform::TRecordingDC dc(platform::TDeviceCaps::Raster(816, 1056, 96, 96));
    File.PlayPage(&dc, p);
    TPageTexts texts;
    for (const auto& r : dc.DrawRecords())
      if (!r.Text.isEmpty() && r.Args.size() >= 2)
        texts.push_back({r.Text, static_cast<int>(r.Args[0]), static_cast<int>(r.Args[1])});
    pages.push_back(std::move(texts));
  }
  return pages;
}

inline QStringList Texts(const TPageTexts& Page) {
  QStringList out;
  for (const auto& t : Page)
    out << t.Text;
  return out;
}

// Whether Wanted appear in Texts in this order (others may lie between them).
inline bool InOrder(const QStringList& Texts, const QStringList& Wanted) {
  qsizetype at = 0;
  for (const QString& w : Wanted) {
    at = Texts.indexOf(w, at);
    if (at < 0) return false;
    ++at;
  }
  return true;
}

// The pages of a PDF file as pdftotext reads them; the tool's own words when it cannot.
inline QStringList PdfPages(const QString& File) {
  const test_support::TToolRun run = test_support::RunTool(
      QStringLiteral("/usr/bin/pdftotext"), {File, QStringLiteral("-")}, QFileInfo(File).path());
  if (!run.Ok()) return {QString::fromStdString(run.Said())};
  QStringList pages = run.Out.split(QLatin1Char('\f'));
  if (!pages.isEmpty() && pages.back().trimmed().isEmpty()) pages.removeLast();
  return pages;
}

class TReportFixture {
public:
  static constexpr int Ppi = 96;

  TReportFixture() {
    ryx::RegisterJexRepClasses();
    Form = platform::TComponent::Create<platform::TForm>(nullptr);
    Form->SetName(QStringLiteral("Form1"));
    Form->SetPixelsPerInch(Ppi);
    Report = platform::TComponent::Create<ryx::TJexReport>(Form);
    Report->SetName(QStringLiteral("Report1"));
    Report->SetParent(Form);
    Report->SetPrompt(false);
    Report->SetSuppressStatus(true);
    Page = platform::TComponent::Create<ryx::TJexGrouppage>(Form);
    Page->SetName(QStringLiteral("Page1"));
    Page->SetParent(Report);
    ryx::TJexPageSetup* setup = Page->PageSetup();
    setup->SetUnits(ryx::unitInches);
    setup->SetSize(ryx::psLetter);
    setup->SetWidth(8.5);
    setup->SetHeight(11);
    setup->SetDestination(ryx::destScreen);
    Head = AddBand(QStringLiteral("Head"), 20, true);
    Head->SetVisible(false);
    PageHead = AddBand(QStringLiteral("PageHead"), 20, true);
    Detail = AddBand(QStringLiteral("Detail"), 20, false);
    PageFoot = AddBand(QStringLiteral("PageFoot"), 20, false);
    Foot = AddBand(QStringLiteral("Foot"), 20, false);
    Page->SetHead(Head);
    Page->SetPageHead(PageHead);
    Page->SetDetail(Detail);
    Page->SetPageFoot(PageFoot);
    Page->SetFoot(Foot);
    Data = platform::TComponent::Create<platform::TMemDataSet>(Form);
    Data->SetName(QStringLiteral("Data"));
    Source = platform::TComponent::Create<platform::TDataSource>(Form);
    Source->SetName(QStringLiteral("Source"));
    Source->SetDataSet(Data);
    Page->SetDataSource(Source);
  }

  ~TReportFixture() {
    ryx::CustomPreview = nullptr;
    Form->Free();
  }

  // The printable height of a Letter page with half-inch margins (px): 10 inches.
  static constexpr int PrintHeight = 10 * Ppi;

  ryx::TJexBand* AddBand(const QString& Name, int Height, bool HeaderLevel) {
    return AddBandOf<ryx::TJexBand>(Name, Height, HeaderLevel);
  }

  template <class B> B* AddBandOf(const QString& Name, int Height, bool HeaderLevel) {
    auto* band = platform::TComponent::Create<B>(Form);
    band->SetName(Name);
    band->SetParent(Page);
    band->SetHeight(Height);
    auto* level = platform::TComponent::Create<ryx::TJexLevel>(Form);
    level->SetName(Name + QStringLiteral("Level"));
    level->SetParent(Page);
    level->SetIsHeader(HeaderLevel);
    band->SetUpdatelevel(level);
    return band;
  }

  ryx::TJexGroup* AddGroup(const QString& Name, ryx::TJexVar* Variable) {
    auto* group = platform::TComponent::Create<ryx::TJexGroup>(Form);
    group->SetName(Name);
    group->SetParent(Page);
    group->SetLevel(static_cast<int>(Page->Groups().size()) - 1);
    group->SetHeader(AddBand(Name + QStringLiteral("Header"), 20, true));
    group->SetFooter(AddBand(Name + QStringLiteral("Footer"), 20, false));
    group->SetVariable(Variable);
    return group;
  }

  // A database variable of the page's data set on Band's level.
  ryx::TJexDBVar* DBVar(const QString& Name, const QString& Field, ryx::TJexBand* Band = nullptr) {
    auto* v = platform::TComponent::Create<ryx::TJexDBVar>(Form);
    v->SetName(Name);
    v->SetParent(Page);
    v->SetDataSource(Source);
    v->SetDataField(Field);
    v->SetUpdateLevel((Band ? Band : Detail)->Updatelevel());
    return v;
  }

  ryx::TJexExprVar* ExprVar(const QString& Name, ryx::TJexBand* Band,
                            std::function<void(ryx::TJexVar*)> Code) {
    auto* v = platform::TComponent::Create<ryx::TJexExprVar>(Form);
    v->SetName(Name);
    v->SetParent(Page);
    v->SetDataType(ryx::dtypeString);
    v->SetUpdateLevel(Band->Updatelevel());
    v->OnGetData = std::move(Code);
    return v;
  }

  ryx::TJexvarlabel* VarLabel(ryx::TJexBand* Band, ryx::TJexVar* Variable, int Left = 10) {
    auto* label = platform::TComponent::Create<ryx::TJexvarlabel>(Form);
    label->SetParent(Band);
    label->SetBounds(Left, 0, 200, 17);
    label->SetVariable(Variable);
    return label;
  }

  ryx::TJexTextLabel* TextLabel(ryx::TJexBand* Band, const QString& Caption, int Left = 10) {
    auto* label = platform::TComponent::Create<ryx::TJexTextLabel>(Form);
    label->SetParent(Band);
    label->SetBounds(Left, 0, 200, 17);
    label->SetCaption(Caption);
    return label;
  }

  // "Page n" (or "Page n of m") in the page footer, from an expression variable.
  void PageNumberInFooter(bool OfPages) {
    auto* pageVar = ExprVar(QStringLiteral("vPage"), PageFoot, [this, OfPages](ryx::TJexVar* v) {
      QString text = QStringLiteral("Page %1").arg(Page->PageNumber());
      if (OfPages) text += QStringLiteral(" of %1").arg(Page->PageCount());
      v->SetAsString(text);
    });
    VarLabel(PageFoot, pageVar);
  }

  // Fills the data set with Count rows of (Id, Name, City) where the city changes every
  // PerCity rows.
  void FillRows(int Count, int PerCity = 1000000) {
    Data->FieldDefs()->Add(QStringLiteral("Id"), platform::ftInteger);
    Data->FieldDefs()->Add(QStringLiteral("Name"), platform::ftString, 30);
    Data->FieldDefs()->Add(QStringLiteral("City"), platform::ftString, 30);
    Data->CreateDataSet();
    for (int i = 1; i <= Count; ++i)
      Data->AppendRecord({i, QStringLiteral("Name%1").arg(i),
                          QStringLiteral("City%1").arg((i - 1) / PerCity + 1)});
    Data->First();
  }

  // Runs the report into a page file (the preview hook keeps it) and decodes the pages.
  std::vector<TPageTexts> Run() {
    ryx::CustomPreview = [](ryx::TJexPage*) {};
    Report->Run();
    File = Page->TakeRyxFile();
    if (!File) return {};
    return DecodePages(*File);
  }

  platform::TForm* Form = nullptr;
  ryx::TJexReport* Report = nullptr;
  ryx::TJexGrouppage* Page = nullptr;
  ryx::TJexBand* Head = nullptr;
  ryx::TJexBand* PageHead = nullptr;
  ryx::TJexBand* Detail = nullptr;
  ryx::TJexBand* PageFoot = nullptr;
  ryx::TJexBand* Foot = nullptr;
  platform::TMemDataSet* Data = nullptr;
  platform::TDataSource* Source = nullptr;
  std::unique_ptr<ryx::TRyxRyxFile> File;
};

} // namespace report_test
