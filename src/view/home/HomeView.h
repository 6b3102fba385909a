#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/display/Bitmap.h"
#include "runtime/display/DisplayContainer.h"
#include "runtime/time/Timers.h"
#include "runtime/util/Connection.h"
#include "src/event/EventData.h"
#include "src/event/FrettleSignalData.h"
#include "src/model/Time.h"
#include "src/toolkit/ui/button/Button.h"
#include "src/tracking/FlurryTrackingId.h"
#include "src/tracking/GATrackingId.h"
#include "src/view/AppView.h"

namespace frettle {

class Frettle;
class FrettleState;
class FrettleStateLocked;
class FrettleStateReady;
class FrettleStateUnlocked;
class HomeHelpView;
class IFrettleState;
class PaperAnimationController;

// The hub of the app. The upper half is the add button: the shared paper sheet, folded small
// with a plus sticker, that grows into the add-worry screen. The lower half is the Frettle
// badge, whose look follows the daily period through three states: locked (padlock and a ring
// that fills over the day before the period), unlocked ("Start Frettle") and ready (an empty
// outline while the screen fades in).
class HomeView : public AppView {
public:
    std::optional<std::string> flurryTrackingId() const override {
        return FlurryTrackingId::HOME_SCREEN;
    }
    std::optional<std::string> gaTrackingId() const override { return GATrackingId::HOME_SCREEN; }
    bool leavesAppOnBack() const override { return true; }

    static inline const std::string ASSET = "HomeAsset";
    static inline const std::string GA_CATEGORY = "Home";
    static inline const std::string GA_TAPPED = "Tapped";
    static inline const std::string GA_ADD_WORRY = "Add Worry";
    static inline const std::string GA_FRETTLE = "Frettle";

    static constexpr std::int64_t MY_WORRIES_ONBOARDING_MS = 500;
    static constexpr double HEADER_DELAY_SECONDS = 0.5;
    // The add button's label fades as the sheet starts to grow.
    static constexpr double LABEL_FADE_SECONDS = 0.15;
    static constexpr double BADGE_DROP_SECONDS = 0.3;

    static constexpr double ADD_CONTENT_SHARE = 0.31;
    static constexpr double BADGE_CONTENT_SHARE = 0.52;
    static constexpr double BADGE_RAISE = 5;  // design px above the lower half's centre
    // The most of its half's height a content may take on a screen wider than a phone's.
    static constexpr double HALF_FILL = 0.9;

    // The shared sheet's poses over the add button.
    static constexpr double PAPER_ABOVE_CONTENT = 37;
    static constexpr double PAPER_CLOSED_SCALE = 0.24;
    static constexpr double STICKER_CLOSED_SCALE = 0.9;
    static constexpr double PAPER_OPEN_SCALE = 0.5;
    static constexpr double PAPER_EXPANDED_DESIGN_Y = 465;

    // The ring, in the badge's own units.
    static constexpr int RING_SEGMENTS = 64;
    static constexpr double RING_STROKE = 10;
    static constexpr double RING_RADIUS = 79;
    static constexpr std::uint32_t RING_COLOR = 0xEEEB83;
    static constexpr std::uint32_t UNLOCKED_TINT = 0x0072CE;

    // `data` should hold the period's start time as "frettle" (a Time).
    HomeView(DispatcherPtr dispatcher, std::shared_ptr<const EventData> data);
    ~HomeView() override;

    void onViewDisplayed() override;
    std::shared_ptr<IViewTransitionController> getViewTransitionController() override;
    void release() override;

    // Setting the current state again is ignored (with a debug line); otherwise the old state
    // exits, the new one enters, and only then is it stored.
    IFrettleState* frettleState() const { return _frettleState; }
    void setFrettleState(IFrettleState* state);

    FrettleStateLocked* stateLocked() const { return _stateLocked.get(); }
    FrettleStateUnlocked* stateUnlocked() const { return _stateUnlocked.get(); }
    FrettleStateReady* stateReady() const { return _stateReady.get(); }

    const rt::DisplayContainerPtr& asset() const { return _asset; }
    const std::shared_ptr<Button>& addButton() const { return _addButton; }
    const std::shared_ptr<Button>& worryButton() const { return _worryButton; }
    const rt::DisplayContainerPtr& timeLeftLabel() const { return _timeLeftLabel; }
    const std::shared_ptr<HomeHelpView>& homeHelpView() const { return _homeHelpView; }

    // The latest values of the period clock.
    bool isFrettle() const { return _isFrettle; }
    int timeUntilFrettle() const { return _timeUntilFrettle; }
    const Time& frettle() const { return _frettle; }
    // The period model; null when none is registered.
    Frettle* frettleModel() const;
    PaperAnimationController* paperController() const { return _paperController; }
    bool myWorriesOnboardingPending() const { return _myWorriesOnboardingTimer.pending(); }
    // The first-time My Worries help is not to open (the home help is opening over the screen).
    void cancelMyWorriesOnboarding() { _myWorriesOnboardingTimer.cancel(); }

    // The badge's snapshot picture and its pixels while it is at rest (see FrettleState).
    const rt::BitmapPtr& cachedContent() const { return _cachedContent; }
    const rt::BitmapDataPtr& cachedContentData() const { return _cachedContentData; }
    void setCachedContent(rt::BitmapPtr picture, rt::BitmapDataPtr pixels);

private:
    void addConstraints();
    void setUpPaper();
    void onLayout() override;
    void handleResize(double width, double height) override;
    void fitContentsToHalves();
    void onFrettleSignal(const FrettleSignalData& data);
    void onAddButton();
    void onWorryButton(rt::Event* event);
    void lockUI();
    void unlockUI();
    void releaseCachedContent();
    void setUpAccessibility();
    // The badge's record follows the state (its title) and the period clock (the ring's words).
    void updateBadgeAccessible();

    rt::DisplayContainerPtr _asset;
    std::shared_ptr<Button> _addButton;
    std::shared_ptr<Button> _worryButton;
    // The ring's value in words; the ring itself is drawn only.
    rt::DisplayContainerPtr _timeLeftLabel;
    std::vector<rt::Connection> _presses;
    rt::Connection _placed;
    rt::Connection _frettleConnection;

    bool _isFrettle = false;
    int _timeUntilFrettle = 0;
    Time _frettle;

    IFrettleState* _frettleState = nullptr;
    std::shared_ptr<FrettleStateLocked> _stateLocked;
    std::shared_ptr<FrettleStateUnlocked> _stateUnlocked;
    std::shared_ptr<FrettleStateReady> _stateReady;

    rt::BitmapPtr _cachedContent;
    rt::BitmapDataPtr _cachedContentData;

    PaperAnimationController* _paperController = nullptr;
    rt::ScopedTimer _myWorriesOnboardingTimer;
    std::shared_ptr<HomeHelpView> _homeHelpView;
    bool _holdsUILock = false;
};

}  // namespace frettle
