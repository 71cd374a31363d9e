// The zoom choices of the preview control, the viewer window and a report page's preview
// settings: fixed percentages, then fitting the page's width, its height or the whole page.
#pragma once

#include "platform/rtl/TypeInfo.h"

namespace ryx {

RYX_ENUM(TRyxZoom, rz200, rz150, rz100, rz75, rz50, rz25, rz10, rzWidth, rzHeight, rzPage)

} // namespace ryx
