// Fuzz target of the RTF reader and the rich-text layout: any bytes are loaded into the rich-edit
// control (RTF or plain text), which must never raise; the text is then measured piece by piece
// into a small rectangle, every piece making progress and the pieces together being the whole
// text, and drawn on a recording context, which must be left as it was found.
#include "fuzz/FuzzSetup.h"
#include "platform/gdi/RecordingDC.h"
#include "platform/richedit/RichEdit.h"

#include <QApplication>
#include <cstddef>
#include <cstdint>

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// Layout of very long inputs is slow without telling anything new.
constexpr std::size_t MaxLaidOut = 16 * 1024;
constexpr int MaxPieces = 64;

} // namespace

void fuzz::StartTarget(int* argc, char*** argv) {
  // Fonts and controls want an application object.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication app(*argc, *argv);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static platform::TRichEdit* const edit =
      platform::TComponent::Create<platform::TRichEdit>(nullptr);
  try {
    edit->LoadFromBytes(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
  } catch (...) {
    Check(false);
  }
  const int length = edit->GetTextLength();
  Check(length >= 0);
  if (size > MaxLaidOut) return 0;

  QString joined;
  int pos = 0;
  for (int piece = 0; pos < length && piece < MaxPieces; ++piece) {
    platform::TFormatRange range;
    range.rc = range.rcPage = platform::TRect{0, 0, 2880, 1440};
    range.chrg.cpMin = pos;
    range.AtLeastOneLine = true;
    const int next = edit->FormatRange(&range, false);
    Check(next > pos && next <= length);
    joined += edit->GetTextRange(pos, next);
    pos = next;
  }
  if (pos == length) Check(joined == edit->GetTextRange(0, -1));

  platform::TRecordingDC dc;
  platform::TFormatRange range;
  range.hdc = range.hdcTarget = &dc;
  range.rc = range.rcPage = platform::TRect{0, 0, 2880, 14400};
  edit->FormatRange(&range, true);
  edit->FormatRange(nullptr, false);
  Check(dc.SaveDepth() == 0);
  return 0;
}
