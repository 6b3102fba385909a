#include "src/view/Screens.h"

#include "src/view/ForceSetTimeView.h"
#include "src/view/SetFrettleView.h"
#include "src/view/StartUpView.h"
#include "src/view/ViewRegistry.h"
#include "src/view/addworry/AddWorryView.h"
#include "src/view/home/HomeView.h"
#include "src/view/intro/IntroView.h"

namespace frettle {

void registerScreens() {
    ViewRegistry::add<HomeView>("HomeView");
    ViewRegistry::add<StartUpView>("StartUpView");
    ViewRegistry::add<ForceSetTimeView>("ForceSetTimeView");
    ViewRegistry::add<SetFrettleView>("SetFrettleView");
    ViewRegistry::add<IntroView>("IntroView");
    ViewRegistry::add<AddWorryView>("AddWorryView");
}

}  // namespace frettle
