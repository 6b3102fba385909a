/*
 * Builds one worry's page as a vertical list and keeps it in step with updates. placeIn() has to
 * come before the page joins the stage, because joining runs buildList() once, and that takes the
 * list's size from the backdrop placeIn() has sized. Drags on the backdrop move the list. A
 * WORRY_UPDATED event for the same worry replaces the held copy and refills the list from
 * itemRecords().
 */
#include "src/view/history/HistoryDetailView.h"

#include "runtime/Runtime.h"
#include "runtime/event/InputEvents.h"
#include "src/core/Assets.h"
#include "src/event/AppEvent.h"
#include "src/event/GestureControllerEvent.h"
#include "src/layout/Constraint.h"
#include "src/view/actionlist/ActionListActionItem.h"
#include "src/view/history/HistoryDetailWorryItem.h"

namespace frettle {

namespace A = LayoutAttribute;

HistoryDetailView::HistoryDetailView(DispatcherPtr dispatcher, WorryPtr worry)
    : AppView(std::move(dispatcher), assets().create(ASSET)), _worry(std::move(worry)) {
    _root = std::static_pointer_cast<rt::DisplayContainer>(view());
    _bg = _root->part<rt::DisplayContainer>("bg");
    _lowerFade = _root->part("lowerFade");
    // Only the page's backdrop takes touches.
    _root->setMouseEnabled(false);
    _bg->setMouseEnabled(true);
    _bg->setMouseChildren(false);
    _lowerFade->setMouseEnabled(false);
    // Qualified because the parameter of the same name hides the method and has already been moved
    // from.
    _worryUpdated = AppView::dispatcher()->connect(AppEvent::WORRY_UPDATED,
                                                   [this](rt::Event& e) { onWorryUpdated(e); });
    _placed = _root->connect(rt::DisplayEvents::ADDED_TO_STAGE, [this](rt::Event& e) {
        // Additions further down the tree are not the page's own and must not build the list.
        if (e.target() != _root.get()) return;
        _placed.disconnect();
        buildList();
    });
}

HistoryDetailView::~HistoryDetailView() {
    if (!released()) HistoryDetailView::release();
}

void HistoryDetailView::placeIn(double top, double height) {
    auto screen = rt::Runtime::current().stagePtr();
    _bg->setWidth(rt::Runtime::current().stage().stageWidth());
    _bg->setHeight(height);
    _root->setY(top);
    addConstraint({_lowerFade, A::WIDTH, screen, A::WIDTH});
    // The fade hangs on the backdrop's bottom edge, so the backdrop gets its height first.
    addConstraint({_lowerFade, A::BOTTOM, _bg, A::BOTTOM});
}

std::optional<std::string> HistoryDetailView::worryId() const {
    return _worry ? _worry->id() : std::nullopt;
}

std::vector<EventData> HistoryDetailView::itemRecords() const {
    std::vector<EventData> records;
    if (!_worry) return records;
    records.push_back(
        EventData{{ScrollingListView::ITEM_CLASS,
                   ScrollingListItemClass::of<HistoryDetailWorryItem>("HistoryDetailWorryItem")},
                  {"worry", _worry}});
    // The worry keeps its actions newest first.
    for (const WorryAction& action : _worry->actions())
        records.push_back(
            EventData{{ScrollingListView::ITEM_CLASS,
                       ScrollingListItemClass::of<ActionListActionItem>("ActionListActionItem")},
                      {"action", action}});
    return records;
}

void HistoryDetailView::buildList() {
    // Measured in the root's coordinates, the space the list is added to.
    rt::Rect box = _bg->getBounds(_root.get());
    _list = ScrollingListView::create(
        dispatcher(), ScrollingListItemClass{}, {0, 0, box.width, box.height},
        {.spacing = 0, .items = itemRecords(), .cacheChildrenAsBitmaps = false, .snap = false});
    _list->setMouseEnabled(false);
    _list->setMouseChildren(false);
    // The worry and its actions, read in order.
    _list->makeAccessible(rt::AccessibleRole::List, _worry ? _worry->text() : std::string());
    // Taking the fade's index puts the list directly beneath it, so the fade is drawn over the
    // items.
    _root->addChildAt(_list, _root->getChildIndex(_lowerFade.get()));

    _gestures = GestureController::create(_bg, Axis::Y);
    // The handlers use _list without a test; release() keeps that valid by clearing them before it
    // drops the list.
    _drags.push_back(_gestures->connect(GestureControllerEvent::START, [this](rt::Event&) {
        _list->markOffset();
        _list->stopThrow();
    }));
    _drags.push_back(_gestures->connect(GestureControllerEvent::MOVE, [this](rt::Event& e) {
        _list->applyDelta(e.as<GestureControllerEvent>().delta);
    }));
    _drags.push_back(_gestures->connect(GestureControllerEvent::END, [this](rt::Event& e) {
        const auto& drag = e.as<GestureControllerEvent>();
        _list->applyDelta(drag.delta);
        _list->startThrow(drag.velocity);
    }));
}

void HistoryDetailView::onWorryUpdated(rt::Event& event) {
    const EventData* data = event.as<AppEvent>().data();
    auto worry = data ? data->getOr<WorryPtr>("worry", nullptr) : nullptr;
    if (!worry || !_worry || !worry->equals(*_worry)) return;
    // A clone, so later changes to the event's object do not reach this page unannounced.
    _worry = worry->clone();
    // Before placement there is no list; buildList() will then read the new worry.
    if (_list) _list->reset(itemRecords());
}

void HistoryDetailView::release() {
    if (released()) return;
    _worryUpdated.disconnect();
    _placed.disconnect();
    // Handlers go first, then the controller, then the list they act on.
    _drags.clear();
    if (_gestures) _gestures->release();
    _gestures.reset();
    if (_list) _list->clearAccessible();
    if (_list) _list->release();
    _list.reset();
    _root->removeFromParent();
    _bg.reset();
    _lowerFade.reset();
    _root.reset();
    _worry.reset();
    AppView::release();
}

}  // namespace frettle
