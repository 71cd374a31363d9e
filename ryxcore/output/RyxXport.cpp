// The export-filter base and the registry of active filters. Operations a descendant does not
// override raise the abstract error.
#include "ryxcore/output/RyxXport.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Lists.h"

namespace ryx {

// Holds pointers only. The filters are owned elsewhere, and each filter's destructor unregisters
// it, so a destroyed filter leaves the list.
std::unique_ptr<platform::TList> ExportFiltersList;

// The list is created on the first registration. The IndexOf check makes a second call for a
// listed filter do nothing, so the filter keeps its place: with A and B listed, registering A
// again leaves the order A, B.
void RegisterRyxFilter(TRyxExportFilter* Filter) {
  if (!ExportFiltersList) ExportFiltersList = std::make_unique<platform::TList>();
  if (ExportFiltersList->IndexOf(Filter) < 0) ExportFiltersList->Add(Filter);
}

// Without a list no filter is listed, so destroying or deactivating a filter after the last one
// went needs no work.
void UnRegisterRyxFilter(TRyxExportFilter* Filter) {
  if (!ExportFiltersList) return;
  ExportFiltersList->Remove(Filter);
  // Dropping the empty list means a later registration starts a fresh one. For example, register
  // A, unregister A, register B: the new list holds only B.
  if (ExportFiltersList->Count() == 0) ExportFiltersList.reset();
}

// Uses SetActive rather than setting the field, so a new filter is both listed and flagged active.
// This matches the default that Publish declares.
TRyxExportFilter::TRyxExportFilter() {
  SetActive(true);
}

// Also runs for inactive filters. When the destroyed filter was the only one listed, the list
// itself is freed.
TRyxExportFilter::~TRyxExportFilter() {
  UnRegisterRyxFilter(this);
}

void TRyxExportFilter::Publish(platform::TPublisher<TRyxExportFilter>& P) {
  // Default(true) agrees with the state the constructor leaves, so a freshly created filter
  // already holds the declared default.
  P.Property("Active", &TRyxExportFilter::Active, &TRyxExportFilter::SetActive).Default(true);
  P.Property("DisplayName", &TRyxExportFilter::DisplayName, &TRyxExportFilter::SetDisplayName);
  P.Property("FileExtension", &TRyxExportFilter::FileExtension,
             &TRyxExportFilter::SetFileExtension);
}

// The registry is updated before FActive. Setting true twice lists the filter once, and setting
// false on an unlisted filter leaves the list unchanged.
void TRyxExportFilter::SetActive(bool Value) {
  if (Value)
    RegisterRyxFilter(this);
  else
    UnRegisterRyxFilter(this);
  FActive = Value;
}

// Each operation from here on only raises the abstract error. A descendant overrides the ones the
// player calls for the records in its page files; a record whose operation is left alone raises
// that error during the export.
void TRyxExportFilter::GenerateToFile(platform::TStream&, const QString&, int) {
  platform::AbstractError();
}
void TRyxExportFilter::GenerateToStream(platform::TStream&, platform::TStream&, int) {
  platform::AbstractError();
}
void TRyxExportFilter::BeginDoc() {
  platform::AbstractError();
}
void TRyxExportFilter::EndDoc() {
  platform::AbstractError();
}
void TRyxExportFilter::BeginPage() {
  platform::AbstractError();
}
void TRyxExportFilter::EndPage() {
  platform::AbstractError();
}
void TRyxExportFilter::SetFont(platform::TFont*) {
  platform::AbstractError();
}
void TRyxExportFilter::SetLogFont(platform::TFont*, const TRyxLogFont&) {
  platform::AbstractError();
}
void TRyxExportFilter::SetPen(platform::TPen*) {
  platform::AbstractError();
}
void TRyxExportFilter::SetBrush(platform::TBrush*) {
  platform::AbstractError();
}
void TRyxExportFilter::SetTextAlign(std::uint16_t) {
  platform::AbstractError();
}
void TRyxExportFilter::Textout(int, int, const QString&) {
  platform::AbstractError();
}
void TRyxExportFilter::MoveTo(int, int) {
  platform::AbstractError();
}
void TRyxExportFilter::LineTo(int, int) {
  platform::AbstractError();
}
void TRyxExportFilter::PTextout(int, int, const char16_t*, int) {
  platform::AbstractError();
}
void TRyxExportFilter::ExtTextout(int, int, std::uint16_t, const platform::TRect&, const char16_t*,
                                  int) {
  platform::AbstractError();
}
void TRyxExportFilter::TextRect(const platform::TRect&, int, int, const QString&) {
  platform::AbstractError();
}
void TRyxExportFilter::FillRect(const platform::TRect&) {
  platform::AbstractError();
}
void TRyxExportFilter::Rectangle(int, int, int, int) {
  platform::AbstractError();
}
void TRyxExportFilter::RoundRect(int, int, int, int, int, int) {
  platform::AbstractError();
}
void TRyxExportFilter::Ellipse(int, int, int, int) {
  platform::AbstractError();
}
void TRyxExportFilter::Draw(int, int, platform::TGraphic*) {
  platform::AbstractError();
}
void TRyxExportFilter::StretchDraw(const platform::TRect&, platform::TGraphic*) {
  platform::AbstractError();
}
void TRyxExportFilter::DrawBitmap(int, int, platform::TStream&) {
  platform::AbstractError();
}
void TRyxExportFilter::StretchDrawBitmap(const platform::TRect&, platform::TStream&) {
  platform::AbstractError();
}
void TRyxExportFilter::ShadeRect(const platform::TRect&, TRyxShadePercent) {
  platform::AbstractError();
}
void TRyxExportFilter::SetBkColor(int) {
  platform::AbstractError();
}
void TRyxExportFilter::TextJustify(const platform::TRect&, int, int, const QString&, bool,
                                   const platform::TRect&) {
  platform::AbstractError();
}
void TRyxExportFilter::RtfDraw(const platform::TRect&, platform::TStream&, int, int, bool) {
  platform::AbstractError();
}
void TRyxExportFilter::DrawCheckBox(const platform::TRect&, TRyxCheckStyle, platform::TColor, int) {
  platform::AbstractError();
}
void TRyxExportFilter::DrawShapeType(TRyxDrawType, int, int, int, int, int, int, int, int) {
  platform::AbstractError();
}
void TRyxExportFilter::PolyDrawType(TRyxPolyType, const platform::TPoint*, int) {
  platform::AbstractError();
}
void TRyxExportFilter::Print3of9Barcode(int, int, int, int, int, int, bool, bool, const QString&) {
  platform::AbstractError();
}
void TRyxExportFilter::Print2of5Barcode(int, int, int, int, int, int, bool, bool, const QString&) {
  platform::AbstractError();
}

} // namespace ryx
