// The Data Control Center: see JexVOpt.h.
#include "ryxide/JexVOpt.h"

#include "platform/data/DataSet.h"
#include "ryxcore/report/JexVar.h"

namespace ryx {

namespace {

// An automatic database variable of Guide: made by the design tools for the guide's data source.
TJexDBVar* AsAutoVarOf(TJexVar* Var, const TJexDSGuide* Guide) {
  auto* DBVar = dynamic_cast<TJexDBVar*>(Var);
  if (DBVar == nullptr || DBVar->Id() != vidAutoDataVar ||
      DBVar->DataSource() != Guide->DataSource())
    return nullptr;
  return DBVar;
}

} // namespace

void FillDsgFieldList(TJexDSGuide* Guide, platform::TStrings* List) {
  List->Clear();
  if (Guide == nullptr || Guide->DataSource() == nullptr ||
      Guide->DataSource()->DataSet() == nullptr)
    return;
  try {
    Guide->DataSource()->DataSet()->GetFieldNames(List);
  } catch (const std::exception&) {
    // A data set that cannot list its fields counts as having those listed so far.
  }
}

void FillDsgVarList(TJexDSGuide* Guide, std::vector<TJexDBVar*>& List) {
  List.clear();
  if (Guide == nullptr || Guide->DataSource() == nullptr || Guide->Page() == nullptr) return;
  for (TJexVar* Var : Guide->Page()->VarList())
    if (TJexDBVar* DBVar = AsAutoVarOf(Var, Guide)) List.push_back(DBVar);
}

} // namespace ryx
