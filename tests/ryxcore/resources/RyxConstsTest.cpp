// The runtime string table: every id with its exact text, through the named constants.
#include "ryxcore/resources/RyxConsts.h"

#include <gtest/gtest.h>
#include <set>

namespace ryx {
namespace {

// One row of the expected table: the id that a named constant holds and the exact UTF-16 text that
// LoadRyxResString must return for it.
struct TExpected {
  int Id;
  const char16_t* Text;
};

// The order of these rows matters, because TableHoldsExactlyTheseIds compares entry i of
// RyxResStringTable with row i. A new string therefore goes in at the position it takes in the
// table. The texts are compared character for character, so doubled blanks, trailing periods and
// the '&' accelerator marks all have to match.
constexpr TExpected Expected[] = {
    {SJexNoDataSource,
     u"The DataSource property on the TJexGroupPage component is not filled in.  You need to set "
     u"this property to let the report know what database to skip thru.  Right click the glasses "
     u"button, this selects the TJexGroupPage component."},
    {SJexNoGroupDelete, u"You are not allowed to delete a group outside of the page manager"},
    {SJexNoBandDelete, u"You are not allowed to delete a band outside of the page manager."},
    {SJexDeleteReport, u"Are you sure you want to delete this report?"},
    {SJexDeleteCaption, u"Delete?"},
    {SJexPrinterBusy, u"The printer is busy, please wait."},
    {SJexCannotRun, u"Could not run report, Error: 60655"},
    {SJexMax, u"Max"},
    {SJexMin, u"Min"},
    {SJexNoGroupPageDelete, u"You cannot delete this Group Page"},
    {SJexCircularVar, u"Circular variable reference for variable: %s"},
    {SJexBadDatatype, u"Datatype is bad for variable: %s"},
    {SJexTotalvarAccess, u"Invalid access to totalvar: %s"},
    {SRyxCollate, u"Collate"},
    {SRyxReportDestination, u"Report Destination"},
    {SRyxRange, u"Range"},
    {SRyxDestination, u"Destination"},
    {SRyxPrinter, u"P&rinter"},
    {SRyxScreen, u"Scr&een"},
    {SRyxAll, u"All"},
    {SRyxPages, u"Pages"},
    {SRyxFrom, u"From"},
    {SRyxTo, u"To"},
    {SRyxPrint, u"&Print"},
    {SRyxCancel, u"&Cancel"},
    {SRyxPrinterSetup, u"Printer &Setup"},
    {SRyxCopies, u"Copies"},
    {SRyxCurrentPage, u"Current Page"},
    {SRyxPrinting, u"Printing, Please Wait..."},
    {SRyxGenerating, u"Generating, Please Wait ..."},
    {SRyxPage, u"Page:"},
    {SRyxAbort, u"Abort"},
    {SRyxPrintStatus, u"Print Status"},
    {SRyxAbortYes, u"Yes      - Discard Report"},
    {SRyxAbortNo, u"No       - Retain partial report"},
    {SRyxAbortCancel, u"Cancel - Continue generating report"},
    {SRyxAbortCaption, u"Abort Report?"},
    {SRyxPageMovement, u"Page Movement"},
    {SRyxGotoPage, u"GoTo Page:"},
    {SRyxGo, u"&Go"},
    {SRyxGotoCancel, u"&Cancel"},
    {SRyxViewer, u"Ryx Viewer"},
    {SRyxFileMenu, u"&File"},
    {SRyxOptionsMenu, u"&Options"},
    {SRyxNavigateMenu, u"&Navigate"},
    {SRyxOpen, u"&Open"},
    {SRyxClose, u"&Close"},
    {SRyxSave, u"&Save"},
    {SRyxViewerPrinterSetup, u"Printer Setup"},
    {SRyxViewerPrint, u"Print"},
    {SRyxExit, u"&Exit"},
    {SRyxSynchronize, u"&Synchronize"},
    {SRyxToolbar, u"&Toolbar"},
    {SRyxTwoPage, u"Two Pa&ge"},
    {SRyxNextPage, u"Next Page"},
    {SRyxPreviousPage, u"Previous Page"},
    {SRyxFirstPage, u"First Page"},
    {SRyxLastPage, u"Last Page"},
    {SRyxJumpToPage, u"Jump To Page"},
    {SRyxCloseButton, u"&Close"},
    {SRyxCloseHint, u"Close the Preview Window"},
    {SRyxSendToPrinter, u"Send To Printer, Right-Click to skip prompt"},
    {SRyxAbortReport, u"Abort Report"},
    {SRyxZoomHint, u"Double Click Toolbar for Zoom Toggle between Page/100%"},
    {SRyxPageNumHint, u"Double Click for Jump to specific page"},
};

TEST(RyxConstsTest, EveryIdHasItsText) {
  for (const TExpected& e : Expected) {
    // Every row runs under the same test name, so the trace tags each failure with the id of the
    // row that failed.
    SCOPED_TRACE(e.Id);
    // QString::fromUtf16 turns the char16_t literal into a QString, so both sides are compared as
    // QStrings.
    EXPECT_EQ(LoadRyxResString(e.Id), QString::fromUtf16(e.Text));
  }
}

TEST(RyxConstsTest, TableHoldsExactlyTheseIds) {
  const auto table = RyxResStringTable();
  // The size is checked before the loop so that indexing Expected[i] can never run past the end of
  // the array.
  ASSERT_EQ(table.size(), std::size(Expected));
  std::set<int> ids;
  // Compares ids position by position and collects them. A duplicate id would leave the set
  // smaller than the table, and the check after the loop would then fail.
  for (std::size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(table[i].Id, Expected[i].Id);
    ids.insert(table[i].Id);
  }
  EXPECT_EQ(ids.size(), table.size());
  // Ids chosen by value, since the constants must stay what stored code expects.
  EXPECT_EQ(SJexNoDataSource, 56400);
  // Together with the check just above, these pin concrete values (56400, 56450, 56493), so
  // renumbering any of these constants fails here even if the table still matches its own
  // constants.
  EXPECT_EQ(SRyxAbortYes, 56450);
  EXPECT_EQ(SRyxPageNumHint, 56493);
}

TEST(RyxConstsTest, UnknownIdsAreEmptyAndTheRegistryAnswersDirectly) {
  // 56409 is not among the table's ids, and 0 is not an id at all; both must give an empty QString
  // rather than an error.
  EXPECT_EQ(LoadRyxResString(56409), QString());
  EXPECT_EQ(LoadRyxResString(0), QString());
  // Registration makes the platform's generic LoadResString answer the ryx ids. It is called twice
  // to show that a repeated registration neither fails nor changes the answers.
  RegisterRyxResStrings();
  RegisterRyxResStrings(); // a second registration is harmless
  // Goes through platform::LoadResString rather than LoadRyxResString, so it only passes once
  // registration has taken place.
  EXPECT_EQ(platform::LoadResString(SRyxAbortCaption), QStringLiteral("Abort Report?"));
  // The blanks of the abort question line up its three answers.
  EXPECT_EQ(LoadRyxResString(SRyxAbortYes), QStringLiteral("Yes      - Discard Report"));
  EXPECT_EQ(LoadRyxResString(SRyxAbortNo), QStringLiteral("No       - Retain partial report"));
}

} // namespace
} // namespace ryx
