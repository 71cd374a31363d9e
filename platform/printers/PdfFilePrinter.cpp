// The PDF-file printer: every standard paper plus custom sizes, no hardware margins, one bin,
// 300/600/1200 dpi; jobs are written through a QSaveFile so only finished jobs leave a file.
#include "platform/printers/PdfFilePrinter.h"

#include "platform/printers/PdfPageWriter.h"
#include "platform/rtl/Exceptions.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>

namespace platform {

namespace {

// The resolutions Capabilities offers; each is square, so the x and y dots per inch always match.
constexpr TResolution PdfResolutions[] = {{300, 300}, {600, 600}, {1200, 1200}};
// This is the middle entry of PdfResolutions, and DefaultDeviceMode puts it into both
// dmPrintQuality and dmYResolution.
constexpr int PdfDefaultDpi = 600;
// Custom sizes are in tenths of a millimetre, so 100 is 10 mm a side; 32767 is the largest value
// the 16-bit dmPaperWidth and dmPaperLength can hold.
constexpr TPaperSize PdfMinCustom{100, 100}; // 10 mm
constexpr TPaperSize PdfMaxCustom{32767, 32767};
// Caps the title part of the name, counted in UTF-16 units after trimming and before ".pdf" is
// added.
constexpr int MaxFileBaseChars = 200;

// One job writes one PDF. QSaveFile keeps the output apart until commit in EndDoc, so Abort or a
// failed commit leaves no file at the target name.
class TPdfFileJob : public TPrintJob {
public:
  // The writer is built only after the file opened, because it writes to the open device from then
  // on.
  TPdfFileJob(const QString& fileName, const QString& title) : FFile(fileName) {
    if (!FFile.open(QIODevice::WriteOnly))
      throw EPrinter(
          QStringLiteral("Cannot create file \"%1\": %2").arg(fileName, FFile.errorString()));
    FWriter = std::make_unique<TPdfPageWriter>(&FFile, title);
  }

  // The device mode is ignored here; the page geometry alone gives the PDF page its size,
  // orientation, margins and resolution.
  TDeviceContext& StartPage(const TDeviceMode&, const TPageGeometry& page) override {
    return FWriter->StartPage(page);
  }
  void EndPage() override { FWriter->EndPage(); }
  // Finish ends the PDF, and the writer is destroyed before commit so nothing writes to the device
  // once it is committed.
  void EndDoc() override {
    FWriter->Finish();
    FWriter.reset();
    if (!FFile.commit())
      throw EPrinter(QStringLiteral("Cannot write file \"%1\": %2")
                         .arg(FFile.fileName(), FFile.errorString()));
  }
  // Runs on cleanup paths, so it must not throw; it drops the writer first, then discards whatever
  // was written.
  void Abort() noexcept override {
    FWriter.reset();
    FFile.cancelWriting();
  }
  // The file written.
  QString Receipt() const override { return QFileInfo(FFile.fileName()).absoluteFilePath(); }

private:
  QSaveFile FFile;
  std::unique_ptr<TPdfPageWriter> FWriter;
};

} // namespace

// Example: the title "  Q3/Q4 report " gives "Q3_Q4 report.pdf" in the current directory, and
// ".hidden" gives "_hidden.pdf". A given OutputFile is returned as is, with no ".pdf" added.
QString PdfFileNameForJob(const TJobInfo& job) {
  if (!job.OutputFile.isEmpty()) return job.OutputFile;
  QString base = job.Title.trimmed().left(MaxFileBaseChars);
  for (QChar& c : base)
    if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 ||
        c.unicode() == 0x7F)
      c = QLatin1Char('_');
  if (base.startsWith(QLatin1Char('.'))) base[0] = QLatin1Char('_');
  if (base.isEmpty()) base = QStringLiteral("Document");
  // A title already ending in ".PDF" or ".pdf" keeps its own suffix.
  if (!base.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) base += QLatin1String(".pdf");
  return QDir::current().filePath(base);
}

// Example: if "Report.pdf" and "Report (2).pdf" exist, n tries 2 and then 3, and the result is
// ".../Report (3).pdf". completeBaseName keeps inner dots, so "a.b.pdf" becomes "a.b (2).pdf".
QString FreePdfFileNameForJob(const TJobInfo& job) {
  const QFileInfo first(PdfFileNameForJob(job));
  QString name = first.absoluteFilePath();
  for (int n = 2; QFileInfo::exists(name); ++n)
    name = first.dir().filePath(
        QStringLiteral("%1 (%2).%3").arg(first.completeBaseName()).arg(n).arg(first.suffix()));
  return name;
}

// The single entry is marked FallbackDefault, so TPrinter::DefaultPrinter picks it only when no
// printer is marked as the default.
std::vector<TPrinterEntry> TPdfFilePrinterBackend::Printers() {
  TPrinterEntry e;
  e.Name = QString::fromUtf16(PdfPrinterName);
  e.FallbackDefault = true;
  return {e};
}

TPrinterCapabilities TPdfFilePrinterBackend::Capabilities(const QString&) {
  TPrinterCapabilities caps;
  // Codes with no standard size, such as 48 and 49, are skipped.
  for (int code = DMPAPER_LETTER; code <= DMPAPER_LAST; ++code)
    if (const auto size = StandardPaperSize(code))
      caps.PaperList.push_back({code, StandardPaperName(code), *size, {}, QString()});
  caps.BinList.push_back({DMBIN_AUTO, StandardBinName(DMBIN_AUTO), QString()});
  caps.Resolutions.assign(std::begin(PdfResolutions), std::end(PdfResolutions));
  caps.MaxCopies = 1;
  caps.Color = true;
  caps.LandscapeAngle = 90;
  caps.TrueType = DCTT_DOWNLOAD;
  caps.CustomSizes = true;
  caps.MinCustomSize = PdfMinCustom;
  caps.MaxCustomSize = PdfMaxCustom;
  caps.AddCustomPaperEntry();
  return caps;
}

TDeviceMode TPdfFilePrinterBackend::DefaultDeviceMode(const QString&) {
  TDeviceMode dm;
  dm.dmFields = DM_PAPERSIZE | DM_PRINTQUALITY | DM_YRESOLUTION;
  // US-measurement locales get Letter and the rest A4. Every other field is left without its bit,
  // for TPrinter::DefaultDeviceMode to pass through CompleteDeviceMode.
  const bool us = QLocale::system().measurementSystem() == QLocale::ImperialUSSystem;
  dm.dmPaperSize = us ? DMPAPER_LETTER : DMPAPER_A4;
  dm.dmPrintQuality = PdfDefaultDpi;
  dm.dmYResolution = PdfDefaultDpi;
  return dm;
}

// This uses PdfFileNameForJob, not FreePdfFileNameForJob, so an existing file of that name is
// replaced when the job commits.
std::unique_ptr<TPrintJob> TPdfFilePrinterBackend::StartDoc(const QString&, const TJobInfo& job) {
  return std::make_unique<TPdfFileJob>(PdfFileNameForJob(job), job.Title);
}

} // namespace platform
