// The runtime package's string table.
#include "ryxcore/resources/RyxConsts.h"

#include <array>

namespace ryx {

namespace {

// Each entry pairs an id from RyxConsts.h with its English text, in ascending id order, with gaps
// where the header defines no id. An ampersand marks the accelerator letter of a menu item or
// button, and %s is a format slot that takes one string. Entries that share a text, such as the
// two &Cancel and the two &Close, are still separate entries, because lookup goes by id. The
// spaces in the abort answers line up their dashes.
constexpr std::array RyxResStrings{
    platform::TResString{
        SJexNoDataSource,
        u"The DataSource property on the TJexGroupPage component is not filled in.  You need to "
        u"set this property to let the report know what database to skip thru.  Right click the "
        u"glasses button, this selects the TJexGroupPage component."},
    platform::TResString{SJexNoGroupDelete,
                         u"You are not allowed to delete a group outside of the page manager"},
    platform::TResString{SJexNoBandDelete,
                         u"You are not allowed to delete a band outside of the page manager."},
    platform::TResString{SJexDeleteReport, u"Are you sure you want to delete this report?"},
    platform::TResString{SJexDeleteCaption, u"Delete?"},
    platform::TResString{SJexPrinterBusy, u"The printer is busy, please wait."},
    platform::TResString{SJexCannotRun, u"Could not run report, Error: 60655"},
    platform::TResString{SJexMax, u"Max"},
    platform::TResString{SJexMin, u"Min"},
    platform::TResString{SJexNoGroupPageDelete, u"You cannot delete this Group Page"},
    platform::TResString{SJexCircularVar, u"Circular variable reference for variable: %s"},
    platform::TResString{SJexBadDatatype, u"Datatype is bad for variable: %s"},
    platform::TResString{SJexTotalvarAccess, u"Invalid access to totalvar: %s"},
    platform::TResString{SRyxCollate, u"Collate"},
    platform::TResString{SRyxReportDestination, u"Report Destination"},
    platform::TResString{SRyxRange, u"Range"},
    platform::TResString{SRyxDestination, u"Destination"},
    platform::TResString{SRyxPrinter, u"P&rinter"},
    platform::TResString{SRyxScreen, u"Scr&een"},
    platform::TResString{SRyxAll, u"All"},
    platform::TResString{SRyxPages, u"Pages"},
    platform::TResString{SRyxFrom, u"From"},
    platform::TResString{SRyxTo, u"To"},
    platform::TResString{SRyxPrint, u"&Print"},
    platform::TResString{SRyxCancel, u"&Cancel"},
    platform::TResString{SRyxPrinterSetup, u"Printer &Setup"},
    platform::TResString{SRyxCopies, u"Copies"},
    platform::TResString{SRyxCurrentPage, u"Current Page"},
    platform::TResString{SRyxPrinting, u"Printing, Please Wait..."},
    platform::TResString{SRyxGenerating, u"Generating, Please Wait ..."},
    platform::TResString{SRyxPage, u"Page:"},
    platform::TResString{SRyxAbort, u"Abort"},
    platform::TResString{SRyxPrintStatus, u"Print Status"},
    platform::TResString{SRyxAbortYes, u"Yes      - Discard Report"},
    platform::TResString{SRyxAbortNo, u"No       - Retain partial report"},
    platform::TResString{SRyxAbortCancel, u"Cancel - Continue generating report"},
    platform::TResString{SRyxAbortCaption, u"Abort Report?"},
    platform::TResString{SRyxPageMovement, u"Page Movement"},
    platform::TResString{SRyxGotoPage, u"GoTo Page:"},
    platform::TResString{SRyxGo, u"&Go"},
    platform::TResString{SRyxGotoCancel, u"&Cancel"},
    platform::TResString{SRyxViewer, u"Ryx Viewer"},
    platform::TResString{SRyxFileMenu, u"&File"},
    platform::TResString{SRyxOptionsMenu, u"&Options"},
    platform::TResString{SRyxNavigateMenu, u"&Navigate"},
    platform::TResString{SRyxOpen, u"&Open"},
    platform::TResString{SRyxClose, u"&Close"},
    platform::TResString{SRyxSave, u"&Save"},
    platform::TResString{SRyxViewerPrinterSetup, u"Printer Setup"},
    platform::TResString{SRyxViewerPrint, u"Print"},
    platform::TResString{SRyxExit, u"&Exit"},
    platform::TResString{SRyxSynchronize, u"&Synchronize"},
    platform::TResString{SRyxToolbar, u"&Toolbar"},
    platform::TResString{SRyxTwoPage, u"Two Pa&ge"},
    platform::TResString{SRyxNextPage, u"Next Page"},
    platform::TResString{SRyxPreviousPage, u"Previous Page"},
    platform::TResString{SRyxFirstPage, u"First Page"},
    platform::TResString{SRyxLastPage, u"Last Page"},
    platform::TResString{SRyxJumpToPage, u"Jump To Page"},
    platform::TResString{SRyxCloseButton, u"&Close"},
    platform::TResString{SRyxCloseHint, u"Close the Preview Window"},
    platform::TResString{SRyxSendToPrinter, u"Send To Printer, Right-Click to skip prompt"},
    platform::TResString{SRyxAbortReport, u"Abort Report"},
    platform::TResString{SRyxZoomHint, u"Double Click Toolbar for Zoom Toggle between Page/100%"},
    platform::TResString{SRyxPageNumHint, u"Double Click for Jump to specific page"},
};

} // namespace

// The span views the static array, so it stays valid for the whole process and does not depend on
// the table being registered.
std::span<const platform::TResString> RyxResStringTable() {
  return RyxResStrings;
}

// The function-local static runs the lambda only once. C++ guards its initialization, so even
// concurrent first callers register the table a single time, and later calls only read the flag.
void RegisterRyxResStrings() {
  static const bool registered = [] {
    platform::RegisterResStrings(RyxResStrings);
    return true;
  }();
  (void)registered;
}

// Registering first lets a lookup succeed even when nothing registered the table at start-up. Each
// later call costs only the static check inside RegisterRyxResStrings.
QString LoadRyxResString(int id) {
  RegisterRyxResStrings();
  return platform::LoadResString(id);
}

} // namespace ryx
