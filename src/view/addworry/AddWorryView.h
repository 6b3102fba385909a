#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "runtime/display/DisplayContainer.h"
#include "runtime/event/EventDispatcher.h"
#include "runtime/tween/Timeline.h"
#include "src/event/EventData.h"
#include "src/model/Worry.h"
#include "src/toolkit/ui/button/Button.h"
#include "src/toolkit/ui/textInput/NativeText.h"
#include "src/view/AppView.h"
#include "src/view/addworry/TextEntry.h"

namespace frettle {

class PaperAnimationController;

// Writing a worry down. The home screen has unfolded the shared paper sheet to full size; this
// screen replaces it with a white page showing a grey prompt, puts a native text field over
// the prompt and keeps a footer with Back and OK on top of the soft keyboard. OK sends the
// trimmed worry with ADD_WORRY, folds the sheet into a small square with a tick and slides up
// a confirmation panel that leads home. Back drops the worry.
class AddWorryView : public AppView {
public:
    static inline const std::string PROMPT = "I'm worried about\u2026";
    static constexpr std::uint32_t PROMPT_COLOR = 0x6B6E71;
    static constexpr std::uint32_t TEXT_COLOR = 0x0072CE;
    static constexpr unsigned TEXT_LINES = 2;
    // Where the folded sheet and the confirmation panel's top edge end up, × screen height.
    static constexpr double COMPLETE_Y = 0.27;

    AddWorryView(DispatcherPtr dispatcher, std::shared_ptr<const EventData> data);
    ~AddWorryView() override;

    void onViewDisplayed() override;
    void onKeyboardBack() override;
    std::shared_ptr<IViewTransitionController> getViewTransitionController() override;
    void release() override;

    // The input, or the confirmation once the worry is added.
    std::optional<std::string> flurryTrackingId() const override;
    std::optional<std::string> gaTrackingId() const override;
    bool addWorryCompleteShowing() const;

    const WorryPtr& worry() const { return _worry; }
    // Null until the screen is displayed, and again once released.
    const NativeTextPtr& nativeText() const { return _nativeText; }
    const std::shared_ptr<Button>& backButton() const { return _backButton; }
    const std::shared_ptr<Button>& okButton() const { return _okButton; }
    const std::shared_ptr<Button>& completeButton() const { return _completeButton; }
    // The worry card showing the prompt (grey), later the finished worry.
    const rt::DisplayContainerPtr& placeholder() const { return _placeholder; }
    const rt::DisplayContainerPtr& root() const { return _root; }

    bool viewActive() const { return _entry && _entry->active(); }
    bool editing() const { return _entry && _entry->editing(); }
    bool focusTimerRunning() const { return _entry && _entry->focusTimerRunning(); }
    int softKeyboardStableCount() const { return _entry ? _entry->softKeyboardStableCount() : 0; }
    bool textViewportValid() const { return _entry && _entry->textViewportValid(); }
    int selectionActive() const { return _entry ? _entry->selectionActive() : 0; }
    double lastKeyboardY() const { return _entry ? _entry->lastKeyboardY() : std::nan(""); }

private:
    std::shared_ptr<Button> wrap(const rt::DisplayContainerPtr& parent, const std::string& name,
                                 void (AddWorryView::*onPress)());
    void addConstraints();
    void setUpAccessibility();
    void setWorry(const WorryPtr& worry);
    void onPlaced();
    void createNativeText();
    void onBack();
    void onOk();
    void submit();
    void playComplete();
    void onComplete();
    void goHome();
    void lockUI(bool locked);
    PaperAnimationController* paper() const;
    double screenWidth() const;
    double screenHeight() const;

    rt::DisplayContainerPtr _root;
    rt::DisplayContainerPtr _header;
    rt::DisplayObjectPtr _title;
    rt::DisplayObjectPtr _bg;
    rt::DisplayContainerPtr _worryText;
    rt::DisplayContainerPtr _footer;
    rt::DisplayContainerPtr _placeholder;
    rt::TextFieldPtr _placeholderText;
    WorryPtr _worry;
    NativeTextPtr _nativeText;
    std::shared_ptr<Button> _backButton, _okButton, _completeButton;
    std::unique_ptr<TextEntry> _entry;
    std::vector<rt::Connection> _presses;
    rt::Connection _placed;
    rt::TimelinePtr _introTimeline;
    rt::TimelinePtr _completeTimeline;

    bool _holdsUILock = false;
    bool _submitted = false;
};

}  // namespace frettle
