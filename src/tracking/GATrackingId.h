/*
 * Holds the readable texts reported to Google Analytics, as shared string constants, plus a
 * function that returns them as one list. The texts are what the service groups by, so two
 * constants with equal text end up in the same row of a report.
 */
#pragma once

#include <string>
#include <vector>

namespace frettle {

// Google Analytics names: screen-view names, event categories and labels. Some constants share
// a name on purpose (the review screen and its items are all "Frettle").
namespace GATrackingId {
inline const std::string SPLASH_SCREEN = "Splash";
inline const std::string INTRO_SCREEN = "Intro";
inline const std::string MY_WORRIES_HELP_SCREEN = "My Worries First Time Help";
inline const std::string FRETTLE_HELP_SCREEN = "Frettle Tool Tip";
// Lower case, unlike the screen names around it; Google Analytics treats names that differ in case
// as different.
inline const std::string HELP = "help";
inline const std::string HOME_SCREEN = "Home";
inline const std::string MENU_SCREEN = "Menu";
inline const std::string ADD_WORRY_SCREEN = "Add Worry";
inline const std::string ADD_WORRY_COMPLETE_SCREEN = "Add Worry Complete";
inline const std::string MY_WORRIES_SCREEN = "My Worries";
// This constant and the next two have equal text, so comparing values cannot tell which one was
// used.
inline const std::string FRETTLE = "Frettle";
inline const std::string FRETTLE_SCREEN = "Frettle";
inline const std::string FRETTLE_ITEM_SCREEN = "Frettle";
inline const std::string ADD_ACTION = "Worry - Add Action";
// A different text from SET_FRETTLE_SCREEN, which is "Set Frettle - Set Time".
inline const std::string SET_FRETTLE = "Set Frettle";
inline const std::string SET_FRETTLE_SCREEN = "Set Frettle - Set Time";
inline const std::string SET_WORRY_DURATION_SCREEN = "Set Frettle - Set Duration";
inline const std::string HISTORY_SCREEN = "History List";
inline const std::string HISTORY_ITEM_SCREEN = "History Worry Item";
inline const std::string SETTINGS_SCREEN = "Settings";
inline const std::string ABOUT_SCREEN = "About Frettle";
inline const std::string CREDITS_SCREEN = "Credits";
inline const std::string HOME_HELP_SCREEN = "Home Tool Tip";
inline const std::string SETTINGS_PIN_LOCK_SCREEN = "Settings - Pin Lock";
inline const std::string SETTINGS_PIN_CONFIRM_SCREEN = "Settings - Pin Confirm";
inline const std::string SETTINGS_PIN_UNLOCK_SCREEN = "Settings - Pin Unlock";
inline const std::string EMERGENCY_HELP_SCREEN = "Emergency Help";
inline const std::string NO_WORRIES_SCREEN = "No Worries";
// Unlike FRETTLE_ITEM_SCREEN, an expanded item has a text of its own and is counted apart from
// "Frettle".
inline const std::string FRETTLE_ITEM_EXPANDED_SCREEN = "Frettle Expanded";
inline const std::string FRETTLE_ADD_ACTION_SCREEN = "Frettle Add Action";
inline const std::string FRETTLE_FINISHED_SCREEN = "Frettle Finished";

// Every constant, in the order above.
const std::vector<std::string>& all();
}  // namespace GATrackingId

}  // namespace frettle
