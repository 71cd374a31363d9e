// The data module class.
#include "platform/designer/DataModule.h"

#include "platform/rtl/Persistent.h"

namespace platform {

void RegisterDataModuleClass() {
  RegisterClasses({TDataModule::StaticClass()});
}

} // namespace platform
