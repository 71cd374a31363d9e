// The designer program's own package "Standard": the platform's controls and data components on
// the palette pages "Standard" and "Data Access".
#pragma once

namespace ryxdesign {

// Adds the package to the design registry (loaded with the others when the program starts).
void RegisterStandardPackage();

} // namespace ryxdesign
