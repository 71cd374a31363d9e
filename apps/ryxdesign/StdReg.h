// The designer program's own package "Standard": the platform's controls and data components on
// the palette pages "Standard" and "Data Access", with their palette pictures and the property
// editors of the data components.
#pragma once

#include "platform/rtl/Object.h"

#include <QImage>

namespace ryxdesign {

// Adds the package to the design registry (loaded with the others when the program starts).
void RegisterStandardPackage();

// The palette picture the package draws for Class (24 x 24 pixels); null for a class it does
// not put on the palette.
QImage StandardPicture(platform::TClass Class);

} // namespace ryxdesign
