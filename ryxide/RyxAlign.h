// Horizontal alignment of the labels selected in the designer: left edges, centres or right
// edges on those of the first selected label, or the whole selection centred on the page's
// printable width (positions in px at the report's resolution).
#pragma once

namespace ryx {

class TJexPage;

// Kind 0 left edges, 1 centres, 2 right edges, 3 centred on the page. Only selected labels on
// the bands of Page move, and only their Left; the form is reported modified even when a label
// on no page stops the alignment part way.
void RyxAlignLabel(TJexPage* Page, int Kind);

} // namespace ryx
