/*
 * Shows one worry as a sheet of paper in the review's scrolling list. init() takes the worry and
 * makes the page's accessible record, but the drawn paper waits for prepare(), which runs when the
 * page comes within one page of the centre or when it is called directly. From then on the list's
 * scroll position opens and closes the sheet, unless it is scrunched. The button and the record's
 * actions go back to the ReviewView through a weak pointer, so they do nothing once that view is
 * gone.
 */
#include "src/view/review/ReviewWorryItem.h"

#include <cmath>

#include "runtime/event/InputEvents.h"
#include "runtime/util/Log.h"
#include "src/PaperFoldAnimationAsset.h"
#include "src/core/Assets.h"
#include "src/device/Device.h"
#include "src/toolkit/util/TextFitUtil.h"
#include "src/view/CountBadge.h"
#include "src/view/ScrollingListView.h"
#include "src/view/review/ReviewView.h"

namespace frettle {

ReviewWorryItem::ReviewWorryItem() {
    // The add-actions button inside still takes presses.
    setMouseEnabled(false);
}

ReviewWorryItem::~ReviewWorryItem() = default;

void ReviewWorryItem::init(DispatcherPtr dispatcher, int index, const EventData& item,
                           const rt::Rect& displayRect,
                           const std::shared_ptr<ScrollingListView>& owner) {
    ScrollingListItem::init(std::move(dispatcher), index, item, displayRect, owner);
    // Pages have a fixed spacing; a measuring probe needs nothing built.
    if (index < 0) return;
    _worry = item.getOr<WorryPtr>("worry", nullptr);
    if (!_worry) throw std::invalid_argument("ReviewWorryItem needs a worry in its item data");
    _reviewView = item.getOr<std::weak_ptr<ReviewView>>("reviewView", {});

    // Stands in for the paper's state until prepare() builds the paper, so isScrunched() answers
    // correctly for a page not yet made.
    _madeScrunched = item.getOr<bool>("scrunched", false);
    makeRecord();
    _scrollConnection = owner->scrollSignal.connect(this, &ReviewWorryItem::onScroll);
    // The list tells its pages only of changes; start from where it stands.
    onScroll(owner->scroll());
}

void ReviewWorryItem::prepare() {
    // Repeat calls are harmless, and a measuring probe or a released page, having no worry, builds
    // nothing.
    if (_paper || !_worry) return;
    _content = assets().create(CONTENT_ASSET);
    _content->setName(CONTENT);
    _text = _content->part<rt::TextField>("text");
    _text->setMouseEnabled(false);
    _badge = _content->part<rt::DisplayContainer>("count");
    _badge->setMouseEnabled(false);
    _badge->setMouseChildren(false);
    auto badgeText = _badge->part<rt::TextField>("text");
    badgeText->setAutoSize(rt::AutoSize::Center);
    badgeText->setText(std::to_string(_worry->worryCount()));
    _badge->setVisible(_worry->worryCount() > 0);
    fitBadge();
    _content->setMouseEnabled(false);

    _addActionsButton = Button::create(_content->part<rt::Clip>("addActionsButton"));
    _addActionsPress = _addActionsButton->connect(rt::PointerEvents::DOWN, [this](rt::Event&) {
        if (auto view = _reviewView.lock(); view && _worry) view->addAction(_worry);
    });
    _addActionsButton->setVisible(false);

    const double width = _displayRect.width;
    _paper = std::make_shared<PaperAnimationController>(nullptr,
                                                        PaperFoldAnimationAsset::create(assets()));
    _paper->setIcon(PaperAnimationController::ICON_OFF);
    // Only the closed and open poses get PAPER_SCALE; the expanded pose keeps its own scale and
    // shares just the centre set below.
    _paper->closedPosition.animScale = PAPER_SCALE;
    _paper->openPosition.animScale = PAPER_SCALE;
    for (AnimPosition* pose :
         {&_paper->closedPosition, &_paper->openPosition, &_paper->expandedPosition}) {
        pose->x = width / 2;
        pose->y = width / 2;
    }
    _paper->setScale(width / Device::DESIGN_WIDTH);
    // shared_from_this() needs the page to be owned by a shared_ptr already, so this cannot move
    // into the constructor.
    _paper->attach(std::static_pointer_cast<rt::DisplayContainer>(shared_from_this()), 0,
                   PaperAnimationController::STATE_CLOSED);
    _paper->addContent(_content);
    // The sheet, the ball and the card are drawn; the page's own record speaks for them.
    _paper->asset()->setAccessibilityHidden(true);
    // The badge keeps its size on the screen from the start, not only once the page expands.
    onExpandUpdate();

    if (_madeScrunched) {
        _paper->saveUnscrunchRestoreFrame();
        _paper->setScrunchedness(1);
    }
    fitText();
    // Scroll changes that came before the paper existed had nothing to open, so the current
    // position is applied now. When onScroll() itself called prepare(), this nested call finds
    // _paper set and does not build again.
    if (auto list = owner(); list && !isScrunched()) onScroll(list->scroll());
}

void ReviewWorryItem::makeRecord() {
    auto& record = makeAccessible(rt::AccessibleRole::PageTab, _worry->text());
    record.setChecked(false);
    // By index: the page stays where it is until the list is rebuilt, which makes new pages.
    std::weak_ptr<ReviewView> weak = _reviewView;
    // The actions capture the index and the weak view rather than the page, so they never reach
    // into a released page.
    int at = index;
    record.addAction(ReviewView::OPEN_ACTION, [weak, at] {
        if (auto view = weak.lock()) view->openPage(at);
    });
    record.addAction(ReviewView::ADD_ACTION_ACTION, [weak, at] {
        if (auto view = weak.lock()) view->addActionToPage(at);
    });
    record.addAction(ReviewView::LET_GO_ACTION, [weak, at] {
        if (auto view = weak.lock()) view->letGoPage(at);
    });
}

void ReviewWorryItem::setCentred(bool centred) {
    if (auto* record = accessible()) record->setChecked(centred);
}

bool ReviewWorryItem::isScrunched() const {
    // Only a full ball counts: a page at 0.9 is not scrunched here, though onScroll() already
    // leaves it alone.
    return _paper ? _paper->scrunchedness() == 1 : _madeScrunched;
}

void ReviewWorryItem::fitText() {
    _text->setText(
        TextFitUtil::fitLines(_worry->text(), *_text, MAX_TEXT_CHARACTERS, MAX_FIT_PASSES));
}

void ReviewWorryItem::fitBadge() { CountBadge::fit(*_badge, BADGE_MARGIN); }

// Openedness falls from 1 at the centre to 0 half a page away. With the list at 2.25, page 2 has d
// = 0.25 and is half open, while page 3 has d = -0.75 and is closed but already prepared.
void ReviewWorryItem::onScroll(double) {
    auto list = owner();
    if (!list) return;
    double d = list->scrollIndexFloat() - index;
    // A page about to show is made now if the screen has not asked for it yet.
    if (!_paper && std::abs(d) < 1) prepare();
    if (!_paper || _paper->scrunchedness() > 0) return;
    _paper->setOpenedness(d > -0.5 && d < 0.5 ? 1 - std::abs(d) / 0.5 : 0);
}

void ReviewWorryItem::onExpandUpdate() {
    if (!_paper) return;
    double e = _paper->expandedness();
    _addActionsButton->setAlpha(e);
    _addActionsButton->setVisible(e > 0);
    _addActionsButton->setEnabled(e > 0);
    double paperScale = _paper->anim()->scaleX();
    // Cancels the paper's scaling: at a paper scale of 0.5 the badge is drawn at 2. The check
    // avoids dividing by zero.
    if (paperScale > 0) _badge->setScale(1 / paperScale);
}

std::string ReviewWorryItem::toString() const {
    return "[ ReviewWorryItem at " + std::to_string(index) + " ]";
}

// The record and connections go first, so nothing can call in while the parts are dropped. A page
// never prepared has no button or paper, hence the checks.
void ReviewWorryItem::release() {
    clearAccessible();
    _scrollConnection.disconnect();
    _addActionsPress.disconnect();
    if (_addActionsButton) _addActionsButton->destroy();
    _addActionsButton.reset();
    if (_paper) _paper->release();
    _paper.reset();
    _worry.reset();
    _reviewView.reset();
    _text.reset();
    _badge.reset();
    _content.reset();
    ScrollingListItem::release();
}

}  // namespace frettle
