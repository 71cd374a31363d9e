// The device-context target and the page-file holder (see RyxFileFiler.h).
#include "ryxcore/output/RyxFileFiler.h"

#include "ryxcore/output/RyxFilePrinter.h"

#include "platform/rtl/Streams.h"

#include <cstring>

namespace ryx {

// ---------------------------------------------------------------------------------------------
// TRyxDeviceContext

TRyxDeviceContext::TRyxDeviceContext() = default;
TRyxDeviceContext::~TRyxDeviceContext() = default;

void TRyxDeviceContext::LoadRyxFile(TRyxFile*) {}

void TRyxDeviceContext::LoadPage(TRyxFile* Source, int Page) {
  auto* source = dynamic_cast<TRyxRyxFile*>(Source);
  if (!source) return;
  // The page is clamped first, so an out-of-range page plays the nearest existing one, e.g. page 9
  // of a 3-page file plays page 3.
  source->PlayPage(FDC, RyxClampTargetPage(*source, Page));
}

void TRyxDeviceContext::LoadPages(TRyxFile*, int, int) {}

void TRyxDeviceContext::LoadFromFile(const QString& FileName) {
  // Opening the stream raises when the file cannot be read; LoadFromStream itself then does
  // nothing.
  platform::TFileStream stream(FileName, platform::fmOpenRead);
  LoadFromStream(stream);
}

void TRyxDeviceContext::LoadFromStream(platform::TStream&) {}
void TRyxDeviceContext::Send(TRyxFile*) {}
void TRyxDeviceContext::SendPage(TRyxFile*, int) {}
void TRyxDeviceContext::SendPages(TRyxFile*, int, int) {}
void TRyxDeviceContext::SaveToFile(const QString&) {}
void TRyxDeviceContext::SaveToStream(platform::TStream&) {}
void TRyxDeviceContext::PlayPage(platform::HDC, int) {}

// ---------------------------------------------------------------------------------------------
// TRyxFiler

TRyxFiler::TRyxFiler() = default;
TRyxFiler::~TRyxFiler() = default;

TRyxRyxFile* TRyxFiler::RyxRyxFile() const {
  return dynamic_cast<TRyxRyxFile*>(FRyxFile);
}

void TRyxFiler::SetRyxFile(std::unique_ptr<TRyxFile> Value) {
  // Passing the held file again only takes ownership of it; a null Value while nothing is held
  // changes nothing.
  if (Value.get() == FRyxFile) {
    if (Value) FOwned = std::move(Value);
    return;
  }
  FRyxFile = Value.get();
  // Move-assigning frees the file owned before, if any.
  FOwned = std::move(Value);
}

void TRyxFiler::ShowRyxFile(TRyxFile* Value) {
  // Showing the held file again keeps its ownership as it is.
  if (Value == FRyxFile) return;
  // Frees the file owned before; the shown file stays its owner's.
  FOwned.reset();
  FRyxFile = Value;
}

std::unique_ptr<TRyxFile> TRyxFiler::ReleaseRyxFile() {
  FRyxFile = nullptr;
  // Null when the held file was only shown.
  return std::move(FOwned);
}

void TRyxFiler::LoadFromStream(platform::TStream& Stream) {
  // The header's key sits at offset 3 of its 217 bytes.
  char header[sizeof(TRyxFileHeader)] = {};
  // A stream shorter than the key's end leaves key at 0, so it is reported as no page file and the
  // held file stays unchanged.
  const std::int64_t got = Stream.Read(header, sizeof header);
  std::int32_t key = 0;
  if (got >= std::int64_t(offsetof(TRyxFileHeader, Key) + sizeof key))
    std::memcpy(&key, header + offsetof(TRyxFileHeader, Key), sizeof key);
  if (key != RyxFileKey) throw platform::Exception(QStringLiteral("ERROR: not an RYX file"));
  auto file = std::make_unique<TRyxRyxFile>();
  TRyxRyxFile* loaded = file.get();
  // Replaces the held file before loading, so a previously owned file is already freed if loading
  // fails.
  SetRyxFile(std::move(file));
  try {
    // Rewinds because the signature read moved the position and the page file is loaded from
    // position 0.
    Stream.Seek(0, platform::soBeginning);
    loaded->LoadFromStream(Stream);
  } catch (...) {
    // Drops the half-loaded file, so a failed load leaves the filer holding nothing.
    FOwned.reset();
    FRyxFile = nullptr;
    throw;
  }
}

void TRyxFiler::LoadFromFile(const QString& FileName) {
  platform::TFileStream stream(FileName, platform::fmOpenRead);
  LoadFromStream(stream);
}

void TRyxFiler::SaveToFile(const QString& FileName) {
  if (FRyxFile) FRyxFile->SaveToFile(FileName);
}

void TRyxFiler::SaveToStream(platform::TStream& Stream) {
  if (FRyxFile) FRyxFile->SaveToStream(Stream);
}

void TRyxFiler::Send(TRyxFile* Target) {
  if (FRyxFile) FRyxFile->Send(Target);
}

void TRyxFiler::SendPage(TRyxFile* Target, int Page) {
  if (FRyxFile) FRyxFile->SendPage(Target, Page);
}

void TRyxFiler::SendPages(TRyxFile* Target, int StartPage, int EndPage) {
  if (FRyxFile) FRyxFile->SendPages(Target, StartPage, EndPage);
}

} // namespace ryx
