// The handlers that report forms run by the project's programs may name: "PageOfPages" as the
// OnGetData of an expression variable and "MasterKeyFilter" as the OnDataFilter of a sub-data
// band. "ryx run" reads a form into a form of this class, so its events bind to them; the designer
// binds the events of the forms it designs to one of these, so a Run there does what "ryx run"
// does and the event drop-downs offer the same names.
#pragma once

#include "platform/forms/Forms.h"

namespace ryx {

class TJexVar;

class TRyxHandlerForm : public platform::TForm {
  RYX_CLASS(TRyxHandlerForm, platform::TForm)
public:
  explicit TRyxHandlerForm(platform::TComponent* AOwner) : platform::TForm(AOwner) {}

  // OnGetData of an expression variable: "Page n of m", n the page being printed and m the
  // pages of the counting pass of a two-pass report ("Page n" while the pages are counted).
  void PageOfPages(TJexVar* Var);
  // OnDataFilter of a sub-data band: accepts the band's records whose first field equals the
  // first field of the page's current record (a detail query that starts with its master's
  // key). Without both data sets nothing is accepted.
  void MasterKeyFilter(platform::TObject* Sender, bool& Result);

private:
  static void Methods(platform::TMethodTable<TRyxHandlerForm>& m);
};

} // namespace ryx
