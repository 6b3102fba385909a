#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "runtime/display/TextField.h"
#include "runtime/geom/Geometry.h"
#include "runtime/tween/Tween.h"
#include "src/model/Worry.h"
#include "src/view/ScrollingListItem.h"

namespace frettle {

// One row of the history: an archived worry on one line, the date it was put away and its
// count. The row's content slides sideways under the finger to show a red delete button on its
// right, and settles either fully open or shut. A long archive makes many rows: each builds
// its content only when the screen first reveals it.
class HistoryListItem : public ScrollingListItem {
public:
    static inline const std::string ASSET = "HistoryListWorryItem";
    static inline const std::string SHADOW_ASSET = "ListShadow";
    static constexpr double ROW_DESIGN_HEIGHT = 120;
    static constexpr double DELETE_BUTTON_WIDTH = 190;
    static constexpr double MAX_OVERSHOOT = 50;
    static constexpr double SETTLE_SECONDS = 0.2;
    static constexpr std::size_t MAX_TEXT_CHARS = 200;
    static constexpr int MAX_FIT_PASSES = 200;

    ~HistoryListItem() override;

    void init(DispatcherPtr dispatcher, int index, const EventData& item,
              const rt::Rect& displayRect,
              const std::shared_ptr<ScrollingListView>& owner) override;
    void release() override;

    const WorryPtr& worry() const { return _worry; }
    // Builds the content, once.
    void reveal();
    bool revealed() const { return static_cast<bool>(_content); }

    // The content follows a sideways drag of `delta` from where it stood at the drag's start,
    // stretching at most MAX_OVERSHOOT pixels past either limit.
    void applyDragOffset(rt::Point delta);
    void onDragStart();
    // Settles open (delete button shown) past half the button's width, else shut. The
    // velocity does not matter.
    void onDragEnd(rt::Point velocity);
    // Whether the finger is on the delete button (false when the row is not on the screen).
    bool mouseIsOverDelete() const;
    void onOpenDetail();
    // Slides shut when it is not.
    void reset();

    // The content's sideways position, in the row's pixels (0 shut, openX() open).
    double contentX() const;
    double openX() const;
    double rightLimit() const;
    bool sliding() const;

    const rt::DisplayContainerPtr& content() const { return _content; }
    const rt::TextFieldPtr& textField() const { return _text; }
    const rt::TextFieldPtr& dateField() const { return _dateText; }
    const rt::DisplayContainerPtr& badge() const { return _badge; }
    const rt::DisplayObjectPtr& deleteButton() const { return _deleteButton; }
    double designedTextWidth() const { return _designedTextWidth; }

    // A worry's count badge, in a row or on a detail page: shown only above 0, its number
    // fitted to the disc.
    static void showCount(rt::DisplayContainer& badge, int count);

    // The stretch past a limit: `excess` pixels of drag move the content this far.
    static double rubberBand(double excess);

protected:
    HistoryListItem() = default;

private:
    void slideTo(double x);
    void stopSlide();
    double contentScale() const;

    WorryPtr _worry;
    bool _last = false;
    rt::DisplayContainerPtr _content;
    rt::TextFieldPtr _text, _dateText;
    rt::DisplayContainerPtr _badge;
    rt::DisplayObjectPtr _deleteButton;
    rt::DisplayObjectPtr _shadow;
    double _designedTextWidth = 0;
    double _dragStartX = 0;
    rt::TweenPtr _slide;
};

}  // namespace frettle
