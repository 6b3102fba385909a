#pragma once

#include <memory>
#include <string>

#include "runtime/display/DisplayContainer.h"
#include "runtime/display/TextField.h"
#include "src/model/Worry.h"
#include "src/view/ScrollingListItem.h"

namespace frettle {

// The first row of an action list: the worry as it reads on its expanded sheet, whole, with its
// count and the add-actions button under the text. The row takes no presses; the list finds a
// tap on the button by position. The record holds "worry" (a WorryPtr).
class ActionListWorryItem : public ScrollingListItem {
public:
    static inline const std::string ASSET = "ReviewWorryContentAsset";
    // The add-actions button stands this far below the text, and never above MIN_BUTTON_Y; the
    // badge sits BADGE_BELOW_BUTTON below it (design pixels of the card).
    static constexpr double BUTTON_BELOW_TEXT = 18;
    static constexpr double MIN_BUTTON_Y = 618;
    static constexpr double BADGE_BELOW_BUTTON = 75;

    ~ActionListWorryItem() override;

    void init(DispatcherPtr dispatcher, int index, const EventData& item,
              const rt::Rect& displayRect,
              const std::shared_ptr<ScrollingListView>& owner) override;
    void release() override;

    const WorryPtr& worry() const { return _worry; }
    const rt::DisplayContainerPtr& content() const { return _content; }
    const rt::DisplayObjectPtr& addActionsButton() const { return _addActionsButton; }
    const rt::DisplayContainerPtr& badge() const { return _badge; }
    const rt::TextFieldPtr& textField() const { return _text; }

protected:
    ActionListWorryItem() = default;
    void onStageChanged() override;

private:
    WorryPtr _worry;
    rt::DisplayContainerPtr _content;
    rt::TextFieldPtr _text;
    rt::DisplayContainerPtr _badge;
    rt::DisplayObjectPtr _addActionsButton;
};

}  // namespace frettle
