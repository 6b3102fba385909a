#include "src/view/Screens.h"

#include "src/view/StartUpView.h"
#include "src/view/ViewRegistry.h"

namespace frettle {

void registerScreens() {
    ViewRegistry::add<StartUpView>("StartUpView");
}

}  // namespace frettle
