#pragma once

namespace rt {

class TextField;

// Ascent and descent of one laid-out line, in the field's own pixels.
struct LineMetrics {
    double ascent = 0;
    double descent = 0;
    double height() const { return ascent + descent; }
};

// The metrics of a field's first line (of an empty line in its font when it has no text).
LineMetrics firstLineMetrics(const TextField& field);

}  // namespace rt
