/*
 * Fills ViewRegistry with the app's screen types and supplies the review screen with the function
 * that makes its action lists, which is why the header of each registered screen is included here.
 */
#include "src/view/Screens.h"

#include "src/view/ForceSetTimeView.h"
#include "src/view/SetFrettleView.h"
#include "src/view/StartUpView.h"
#include "src/view/ViewRegistry.h"
#include "src/view/actionlist/ActionListView.h"
#include "src/view/addaction/AddActionView.h"
#include "src/view/addworry/AddWorryView.h"
#include "src/view/history/HistoryView.h"
#include "src/view/home/HomeView.h"
#include "src/view/info/AboutView.h"
#include "src/view/info/CreditsView.h"
#include "src/view/info/HelpView.h"
#include "src/view/intro/IntroView.h"
#include "src/view/myworries/MyWorriesOnboardingView.h"
#include "src/view/review/ReviewView.h"
#include "src/view/settings/SettingsView.h"

namespace frettle {

void registerScreens() {
    ViewRegistry::add<HomeView>();
    ViewRegistry::add<StartUpView>();
    ViewRegistry::add<ForceSetTimeView>();
    ViewRegistry::add<SetFrettleView>();
    ViewRegistry::add<IntroView>();
    ViewRegistry::add<AddWorryView>();
    ViewRegistry::add<AddActionView>();
    ViewRegistry::add<ReviewView>();
    ViewRegistry::add<MyWorriesOnboardingView>();
    ViewRegistry::add<SettingsView>();
    ViewRegistry::add<HistoryView>();
    // Passes the function that makes an action list, not a finished list. ActionListView is not
    // added as a screen; its header is included above for this line alone.
    ReviewView::setActionListFactory(&ActionListView::create);
    ViewRegistry::add<AboutView>();
    ViewRegistry::add<CreditsView>();
    ViewRegistry::add<HelpView>();
}

}  // namespace frettle
