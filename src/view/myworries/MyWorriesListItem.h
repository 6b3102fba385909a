#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "runtime/display/TextField.h"
#include "runtime/event/EventDispatcher.h"
#include "runtime/tween/Timeline.h"
#include "src/model/Worry.h"
#include "src/view/ScrollingListItem.h"

namespace frettle {

// One row of My Worries: the worry on one line and its count badge. A tap bumps the badge and
// asks for the count to go up; the new count comes back through WORRY_UPDATED. Every tap is
// counted: a bump cut short by the next tap or by the row going sends its count at once.
// A long list makes many rows: each builds its content only when the screen first reveals it.
class MyWorriesListItem : public ScrollingListItem {
public:
    static inline const std::string ASSET = "WorriesListWorryItem";
    static inline const std::string SHADOW_ASSET = "ListShadow";
    static constexpr std::size_t MAX_TEXT_CHARS = 200;
    static constexpr int MAX_FIT_PASSES = 200;
    static constexpr double BADGE_TEXT_PADDING = 8;
    static constexpr double TINT_FADE_SECONDS = 0.5;
    static constexpr double POP_FROM_SCALE = 0.1;
    static constexpr double PEAK_SCALE = 1.2;
    static constexpr double POP_SECONDS = 0.2;
    static constexpr double GROW_SECONDS = 0.1;
    static constexpr double SHRINK_SECONDS = 0.1;

    ~MyWorriesListItem() override;

    void init(DispatcherPtr dispatcher, int index, const EventData& item,
              const rt::Rect& displayRect,
              const std::shared_ptr<ScrollingListView>& owner) override;
    void release() override;

    const std::optional<std::string>& worryId() const { return _worryId; }
    // Builds the content, once.
    void reveal();
    bool revealed() const { return static_cast<bool>(_asset); }
    // The tap's bump (the row revealed first): the text flashes dark, the badge pops (or grows) and
    // settles; the count is asked for when the badge is at its largest.
    void incrementWorryCount();
    // Asks now for the count of a bump still growing.
    void finishPendingCount();
    bool countPending() const { return _countPending; }

    // Null until the row is revealed.
    const rt::DisplayContainerPtr& asset() const { return _asset; }
    const rt::DisplayContainerPtr& badge() const { return _badge; }
    const rt::TextFieldPtr& textField() const { return _text; }
    const rt::TextFieldPtr& countField() const { return _countText; }
    // The width the worry's text is fitted to, in the row's design pixels.
    double designedTextWidth() const { return _designedTextWidth; }

protected:
    MyWorriesListItem() = default;

private:
    void describeWorry(const Worry& worry);
    void showWorry(const Worry& worry);
    void onWorryUpdated(rt::Event& event);
    void sendCount();
    void killTweens();

    rt::DisplayContainerPtr _asset;
    rt::DisplayContainerPtr _badge;
    rt::TextFieldPtr _text, _countText;
    rt::DisplayObjectPtr _shadow;
    double _designedTextWidth = 0;
    std::optional<std::string> _worryId;
    WorryPtr _worry;  // as last shown or updated
    bool _last = false;
    rt::Connection _worryUpdated;
    rt::TweenPtr _tint;
    rt::TimelinePtr _bump;
    bool _countPending = false;
};

}  // namespace frettle
