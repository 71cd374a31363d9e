// The handlers that report forms may name, shared by "ryx run" and the designer.
#include "apps/handlers/RyxHandlers.h"

#include "ryxcore/report/JexRep.h"
#include "ryxcore/report/JexVar.h"

#include "platform/data/DataSet.h"
#include "platform/data/Fields.h"

namespace ryx {

void TRyxHandlerForm::PageOfPages(TJexVar* Var) {
  TJexPage* page = Var->Page();
  // With no page, the variable's value is left as it was.
  if (!page) return;
  QString text = QStringLiteral("Page %1").arg(page->PageNumber());
  // While a two-pass report is counting pages, PageCount is 0 and page 3 reads "Page 3"; with 10
  // pages counted it reads "Page 3 of 10".
  if (page->PageCount() > 0) text += QStringLiteral(" of %1").arg(page->PageCount());
  Var->SetAsString(text);
}

void TRyxHandlerForm::MasterKeyFilter(platform::TObject* Sender, bool& Result) {
  // A sender that is not a sub-data band, or a band without a data set or a page, rejects the
  // record.
  auto* band = dynamic_cast<TJexSubDataBand*>(Sender);
  platform::TDataSet* detail = band ? band->DataSet() : nullptr;
  platform::TDataSet* master = band && band->Page() ? band->Page()->DataSet() : nullptr;
  // Keys are compared as strings; a null master key rejects every record, even one whose detail
  // key is null.
  Result = detail && master && detail->FieldCount() > 0 && master->FieldCount() > 0 &&
           !master->Fields()->Fields(0)->IsNull() &&
           detail->Fields()->Fields(0)->AsString() == master->Fields()->Fields(0)->AsString();
}

void TRyxHandlerForm::Methods(platform::TMethodTable<TRyxHandlerForm>& m) {
  m.Method("PageOfPages", &TRyxHandlerForm::PageOfPages);
  m.Method("MasterKeyFilter", &TRyxHandlerForm::MasterKeyFilter);
}

} // namespace ryx
