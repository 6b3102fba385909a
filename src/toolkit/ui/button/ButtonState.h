/*
 * Names the frame labels that stand for a button's states; STATES is the list a
 * LabelledStateRenderer looks up on the clip.
 */
#pragma once

#include <string>
#include <vector>

namespace frettle {

namespace ButtonState {
inline const std::string ON = "on";
inline const std::string OFF = "off";
inline const std::string ON_SELECTED = "onSelected";
inline const std::string OFF_SELECTED = "offSelected";
inline const std::string DISABLED = "disabled";
inline const std::vector<std::string> STATES = {ON, OFF, ON_SELECTED, OFF_SELECTED, DISABLED};
}  // namespace ButtonState

}  // namespace frettle
