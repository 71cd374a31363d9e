// Page files of the ryx program: loading, choosing a printer, writing PDF and PNG.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class QByteArray;
class QFileDevice;

namespace ryx {
class TRyxPrinterSetup;
class TRyxRyxFile;
} // namespace ryx

namespace ryx::cli {

// Writes Bytes at File's position through the system calls, so that a failure gives the system's
// reason ("No space left on device"): Qt's own write, cut short by a full disk, says only
// "Unknown error". Answers the reason; empty when every byte was written. File is open unbuffered.
QString WriteWhole(QFileDevice& File, const QByteArray& Bytes);

// The page file FileName; errors name the file ("FILE: no such file", "FILE: <the reader's
// message>").
std::unique_ptr<TRyxRyxFile> LoadPageFile(const QString& FileName);

// Makes the printer named Name (its case ignored, as queue names are) the current one; an error
// says when the print server cannot be reached, or else lists the printers there are.
void SelectPrinter(const QString& Name);

// Makes the default printer the current one. The built-in PDF printer is used only when named:
// when it would be the default, the error says that the print server cannot be reached, or that
// there is no default printer and How to name one.
void SelectDefaultPrinter(const QString& How);

// From here on the printers have every paper (and custom sizes): a report written to a file is
// laid out on the form's paper, whatever the default printer has; the other settings the form
// leaves to the printer are still the default printer's. Call before any report is read.
void UseEveryPaper();

// Why the current printer cannot print on the paper of Wanted: "the printer "Office" has no paper
// B5 (JIS) (its papers: Letter, Legal, A4, A5)", or "the paper 200 x 300 in is larger than ryx
// can print (at most 129 in a side)"; empty when the printer has that paper under any name,
// upright or turned, or takes it as a custom size.
QString MissingPaper(const TRyxPrinterSetup& Wanted);

// Says each warning of the printer (a bin it lacks) on stderr, once.
void TellPrinterWarnings();

// For the built-in PDF printer as the current one: a file name for a job titled Title that is
// not yet taken in the current folder ("T.pdf", else "T (2).pdf", "T (3).pdf"...), given to the
// printer for its next job. Empty for any other printer.
QString PreparePdfFile(const QString& Title);

// How a print ended, after the command's "printed FILE": " on Office as job 12", " on PDF into
// /folder/Title.pdf". An error when nothing reached the printer: Nothing says why.
QString PrintedWhere(const QString& Nothing);

// Every page as a page of the PDF file Out (600 dots per inch), on the paper and in the
// orientation of the page's own settings; only a finished file is left. The document's title is
// the file's description, or "Untitled Report".
void ConvertToPdf(TRyxRyxFile& File, const QString& Out);

// Every page as a PNG image at Dpi dots per inch on the page's own paper: OUT-1.png, OUT-2.png...
// beside Out (its suffix dropped). The images take their names only once every one is written;
// a failure leaves none of them and names the file and the reason. Answers the files written
// (absolute paths), in page order.
QStringList ConvertToPng(TRyxRyxFile& File, const QString& Out, int Dpi);

} // namespace ryx::cli
