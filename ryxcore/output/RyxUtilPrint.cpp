// Printing a page file from its name (see RyxUtil.h).
#include "ryxcore/output/RyxFile.h"
#include "ryxcore/output/RyxFilePrinter.h"
#include "ryxcore/output/RyxUtil.h"

#include "platform/rtl/Exceptions.h"

#include <memory>

namespace ryx {

void RyxFilePrint(const QString& FileName) {
  auto file = std::make_unique<TRyxRyxFile>();
  file->LoadFromFile(FileName);
  TRyxPrinter printer;
  file->SendPages(&printer, 1, file->PageCount());
  // A job the spooler refused ends as text in the printer: it is a failure all the same.
  if (!printer.ExceptionText().isEmpty()) throw platform::EPrinter(printer.ExceptionText());
}

} // namespace ryx
