/*
 * Builds the collected list of Google Analytics names once and shares it with each caller.
 */
#include "src/tracking/GATrackingId.h"

namespace frettle {

// Holds one entry per constant, not per distinct text: "Frettle" appears three times, so code that
// needs unique names must remove the repeats itself.
const std::vector<std::string>& GATrackingId::all() {
    // Built on the first call; the reference stays valid until the program ends.
    static const std::vector<std::string> ids = {
        SPLASH_SCREEN,
        INTRO_SCREEN,
        MY_WORRIES_HELP_SCREEN,
        FRETTLE_HELP_SCREEN,
        HELP,
        HOME_SCREEN,
        MENU_SCREEN,
        ADD_WORRY_SCREEN,
        ADD_WORRY_COMPLETE_SCREEN,
        MY_WORRIES_SCREEN,
        FRETTLE,
        FRETTLE_SCREEN,
        FRETTLE_ITEM_SCREEN,
        ADD_ACTION,
        SET_FRETTLE,
        SET_FRETTLE_SCREEN,
        SET_WORRY_DURATION_SCREEN,
        HISTORY_SCREEN,
        HISTORY_ITEM_SCREEN,
        SETTINGS_SCREEN,
        ABOUT_SCREEN,
        CREDITS_SCREEN,
        HOME_HELP_SCREEN,
        SETTINGS_PIN_LOCK_SCREEN,
        SETTINGS_PIN_CONFIRM_SCREEN,
        SETTINGS_PIN_UNLOCK_SCREEN,
        EMERGENCY_HELP_SCREEN,
        NO_WORRIES_SCREEN,
        FRETTLE_ITEM_EXPANDED_SCREEN,
        FRETTLE_ADD_ACTION_SCREEN,
        FRETTLE_FINISHED_SCREEN,
    };
    return ids;
}

}  // namespace frettle
