// The printer target of page files (see RyxFilePrinter.h).
#include "ryxcore/output/RyxFilePrinter.h"

#include "ryxcore/output/RyxOut.h"
#include "ryxcore/output/RyxPSet.h"
#include "ryxcore/output/RyxSetup.h"
#include "ryxcore/output/RyxUtil.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/printers/DeviceMode.h"
#include "platform/rtl/Application.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/Streams.h"

#include <algorithm>

namespace ryx {

bool DuplexNewJob = false;

namespace {

// Duplex setting of a simplex page.
constexpr int DuplexSimplex = 1;
// Playback at the file's own size, percent.
constexpr int FullScale = 100;
// The paper code of a size of the page's own.
constexpr int CustomPaperCode = 256;
constexpr double TenthsMMPerInch = 254.0;

// The scale in percent that fits page Page of Source, on its own paper, onto the paper Dc prints
// on: 100 when it fits, else the largest whole percent that does (a page is never cut).
int FitScale(TRyxRyxFile& Source, int Page, platform::TDeviceContext& Dc) {
  TRyxPrinterSetup own;
  Source.GetPagePrinterInfo(own, Page);
  double width = 0, length = 0;
  RyxPageSizeInch(own, width, length);
  const int dpiX = Dc.GetDeviceCaps(platform::LOGPIXELSX);
  const int dpiY = Dc.GetDeviceCaps(platform::LOGPIXELSY);
  if (width <= 0 || length <= 0 || dpiX <= 0 || dpiY <= 0) return FullScale;
  const double fit = std::min(Dc.GetDeviceCaps(platform::PHYSICALWIDTH) / double(dpiX) / width,
                              Dc.GetDeviceCaps(platform::PHYSICALHEIGHT) / double(dpiY) / length);
  if (fit >= 1) return FullScale;
  return std::max(1, static_cast<int>(fit * FullScale));
}

} // namespace

int RyxClampTargetPage(const TRyxRyxFile& Source, int Page) {
  const int count = Source.PageCount();
  if (Source.Running() && Page >= count) Page = count - 1;
  if (Page > count) Page = count;
  if (Page < 1) Page = 1;
  return Page;
}

TRyxPrinter::TRyxPrinter() = default;
TRyxPrinter::~TRyxPrinter() = default;

void TRyxPrinter::Status() {
  OnStatus(this);
}

void TRyxPrinter::LoadRyxFile(TRyxFile*) {}

void TRyxPrinter::LoadPage(TRyxFile* Source, int Page) {
  auto* source = dynamic_cast<TRyxRyxFile*>(Source);
  if (!source) return;
  Page = RyxClampTargetPage(*source, Page);
  LoadPages(Source, Page, Page);
}

void TRyxPrinter::LoadPages(TRyxFile* Source, int StartPage, int EndPage) {
  FAbortPrinting = false;
  FStopPrinting = false;
  auto* source = dynamic_cast<TRyxRyxFile*>(Source);
  if (!source) return;
  int lastDuplex = -1;
  int pass = 0;
  EndPage = RyxClampTargetPage(*source, EndPage);
  if (StartPage < 1) StartPage = 1;
  if (EndPage < StartPage || source->PageCount() == 0) return;

  // The previous page's settings, and the driver that prints.
  TRyxPrinterSetup previous;
  TRyxOutput output;
  // The error of every job of the print (copies on two sides are several jobs), each once.
  struct TKeepError {
    TRyxOutput& Output;
    QString& Text;
    QStringList Seen;
    void Note() {
      const QString& text = Output.ExceptionText();
      if (!text.isEmpty() && (Seen.isEmpty() || Seen.last() != text)) Seen << text;
    }
    ~TKeepError() {
      Note();
      if (!Seen.isEmpty()) Text = Seen.join(QStringLiteral("; "));
    }
  } keepError{output, FExceptionText, {}};

  output.SetDescription(source->Description());
  output.SetDestination(rdPrinter);

  TRyxPrinterSetup& ps = source->RyxPrinterSetup();
  // A page prints with the settings its page file records: read back, a setting equal to what
  // the setup held carries no flag, and the printer's own default would print in its place. A
  // form name read for an earlier page names that page's paper, not another.
  const auto pageSettings = [&](int Page) {
    const int paper = ps.PaperSize();
    const QString formName = ps.FormName();
    source->GetPagePrinterInfo(ps, Page);
    if (ps.PaperSize() != paper && ps.FormName() == formName && !formName.isEmpty())
      ps.SetFormName(QString());
    for (const TRyxPrintSettings recorded :
         {rpsOrientation, rpsPaperSize, rpsDefaultSource, rpsColor, rpsDuplex, rpsCollate})
      ps.FlagSetting(recorded);
    if (ps.PaperSize() == CustomPaperCode) {
      ps.FlagSetting(rpsPaperLength);
      ps.FlagSetting(rpsPaperWidth);
    } else if (const auto paper = platform::StandardPaperSize(ps.PaperSize())) {
      // A standard paper is that paper, not the size of its own an earlier page left in the
      // setup (the record of a standard page need not repeat its length and width). Lengths in
      // the setup lie as the page does: portrait gives the paper's length as the length.
      const double width = paper->Width / TenthsMMPerInch;
      const double length = paper->Length / TenthsMMPerInch;
      const bool portrait = ps.Orientation() != platform::DMORIENT_LANDSCAPE;
      ps.SetLength(portrait ? length : width);
      ps.SetWidth(portrait ? width : length);
    }
  };
  pageSettings(StartPage);
  int copies = 1;
  bool collate = true;
  if (FIgnorePrinterSettings) {
    // The printer's current settings print: flagged, so that applying them at the start of the
    // job does not put the driver's defaults in place of those left unflagged.
    ps.GetData();
    ps.FlagAllSettings();
    copies = ps.Copies();
    collate = ps.CollatedCopies();
    if (CopiesOverride) copies = *CopiesOverride;
    if (CollateOverride) collate = *CollateOverride;
    if (ps.Copies() > 1) {
      ps.SetCopies(1);
      ps.SetData();
    }
  } else {
    copies = CopiesOverride.value_or(ps.Copies());
    ps.SetCopies(1);
    collate = CollateOverride.value_or(ps.CollatedCopies());
    ps.SetData();
    ps.GetData();
  }
  // The printer gets one copy at a time: the copies made here keep within what its queue takes.
  copies = RyxCopiesWithinLimit(copies);
  // The sides the printer prints on, as read back from it: a printer on one side only, or sides
  // left to it, print on what it takes. Read before a page plays, as playing a page puts the
  // settings the page file records into the setup.
  int printedDuplex = ps.Duplex();
  output.SetRyxPrinterSetup(ps);
  previous.Assign(&ps);

  FPageNumber = StartPage;
  Status();

  // A new job is begun when its first page is due, with that page's settings (beginning a job
  // opens its first page).
  bool jobOpen = false;
  auto endJob = [&] {
    output.EndDoc();
    keepError.Note();
    jobOpen = false;
  };
  // Uncollated copies on two sides repeat whole sheets (the pages of both sides), never a single
  // page, which would land on the back of its own sheet. A sheet whose back stays empty (the last
  // page of an odd range) gets a blank back before its next copy.
  const bool sheets = !collate && copies > 1 && printedDuplex != DuplexSimplex;
  int sheetFirst = StartPage;
  int sheetLast = std::min(StartPage + 1, EndPage);
  bool blankBack = false;

  output.BeginDoc();
  jobOpen = true;
  try {
    source->SetHorzScale(100);
    source->SetVertScale(100);
    source->SetSetOrigin(true);
    int p = StartPage;
    while (p <= EndPage) {
      FPageNumber = p;
      Status();
      if (!FAbortPrinting && !FStopPrinting) {
        if (blankBack && jobOpen) {
          output.StartPage();
          output.EndPage();
        }
        blankBack = false;
        if (DuplexNewJob && lastDuplex != -1) {
          pageSettings(p);
          if (ps.Duplex() != lastDuplex) endJob();
        }
        if (p > StartPage || pass > 0) {
          if (!FIgnorePrinterSettings && (pass == 0 || collate || sheets)) {
            ps.SetCopies(copies);
            pageSettings(p);
            bool changed = true;
            if (p > StartPage) {
              source->GetPagePrinterInfo(previous, p - 1);
              previous.SetCopies(1);
              changed = !previous.IsRunningEqual(ps);
            }
            if (changed) {
              if (!collate && !sheets && !CopiesOverride)
                copies = RyxCopiesWithinLimit(ps.Copies());
              ps.SetCopies(1);
              ps.SetData();
            }
          }
          ps.GetData();
          printedDuplex = ps.Duplex();
          if (jobOpen) {
            output.StartPage();
          } else {
            output.SetRyxPrinterSetup(ps);
            output.RyxPrinterSetup().SetCopies(1);
            output.BeginDoc();
            jobOpen = true;
          }
        }
        source->SetOrgX(
            -static_cast<int>(platform::Round(source->PixelsPerInchX() * ps.LeftPrintArea())));
        source->SetOrgY(
            -static_cast<int>(platform::Round(source->PixelsPerInchY() * ps.TopPrintArea())));
        // The printer's paper in place of the page's own: a page larger than it is made smaller.
        if (FIgnorePrinterSettings) {
          const int scale = FitScale(*source, p, *output.Handle());
          source->SetHorzScale(scale);
          source->SetVertScale(scale);
        }
        source->PlayPage(output.Handle(), p);
        output.EndPage();
      }
      platform::Application()->ProcessMessages();

      if (copies < 2) {
        ++p;
      } else if (collate) {
        ++p;
        if (p > EndPage) {
          ++pass;
          if (pass < copies) {
            p = StartPage;
            // On two sides each copy begins on a sheet of its own: after an odd number of pages
            // the last sheet gets a blank back. On one side the copies follow one another. One
            // job holds every copy.
            blankBack = printedDuplex != DuplexSimplex && (EndPage - StartPage + 1) % 2 == 1;
          }
        }
      } else if (sheets) {
        if (p < sheetLast) {
          ++p;
        } else if (++pass < copies) {
          blankBack = sheetFirst == sheetLast;
          p = sheetFirst;
        } else {
          pass = 0;
          p = sheetLast + 1;
          sheetFirst = p;
          sheetLast = std::min(p + 1, EndPage);
        }
      } else {
        ++pass;
        if (pass >= copies) {
          pass = 0;
          ++p;
        }
      }
      lastDuplex = ps.Duplex();
    }
    source->SetSetOrigin(false);
    source->SetHorzScale(FullScale);
    source->SetVertScale(FullScale);
    if (jobOpen) {
      if (FAbortPrinting)
        output.Abort();
      else
        output.EndDoc();
    }
  } catch (...) {
    // A job left open would keep the printer busy for every later job.
    output.Abort();
    throw;
  }
  Status();
}

void TRyxPrinter::LoadFromFile(const QString& FileName) {
  platform::TFileStream stream(FileName, platform::fmOpenRead);
  LoadFromStream(stream);
}

void TRyxPrinter::LoadFromStream(platform::TStream&) {}
void TRyxPrinter::Send(TRyxFile*) {}
void TRyxPrinter::SendPage(TRyxFile*, int) {}
void TRyxPrinter::SendPages(TRyxFile*, int, int) {}
void TRyxPrinter::SaveToFile(const QString&) {}
void TRyxPrinter::SaveToStream(platform::TStream&) {}
void TRyxPrinter::PlayPage(platform::HDC, int) {}

} // namespace ryx
