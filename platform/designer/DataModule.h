// A data module: a root component that holds non-visual components (data sets, data sources)
// which forms refer to as Module.Name.
#pragma once

#include "platform/rtl/Component.h"

namespace platform {

class TDataModule : public TComponent {
  RYX_CLASS(TDataModule, TComponent)
public:
  TDataModule() = default;
  explicit TDataModule(TComponent*) {}
};

// Registers TDataModule with the class registry so form files can name it.
void RegisterDataModuleClass();

} // namespace platform
