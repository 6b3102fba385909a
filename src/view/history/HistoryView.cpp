/*
 * Runs the archive screen: a list of worries that can be opened, swiped and deleted, an undo
 * strip, and a panel for an empty archive. The constructor stores the worries and sets the
 * constraints; the list, gestures and accessible records wait until the root reaches the stage,
 * when sizes are known. Deleting and restoring only send an event; the rows change when a list
 * update arrives and goes through showWorries(). Touch, keyboard and accessibility actions share
 * openRow(), deleteRow(), onUndo() and back(), which do nothing while the interface is locked.
 */
#include "src/view/history/HistoryView.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>

#include "runtime/Runtime.h"
#include "runtime/a11y/KeyboardFocus.h"
#include "runtime/display/TextField.h"
#include "runtime/event/InputEvents.h"
#include "runtime/util/Log.h"
#include "src/core/Assets.h"
#include "src/core/Registries.h"
#include "src/device/Device.h"
#include "src/event/AppEvent.h"
#include "src/event/GestureControllerEvent.h"
#include "src/event/SoundEvent.h"
#include "src/event/TrackingEvent.h"
#include "src/layout/Constraint.h"
#include "src/view/history/HistoryDetailView.h"
#include "src/view/history/HistoryListItem.h"

namespace frettle {

namespace A = LayoutAttribute;
namespace Op = LayoutOp;
namespace Scale = LayoutAppScaleMode;

namespace {
const WorryList::Worries& requireHistoryWorries(const std::shared_ptr<const EventData>& data) {
    // Missing data, a missing entry and an entry of another type end in the same invalid_argument.
    // The result refers into `data`, so it is good only while that lives.
    if (!data || !data->has("worries")) throw std::invalid_argument(HistoryView::DATA_ERROR);
    try {
        return data->get<WorryList::Worries>("worries");
    } catch (const EventDataError&) {
        throw std::invalid_argument(HistoryView::DATA_ERROR);
    }
}

void ignoreTouches(const rt::DisplayObjectPtr& item) {
    item->setMouseEnabled(false);
    if (auto c = std::dynamic_pointer_cast<rt::DisplayContainer>(item)) c->setMouseChildren(false);
}
}  // namespace

HistoryView::HistoryView(DispatcherPtr dispatcher, std::shared_ptr<const EventData> data)
    : AppView(std::move(dispatcher), assets().create(ASSET)) {
    _root = std::static_pointer_cast<rt::DisplayContainer>(view());
    // A throw here leaves the constructor before it has connected anything; the destructor, and so
    // release(), would not run to undo it.
    const WorryList::Worries& worries = requireHistoryWorries(data);
    _bg = _root->part<rt::DisplayContainer>("bg");
    _header = _root->part("header");
    _noHistory = _root->part<rt::DisplayContainer>("noHistory");
    _undoStrip = _root->part<rt::DisplayContainer>("undoStrip");
    ignoreTouches(_header);
    ignoreTouches(_root->part("shadow"));

    _backButton = Button::create(_root->part<rt::Clip>("backButton"));
    _presses.push_back(
        _backButton->connect(rt::PointerEvents::DOWN, [this](rt::Event&) { back(); }));
    _undoButton = Button::create(_undoStrip->part<rt::Clip>("undoButton"));
    _presses.push_back(
        _undoButton->connect(rt::PointerEvents::DOWN, [this](rt::Event&) { onUndo(); }));
    _undoStrip->setVisible(false);
    _noHistory->setVisible(false);
    ignoreTouches(_noHistory);

    addConstraints();
    // There is no list yet, so this stores a copy of the worries and picks between the back button
    // and the empty panel.
    showWorries(worries);
    // The constructor's own `dispatcher` has been moved into the base, so the base's accessor is
    // named in full.
    _listUpdated = AppView::dispatcher()->connect(AppEvent::WORRY_LIST_UPDATED,
                                                  [this](rt::Event& e) { onWorryListUpdated(e); });
    // After the base has applied the constraints (it listens first).
    _placed = _root->connect(rt::DisplayEvents::ADDED_TO_STAGE, [this](rt::Event& e) {
        if (e.target() != _root.get()) return;
        _placed.disconnect();
        buildList();
    });
}

// A derived class's override is out of reach in a destructor, so this class's own release() is
// named; released() keeps it from running twice.
HistoryView::~HistoryView() {
    if (!released()) HistoryView::release();
}

// The screen is tied from both ends: the header's bottom sets the top of the empty panel, the back
// button stands on the screen's bottom and the undo strip on the button. Inside the panel the text
// stands on the OK button, which stands a margin above the bottom of the panel's backdrop.
void HistoryView::addConstraints() {
    auto screen = rt::Runtime::current().stagePtr();
    auto back = std::static_pointer_cast<rt::DisplayObject>(_backButton);
    auto shadow = _root->part("shadow");
    auto panelBg = _noHistory->part("bg");
    auto ok = _noHistory->part("okButton");
    auto text = _noHistory->part("text");
    addConstraint({_bg, A::WIDTH, screen, A::WIDTH, Op::PLUS, 0, Scale::NONE, false});
    addConstraint({_bg, A::HEIGHT, screen, A::HEIGHT, Op::PLUS, 0, Scale::NONE, false});
    addConstraint({_header, A::WIDTH, screen, A::WIDTH});
    addConstraint({back, A::WIDTH, screen, A::WIDTH});
    addConstraint({back, A::BOTTOM, screen, A::BOTTOM});
    addConstraint({shadow, A::WIDTH, screen, A::WIDTH});
    addConstraint({shadow, A::TOP, _header, A::TOP});
    addConstraint({_noHistory, A::TOP, _header, A::BOTTOM});
    addConstraint({panelBg, A::WIDTH, screen, A::WIDTH, Op::PLUS, 0, Scale::NONE, false});
    addConstraint({panelBg, A::HEIGHT, screen, A::HEIGHT, Op::MINUS, NO_HISTORY_BG_MARGIN,
                   Scale::SCALE_X, false});
    addConstraint({ok, A::WIDTH, screen, A::WIDTH});
    addConstraint(
        {ok, A::BOTTOM, panelBg, A::BOTTOM, Op::MINUS, NO_HISTORY_OK_MARGIN, Scale::SCALE_Y});
    addConstraint({text, A::WIDTH, screen, A::WIDTH});
    addConstraint({text, A::BOTTOM, ok, A::TOP});
    addConstraint({_undoStrip, A::WIDTH, screen, A::WIDTH});
    addConstraint({_undoStrip, A::BOTTOM, back, A::TOP});
    addCacheAsBitmapItems({_header, _noHistory});
}

std::vector<EventData> HistoryView::itemRecords() const {
    std::vector<EventData> records;
    records.reserve(_worries.size());
    for (const auto& worry : _worries) records.push_back(EventData{{"worry", worry}});
    return records;
}

void HistoryView::showWorries(WorryList::Worries worries) {
    _worries = std::move(worries);
    if (_list) {
        // The rows go: none of them is dragged or open any more.
        _lockedDragItem.reset();
        _lastListItemDragged.reset();
        _list->reset(itemRecords());
        revealRows();
        recordRows();
    }
    // The empty panel takes over from the back button: a tap on it goes through onDragTap() to
    // back().
    bool empty = _worries.empty();
    _noHistory->setVisible(empty);
    _backButton->setVisible(!empty);
}

void HistoryView::onWorryListUpdated(rt::Event& event) {
    const auto& e = event.as<AppEvent>();
    const IAppComponent* sender = e.appComponent();
    // Other lists may announce themselves with the same event, so the sender's name decides; an
    // update of the wrong type leaves the current rows as they are.
    if (!sender || sender->name() != ModelList::ARCHIVED_WORRIES) return;
    const EventData* data = e.data();
    if (!data || !data->has("worries")) return;
    try {
        showWorries(data->get<WorryList::SnapshotPtr>("worries")->worries());
    } catch (const EventDataError&) {
        rt::log::debug("HistoryView ignored a worry list update without a worry list");
    }
}

// Needs the constraints applied, as the sizes come from the backdrop, header and back button, and
// a shared_ptr owning the view, as makeRecords() calls shared_from_this().
void HistoryView::buildList() {
    double width = _bg->width();
    double headerHeight = _header->height();
    double height = _bg->height() - headerHeight - _backButton->height();
    // Rows keep the design's proportions: at half the design width a row is 60 high.
    double rowHeight = HistoryListItem::ROW_DESIGN_HEIGHT * width / Device::DESIGN_WIDTH;
    _list = ScrollingListView::create(
        dispatcher(), ScrollingListItemClass::of<HistoryListItem>("HistoryListItem"),
        {0, 0, width, std::max(0.0, height)},
        {.spacing = rowHeight,
         .items = itemRecords(),
         .cacheChildrenAsBitmaps = false,
         .snap = true});
    _list->disableScrollIfItemsFit = true;
    // Touches pass through the list to the backdrop, where the gesture controller listens; rows
    // are then found by the pointer's position.
    ignoreTouches(_list);
    _list->setPosition(0, headerHeight);
    // Directly above the backdrop, so parts that stood in front of the backdrop stand in front of
    // the list too.
    _root->addChildAt(_list, _root->getChildIndex(_bg.get()) + 1);
    revealRows();
    _scrolled = _list->scrollSignal.connect([this](double) { revealRows(); });
    makeRecords();
    _focusFollow = rt::Runtime::current().keyboardFocus().connectFocusChanged(
        [this](rt::DisplayObject* focused) { onFocusChanged(focused); });

    _gestures = GestureController::create(_bg);
    auto drag = [](rt::Event& e) -> const GestureControllerEvent& {
        return e.as<GestureControllerEvent>();
    };
    _drags.push_back(
        _gestures->connect(GestureControllerEvent::START, [this](rt::Event&) { onDragStart(); }));
    _drags.push_back(_gestures->connect(GestureControllerEvent::MOVE, [this, drag](rt::Event& e) {
        onDragMove(drag(e).delta, drag(e).velocity);
    }));
    _drags.push_back(_gestures->connect(GestureControllerEvent::END, [this, drag](rt::Event& e) {
        onDragEnd(drag(e).delta, drag(e).velocity);
    }));
    _drags.push_back(
        _gestures->connect(GestureControllerEvent::TAP, [this](rt::Event&) { onDragTap(); }));
}

void HistoryView::revealRows() {
    _list->showRowsNearWindow([this](int index) {
        if (auto r = row(index)) r->reveal();
    });
}

std::shared_ptr<HistoryListItem> HistoryView::row(int index) const {
    return _list ? std::dynamic_pointer_cast<HistoryListItem>(_list->getChildItem(index)) : nullptr;
}

bool HistoryView::noHistoryShowing() const { return _noHistory && _noHistory->visible(); }
bool HistoryView::undoShowing() const { return _undoStrip && _undoStrip->visible(); }

void HistoryView::onDragStart() {
    _lockedDragDirection = DragDirection::NONE;
    _lockedDragItem.reset();
    _list->markOffset();
    _list->stopThrow();
}

void HistoryView::onDragMove(const rt::Point& delta, const rt::Point& velocity) {
    if (_lockedDragDirection == DragDirection::NONE) {
        // The first move's velocity fixes the direction until the next drag starts: (3, -2) slides
        // sideways, while (2, -3) and an even (2, 2) scroll.
        _lockedDragDirection =
            std::abs(velocity.x) > std::abs(velocity.y) ? DragDirection::X : DragDirection::Y;
        if (_lockedDragDirection == DragDirection::X) {
            _lockedDragItem =
                std::dynamic_pointer_cast<HistoryListItem>(_list->getItemUnderMouse());
            if (_lockedDragItem) _lockedDragItem->onDragStart();
            // Starting a sideways drag elsewhere, even off any row, shuts the row dragged last; a
            // vertical drag leaves it as it is.
            if (_lastListItemDragged && _lastListItemDragged != _lockedDragItem) {
                _lastListItemDragged->reset();
                _lastListItemDragged.reset();
            }
        }
    }
    applyDrag(delta);
}

void HistoryView::applyDrag(const rt::Point& delta) {
    if (_lockedDragDirection == DragDirection::Y)
        _list->applyDelta(delta);
    else if (_lockedDragDirection == DragDirection::X && _lockedDragItem)
        _lockedDragItem->applyDragOffset(delta);
}

void HistoryView::onDragEnd(const rt::Point& delta, const rt::Point& velocity) {
    // The last displacement lands before the row settles from it.
    applyDrag(delta);
    if (_lockedDragItem) {
        _lockedDragItem->onDragEnd(velocity);
        _lastListItemDragged = _lockedDragItem;
    }
    bool sideways = _lockedDragDirection == DragDirection::X;
    _list->startThrow(sideways ? rt::Point{0, velocity.y} : velocity);
}

void HistoryView::onDragTap() {
    if (!uiEnabled()) {
        rt::log::debug("HistoryView ignored onDragTap because uiEnabled false");
        return;
    }
    auto row = std::dynamic_pointer_cast<HistoryListItem>(_list->getItemUnderMouse());
    if (row && row->mouseIsOverDelete()) {
        deleteRow(row);
    } else if (row) {
        openRow(row);
    } else if (noHistoryShowing()) {
        dispatcher()->dispatchEvent(SoundEvent::play(SoundEvent::BUTTON_TAP));
        back();
    } else {
        dispatcher()->dispatchEvent(SoundEvent::play(SoundEvent::BUTTON_TAP));
    }
}

void HistoryView::openRow(const std::shared_ptr<HistoryListItem>& row) {
    // Also called from accessibility actions, whose row pointer may have expired and whose view
    // may be released, so each is checked again here.
    if (released() || !row || !uiEnabled()) return;
    dispatcher()->dispatchEvent(SoundEvent::play(SoundEvent::BUTTON_TAP));
    row->onOpenDetail();
    if (row->worry()) openDetail(row->worry());
}

void HistoryView::deleteRow(const std::shared_ptr<HistoryListItem>& row) {
    if (released() || !row || !uiEnabled()) return;
    dispatcher()->dispatchEvent(SoundEvent::play(SoundEvent::BUTTON_TAP));
    deleteWorry(row->worry());
}

// Delete on the row the keyboard's ring is on deletes it, as its delete button does.
void HistoryView::onKeyDown(rt::Event& event) {
    const auto& key = event.as<rt::KeyEvent>();
    // Left alone are keys the focus has used, keys pressed with Ctrl or Alt, and any key while a
    // detail page covers the list.
    if (released() || !_list || key.takenByFocus || event.isDefaultPrevented() ||
        key.keyCode != rt::Keys::DELETE || key.ctrl || key.alt || _detailView)
        return;
    rt::DisplayObject* focused = rt::Runtime::current().keyboardFocus().focused();
    if (!focused) return;
    for (int i = 0; i < _list->length(); ++i)
        if (auto r = row(i); r && r.get() == focused) {
            event.preventDefault();
            deleteRow(r);
            // The ring stays in the list: on the row that takes its place, or the new last one.
            if (released() || !_list || _list->length() == 0) return;
            // Once the list has shrunk from 3 rows to 2, a delete at index 2 focuses min(2, 1) =
            // row 1; one at index 0 focuses the new row 0.
            if (auto next = row(std::min(i, _list->length() - 1)))
                rt::Runtime::current().keyboardFocus().focus(next.get());
            return;
        }
}

void HistoryView::onFocusChanged(rt::DisplayObject* focused) {
    if (released() || !_list || !focused) return;
    for (int i = 0; i < _list->length(); ++i)
        if (auto r = row(i); r && r.get() == focused) {
            scrollToShow(i);
            return;
        }
}

// Works with `top`, the distance scrolled down, which is the negative of the list's scroll value.
// With 20 rows 60 high, a window of 300 and top at 0, focusing row 5 needs 7 * 60 = 420 in view,
// so top becomes 420 - 300 = 120.
void HistoryView::scrollToShow(int index) {
    const double spacing = _list->spacing();
    const double window = _list->scrollWindow().height;
    const int count = _list->length();
    if (spacing <= 0 || window <= 0) return;
    double top = -_list->scroll();
    // Holds the present position, so that the list is left alone when nothing has to move.
    const double wanted = top;
    // The row after it too, so that the next Tab finds it; the one before it for Shift+Tab.
    const double below = std::min(count, index + 2) * spacing;
    const double above = std::max(0, index - 1) * spacing;
    if (below > top + window) top = below - window;
    // Tested last, so in a window too low for three rows the row before wins over the row after.
    if (above < top) top = above;
    top = std::clamp(top, 0.0, std::max(0.0, count * spacing - window));
    if (top != wanted) _list->setScroll(-top);
}

void HistoryView::makeRecords() {
    _root->makeAccessible(rt::AccessibleRole::Frame, TITLE);
    _header->setAccessibilityHidden(true);
    _list->makeAccessible(rt::AccessibleRole::List, TITLE);
    // The view owns the controls that hold these actions, so a strong pointer in them would keep
    // it alive; a weak one also lets a late action find the view gone.
    std::weak_ptr<HistoryView> self = std::dynamic_pointer_cast<HistoryView>(shared_from_this());
    auto press = [](const std::shared_ptr<Button>& button, const std::string& name,
                    std::function<void()> run) {
        button->makeAccessible(rt::AccessibleRole::PushButton, name)
            .addAction(PRESS_ACTION, std::move(run));
    };
    press(_backButton, "Back", [self] {
        if (auto view = self.lock(); view && !view->released()) view->back();
    });
    press(_undoButton, "Undo", [self] {
        if (auto view = self.lock(); view && !view->released()) view->onUndo();
    });
    auto strip = _undoStrip->part<rt::TextField>("text");
    _undoStrip->part("text")->makeAccessible(rt::AccessibleRole::Label, strip->text());
    auto panelText = _noHistory->part<rt::DisplayContainer>("text");
    panelText
        ->makeAccessible(rt::AccessibleRole::Label, panelText->part<rt::TextField>("title")->text())
        .setDescription(panelText->part<rt::TextField>("body")->text());
    // Drawn only, like the rest of the panel: any tap on it leads home, so its OK does.
    _noHistory->part("okButton")
        ->makeAccessible(rt::AccessibleRole::PushButton, "OK")
        .addAction(PRESS_ACTION, [self] {
            if (auto view = self.lock(); view && !view->released() && view->noHistoryShowing()) {
                view->dispatcher()->dispatchEvent(SoundEvent::play(SoundEvent::BUTTON_TAP));
                view->back();
            }
        });
    recordRows();
}

// Attaches the row actions, after each list reset too, since new rows start without them. Rows
// without a worry have no record and are skipped.
void HistoryView::recordRows() {
    if (!_list) return;
    std::weak_ptr<HistoryView> self = std::dynamic_pointer_cast<HistoryView>(shared_from_this());
    for (int i = 0; i < _list->length(); ++i) {
        auto r = row(i);
        auto* record = r ? r->accessible() : nullptr;
        if (!record) continue;
        std::weak_ptr<HistoryListItem> weakRow = r;
        // Emptied first so that a second pass over the same row does not add its actions twice.
        record->setActions({});
        record->addAction(OPEN_ACTION, [self, weakRow] {
            if (auto view = self.lock()) view->openRow(weakRow.lock());
        });
        // As the swipe and the tap on the delete button: the same removal and Undo strip.
        record->addAction(DELETE_ACTION, [self, weakRow] {
            if (auto view = self.lock()) view->deleteRow(weakRow.lock());
        });
    }
}

// The rows are not touched here, as each clears its own record in its release(). The parts used
// below exist as long as _root does, because release() drops them together.
void HistoryView::clearRecords() {
    if (!_root) return;
    _root->clearAccessible();
    if (_list) _list->clearAccessible();
    for (const auto& button : {_backButton, _undoButton})
        if (button) button->clearAccessible();
    _undoStrip->part("text")->clearAccessible();
    _noHistory->part("text")->clearAccessible();
    _noHistory->part("okButton")->clearAccessible();
}

// Only asks for the removal and keeps what undo needs: a clone and the position. Both are taken
// before the event goes out, because an update sent in reply replaces _worries.
void HistoryView::deleteWorry(const WorryPtr& worry) {
    if (!worry) return;
    tapped(GATrackingId::HISTORY_SCREEN, "Delete", worry->id());
    auto at = std::find_if(_worries.begin(), _worries.end(),
                           [&worry](const WorryPtr& w) { return w->equals(*worry); });
    // The strip's copy stays the same whatever the list does with the one it is sent.
    WorryPtr kept = worry->clone();
    // The third worry gives 2; one that equals none in the list gives the list's length.
    std::size_t index = static_cast<std::size_t>(at - _worries.begin());
    dispatcher()->dispatchEvent(
        AppEvent(AppEvent::REMOVE_WORRY, EventData{{"worry", worry}}, this));
    // A listener may have released the view. `worry` is not read from here on either: it can refer
    // to the row's own pointer, which a released row clears.
    if (released()) return;
    _deleted = std::move(kept);
    _deletedIndex = index;
    showUndo(true);
}

// One worry is kept at a time, so a second delete replaces the first and sets a new timeout.
// Hiding the strip, by time or by undo, also drops the kept worry.
void HistoryView::showUndo(bool show) {
    _undoStrip->setVisible(show);
    if (!show) {
        _undoTimer.cancel();
        _deleted.reset();
        return;
    }
    auto& timers = rt::Runtime::current().timers();
    _undoTimer = rt::ScopedTimer(timers, timers.setTimeout(UNDO_MS, [this] { showUndo(false); }));
}

void HistoryView::onUndo() {
    if (!_deleted || !undoShowing()) return;
    if (!uiEnabled()) {
        rt::log::debug("HistoryView ignored undo because uiEnabled false");
        return;
    }
    dispatcher()->dispatchEvent(SoundEvent::play(SoundEvent::BUTTON_TAP));
    // Moved out before showUndo(false), which clears _deleted; a second press then finds nothing
    // to restore.
    WorryPtr worry = std::move(_deleted);
    std::size_t index = _deletedIndex;
    showUndo(false);
    dispatcher()->dispatchEvent(
        AppEvent(AppEvent::RESTORE_WORRY,
                 EventData{{"worry", worry}, {"index", static_cast<std::int64_t>(index)}}, this));
}

void HistoryView::openDetail(const WorryPtr& worry) {
    if (_detailView) {
        rt::log::debug("HistoryDetailView already open");
        return;
    }
    tapped(GATrackingId::HISTORY_SCREEN, "Item", worry->id());
    _detailView = std::make_shared<HistoryDetailView>(dispatcher(), worry);
    double top = _header->y() + _header->height();
    // The page gets the gap between header and back button: with the header ending at 100 and the
    // button at 900, that is 800.
    _detailView->placeIn(top, _backButton->y() - top);
    _root->addChildAt(_detailView->view(), _root->getChildIndex(_list.get()) + 1);
    slideDetail(true);
    const std::string id = worry->id().value_or("");
    auto& d = *dispatcher();
    d.dispatchEvent(TrackingEvent::flurryEvent(FlurryTrackingId::HISTORY_ITEM_SCREEN,
                                               TrackingParams{{WORRY_ID, id}}));
    d.dispatchEvent(TrackingEvent::gaScreenView(GATrackingId::HISTORY_ITEM_SCREEN,
                                                {{CustomDimensionIndex::WORRY_ID, id}}));
}

// The page and the list move together across the screen's width, with the interface locked.
void HistoryView::slideDetail(bool in) {
    double width = _bg->width();
    auto page = _detailView->view();
    if (_detailSlide) _detailSlide->kill();
    // Records that this view took the lock, so that release() can lift it if the slide does not
    // finish.
    _holdsLock = true;
    setUIEnabled(false);
    _detailSlide = rt::Timeline::create({.onComplete = [this, in] {
        // The page is kept until it has left the screen, and the lock is lifted after it is gone.
        if (!in) releaseDetail();
        _holdsLock = false;
        setUIEnabled(true);
    }});
    rt::TweenOptions ease{.ease = rt::Ease::cubicInOut()};
    if (in) {
        // Opening starts from fixed places: at a width of 640 the page runs from 640 to 0 and the
        // list from 0 to -640. Closing runs both back from where they stand.
        page->setX(width);
        _list->setX(0);
    }
    _detailSlide->to(page, DETAIL_SLIDE_SECONDS, {rt::Prop::x(in ? 0 : width)}, 0, ease);
    _detailSlide->to(_list, DETAIL_SLIDE_SECONDS, {rt::Prop::x(in ? -width : 0)}, 0, ease);
}

// Needs an open page, which back() checks. The list comes into view again, so its screen is
// tracked once more.
void HistoryView::closeDetail() {
    tapped(GA_DETAIL, "Back", _detailView->worryId());
    slideDetail(false);
    trackList();
}

void HistoryView::releaseDetail() {
    if (!_detailView) return;
    _detailView->release();
    _detailView.reset();
}

void HistoryView::onKeyboardBack() { back(); }

// Steps back one level: an open page slides away first, and only with none open does the app go
// home.
void HistoryView::back() {
    if (!uiEnabled()) {
        rt::log::debug("HistoryView ignored back because uiEnabled false");
        return;
    }
    dispatcher()->dispatchEvent(SoundEvent::play(SoundEvent::BUTTON_TAP));
    if (_detailView) {
        closeDetail();
        return;
    }
    tapped(GATrackingId::HISTORY_SCREEN, "Back", std::nullopt);
    dispatcher()->dispatchEvent(AppEvent(AppEvent::NAV_HOME, nullptr, this));
}

void HistoryView::onViewDisplayed() {
    AppView::onViewDisplayed();
    if (!_keys.connected())
        _keys = rt::Runtime::current().stage().connect(rt::KeyEvents::KEY_DOWN,
                                                       [this](rt::Event& e) { onKeyDown(e); });
    trackList();
}

void HistoryView::trackList() {
    auto count = static_cast<std::int64_t>(_worries.size());
    auto& d = *dispatcher();
    d.dispatchEvent(TrackingEvent::flurryEvent(FlurryTrackingId::HISTORY_SCREEN,
                                               TrackingParams{{ITEM_COUNT, count}}));
    d.dispatchEvent(
        TrackingEvent::gaScreenView(GATrackingId::HISTORY_SCREEN,
                                    {{CustomDimensionIndex::WORRY_COUNT, std::to_string(count)}}));
}

void HistoryView::tapped(const std::string& category, const std::string& label,
                         const std::optional<std::string>& worryId) {
    CustomDimensions dims;
    // A worry without an id, or a tap that concerns no worry, is sent without that dimension.
    if (worryId) dims.push_back({CustomDimensionIndex::WORRY_ID, *worryId});
    dispatcher()->dispatchEvent(TrackingEvent::gaEvent(
        {.category = category, .action = std::string("Tapped"), .label = label}, dims));
}

// Takes the view apart in the order its parts depend on each other: records while the root and its
// parts are still there, then listeners, so that they no longer call back into the view, then the
// page, gestures and list. The base class comes last.
void HistoryView::release() {
    if (released()) return;
    clearRecords();
    _listUpdated.disconnect();
    _keys.disconnect();
    _focusFollow.disconnect();
    _scrolled.disconnect();
    _placed.disconnect();
    _presses.clear();
    _drags.clear();
    // Its callback holds a bare `this`, so it must not outlive the view.
    _undoTimer.cancel();
    if (_detailSlide) _detailSlide->kill();
    _detailSlide.reset();
    // A slide cut short keeps no lock.
    if (_holdsLock) setUIEnabled(true);
    _holdsLock = false;
    releaseDetail();
    if (_gestures) _gestures->release();
    _gestures.reset();
    _lockedDragItem.reset();
    _lastListItemDragged.reset();
    if (_list) _list->release();
    _list.reset();
    destroyControls({_backButton, _undoButton});
    _backButton.reset();
    _undoButton.reset();
    _deleted.reset();
    _worries.clear();
    _bg.reset();
    _noHistory.reset();
    _undoStrip.reset();
    _header.reset();
    _root.reset();
    AppView::release();
}

}  // namespace frettle
