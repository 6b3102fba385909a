#include "runtime/textinput/LineMetrics.h"

#include <pango/pango.h>

#include "runtime/display/TextField.h"
#include "runtime/text/TextLayout.h"

namespace rt {

LineMetrics firstLineMetrics(const TextField& field) {
    PangoLayout* layout = field.layout().pangoLayout();
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
    if (!line) return {};
    PangoRectangle logical;
    pango_layout_line_get_extents(line, nullptr, &logical);
    // The line's logical box runs from its ascent above the baseline to its descent below.
    double ascent = -double(logical.y) / PANGO_SCALE;
    double descent = double(logical.height + logical.y) / PANGO_SCALE;
    return {ascent, descent};
}

}  // namespace rt
