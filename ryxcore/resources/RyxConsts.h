// The runtime package's resource strings: one named id per text, and the table behind them.
// LoadRyxResString registers the table on first use, so a lookup never finds it missing.
#pragma once

#include "platform/rtl/ResStrings.h"

#include <QString>
#include <span>

namespace ryx {

// Report engine errors and questions; 56407/56408 caption the design overlay's minimise button.
inline constexpr int SJexNoDataSource = 56400;
inline constexpr int SJexNoGroupDelete = 56401;
inline constexpr int SJexNoBandDelete = 56402;
inline constexpr int SJexDeleteReport = 56403;
inline constexpr int SJexDeleteCaption = 56404;
inline constexpr int SJexPrinterBusy = 56405;
inline constexpr int SJexCannotRun = 56406;
inline constexpr int SJexMax = 56407;
inline constexpr int SJexMin = 56408;
inline constexpr int SJexNoGroupPageDelete = 56410;
inline constexpr int SJexCircularVar = 56413;
inline constexpr int SJexBadDatatype = 56414;
inline constexpr int SJexTotalvarAccess = 56415;

// Destination dialog.
inline constexpr int SRyxCollate = 56420;
inline constexpr int SRyxReportDestination = 56421;
inline constexpr int SRyxRange = 56422;
inline constexpr int SRyxDestination = 56423;
inline constexpr int SRyxPrinter = 56424;
inline constexpr int SRyxScreen = 56425;
inline constexpr int SRyxAll = 56426;
inline constexpr int SRyxPages = 56427;
inline constexpr int SRyxFrom = 56428;
inline constexpr int SRyxTo = 56429;
inline constexpr int SRyxPrint = 56430;
inline constexpr int SRyxCancel = 56431;
inline constexpr int SRyxPrinterSetup = 56432;
inline constexpr int SRyxCopies = 56433;

// Status windows.
inline constexpr int SRyxCurrentPage = 56440;
inline constexpr int SRyxPrinting = 56441;
inline constexpr int SRyxGenerating = 56442;
inline constexpr int SRyxPage = 56443;
inline constexpr int SRyxAbort = 56444;
inline constexpr int SRyxPrintStatus = 56445;

// Abort question.
inline constexpr int SRyxAbortYes = 56450;
inline constexpr int SRyxAbortNo = 56451;
inline constexpr int SRyxAbortCancel = 56452;
inline constexpr int SRyxAbortCaption = 56453;

// Go-to-page dialog.
inline constexpr int SRyxPageMovement = 56460;
inline constexpr int SRyxGotoPage = 56461;
inline constexpr int SRyxGo = 56462;
inline constexpr int SRyxGotoCancel = 56463;

// Viewer window.
inline constexpr int SRyxViewer = 56470;
inline constexpr int SRyxFileMenu = 56471;
inline constexpr int SRyxOptionsMenu = 56472;
inline constexpr int SRyxNavigateMenu = 56473;
inline constexpr int SRyxOpen = 56474;
inline constexpr int SRyxClose = 56475;
inline constexpr int SRyxSave = 56476;
inline constexpr int SRyxViewerPrinterSetup = 56477;
inline constexpr int SRyxViewerPrint = 56478;
inline constexpr int SRyxExit = 56479;
inline constexpr int SRyxSynchronize = 56480;
inline constexpr int SRyxToolbar = 56481;
inline constexpr int SRyxTwoPage = 56482;
inline constexpr int SRyxNextPage = 56483;
inline constexpr int SRyxPreviousPage = 56484;
inline constexpr int SRyxFirstPage = 56485;
inline constexpr int SRyxLastPage = 56486;
inline constexpr int SRyxJumpToPage = 56487;
inline constexpr int SRyxCloseButton = 56488;
inline constexpr int SRyxCloseHint = 56489;
inline constexpr int SRyxSendToPrinter = 56490;
inline constexpr int SRyxAbortReport = 56491;
inline constexpr int SRyxZoomHint = 56492;
inline constexpr int SRyxPageNumHint = 56493;

// The table, in id order.
std::span<const platform::TResString> RyxResStringTable();

// Adds the table to the process's registry (once; later calls do nothing).
void RegisterRyxResStrings();

// The text of id after making sure the table is registered; "" for an unknown id.
QString LoadRyxResString(int id);

} // namespace ryx
