#include "src/view/Screens.h"

#include "src/view/ForceSetTimeView.h"
#include "src/view/SetFrettleView.h"
#include "src/view/StartUpView.h"
#include "src/view/ViewRegistry.h"

namespace frettle {

void registerScreens() {
    ViewRegistry::add<StartUpView>("StartUpView");
    ViewRegistry::add<ForceSetTimeView>("ForceSetTimeView");
    ViewRegistry::add<SetFrettleView>("SetFrettleView");
}

}  // namespace frettle
