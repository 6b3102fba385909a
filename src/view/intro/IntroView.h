#pragma once

#include <memory>
#include <string>
#include <vector>

#include "runtime/display/DisplayContainer.h"
#include "runtime/time/Timers.h"
#include "runtime/tween/Timeline.h"
#include "runtime/util/Connection.h"
#include "src/controller/PaperAnimationController.h"
#include "src/event/EventData.h"
#include "src/toolkit/ui/button/SelectableButton.h"
#include "src/tracking/FlurryTrackingId.h"
#include "src/tracking/GATrackingId.h"
#include "src/view/AppView.h"
#include "src/view/IIntroView.h"
#include "src/view/intro/IntroHelpView.h"

namespace frettle {

class Settings;

// The first screen after the splash: the shared paper sheet comes in on the blue backdrop,
// unfolds to show the logo and folds up again — straight into the home screen's add button when
// the user chose not to see the intro again, otherwise into the first of the onboarding pages,
// with Skip (Go on the last page) and the don't-show-again toggle below them.
class IntroView : public AppView, public IIntroView {
public:
    std::optional<std::string> flurryTrackingId() const override {
        return FlurryTrackingId::INTRO_SCREEN;
    }
    std::optional<std::string> gaTrackingId() const override { return GATrackingId::INTRO_SCREEN; }
    bool leavesAppOnBack() const override { return true; }

    static constexpr std::uint32_t BACKDROP_COLOR = 0x0072CE;
    static constexpr double LOGO_PAPER_SCALE = 0.35;
    static constexpr std::int64_t UNFOLD_DELAY_MS = 100;
    static constexpr double LOGO_FADE_IN_SECONDS = 0.4;
    static constexpr std::int64_t OPEN_PAUSE_MS = 1000;
    static constexpr double LOGO_FADE_OUT_SECONDS = 0.3;
    static constexpr double FOLDING_SOUND_DELAY_MS = 500;
    // The home screen's closed sheet at its add button.
    static constexpr double HOME_PAPER_SCALE = 0.24;
    static constexpr double HOME_STICKER_SCALE = 0.9;
    static constexpr double HOME_Y_SHARE = 0.25;
    static constexpr double HOME_Y_OFFSET = 36;
    // The welcome page's sheet.
    static constexpr double PAGE_PAPER_SCALE = 0.42;
    static constexpr double PAGE_STICKER_SCALE = 1.65;
    static constexpr double PAGE_SHEET_DESIGN_Y = 444;
    static constexpr double PAGES_FADE_SECONDS = 0.3;
    static constexpr double FOOTER_SLIDE_SECONDS = 0.3;

    static inline const std::string ASSET = "IntroAsset";
    static inline const std::string LOGO = "IntroFrettleLogo";
    static inline const std::string SKIP = "Skip";
    static inline const std::string GO = "Go";
    // The screen to a keyboard and a screen reader: the first page's greeting.
    static inline const std::string ACCESSIBLE_NAME = "Welcome to Frettle";
    static inline const std::string GA_CATEGORY = "Onboarding";
    static inline const std::string DONT_SHOW_AGAIN = "DONT_SHOW_AGAIN";

    // `data` is not used.
    IntroView(DispatcherPtr dispatcher, std::shared_ptr<const EventData> data);
    ~IntroView() override;

    // Starts the sheet sequence (once). No back-key handling of its own: at the intro the key is
    // left to the platform.
    void onViewDisplayed() override;
    std::shared_ptr<IViewTransitionController> getViewTransitionController() override;
    bool isDisplayingHelp() const override { return _helpView != nullptr; }
    void release() override;

    const std::shared_ptr<LabelButton>& skipButton() const { return _skipButton; }
    const std::shared_ptr<SelectableButton>& dontShowButton() const { return _dontShowButton; }
    // Null until the pages are built.
    const std::shared_ptr<IntroHelpView>& helpView() const { return _helpView; }
    // The shared sheet while the intro holds it.
    PaperAnimationController* paper() const { return _paper; }

protected:
    void handleResize(double width, double height) override;

private:
    void drawBackdrop(double width, double height);
    void onPlaced();
    void onSheetIn();
    void unfold();
    void onSheetOpen();
    void fold();
    void goHome();
    void showPages();
    void onPagesShown();
    void updateSkipLabel();
    void onSkip();
    void onDontShow();
    Settings* settings() const;

    rt::DisplayContainerPtr _root;
    rt::DisplayObjectPtr _header;
    rt::DisplayContainerPtr _footer;
    std::shared_ptr<LabelButton> _skipButton;
    std::shared_ptr<SelectableButton> _dontShowButton;
    PaperAnimationController* _paper = nullptr;
    std::shared_ptr<IntroHelpView> _helpView;
    rt::TimelinePtr _pagesIn;
    rt::ScopedTimer _timer;
    bool _sequenceStarted = false;
    bool _holdsLock = false;
    std::vector<rt::Connection> _presses;
    rt::Connection _placed;
    rt::Connection _scrolled;
};

}  // namespace frettle
