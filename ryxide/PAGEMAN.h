// The Band Manager of a group page: the window that a page's component editor makes (hidden) and
// that the report's overlay shows. It belongs to its page, which frees it; when something else
// frees it first (the application going), it lets its page know so the page does not free it a
// second time.
#pragma once

#include "platform/designer/Designer.h"
#include "platform/forms/Forms.h"
#include "platform/rtl/Component.h"
#include "ryxcore/report/JexRep.h"

namespace ryx {

class TJexPageManager : public platform::TForm {
  RYX_CLASS(TJexPageManager, platform::TForm)
public:
  explicit TJexPageManager(platform::TComponent* AOwner);

  TJexPage* Page() const { return FPage.Get(); }
  void SetPage(TJexPage* Value) { FPage = Value; }
  platform::IDesigner* PageDesigner() const { return FPageDesigner; }
  void SetPageDesigner(platform::IDesigner* Value) { FPageDesigner = Value; }

protected:
  void Destroying() override;

private:
  platform::TComponentRef<TJexPage> FPage;
  platform::IDesigner* FPageDesigner = nullptr;
};

} // namespace ryx
