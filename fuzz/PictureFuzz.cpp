// Fuzz target of the picture readers: any bytes are offered to the recognisers (which must put
// the stream back where they found it), to RyxGetGraphic (which must answer a graphic or null and
// never raise), and to TRyxBitmap, which must either read a bitmap that then measures and draws
// without an error, or stay empty; read from a stream that is not at its start, it may raise only
// the stream's read error.
#include "fuzz/FuzzSetup.h"
#include "ryxcore/output/RyxImg.h"

#include "platform/gdi/RecordingDC.h"
#include "platform/graphics/Graphic.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"

#include <QGuiApplication>
#include <cstddef>
#include <cstdint>

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

void CheckRecognisers(platform::TStream& Stream, std::int64_t Position) {
  Stream.SetPosition(Position);
  ryx::RyxIsBitmap(Stream);
  Check(Stream.Position() == Position);
  ryx::RyxIsEMF(Stream);
  Check(Stream.Position() == Position);
  ryx::RyxIsPlaceWMF(Stream);
  Check(Stream.Position() == Position);
  ryx::RyxIsIcon(Stream);
  Check(Stream.Position() == Position);
  const bool blob = ryx::RyxIsBlob(Stream);
  Check(Stream.Position() == (blob ? 8 : 0));
}

void DrawBitmap(platform::TStream& Stream) {
  ryx::TRyxBitmap bitmap;
  Stream.SetPosition(0);
  bitmap.LoadFromStream(&Stream);
  platform::TRecordingDC screen;
  platform::TRecordingDC printer(
      platform::TDeviceCaps::Raster(4800, 6600, 600, 600, platform::DT_RASPRINTER));
  for (platform::TRecordingDC* dc : {&screen, &printer}) {
    const int width = bitmap.GetWidth(dc);
    const int height = bitmap.GetHeight(dc);
    Check(bitmap.BitmapType() != ryx::rbtNone || (width == 0 && height == 0));
    bitmap.StretchDraw(dc, platform::TRect{3, 4, 40, 30});
    Check(dc->DrawRecords().size() == (bitmap.BitmapType() == ryx::rbtNone ? 0u : 1u));
    Check(dc->SaveDepth() == 0);
  }
}

void LoadBitmapFromTheMiddle(platform::TStream& Stream) {
  if (Stream.Size() < 2) return;
  ryx::TRyxBitmap bitmap;
  Stream.SetPosition(1);
  try {
    bitmap.LoadFromStream(&Stream);
  } catch (const platform::EReadError&) {
    Check(bitmap.BitmapType() == ryx::rbtNone);
  }
}

} // namespace

void fuzz::StartTarget(int* argc, char*** argv) {
  // Qt's image readers of the graphic kinds want an application object.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication app(*argc, *argv);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::TMemoryStream stream;
  stream.WriteBuffer(data, std::int64_t(size));

  CheckRecognisers(stream, 0);
  CheckRecognisers(stream, std::int64_t(size / 2));

  stream.SetPosition(0);
  const std::int64_t start = ryx::RyxIsBlob(stream) ? 8 : 0;
  stream.SetPosition(0);
  try {
    const std::unique_ptr<platform::TGraphic> graphic = ryx::RyxGetGraphic(stream);
    // The graphic's own size is the platform reader's business (an enhanced metafile's frame
    // may be inverted); only a failure must leave the stream where the candidates started.
    if (!graphic) Check(stream.Position() == start);
  } catch (...) {
    Check(false);
  }

  DrawBitmap(stream);
  LoadBitmapFromTheMiddle(stream);
  return 0;
}
