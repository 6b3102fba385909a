#pragma once

namespace frettle {

// Files every screen the app has in the navigation's screen registry: one line per screen.
void registerScreens();

}  // namespace frettle
