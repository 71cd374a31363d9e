// The device-context target of page files and the holder of one page file.
//
// TRyxDeviceContext plays one page of a page file onto a device context that its owner supplies
// (the preview control draws pages with it). TRyxFiler holds one page file for its owner: it
// loads one from a stream or a file after checking the signature, forwards saving and sending,
// and frees the file it owns when another replaces it and when it goes.
//
// Ownership: a filer either owns its file or only shows one that somebody else owns (a page file
// still recorded by the output driver, or the file of the other half of the viewer's two-page
// view). At most one filer owns a file; the others let go of it before it is freed.
#pragma once

#include "ryxcore/output/RyxFile.h"

#include <memory>

namespace ryx {

class TRyxDeviceContext : public TRyxFile {
  RYX_CLASS(TRyxDeviceContext, TRyxFile)
public:
  TRyxDeviceContext();
  ~TRyxDeviceContext() override;

  void LoadRyxFile(TRyxFile* Source) override;
  // Page clamped to the source's pages (a file being recorded: not its open last page), then
  // played on DC. Nothing for a source that is no page file.
  void LoadPage(TRyxFile* Source, int Page) override;
  void LoadPages(TRyxFile* Source, int StartPage, int EndPage) override;
  // Opens the file (raising when it cannot be read) and loads nothing: a target is no source.
  void LoadFromFile(const QString& FileName) override;
  void LoadFromStream(platform::TStream& LoadStream) override;
  void Send(TRyxFile* Target) override;
  void SendPage(TRyxFile* Target, int Page) override;
  void SendPages(TRyxFile* Target, int StartPage, int EndPage) override;
  void SaveToFile(const QString& FileName) override;
  void SaveToStream(platform::TStream& SaveStream) override;
  void PlayPage(platform::HDC DC, int Page) override;

  platform::HDC DC() const { return FDC; }
  void SetDC(platform::HDC Value) { FDC = Value; }

private:
  platform::HDC FDC = nullptr;
};

class TRyxFiler : public platform::TObject {
  RYX_CLASS(TRyxFiler, platform::TObject)
public:
  TRyxFiler();
  // Frees the file it owns.
  ~TRyxFiler() override;

  TRyxFile* RyxFile() const { return FRyxFile; }
  // The held file as a page file (null when none is held or it is no page file).
  TRyxRyxFile* RyxRyxFile() const;
  // Holds Value and owns it. A different file owned before is freed; the file already held is
  // kept (and now owned).
  void SetRyxFile(std::unique_ptr<TRyxFile> Value);
  // Holds Value without owning it (its owner frees it after this filer has let go). A different
  // file owned before is freed.
  void ShowRyxFile(TRyxFile* Value);
  // Lets go of the held file without freeing it; answers it when this filer owned it (the
  // caller owns it now), else null.
  std::unique_ptr<TRyxFile> ReleaseRyxFile();
  bool OwnsRyxFile() const { return FRyxFile && FOwned.get() == FRyxFile; }

  // The page file in Stream from its position: the signature is checked first ("ERROR: not an
  // RYX file", the held file unchanged); a file that fails to load leaves the filer without one.
  void LoadFromStream(platform::TStream& Stream);
  // Opens FileName for reading and loads it as LoadFromStream does.
  void LoadFromFile(const QString& FileName);
  // Forwarded to the held file; nothing without one.
  void SaveToFile(const QString& FileName);
  void SaveToStream(platform::TStream& Stream);
  void Send(TRyxFile* Target);
  void SendPage(TRyxFile* Target, int Page);
  void SendPages(TRyxFile* Target, int StartPage, int EndPage);

private:
  TRyxFile* FRyxFile = nullptr;
  // The held file when this filer owns it, else null.
  std::unique_ptr<TRyxFile> FOwned;
};

} // namespace ryx
