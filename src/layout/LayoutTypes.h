/*
 * Names the attributes, operations and scale modes of a layout rule as strings, which Constraint
 * compares by their text.
 */
#pragma once

#include <string>

namespace frettle {

namespace LayoutAttribute {
inline const std::string LEFT = "left";
inline const std::string RIGHT = "right";
inline const std::string TOP = "top";
inline const std::string BOTTOM = "bottom";
inline const std::string WIDTH = "width";
inline const std::string HEIGHT = "height";
inline const std::string CENTER_H = "center_h";
inline const std::string CENTER_V = "center_v";
}  // namespace LayoutAttribute

namespace LayoutOp {
// Constraint replaces an empty operation with this one; other unlisted text throws when the rule
// is applied.
inline const std::string PLUS = "plus";
inline const std::string MINUS = "minus";
inline const std::string MULT = "multiplied_by";
inline const std::string DIV = "divided_by";
}  // namespace LayoutOp

namespace LayoutAppScaleMode {
inline const std::string SCALE_APP = "scaleApp";
inline const std::string SCALE_X = "scaleX";
inline const std::string SCALE_Y = "scaleY";
// Leaves the constant unscaled, as does any mode text Constraint does not recognise.
inline const std::string NONE = "none";
}  // namespace LayoutAppScaleMode

}  // namespace frettle
