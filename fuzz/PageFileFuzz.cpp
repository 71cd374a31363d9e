// Fuzz target of the page-file loader and player: any bytes are loaded as a page file; a file
// that loads has every page played on a recording device context and through an export filter,
// and, when it is a version-5 file, is saved and loaded again with the same pages and records.
// Failures must be the loader's and player's own errors (platform::Exception); the record
// stream's position is restored after every page.
// Seed corpus: tests/data/ryx.
#include "fuzz/FuzzSetup.h"
#include "ryxcore/output/RyxFile.h"
#include "ryxcore/output/RyxXport.h"

#include "platform/gdi/RecordingDC.h"
#include "platform/rtl/Streams.h"

#include <QGuiApplication>
#include <cstddef>
#include <cstdint>

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// Takes every record the player hands to a filter and does nothing with it.
class TNullFilter : public ryx::TRyxExportFilter {
  RYX_CLASS(TNullFilter, ryx::TRyxExportFilter)
public:
  void SetLogFont(platform::TFont*, const ryx::TRyxLogFont&) override {}
  void SetPen(platform::TPen*) override {}
  void SetBrush(platform::TBrush*) override {}
  void SetTextAlign(std::uint16_t) override {}
  void Textout(int, int, const QString&) override {}
  void MoveTo(int, int) override {}
  void LineTo(int, int) override {}
  void PTextout(int, int, const char16_t*, int) override {}
  void ExtTextout(int, int, std::uint16_t, const platform::TRect&, const char16_t*, int) override {}
  void TextRect(const platform::TRect&, int, int, const QString&) override {}
  void FillRect(const platform::TRect&) override {}
  void Rectangle(int, int, int, int) override {}
  void RoundRect(int, int, int, int, int, int) override {}
  void Ellipse(int, int, int, int) override {}
  void StretchDraw(const platform::TRect&, platform::TGraphic*) override {}
  void DrawBitmap(int, int, platform::TStream&) override {}
  void StretchDrawBitmap(const platform::TRect&, platform::TStream&) override {}
  void ShadeRect(const platform::TRect&, ryx::TRyxShadePercent) override {}
  void SetBkColor(int) override {}
  void TextJustify(const platform::TRect&, int, int, const QString&, bool,
                   const platform::TRect&) override {}
  void RtfDraw(const platform::TRect&, platform::TStream&, int, int, bool) override {}
  void DrawCheckBox(const platform::TRect&, ryx::TRyxCheckStyle, platform::TColor, int) override {}
  void DrawShapeType(ryx::TRyxDrawType, int, int, int, int, int, int, int, int) override {}
  void PolyDrawType(ryx::TRyxPolyType, const platform::TPoint*, int) override {}
  void Print3of9Barcode(int, int, int, int, int, int, bool, bool, const QString&) override {}
  void Print2of5Barcode(int, int, int, int, int, int, bool, bool, const QString&) override {}
};

// Plays at most this many pages of a file (each page is played twice).
constexpr int MaxPlayedPages = 16;

void PlayAll(ryx::TRyxRyxFile& File, TNullFilter& Filter) {
  const int pages = std::min(File.PageCount(), MaxPlayedPages);
  for (int page = 1; page <= pages; ++page) {
    for (const bool exporting : {false, true}) {
      platform::TRecordingDC dc(platform::TDeviceCaps::Raster(200, 200, 96, 96));
      dc.SetLogStateCalls(false);
      File.SetExporting(exporting);
      File.SetExportFilter(&Filter);
      const std::int64_t position = File.Stream()->Position();
      try {
        File.PlayPage(&dc, page);
      } catch (const platform::Exception&) {
      }
      Check(File.Stream()->Position() == position);
    }
  }
}

} // namespace

void fuzz::StartTarget(int* argc, char*** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication app(*argc, *argv);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  platform::TMemoryStream in;
  in.WriteBuffer(Data, static_cast<std::int64_t>(Size));
  ryx::TRyxRyxFile file;
  try {
    file.LoadFromStream(in);
  } catch (const platform::Exception&) {
    return 0;
  }
  auto* filter = platform::TComponent::Create<TNullFilter>(nullptr);
  PlayAll(file, *filter);
  filter->Free();

  if (file.Version() >= ryx::RyxFileVersion) {
    platform::TMemoryStream saved;
    file.SaveToStream(saved);
    ryx::TRyxRyxFile again;
    again.LoadFromStream(saved);
    Check(again.PageCount() == file.PageCount());
    Check(again.ObjectCount() == file.ObjectCount());
    Check(again.Stream()->Size() == file.Stream()->Size());
  }
  return 0;
}
