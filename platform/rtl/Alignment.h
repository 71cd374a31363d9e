// Horizontal alignment of text within its space, shared by controls and data fields.
#pragma once

#include "platform/rtl/TypeInfo.h"

namespace platform {

RYX_ENUM(TAlignment, taLeftJustify, taRightJustify, taCenter)

} // namespace platform
