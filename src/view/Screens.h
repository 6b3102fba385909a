#pragma once

namespace frettle {

// Files every screen the app has in the navigation's screen registry.
void registerScreens();

}  // namespace frettle
