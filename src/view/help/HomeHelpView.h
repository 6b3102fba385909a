#pragma once

#include <memory>
#include <optional>
#include <string>

#include "runtime/display/DisplayContainer.h"
#include "runtime/tween/Timeline.h"
#include "runtime/util/Connection.h"
#include "src/toolkit/ui/button/SelectableButton.h"
#include "src/view/AppView.h"
#include "src/view/help/HelpPanel.h"

namespace frettle {

class HomeView;

// The home screen's contextual help: a round toggle in the lower right corner grows a panel
// out of its icon that explains the two home buttons over a dimmed screen. While open it lives
// in the app's help layer and announces itself (HELP_OPENING / HELP_CLOSED), so that the back
// key comes to it; closed, its root sits on top of the home screen's asset.
class HomeHelpView : public AppView {
public:
    static inline const std::string ASSET = "HomeHelpAsset";
    // The toggle and the open overlay, to a keyboard and a screen reader.
    static inline const std::string ACCESSIBLE_NAME = "Help";
    static inline const std::string GA_CATEGORY = "Home";
    static inline const std::string GA_LABEL = "Tool Tip";
    static inline const std::string GA_OPEN = "Open";
    static inline const std::string GA_CLOSE = "Close";
    static inline const std::string GA_BACK = "Back";

    static constexpr double CARD_HEIGHT_SHARE = 0.27;
    static constexpr double ADD_CARD_CENTRE = 0.3;
    static constexpr double FRETTLE_CARD_CENTRE = 0.7;
    static constexpr double CARDS_FADE_SECONDS = 0.35;
    static constexpr double CARDS_OUT_SECONDS = 0.2;
    static constexpr double SHRINK_AT = 0.1;

    HomeHelpView(DispatcherPtr dispatcher, HomeView& owner);
    ~HomeHelpView() override;

    void animateIn();
    void close();
    // The back key while this is the open help: closes it.
    void onKeyboardBack() override;
    // Also while open or animating: the help layer is left and HELP_CLOSED sent, so that
    // nothing is left over the screens to swallow taps and back keys.
    void release() override;

    bool showing() const { return _showing; }
    bool animating() const { return _timeline != nullptr; }
    const rt::DisplayContainerPtr& asset() const { return _asset; }
    const std::shared_ptr<SelectableButton>& toggleButton() const { return _toggleButton; }
    const rt::DisplayObjectPtr& background() const { return _bg; }
    const rt::DisplayObjectPtr& addCard() const { return _addButton; }
    const rt::DisplayObjectPtr& worryCard() const { return _worryButton; }
    const HelpPanel& panel() const { return *_panel; }

protected:
    // The shrunken panel follows the screen's size, unless it is on its way.
    void onLayout() override;
    void handleResize(double width, double height) override;

private:
    void addConstraints();
    void place();
    void onToggle();
    void onPanelClick();
    void onOpened();
    void onClosed();
    void detachParts();
    void lockUI();
    void unlockUI();
    void sendGaEvent(const std::string& action);
    void killTimeline();

    rt::DisplayContainerPtr _asset;
    std::shared_ptr<SelectableButton> _toggleButton;
    std::unique_ptr<HelpPanel> _panel;
    rt::DisplayObjectPtr _bg;
    rt::DisplayObjectPtr _addButton;
    rt::DisplayObjectPtr _worryButton;
    rt::TimelinePtr _timeline;
    rt::Connection _togglePress;
    rt::Connection _panelClick;
    rt::Connection _placed;
    HomeView* _owner;
    bool _showing = false;
    // HELP_OPENING sent and HELP_CLOSED not yet.
    bool _announcedOpen = false;
    bool _holdsUILock = false;
};

}  // namespace frettle
