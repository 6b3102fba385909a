/*
 * Builds the collected list of Flurry names once and hands the same list to each caller.
 */
#include "src/tracking/FlurryTrackingId.h"

namespace frettle {

// The list is written out by hand: a constant added to the header reaches callers of this function
// after it is also entered here, at the matching position.
const std::vector<std::string>& FlurryTrackingId::all() {
    // Filled on the first call and kept until the program ends, so the returned reference stays
    // valid and later calls copy nothing.
    static const std::vector<std::string> ids = {
        SPLASH_SCREEN,
        INTRO_SCREEN,
        SCREEN_INTRO_HELP,
        INTRO_SKIP,
        INTRO_GO,
        MY_WORRIES_HELP_SCREEN,
        FRETTLE_HELP_SCREEN,
        HELP,
        HOME_SCREEN,
        MENU,
        ADD_WORRY_SCREEN,
        ADD_WORRY_COMPLETE_SCREEN,
        MY_WORRIES_SCREEN,
        MY_WORRIES_TAP,
        FRETTLE,
        FRETTLE_SCREEN,
        FRETTLE_HELP,
        FRETTLE_ITEM_SCREEN,
        FRETTLE_ITEM_OPENED_SCREEN,
        ADD_ACTION,
        SCRUNCH_WORRY,
        UNSCRUNCH_WORRY,
        FLICK_WORRY,
        SET_FRETTLE,
        SET_FRETTLE_SCREEN,
        SET_WORRY_DURATION_SCREEN,
        HISTORY_SCREEN,
        HISTORY_ITEM_SCREEN,
        SETTINGS_SCREEN,
        ABOUT_SCREEN,
        CREDITS_SCREEN,
        LINK_TALLOWBY,
        LINK_TALLOWBY_ANXIETY,
        LINK_TALLOWBY_LOGO,
        LINK_QUENBY_LOGO,
        LINK_LIFELINE,
        LINK_KIDS_HELP,
        LINK_SUICIDE_CALLBACK,
        PHONE_LIFELINE,
        PHONE_KIDS_HELP,
        PHONE_SUICIDE_CALLBACK,
        FRETTLE_GO,
        FRETTLE_SKIP,
        HOME_HELP_SCREEN,
        EMERGENCY_HELP_SCREEN,
    };
    return ids;
}

}  // namespace frettle
