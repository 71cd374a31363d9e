// TRecordingDC: a device context that paints nothing and logs every call with its arguments and
// the state it used (mapping, text alignment, colours, the selected objects' values), as a vector
// of structured entries and as readable text lines, for tests to compare.
#pragma once

#include "platform/gdi/DeviceContext.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace platform {

struct TDcRecord {
  QString Op;                          // "TextOutW", "LineTo", "SetTextAlign", "SelectObject"...
  std::vector<std::int64_t> Args;      // integer arguments in call order (points as x, y)
  QString Text;                        // text operations
  std::vector<int> Dx;                 // ExtTextOutW advances when given
  bool IsDraw = false;                 // a drawing call (State holds what it used)
  TDcState State;                      // the state in effect for a drawing call
  std::shared_ptr<const QImage> Image; // StretchDIBits: the decoded picture

  // One readable line: the call, then for drawing calls the state parts it used, e.g.
  // TextOutW(10, 20, "Abc") font="Arial" h=-16 w=400 esc=0 align=TA_LEFT|TA_TOP color=000000
  // bk=OPAQUE/FFFFFF map=MM_TEXT
  QString ToString() const;
};

class TRecordingDC : public TDeviceContext {
public:
  explicit TRecordingDC(const TDeviceCaps& Caps = TDeviceCaps::Raster(816, 1056));

  const std::vector<TDcRecord>& Records() const { return FRecords; }
  // Only the drawing calls.
  std::vector<TDcRecord> DrawRecords() const;
  // One line per record.
  QStringList Lines() const;
  QString Dump() const { return Lines().join(QLatin1Char('\n')); }
  void Clear() { FRecords.clear(); }
  // Whether state-changing calls are logged too (default true).
  void SetLogStateCalls(bool Value) { FTraceState = Value; }

protected:
  bool Draw(const TDrawCall& Call) override;
  void StateCall(const char* Name, std::initializer_list<std::int64_t> Args) override;

private:
  std::vector<TDcRecord> FRecords;
};

} // namespace platform
