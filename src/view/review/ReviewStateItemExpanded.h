#pragma once

#include <memory>
#include <string>

#include "src/view/IAppView.h"
#include "src/view/review/ReviewState.h"

namespace frettle {

class ReviewWorryItem;

// The centred worry opened to full size with its actions. The sheet grows for 0.5 s with the
// interface locked; once it is fully grown the action list takes its place (its first row shows
// the same worry), and as soon as it shrinks below that the sheet comes back. Back shrinks it
// and returns to the open page. Towards the add-action screen and the help the action list stays
// as it is, so that coming back finds it again.
class ReviewStateItemExpanded : public ReviewState {
public:
    static inline const std::string NAME = "ReviewStateItemExpanded";
    static inline const std::string NO_ITEM_ERROR = "Cannot enter expanded state without item";
    static inline const std::string ACTIONS_COUNT_PARAM = "ACTIONS_COUNT";

    ReviewStateItemExpanded(ReviewView& context, DispatcherPtr dispatcher)
        : ReviewState(context, std::move(dispatcher), NAME) {}
    // Throws std::logic_error (NO_ITEM_ERROR) when no page is centred.
    void onEnter(IReviewState* oldState) override;
    void onExit(IReviewState* newState) override;
    void onWorryUpdated(const AppEvent& event) override;
    void onGestureZoom(const rt::PinchEvent& event) override;
    void onBack(const rt::Event* event) override;
    void release() override;

    // The machine has moved on from the add-action screen or the help to somewhere else than
    // this state: the action list kept for the return goes, and the sheet comes back.
    void putAwayActionList();

    const std::shared_ptr<ReviewWorryItem>& item() const { return _item; }
    const AppViewPtr& actionListView() const { return _actionListView; }
    bool actionListShowing() const { return _actionListShowing; }

private:
    void follow();
    void showActionList();
    void hideActionList();
    void dropActionList();
    void onExpanded();
    void onContracted();
    void unlock();

    std::shared_ptr<ReviewWorryItem> _item;
    AppViewPtr _actionListView;
    bool _actionListShowing = false;
    bool _holdsLock = false;
    bool _contracting = false;
    // Left for the add-action screen or the help, and expected back.
    bool _awayForReturn = false;
};

}  // namespace frettle
