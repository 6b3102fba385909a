#pragma once

#include <memory>
#include <string>

#include "runtime/display/DisplayContainer.h"
#include "runtime/display/TextField.h"
#include "runtime/util/Connection.h"
#include "src/controller/PaperAnimationController.h"
#include "src/model/Worry.h"
#include "src/toolkit/ui/button/Button.h"
#include "src/view/ScrollingListItem.h"

namespace frettle {

class ReviewView;

// One page of the review: the worry written on a sheet of its own, open while the page is
// centred and folding shut as it moves half a page away. The record holds "worry" (a WorryPtr),
// "reviewView" (a std::weak_ptr<ReviewView>, the owning screen) and, for a page rebuilt after a
// removal, "scrunched" (true: it shows as a ball at once).
//
// A page is cheap until it is first about to show: only then does it make its sheet and card and
// lay its worry out (a few text layouts), see prepare(). The screen prepares the pages next to
// the centred one ahead of time, while the list rests.
class ReviewWorryItem : public ScrollingListItem {
public:
    static inline const std::string CONTENT_ASSET = "ReviewWorryContentAsset";
    static inline const std::string CONTENT = "content";
    static constexpr double PAPER_SCALE = 0.45;
    static constexpr std::size_t MAX_TEXT_CHARACTERS = 500;
    static constexpr int MAX_FIT_PASSES = 500;
    // Room kept beside the badge's number inside its disc, design pixels.
    static constexpr double BADGE_MARGIN = 8;

    ~ReviewWorryItem() override;

    void init(DispatcherPtr dispatcher, int index, const EventData& item,
              const rt::Rect& displayRect,
              const std::shared_ptr<ScrollingListView>& owner) override;
    void release() override;

    const WorryPtr& worry() const { return _worry; }
    // Null until the page is prepared.
    const rt::DisplayContainerPtr& content() const { return _content; }
    const std::shared_ptr<Button>& addActionsButton() const { return _addActionsButton; }
    // The page's own sheet; null until the page is prepared, and after release.
    PaperAnimationController* paperController() const { return _paper.get(); }
    // Shows as a ball: the sheet's scrunchedness is 1 (or, before it has a sheet, the page was
    // made as a ball).
    bool isScrunched() const;

    // Makes the sheet and the card and puts the worry's text, fitted to the page, on it; once.
    void prepare();
    bool prepared() const { return _paper != nullptr; }

    // The page's record shows it selected while it is the centred one.
    void setCentred(bool centred);

    // On every frame of an expand, contract or pinch: the add-actions button shows as the
    // sheet expands, and the badge keeps its size on the screen.
    void onExpandUpdate();

    std::string toString() const;

protected:
    ReviewWorryItem();

private:
    void onScroll(double scroll);
    void makeRecord();
    void fitBadge();
    void fitText();

    WorryPtr _worry;
    std::weak_ptr<ReviewView> _reviewView;
    rt::DisplayContainerPtr _content;
    std::shared_ptr<rt::TextField> _text;
    rt::DisplayContainerPtr _badge;
    std::shared_ptr<Button> _addActionsButton;
    rt::Connection _addActionsPress;
    std::shared_ptr<PaperAnimationController> _paper;
    rt::Connection _scrollConnection;
    bool _madeScrunched = false;
};

}  // namespace frettle
