// The pictures of the viewer's tool buttons, drawn in code: 18 x 18 pixels on a magenta
// background, which the speed buttons draw transparent (their bottom-left pixel's colour).
#pragma once

#include <QImage>

namespace ryx {

enum class TRyxGlyph { Open, Save, Print, First, Previous, Next, Last, Stop };

QImage RyxDrawGlyph(TRyxGlyph Glyph);

} // namespace ryx
