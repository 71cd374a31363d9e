// A report defined in code and run into a page file: order lines from an in-memory table, each
// with its line total computed by an expression variable's OnGetData handler, and the order's
// total (a total variable of the line totals) in the report footer.
//
// Usage: api-report OUT.ryx    (then e.g. "ryx convert OUT.ryx OUT.pdf")
#include "ryxcore/output/RyxFile.h"
#include "ryxcore/report/JexCtrl.h"
#include "ryxcore/report/JexRep.h"
#include "ryxcore/report/JexVar.h"
#include "ryxcore/report/PSetup.h"

#include "platform/data/MemDataSet.h"
#include "platform/forms/Forms.h"
#include "platform/rtl/Exceptions.h"

#include <QApplication>
#include <QFileInfo>
#include <QTextStream>

namespace {

using platform::TComponent;

struct TLine {
  const char* Item;
  int Quantity;
  double UnitPrice;
};
constexpr TLine Lines[] = {{"Pencil", 12, 0.45},
                           {"Notebook", 5, 2.80},
                           {"Eraser", 10, 0.35},
                           {"Stapler", 2, 12.95},
                           {"Folder", 20, 1.10}};

// Pixels at the report's 96 pixels per inch.
constexpr int Ppi = 96;

class TOrderReport {
public:
  TOrderReport() {
    Form = TComponent::Create<platform::TForm>(nullptr);
    Form->SetPixelsPerInch(Ppi);
    Report = TComponent::Create<ryx::TJexReport>(Form);
    Report->SetParent(Form);
    Report->SetPrompt(false);
    Report->SetSuppressStatus(true);
    Page = TComponent::Create<ryx::TJexGrouppage>(Form);
    Page->SetParent(Report);
    Page->SetDescription(QStringLiteral("Order lines"));
    ryx::TJexPageSetup* setup = Page->PageSetup();
    setup->SetSize(ryx::psA4);
    setup->SetOrientation(ryx::poPortrait);
    setup->SetDestination(ryx::destFile);

    // The five main bands, each with its update level.
    ryx::TJexBand* head = Band(QStringLiteral("ReportHeader"), 5, true);
    head->SetVisible(false);
    ryx::TJexBand* pageHead = Band(QStringLiteral("PageHeader"), 50, true);
    ryx::TJexBand* detail = Band(QStringLiteral("Detail"), 18, false);
    ryx::TJexBand* pageFoot = Band(QStringLiteral("PageFooter"), 5, false);
    pageFoot->SetVisible(false);
    ryx::TJexBand* foot = Band(QStringLiteral("ReportFooter"), 30, false);
    Page->SetHead(head);
    Page->SetPageHead(pageHead);
    Page->SetDetail(detail);
    Page->SetPageFoot(pageFoot);
    Page->SetFoot(foot);

    // The data: an in-memory table.
    auto* data = TComponent::Create<platform::TMemDataSet>(Form);
    data->FieldDefs()->Add(QStringLiteral("Item"), platform::ftString, 30);
    data->FieldDefs()->Add(QStringLiteral("Quantity"), platform::ftInteger);
    data->FieldDefs()->Add(QStringLiteral("UnitPrice"), platform::ftCurrency);
    data->CreateDataSet();
    for (const TLine& line : Lines)
      data->AppendRecord({QString::fromLatin1(line.Item), line.Quantity, line.UnitPrice});
    auto* source = TComponent::Create<platform::TDataSource>(Form);
    source->SetDataSet(data);
    Page->SetDataSource(source);

    // Variables: three fields, and the line total computed from two of them.
    ryx::TJexVar* item = Field(source, QStringLiteral("Item"), detail);
    ryx::TJexVar* quantity = Field(source, QStringLiteral("Quantity"), detail);
    ryx::TJexVar* price = Field(source, QStringLiteral("UnitPrice"), detail);
    auto* lineTotal = Expression(detail, [quantity, price](ryx::TJexVar* Var) {
      Var->SetAsFloat(quantity->AsInteger() * price->AsFloat());
    });
    // The running sum of the line totals, read at the report footer's level.
    auto* sum = TComponent::Create<ryx::TJexTotalvar>(Form);
    sum->SetParent(Page);
    sum->SetVariable(lineTotal);
    sum->SetUpdateLevel(detail->Updatelevel());
    auto* orderTotal = Expression(foot, [sum, foot](ryx::TJexVar* Var) {
      Var->SetAsFloat(sum->Getlevel(foot->Updatelevel(), ryx::ttSum)->AsFloat());
    });

    Caption(pageHead, QStringLiteral("Order lines"), 0, 4, 698, ryx::laCenter, true);
    Caption(pageHead, QStringLiteral("Item"), 0, 30, 200, ryx::laLeft, true);
    Caption(pageHead, QStringLiteral("Quantity"), 220, 30, 80, ryx::laRight, true);
    Caption(pageHead, QStringLiteral("Unit price"), 320, 30, 100, ryx::laRight, true);
    Caption(pageHead, QStringLiteral("Line total"), 440, 30, 120, ryx::laRight, true);
    Value(detail, item, 0, 200, ryx::laLeft, false);
    Value(detail, quantity, 220, 80, ryx::laRight, false);
    Value(detail, price, 320, 100, ryx::laRight, true);
    Value(detail, lineTotal, 440, 120, ryx::laRight, true);
    Caption(foot, QStringLiteral("Total"), 320, 8, 100, ryx::laRight, true);
    Value(foot, orderTotal, 440, 120, ryx::laRight, true)->SetTop(8);
  }

  ~TOrderReport() { Form->Free(); }

  // Runs the report into the page file FileName.
  void Run(const QString& FileName) {
    Page->SetRyxFileName(FileName);
    Report->Run();
  }

private:
  ryx::TJexBand* Band(const QString& Name, int Height, bool HeaderLevel) {
    auto* band = TComponent::Create<ryx::TJexBand>(Form);
    band->SetName(Name);
    band->SetParent(Page);
    band->SetHeight(Height);
    auto* level = TComponent::Create<ryx::TJexLevel>(Form);
    level->SetParent(Page);
    level->SetIsHeader(HeaderLevel);
    band->SetUpdatelevel(level);
    return band;
  }

  ryx::TJexVar* Field(platform::TDataSource* Source, const QString& Name, ryx::TJexBand* Band) {
    auto* var = TComponent::Create<ryx::TJexDBVar>(Form);
    var->SetParent(Page);
    var->SetDataSource(Source);
    var->SetDataField(Name);
    var->SetUpdateLevel(Band->Updatelevel());
    return var;
  }

  // A currency value computed on every update of Band's level.
  ryx::TJexExprVar* Expression(ryx::TJexBand* Band, std::function<void(ryx::TJexVar*)> Code) {
    auto* var = TComponent::Create<ryx::TJexExprVar>(Form);
    var->SetParent(Page);
    var->SetDataType(ryx::dtypeCurrency);
    var->SetUpdateLevel(Band->Updatelevel());
    var->OnGetData = std::move(Code);
    return var;
  }

  static void SetFont(ryx::TJexLabel* Label, bool Bold) {
    Label->Font()->SetName(QStringLiteral("Arial"));
    Label->Font()->SetHeight(-12);
    if (Bold) Label->Font()->SetStyle(platform::TFontStyles{platform::fsBold});
  }

  void Caption(ryx::TJexBand* Band, const QString& Text, int Left, int Top, int Width,
               ryx::TJexHorizontalAlign Align, bool Bold) {
    auto* label = TComponent::Create<ryx::TJexTextLabel>(Form);
    label->SetParent(Band);
    label->SetBounds(Left, Top, Width, 17);
    label->SetCaption(Text);
    label->SetAlignHorizontal(Align);
    SetFont(label, Bold);
  }

  // A value; Money: with two decimals and thousands separators.
  ryx::TJexvarlabel* Value(ryx::TJexBand* Band, ryx::TJexVar* Var, int Left, int Width,
                           ryx::TJexHorizontalAlign Align, bool Money) {
    auto* label = TComponent::Create<ryx::TJexvarlabel>(Form);
    label->SetParent(Band);
    label->SetBounds(Left, 0, Width, 17);
    label->SetVariable(Var);
    label->SetAlignHorizontal(Align);
    if (Money) {
      label->DataFormat()->SetFloatFormat(platform::ffNumber);
      label->DataFormat()->SetDigits(2);
    }
    SetFont(label, false);
    return label;
  }

  platform::TForm* Form = nullptr;
  ryx::TJexReport* Report = nullptr;
  ryx::TJexGrouppage* Page = nullptr;
};

} // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTextStream err(stderr);
  if (argc != 2) {
    err << "Usage: api-report OUT.ryx\n";
    return 2;
  }
  const QString out = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
  try {
    TOrderReport report;
    report.Run(out);
    ryx::TRyxRyxFile file;
    file.LoadFromFile(out);
    QTextStream(stdout) << file.PageCount() << " page(s) written to " << out << '\n';
  } catch (const platform::Exception& e) {
    err << "api-report: " << e.Message() << '\n';
    return 1;
  }
  return 0;
}
