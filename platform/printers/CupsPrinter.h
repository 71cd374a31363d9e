// The CUPS backend: destinations of the local spooler (or CUPS_SERVER) as printers, their media,
// sources, resolutions, copies, sides and colour modes as capabilities, and jobs submitted as
// the PDF the pages are drawn into.
#pragma once

#include "platform/printers/PrinterBackend.h"

#include <QStringList>

namespace platform {

class TCupsPrinterBackend : public TPrinterBackend {
public:
  // Destinations with one of these names (compared ignoring case) are not listed: the names
  // belong to printers of other backends (the PDF-file printer's "PDF").
  // How long one query may wait for the server before EPrinter "The print server %s did not
  // answer within %d ms", and how long a job submission may go without the server taking or
  // sending anything (a slow upload that keeps moving is not cut). A submission given up after
  // its job was created cancels that job on the server; the error ends with "nothing was
  // queued", "job N was cancelled on the server" or "job N was queued and could not be
  // cancelled: ...".
  static constexpr int DefaultTimeoutMs = 5000;

  explicit TCupsPrinterBackend(QStringList reservedNames = {}, int timeoutMs = DefaultTimeoutMs)
      : FReservedNames(std::move(reservedNames)), FTimeoutMs(timeoutMs) {}

  std::vector<TPrinterEntry> Printers() override;
  TPrinterCapabilities Capabilities(const QString& printer) override;
  TDeviceMode DefaultDeviceMode(const QString& printer) override;
  std::unique_ptr<TPrintJob> StartDoc(const QString& printer, const TJobInfo& job) override;

private:
  QStringList FReservedNames;
  int FTimeoutMs;
};

// Why the print server (CUPS_SERVER or the local spooler) cannot be reached, as "the print
// server /run/cups/cups.sock is not running"; empty when it takes a connection within
// TimeoutMs.
QString PrintServerProblem(int TimeoutMs = TCupsPrinterBackend::DefaultTimeoutMs);

// The standard paper code of a PWG media name ("iso_a4_210x297mm" -> DMPAPER_A4,
// "na_letter_8.5x11in" -> DMPAPER_LETTER); 0 for a name that is no standard paper.
int PaperCodeForMedia(const QString& pwgName);

// The bin of a queue that names sources but not the one it takes by default: a job from it
// names no source. Its name is QueueDefaultBinName, followed by the label of the tray the queue
// takes ("Printer Default (Cassette 1)") when the queue says which.
inline constexpr int QueueDefaultBin = DMBIN_USER;
inline constexpr char16_t QueueDefaultBinName[] = u"Printer Default";

// The standard bin code an IPP media-source keyword means ("manual" and "manual-feed" ->
// DMBIN_MANUAL, "tray-1" and "1st-tray" -> DMBIN_UPPER, "env-feeder" -> DMBIN_ENVELOPE), or,
// where the keyword says nothing, the label the queue shows for it ("Cassette 2" ->
// DMBIN_LOWER, "Multi Purpose Feeder" -> DMBIN_MANUAL, "LCF" -> DMBIN_LARGECAPACITY); 0 for
// others.
int BinCodeForSource(const QString& source, const QString& label = {});

} // namespace platform
