// The PDF-file printer: always present, named "PDF". Each job becomes one PDF file (the job's
// output file, or the job title with ".pdf" in the current directory), each page with its own
// paper size and orientation. The file appears only when the job ends; an aborted job leaves
// nothing behind.
#pragma once

#include "platform/printers/PrinterBackend.h"

namespace platform {

inline constexpr char16_t PdfPrinterName[] = u"PDF";

class TPdfFilePrinterBackend : public TPrinterBackend {
public:
  std::vector<TPrinterEntry> Printers() override;
  TPrinterCapabilities Capabilities(const QString& printer) override;
  TDeviceMode DefaultDeviceMode(const QString& printer) override;
  std::unique_ptr<TPrintJob> StartDoc(const QString& printer, const TJobInfo& job) override;
};

// The file a job goes to: OutputFile when given, else the title made safe for a file name
// (path separators and control characters become '_', no leading dot, "Document" when empty)
// with ".pdf" added, in the current directory.
QString PdfFileNameForJob(const TJobInfo& job);

// The file a job with no output file goes to without replacing one: PdfFileNameForJob when that
// file does not exist, else the first of "TITLE (2).pdf", "TITLE (3).pdf"... in the same folder
// that does not (an absolute path).
QString FreePdfFileNameForJob(const TJobInfo& job);

} // namespace platform
