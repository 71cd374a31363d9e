// The Band Manager window.
#include "ryxide/PAGEMAN.h"

namespace ryx {

TJexPageManager::TJexPageManager(platform::TComponent* AOwner) : platform::TForm(AOwner) {
  SetCaption(QStringLiteral("Band Mananger"));
  SetBounds(283, 116, 443, 400);
}

void TJexPageManager::Destroying() {
  if (TJexPage* page = FPage.Get(); page && page->PageManager() == this)
    page->SetPageManager(nullptr);
  platform::TForm::Destroying();
}

} // namespace ryx
