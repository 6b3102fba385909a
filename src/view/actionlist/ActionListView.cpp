/*
 * Shows a worry and its actions as a scrolling list inside the review screen's asset. The
 * constructor prepares the hidden artwork and waits; once the asset is put under a parent,
 * onPlaced lays it out, builds the list and starts a drag tracker on the review's background. The
 * tracker's drags move and throw the list, and its taps are matched by position against the
 * add-actions button. WORRY_UPDATED swaps the worry and rebuilds the rows. The review screen is
 * held weakly, so each use of it locks the pointer first.
 */
#include "src/view/actionlist/ActionListView.h"

#include <algorithm>
#include <stdexcept>

#include "runtime/Runtime.h"
#include "runtime/util/Log.h"
#include "src/core/Assets.h"
#include "src/device/Device.h"
#include "src/event/AppEvent.h"
#include "src/layout/Constraint.h"
#include "src/view/actionlist/ActionListActionItem.h"
#include "src/view/actionlist/ActionListWorryItem.h"
#include "src/view/review/ReviewView.h"

namespace frettle {

namespace A = LayoutAttribute;

// Turns the plain reference into a weak one by way of shared_from_this, so the review screen must
// already be held by a shared_ptr when this is called.
AppViewPtr ActionListView::create(DispatcherPtr dispatcher, const WorryPtr& worry,
                                  ReviewView& owner) {
    auto self = std::dynamic_pointer_cast<ReviewView>(owner.shared_from_this());
    return std::make_shared<ActionListView>(std::move(dispatcher), worry, self);
}

ActionListView::ActionListView(DispatcherPtr dispatcher, const WorryPtr& worry,
                               std::weak_ptr<ReviewView> owner)
    : AppView(std::move(dispatcher), assets().create(ASSET)), _owner(std::move(owner)) {
    if (!worry) throw std::invalid_argument("ActionListView needs a worry");
    // The view holds a clone rather than the caller's object; what it shows is replaced in
    // onWorryUpdated, which clones again.
    _worry = worry->clone();
    _asset = std::static_pointer_cast<rt::DisplayContainer>(view());
    _bg = _asset->part("bg");
    _lowerFade = _asset->part("lowerFade");
    _noActionsBg = _asset->part("noActionsBg");
    _noActionsBg->setScale(Device::currentDevice().scaleX());

    // Hidden until the sheet is fully expanded; taps come through the tracker only.
    _asset->setVisible(false);
    _asset->setMouseEnabled(false);
    _asset->setMouseChildren(false);

    _worryUpdated = AppView::dispatcher()->connect(
        AppEvent::WORRY_UPDATED, [this](rt::Event& e) { onWorryUpdated(e.as<AppEvent>()); });
    // An ADDED event with another target, such as a child's, is passed over, as is one that leaves
    // the asset without a parent. Disconnecting before onPlaced makes the set-up run once, so a
    // later move to another parent does not build a second list and tracker.
    _placed = _asset->connect(rt::DisplayEvents::ADDED, [this](rt::Event& e) {
        if (e.target() != _asset.get() || !_asset->parent()) return;
        _placed.disconnect();
        onPlaced(*_asset->parent());
    });
}

ActionListView::~ActionListView() {
    // The qualified call names this class's release, which is the version a destructor would reach
    // anyway. The check skips the work when the owner has already released the view.
    if (!released()) ActionListView::release();
}

// A worry with three actions gives four records. The first names its own row class and carries the
// dispatcher; the others name none and rely on the default class passed to
// ScrollingListView::create.
std::vector<EventData> ActionListView::itemRecords() const {
    std::vector<EventData> records;
    records.reserve(_worry->actions().size() + 1);
    records.push_back(
        EventData{{ScrollingListView::ITEM_CLASS,
                   ScrollingListItemClass::of<ActionListWorryItem>("ActionListWorryItem")},
                  {"dispatcher", dispatcher()},
                  {"worry", _worry}});
    for (const WorryAction& action : _worry->actions())
        records.push_back(EventData{{"action", action}});
    return records;
}

// Runs once the asset has a parent, because the header, the back button and the background it
// needs belong to the review's asset. recordRows calls shared_from_this, so the view must be owned
// by a shared_ptr by the time its asset is placed.
void ActionListView::onPlaced(rt::DisplayContainer& reviewAsset) {
    _reviewAsset = std::static_pointer_cast<rt::DisplayContainer>(reviewAsset.shared_from_this());
    auto screen = rt::Runtime::current().stagePtr();
    auto header = reviewAsset.part("header");
    addConstraint({_asset, A::TOP, header, A::BOTTOM});
    addConstraint({_lowerFade, A::WIDTH, screen, A::WIDTH});
    addConstraint({_lowerFade, A::BOTTOM, _bg, A::BOTTOM});
    // Comes before the list is created: layOut sizes _bg, and the list's rectangle is read from
    // _bg.
    layOut();

    _list = ScrollingListView::create(
        dispatcher(), ScrollingListItemClass::of<ActionListActionItem>("ActionListActionItem"),
        rt::Rect{0, 0, _bg->width(), _bg->height()},
        {.axis = Axis::Y,
         .spacing = 0.0,
         .items = itemRecords(),
         .cacheChildrenAsBitmaps = false,
         .snap = false});
    _list->disableScrollIfItemsFit = true;
    // Inserted at the fade's index, so the fade stays in front of the rows.
    _asset->addChildAt(_list, _asset->getChildIndex(_lowerFade.get()));
    updateNoActionsBg();
    recordRows();

    auto bg = reviewAsset.part<rt::DisplayContainer>("bg");
    _gestureController = GestureController::create(bg, Axis::Y);
    auto& g = *_gestureController;
    // A drag's delta counts from where the drag began, not from the last move. The offset is
    // therefore marked at the start, and each later delta is applied against that mark.
    _dragConnections.push_back(g.connect(GestureControllerEvent::START, [this](rt::Event&) {
        _list->markOffset();
        _list->stopThrow();
    }));
    _dragConnections.push_back(g.connect(GestureControllerEvent::MOVE, [this](rt::Event& e) {
        _list->applyDelta(toListSpace(e.as<GestureControllerEvent>().delta));
    }));
    _dragConnections.push_back(g.connect(GestureControllerEvent::END, [this](rt::Event& e) {
        const auto& drag = e.as<GestureControllerEvent>();
        // The last delta is applied before the throw, so the throw sets off from where the finger
        // left the list.
        _list->applyDelta(toListSpace(drag.delta));
        _list->startThrow(toListSpace(drag.velocity));
    }));
    _dragConnections.push_back(
        g.connect(GestureControllerEvent::TAP, [this](rt::Event&) { onTap(); }));
}

// The space between the review's header and its back button, at the screen's width.
void ActionListView::layOut() {
    auto review = _reviewAsset.lock();
    if (!review) return;
    double headerBottom = Constraint::read(*review->part("header"), A::BOTTOM);
    double backTop = headerBottom;
    // Prefers the owner's live back button and falls back to the part in the review's asset when
    // the owner is gone or has no button.
    if (auto owner = _owner.lock(); owner && owner->backButton())
        backTop = Constraint::read(*owner->backButton(), A::TOP);
    else
        backTop = Constraint::read(*review->part("backButton"), A::TOP);
    double width = Device::currentDevice().stageRect().width;
    // With the header ending at 200 and the button starting at 1000, the list gets a height of
    // 800. If the button sits above the header's bottom, the height is held at 0 instead of going
    // negative.
    _displayRect = rt::Rect{0, headerBottom, width, std::max(0.0, backTop - headerBottom)};
    _bg->setWidth(_displayRect.width);
    _bg->setHeight(_displayRect.height);
    applyConstraints();
}

// Divides by scale alone and leaves out the translation, since it is given deltas and velocities,
// not positions. At a scale of 0.5, a drag of 30 pixels becomes 60 list units. A zero scale is
// read as 1 to avoid dividing by zero.
rt::Point ActionListView::toListSpace(rt::Point screen) const {
    // The finger and the rows move together, however the asset sits in the screen.
    rt::Matrix m = _asset->concatenatedMatrix();
    double sx = m.a != 0 ? m.a : 1;
    double sy = m.d != 0 ? m.d : 1;
    return {screen.x / sx, screen.y / sy};
}

// Shown when the worry has no actions, and placed at the first row's height so that it starts
// under the worry's row. The height depends on the text, so this is called again after each reset
// of the list.
void ActionListView::updateNoActionsBg() {
    _noActionsBg->setVisible(_worry->actions().empty());
    auto first = _list ? _list->getChildItem(0) : nullptr;
    _noActionsBg->setY(first ? first->asVisualItem()->height() : 0);
}

// Ignores an event with no worry, one whose id is unset, and one for a different worry. An update
// that arrives before the view is placed still replaces the worry; onPlaced then builds its rows
// from the new one.
void ActionListView::onWorryUpdated(const AppEvent& event) {
    const EventData* data = event.data();
    auto updated = data ? data->getOr<WorryPtr>("worry", nullptr) : nullptr;
    if (!updated || !updated->id() || updated->id() != _worry->id()) return;
    _worry = updated->clone();
    if (!_list) return;
    _list->reset(itemRecords(), true);
    updateNoActionsBg();
    recordRows();
}

void ActionListView::recordRows() {
    _list->makeAccessible(rt::AccessibleRole::List, _worry->text());
    auto row = std::dynamic_pointer_cast<ActionListWorryItem>(_list->getChildItem(0));
    if (!row) return;
    // The row is read; its button is what Tab stops at.
    row->makeAccessible(rt::AccessibleRole::ListItem, _worry->text()).setFocusable(false);
    auto& button =
        row->addActionsButton()->makeAccessible(rt::AccessibleRole::PushButton, ADD_ACTIONS_NAME);
    // The action holds the view weakly, so a press that comes after the view is gone does nothing,
    // and the record does not keep the view alive.
    std::weak_ptr<ActionListView> self =
        std::dynamic_pointer_cast<ActionListView>(shared_from_this());
    button.addAction(ReviewView::PRESS_ACTION, [self] {
        if (auto view = self.lock()) view->pressAddActions();
    });
}

// The way in for assistive technology, with no position to test. released() is checked before
// _asset is used, because release() clears that pointer.
void ActionListView::pressAddActions() {
    auto owner = _owner.lock();
    // As a tap on the button: only while the list shows.
    if (released() || !owner || !_asset->visible() || !_asset->onStage()) return;
    owner->addAction(_worry);
}

// The asset's children take no mouse input, so the button cannot report a tap itself. The tap is
// compared with the button's bounds here, and a missing or off-stage first row ends the search.
void ActionListView::onTap() {
    auto owner = _owner.lock();
    if (!owner || !_list || _list->length() == 0 || !_asset->visible() || !_asset->onStage())
        return;
    auto row = std::dynamic_pointer_cast<ActionListWorryItem>(_list->getChildItem(0));
    if (!row || !row->onStage()) return;
    // Start plus delta is where the finger ended: a start of (100, 300) and a delta of (2, -3)
    // give (102, 297).
    rt::Point at = _gestureController->dragStart();
    at.x += _gestureController->delta().x;
    at.y += _gestureController->delta().y;
    // Only the part of the button inside the list's window can be tapped.
    rt::Rect window = _list->getBounds(nullptr);
    rt::Rect button = row->addActionsButton()->getBounds(nullptr);
    if (!window.contains(at.x, at.y) || !button.contains(at.x, at.y)) return;
    owner->addAction(_worry);
}

// The first row's button and the list lose their accessibility records while the rows can still be
// reached. The event connections go next, before the tracker, the list and the parts their
// handlers use. A second call returns at once.
void ActionListView::release() {
    if (released()) return;
    if (_list) {
        if (auto row = std::dynamic_pointer_cast<ActionListWorryItem>(_list->getChildItem(0)))
            row->addActionsButton()->clearAccessible();
        _list->clearAccessible();
    }
    _worryUpdated.disconnect();
    _placed.disconnect();
    _dragConnections.clear();
    if (_gestureController) _gestureController->release();
    _gestureController.reset();
    if (_list) _list->release();
    _list.reset();
    _owner.reset();
    _reviewAsset.reset();
    _worry.reset();
    _displayRect = {};
    _bg.reset();
    _lowerFade.reset();
    _noActionsBg.reset();
    _asset.reset();
    AppView::release();
}

}  // namespace frettle
