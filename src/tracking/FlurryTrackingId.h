/*
 * Holds the fixed texts that identify Flurry events, as shared string constants, plus a function
 * that returns them as one list. The texts fall into groups by prefix: "screen-" for screens,
 * "link-" and "phone-" for contact points, and unprefixed names for actions. Each text is
 * distinct, so a name read back from the list points to one constant.
 */
#pragma once

#include <string>
#include <vector>

namespace frettle {

// Flurry event and timed-event names. "frettle" names the timed event of a review; navigation
// reports the current screen by some of these.
namespace FlurryTrackingId {
// Constants ending in _SCREEN have values starting with "screen-". Being inline, each constant is
// one object shared by the whole program, however many sources include this header.
inline const std::string SPLASH_SCREEN = "screen-splash";
inline const std::string INTRO_SCREEN = "screen-intro";
inline const std::string SCREEN_INTRO_HELP = "screen-intro-help";
inline const std::string INTRO_SKIP = "intro-help-skip";
// The value does not repeat the "intro-" of its neighbour INTRO_SKIP: Flurry tells events apart by
// the text, so changing it would start a separate event there.
inline const std::string INTRO_GO = "help-go";
inline const std::string MY_WORRIES_HELP_SCREEN = "screen-my-worries-help";
inline const std::string FRETTLE_HELP_SCREEN = "screen-frettle-help";
inline const std::string HELP = "help";
inline const std::string HOME_SCREEN = "screen-home";
inline const std::string MENU = "main-menu";
inline const std::string ADD_WORRY_SCREEN = "screen-add-worry-input";
inline const std::string ADD_WORRY_COMPLETE_SCREEN = "screen-add-worry-complete";
inline const std::string MY_WORRIES_SCREEN = "screen-my-worry-menu";
inline const std::string MY_WORRIES_TAP = "my-worry-menu-tap";
inline const std::string FRETTLE = "frettle";
inline const std::string FRETTLE_SCREEN = "screen-frettle";
// Not the same event as FRETTLE_HELP_SCREEN, whose value is "screen-frettle-help"; swapping the
// two compiles but reports the wrong name.
inline const std::string FRETTLE_HELP = "frettle-help";
inline const std::string FRETTLE_ITEM_SCREEN = "screen-frettle-item";
inline const std::string FRETTLE_ITEM_OPENED_SCREEN = "screen-frettle-item-opened";
inline const std::string ADD_ACTION = "worry-add-action";
inline const std::string SCRUNCH_WORRY = "scrunch-worry";
inline const std::string UNSCRUNCH_WORRY = "unscrunch-worry";
inline const std::string FLICK_WORRY = "flick-worry";
inline const std::string SET_FRETTLE = "set-frettle";
inline const std::string SET_FRETTLE_SCREEN = "screen-set-frettle";
inline const std::string SET_WORRY_DURATION_SCREEN = "screen-set-worry-duration";
inline const std::string HISTORY_SCREEN = "screen-worry-history";
inline const std::string HISTORY_ITEM_SCREEN = "screen-worry-history-item";
inline const std::string SETTINGS_SCREEN = "screen-settings";
inline const std::string ABOUT_SCREEN = "screen-about";
inline const std::string CREDITS_SCREEN = "screen-credits";
inline const std::string LINK_TALLOWBY = "link-tallowby";
inline const std::string LINK_TALLOWBY_ANXIETY = "link-tallowby-anxiety";
inline const std::string LINK_TALLOWBY_LOGO = "link-tallowby-logo";
inline const std::string LINK_QUENBY_LOGO = "link-quenby-logo";
inline const std::string LINK_LIFELINE = "link-lifeline";
inline const std::string LINK_KIDS_HELP = "link-kids-help";
inline const std::string LINK_SUICIDE_CALLBACK = "link-suicide-callback";
// The phone names mirror LINK_LIFELINE, LINK_KIDS_HELP and LINK_SUICIDE_CALLBACK, keeping the two
// ways of contact apart.
inline const std::string PHONE_LIFELINE = "phone-lifeline";
inline const std::string PHONE_KIDS_HELP = "phone-kids-help";
inline const std::string PHONE_SUICIDE_CALLBACK = "phone-suicide-callback";
// The "frettle-help-" prefix separates this pair from INTRO_GO and INTRO_SKIP.
inline const std::string FRETTLE_GO = "frettle-help-go";
inline const std::string FRETTLE_SKIP = "frettle-help-skip";
inline const std::string HOME_HELP_SCREEN = "screen-home-help";
inline const std::string EMERGENCY_HELP_SCREEN = "screen-emergency-help";

// Every constant, in the order above.
const std::vector<std::string>& all();
}  // namespace FlurryTrackingId

}  // namespace frettle
