#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/display/DisplayContainer.h"
#include "runtime/display/TextField.h"
#include "runtime/event/EventDispatcher.h"
#include "src/event/EventData.h"
#include "src/model/Worry.h"
#include "src/model/WorryAction.h"
#include "src/toolkit/ui/button/Button.h"
#include "src/toolkit/ui/textInput/NativeText.h"
#include "src/tracking/FlurryTrackingId.h"
#include "src/tracking/GATrackingId.h"
#include "src/view/AppView.h"
#include "src/view/IAddActionView.h"
#include "src/view/addworry/TextEntry.h"

namespace frettle {

// Writing down a step to take about a worry, over the review: the worry on one line at the
// top, a text area with the prompt, and a footer with Back and OK riding on the soft keyboard.
// OK sends the trimmed action with ADD_ACTION; either way the screen closes itself with
// NAV_CLOSE_VIEW, labelled "OK" or "back".
class AddActionView : public AppView, public IAddActionView {
public:
    std::optional<std::string> flurryTrackingId() const override {
        return FlurryTrackingId::ADD_ACTION;
    }
    std::optional<std::string> gaTrackingId() const override { return GATrackingId::ADD_ACTION; }

    static inline const std::string ASSET = "AddActionAsset";
    static inline const std::string PROMPT = "To solve this problem I can\u2026";
    static constexpr std::uint32_t TEXT_COLOR = 0x0072CE;
    static constexpr unsigned TEXT_LINES = 2;
    // The worry's one line: its first characters, then cut four at a time.
    static constexpr std::size_t MAX_WORRY_CHARS = 200;
    static constexpr int MAX_FIT_PASSES = 500;

    // `data` holds "worry" (a WorryPtr) and "action" (a std::shared_ptr<WorryAction>).
    AddActionView(DispatcherPtr dispatcher, std::shared_ptr<const EventData> data);
    ~AddActionView() override;

    void onViewDisplayed() override;
    void onKeyboardBack() override;
    void release() override;

    WorryPtr worry() const override { return _worry; }
    const std::shared_ptr<WorryAction>& action() const { return _action; }
    // Null until the screen is displayed, and again once released.
    const NativeTextPtr& nativeText() const { return _nativeText; }
    const std::shared_ptr<Button>& backButton() const { return _backButton; }
    const std::shared_ptr<Button>& okButton() const { return _okButton; }
    const rt::DisplayContainerPtr& asset() const { return _asset; }
    const rt::TextFieldPtr& worryText() const { return _worryText; }
    const rt::TextFieldPtr& placeholder() const { return _placeholder; }
    const rt::DisplayContainerPtr& badge() const { return _badge; }
    double maxWorryTextWidth() const { return _maxWorryTextWidth; }
    const TextEntry& entry() const { return *_entry; }

    static inline const std::string OK_NAME = "OK";
    static inline const std::string BACK_NAME = "Back";
    static inline const std::string PRESS_ACTION = "press";

private:
    std::shared_ptr<Button> wrap(const std::string& name, void (AddActionView::*onPress)());
    void addConstraints();
    void setWorry();
    void setAction();
    void createNativeText();
    void onFieldKeyDown(rt::Event& event);
    void onBack();
    void onOk();
    void submit();
    void close(const std::string& label);
    void lockUI(bool locked);
    void makeRecords();

    rt::DisplayContainerPtr _asset;
    rt::DisplayContainerPtr _header, _worryPanel, _actionPanel, _footer, _badge;
    rt::TextFieldPtr _worryText, _placeholder;
    std::shared_ptr<Button> _backButton, _okButton;
    std::vector<rt::Connection> _presses;
    rt::Connection _fieldKeys;
    std::unique_ptr<TextEntry> _entry;
    NativeTextPtr _nativeText;
    WorryPtr _worry;
    std::shared_ptr<WorryAction> _action;
    double _maxWorryTextWidth = 0;
    bool _holdsUILock = false;
    bool _closing = false;
    // Lives as long as the records' callbacks may run.
    std::shared_ptr<int> _recordsAlive = std::make_shared<int>(0);
};

}  // namespace frettle
