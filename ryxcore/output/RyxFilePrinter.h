// The printer target of page files: TRyxPrinter prints a range of a page file's pages on the
// platform printer through a TRyxOutput, with copies, collation and the printer settings that
// each page carries. The printer always receives single copies: copies are made by repeating
// pages (uncollated) or passes over the range (collated). Page settings are pushed to the printer
// between pages only when they differ from the page before. OnStatus is called before the job,
// before each page (also for pages skipped after a stop or an abort) and after the job; the
// message queue runs after every page, so a status window can set StopPrinting (end the job
// with the pages printed so far) or AbortPrinting (drop the job).
//
// DuplexNewJob makes a page whose duplex setting differs from the page before start a new job,
// for printers that cannot change duplexing inside a job.
#pragma once

#include "ryxcore/output/RyxFile.h"

#include "platform/rtl/Properties.h"

#include <optional>

namespace ryx {

// False at start-up.
extern bool DuplexNewJob;

// The page a target may take of Source: the open page of a file being recorded does not count, a
// page beyond the file is its last one, and a page below 1 is page 1.
int RyxClampTargetPage(const TRyxRyxFile& Source, int Page);

class TRyxPrinter : public TRyxFile {
  RYX_CLASS(TRyxPrinter, TRyxFile)
public:
  TRyxPrinter();
  ~TRyxPrinter() override;

  // Targets do nothing with a whole file: a whole file is printed with SendPages(1, count).
  void LoadRyxFile(TRyxFile* Source) override;
  // Page clamped to the source's pages, then printed alone.
  void LoadPage(TRyxFile* Source, int Page) override;
  // Prints StartPage..EndPage of Source (a TRyxRyxFile; anything else prints nothing). The end
  // page is clamped to the pages there are (while the source is being recorded its open last
  // page does not count); nothing happens for an empty range. Errors of applying settings,
  // opening the job or playing a page pass on after the job has been aborted; an error of ending
  // the job is kept in ExceptionText.
  void LoadPages(TRyxFile* Source, int StartPage, int EndPage) override;
  // Opens the file (raising when it cannot be read) and loads nothing: a printer is no source.
  void LoadFromFile(const QString& FileName) override;
  void LoadFromStream(platform::TStream& LoadStream) override;
  void Send(TRyxFile* Target) override;
  void SendPage(TRyxFile* Target, int Page) override;
  void SendPages(TRyxFile* Target, int StartPage, int EndPage) override;
  void SaveToFile(const QString& FileName) override;
  void SaveToStream(platform::TStream& SaveStream) override;
  void PlayPage(platform::HDC DC, int Page) override;

  bool AbortPrinting() const { return FAbortPrinting; }
  void SetAbortPrinting(bool Value) { FAbortPrinting = Value; }
  bool StopPrinting() const { return FStopPrinting; }
  void SetStopPrinting(bool Value) { FStopPrinting = Value; }
  // The page being printed (or skipped).
  int PageNumber() const { return FPageNumber; }
  platform::TNotifyEvent OnStatus;

  // A caller's choice of copies and collation in place of those the file's first printed page
  // carries (a command line's --copies and --collate); none by default.
  std::optional<int> CopiesOverride;
  std::optional<bool> CollateOverride;

private:
  void Status();

  bool FAbortPrinting = false;
  bool FStopPrinting = false;
  int FPageNumber = 0;
};

} // namespace ryx
