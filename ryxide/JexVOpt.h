// The Data Control Center of a group page: keeps the page's data-source guides and automatic
// database variables in step with the data sets, and creates, renames, re-levels and deletes its
// database, expression and total variables on the form being designed, reporting every change
// to the form designer.
#pragma once

#include "platform/rtl/Lists.h"
#include "ryxcore/report/JexRep.h"
#include "ryxcore/report/JexVItems.h"
#include "ryxcore/report/JexVar.h"
#include "ryxcore/report/RyxDS.h"

#include <vector>

namespace ryx {

// Clears List; when the guide, its data source and the data source's data set are all there,
// fills it with the data set's field names. An exception while listing is swallowed and the list
// keeps what it holds by then.
void FillDsgFieldList(TJexDSGuide* Guide, platform::TStrings* List);
// Clears List; when the guide and its data source are there, adds, in the order of the guide's
// page's variable list, every automatic database variable of that guide (as TJexDBVar*).
void FillDsgVarList(TJexDSGuide* Guide, std::vector<TJexDBVar*>& List);

} // namespace ryx
