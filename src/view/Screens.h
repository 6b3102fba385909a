#pragma once

namespace frettle {

// Files every screen the app has in the navigation's screen registry, one line per screen, and
// gives the review screen its action lists.
void registerScreens();

}  // namespace frettle
