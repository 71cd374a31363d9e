// Printing a page file from its name (see RyxUtil.h).
#include "ryxcore/output/RyxFile.h"
#include "ryxcore/output/RyxFilePrinter.h"
#include "ryxcore/output/RyxUtil.h"

#include <memory>

namespace ryx {

void RyxFilePrint(const QString& FileName) {
  auto file = std::make_unique<TRyxRyxFile>();
  file->LoadFromFile(FileName);
  TRyxPrinter printer;
  file->SendPages(&printer, 1, file->PageCount());
}

} // namespace ryx
