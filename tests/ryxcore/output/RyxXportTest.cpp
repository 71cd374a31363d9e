// Export filters: the registry of active filters (order, duplicates, removal, the list's own
// lifetime), the published properties, the abstract operations, and a page played through a
// filter that logs what it receives.
#include "ryxcore/output/RyxXport.h"

#include "ryxcore/output/RyxFile.h"

#include "platform/gdi/RecordingDC.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/Properties.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace {

using ryx::ExportFiltersList;
using ryx::TRyxExportFilter;

// The display names of the listed filters in list order; "nil" when there is no list.
std::string Listed() {
  if (!ExportFiltersList) return "nil";
  QStringList names;
  for (int i = 0; i < ExportFiltersList->Count(); ++i)
    names << static_cast<TRyxExportFilter*>(ExportFiltersList->Items(i))->DisplayName();
  return names.join(QLatin1Char(' ')).toStdString();
}

// Steps on filters named by one letter: "+A" creates A, "-A" frees it, "0A"/"1A" set Active,
// "rA"/"uA" call RegisterRyxFilter/UnRegisterRyxFilter.
struct RegistryCase {
  const char* Name;
  const char* Steps;
  const char* Expected;
};
constexpr RegistryCase RegistryCases[] = {
    {"creation registers in creation order", "+A +B +C", "A B C"},
    {"freeing the first leaves the second at position 0", "+A +B -A", "B"},
    {"freeing the last filter frees the list", "+A +B -B -A", "nil"},
    {"deactivating removes, reactivating appends", "+A +B 0A 1A", "B A"},
    {"deactivating every filter frees the list", "+A 0A", "nil"},
    {"activating an active filter keeps its place", "+A +B 1A", "A B"},
    {"registering twice keeps one entry", "+A +B rA rB", "A B"},
    {"registering an inactive filter lists it", "+A +B 0A rA", "B A"},
    {"unregistering an unlisted filter does nothing", "+A +B 0B uB", "A"},
    {"unregistering without a list does nothing", "+A 0A uA", "nil"},
    {"freeing an inactive filter leaves the list alone", "+A +B 0A -A", "B"},
};

TEST(RyxExportFilterRegistry, Rules) {
  for (const RegistryCase& c : RegistryCases) {
    SCOPED_TRACE(c.Name);
    std::map<QChar, TRyxExportFilter*> filters;
    for (const QString& step : QString::fromLatin1(c.Steps).split(QLatin1Char(' '))) {
      const QChar op = step[0];
      const QChar name = step[1];
      if (op == QLatin1Char('+')) {
        // The name is set after creation: the filter registers itself while being created.
        auto* f = platform::TComponent::Create<TRyxExportFilter>(nullptr);
        f->SetDisplayName(QString(name));
        filters[name] = f;
        continue;
      }
      TRyxExportFilter* f = filters.at(name);
      if (op == QLatin1Char('-')) {
        f->Free();
        filters.erase(name);
      } else if (op == QLatin1Char('0') || op == QLatin1Char('1')) {
        f->SetActive(op == QLatin1Char('1'));
      } else if (op == QLatin1Char('r')) {
        ryx::RegisterRyxFilter(f);
      } else {
        ryx::UnRegisterRyxFilter(f);
      }
    }
    EXPECT_EQ(Listed(), c.Expected);
    for (auto& [name, f] : filters)
      f->Free();
    EXPECT_EQ(ExportFiltersList, nullptr);
  }
}

// A filter freed with its owner leaves the list too.
TEST(RyxExportFilterRegistry, OwnedFiltersLeaveWithTheirOwner) {
  platform::TComponentPtr<platform::TComponent> form(
      platform::TComponent::Create<platform::TComponent>(nullptr));
  auto* a = platform::TComponent::Create<TRyxExportFilter>(form.get());
  auto* b = platform::TComponent::Create<TRyxExportFilter>(form.get());
  ASSERT_NE(ExportFiltersList, nullptr);
  EXPECT_EQ(ExportFiltersList->Items(0), a);
  EXPECT_EQ(ExportFiltersList->Items(1), b);
  form.reset();
  EXPECT_EQ(ExportFiltersList, nullptr);
}

TEST(RyxExportFilter, PublishedPropertiesAndDefaults) {
  platform::TComponentPtr<TRyxExportFilter> f(
      platform::TComponent::Create<TRyxExportFilter>(nullptr));
  EXPECT_TRUE(f->Active());
  EXPECT_TRUE(f->DisplayName().isEmpty());
  EXPECT_TRUE(f->FileExtension().isEmpty());
  EXPECT_FALSE(f->IsGraphicExport());
  const platform::TPropInfo* active = platform::GetPropInfo(f.get(), QStringLiteral("Active"));
  ASSERT_NE(active, nullptr);
  EXPECT_TRUE(active->HasDefault());
  EXPECT_EQ(active->DefaultOrd(), 1);
  platform::SetStrProp(f.get(), QStringLiteral("DisplayName"), QStringLiteral("Web page"));
  platform::SetStrProp(f.get(), QStringLiteral("FileExtension"), QStringLiteral("*.htm;*.html"));
  EXPECT_EQ(f->DisplayName(), QStringLiteral("Web page"));
  EXPECT_EQ(f->FileExtension(), QStringLiteral("*.htm;*.html"));
  // A form file that stores Active = False unregisters the filter it just created.
  platform::SetEnumProp(f.get(), QStringLiteral("Active"), QStringLiteral("False"));
  EXPECT_FALSE(f->Active());
  EXPECT_EQ(ExportFiltersList, nullptr);
}

TEST(RyxExportFilter, OperationsLeftOutRaiseTheAbstractError) {
  platform::TComponentPtr<TRyxExportFilter> f(
      platform::TComponent::Create<TRyxExportFilter>(nullptr));
  const std::function<void()> calls[] = {
      [&] { f->BeginDoc(); },
      [&] { f->Textout(0, 0, QStringLiteral("x")); },
      [&] { f->Rectangle(0, 0, 1, 1); },
  };
  for (const auto& call : calls) {
    try {
      call();
      ADD_FAILURE() << "no error";
    } catch (const platform::EAbstractError& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Abstract Error"));
    }
  }
}

// Logs the few operations the page below uses.
class TLogFilter : public TRyxExportFilter {
  RYX_CLASS(TLogFilter, TRyxExportFilter)
public:
  QStringList Calls;
  void SetLogFont(platform::TFont* Font, const ryx::TRyxLogFont& LogFont) override {
    Calls << QStringLiteral("SetLogFont(%1, %2pt)").arg(Font->Name()).arg(LogFont.Size);
  }
  void SetPen(platform::TPen* Pen) override {
    Calls << QStringLiteral("SetPen(%1)").arg(Pen->Width());
  }
  void SetBrush(platform::TBrush*) override { Calls << QStringLiteral("SetBrush"); }
  void Textout(int X, int Y, const QString& Text) override {
    Calls << QStringLiteral("Textout(%1, %2, %3)").arg(X).arg(Y).arg(Text);
  }
  void Rectangle(int X1, int Y1, int X2, int Y2) override {
    Calls << QStringLiteral("Rectangle(%1, %2, %3, %4)").arg(X1).arg(Y1).arg(X2).arg(Y2);
  }
};

// A page recorded at 300 pixels per inch reaches the filter scaled to a 150 dpi device, and
// nothing is drawn on the device context.
TEST(RyxExportFilter, PlayedPageReachesTheFilter) {
  ryx::TRyxRyxFile file;
  file.SetPixelsPerInchX(300);
  file.SetPixelsPerInchY(300);
  file.BeginDoc();
  platform::TFont font;
  font.SetName(QStringLiteral("Arial"));
  font.SetSize(10);
  platform::TPen pen;
  pen.SetWidth(4);
  file.SetFont(&font);
  file.SetPen(&pen);
  file.Textout(300, 600, QStringLiteral("Total"));
  file.Rectangle(100, 200, 700, 900);
  file.EndDoc();

  platform::TComponentPtr<TLogFilter> filter(platform::TComponent::Create<TLogFilter>(nullptr));
  file.SetExporting(true);
  file.SetExportFilter(filter.get());
  platform::TRecordingDC dc(
      platform::TDeviceCaps::Raster(1000, 1000, 150, 150, platform::DT_RASPRINTER));
  file.PlayPage(&dc, 1);
  const QStringList expected = {"SetLogFont(Arial, 10pt)", "SetPen(4)", "Textout(150, 300, Total)",
                                "Rectangle(50, 100, 350, 450)"};
  EXPECT_EQ(filter->Calls.join(QLatin1Char('\n')).toStdString(),
            expected.join(QLatin1Char('\n')).toStdString());
  EXPECT_TRUE(dc.DrawRecords().empty());

  // A freed filter is let go of: playing again draws on the device instead of using it.
  filter.reset();
  EXPECT_EQ(file.ExportFilter(), nullptr);
  file.SetExporting(false);
  file.PlayPage(&dc, 1);
  EXPECT_FALSE(dc.DrawRecords().empty());
}

} // namespace
