// A font service with fixed metrics, for layout tests. Not part of the installed library.
#pragma once

#include "platform/gdi/FontService.h"

#include <memory>

namespace platform {

// Every character advances AdvancePercent percent of the em height (rounded), ascent is 80 % and
// descent 20 % of the em height, no internal leading. Drawing uses the outline face of the
// description.
std::unique_ptr<TFontService> CreateFixedFontService(int AdvancePercent = 50);

} // namespace platform
