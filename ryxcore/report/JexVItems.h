// Row objects of the Data Control Center's lists: one per data-source guide, expression
// variable, total variable and persistent database variable of a page. They are plain
// snapshots, filled when the Center refreshes its lists and read by its window and by the
// variable-list report; they hold names only, never pointers to the components they describe.
#pragma once

#include "platform/gdi/GdiTypes.h"

#include <QString>
#include <memory>
#include <vector>

namespace ryx {

// A data-source guide of the page.
struct TDsgItem {
  // Copy of the guide's CreateVariables.
  bool CreateVariables = false;
  // The data source's full name as the page lists it.
  QString DataSourceName;
  // Name of the guide's update level.
  QString UpdateLevelName;
  // Where the row's check box was last drawn in the guide grid (px, grid client coordinates).
  platform::TRect CheckRect;
};

// An expression variable of the page.
struct TExprItem {
  QString ExprName;
  // Name of its update level, or "Fill in UpdateLevel.".
  QString ExprLevelName;
  // Name of the handler assigned to OnGetData, or "Fill in OnGetData event.".
  QString ExprEventName;
  // Name of its data type ("String", "Float", ...).
  QString ExprTypeName;
  // Some label, total or group of the page uses the variable.
  bool Used = false;
};

// A total variable of the page.
struct TTotalItem {
  QString TotalName;
  // Name of its update level, or "Fill in UpdateLevel.".
  QString TotalLevelName;
  // Name of the totalled variable, or "Fill in Variable.".
  QString TotalVarName;
  bool Used = false;
  // False only when the total and its variable both have update levels and they differ.
  bool LevelMatch = true;
};

// A persistent (manual) database variable of the page.
struct TDBItem {
  QString DBName;
  // Name of its data source, or "Fill in DataSource.".
  QString DataSourceName;
  // Its data field, or "Fill in Field." when empty.
  QString DataField;
  // Name of its update level, or "Fill in UpdateLevel.".
  QString LevelName;
  bool Used = false;
  // False only when the variable's level differs from the level of its data source's guide.
  bool LevelMatch = true;
};

// The Center's four owned lists, in the order they are filled.
using TDsgItemList = std::vector<std::unique_ptr<TDsgItem>>;
using TExprItemList = std::vector<std::unique_ptr<TExprItem>>;
using TTotalItemList = std::vector<std::unique_ptr<TTotalItem>>;
using TDBItemList = std::vector<std::unique_ptr<TDBItem>>;

} // namespace ryx
