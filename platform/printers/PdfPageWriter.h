// Draws the pages of one print job into a PDF document: every page gets its own size and
// orientation, and a device context in device pixels at the page's resolution whose origin is
// the printable area's top-left corner. The PDF-file printer and the CUPS backend share it.
#pragma once

#include "platform/printers/Capabilities.h"

#include <QString>
#include <memory>

class QIODevice;

namespace platform {

class TDeviceContext;

class TPdfPageWriter {
public:
  // Writes to `out`, which must stay open until Finish or destruction.
  TPdfPageWriter(QIODevice* out, const QString& title);
  ~TPdfPageWriter();
  TPdfPageWriter(const TPdfPageWriter&) = delete;
  TPdfPageWriter& operator=(const TPdfPageWriter&) = delete;

  TDeviceContext& StartPage(const TPageGeometry& page);
  void EndPage();
  // Ends the document (an empty job still gets one blank page); EPrinter when writing failed.
  void Finish();
  int PageCount() const { return FPageCount; }

private:
  struct TState;
  std::unique_ptr<TState> FState;
  int FPageCount = 0;
};

} // namespace platform
