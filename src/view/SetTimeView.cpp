/*
 * Runs a time picker of three wheels, each a centre list that two smaller lists follow. The
 * constructor only settles the start time; the first onViewDisplayed builds the lists, and on a
 * later frame the opening fades them in and spins them to that time. Drags, arrow keys and the
 * slider's setter all move a centre list, whose signals drive the clicks, the spoken time and the
 * automatic am/pm turn. Once the lists exist their scroll positions are the state, and getTime
 * reads the answer from them.
 */
#include "src/view/SetTimeView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "runtime/Runtime.h"
#include "runtime/a11y/KeyboardFocus.h"
#include "runtime/event/InputEvents.h"
#include "runtime/tween/Ease.h"
#include "runtime/tween/Tween.h"
#include "runtime/util/Log.h"
#include "src/core/Assets.h"
#include "src/event/GestureControllerEvent.h"
#include "src/event/SoundEvent.h"
#include "src/view/LabelledListItem.h"

namespace frettle {

namespace {

// This table and those below are indexed by row or column number, so their order must agree with
// Row and Column, and that of the rows with holderOffsets in buildColumn.
const char* const ROW_PARTS[] = {"center", "above", "below"};
const char* const COLUMN_PARTS[] = {"hours", "mins", "amPm"};
const char* const HIT_PARTS[] = {"hoursHit", "minsHit", "amPmHit"};
const char* const LARGE_ITEMS[] = {"SetTimePickerHoursAsset", "SetTimePickerMinsAsset",
                                   "SetTimePickerAmPmAsset"};
// The wheels as a screen reader names them.
const char* const WHEEL_NAMES[] = {"Hours", "Minutes", "am or pm"};
const char* const SMALL_ITEMS[] = {"SetTimePickerHoursSmallAsset", "SetTimePickerMinsSmallAsset",
                                   "SetTimePickerAmPmSmallAsset"};

// Row 1 and column 1 give "above.minsPlaceholder", a path looked up from the picker.
std::string placeholderPath(int row, int column) {
    return std::string(ROW_PARTS[row]) + "." + COLUMN_PARTS[column] + "Placeholder";
}

// Wraps a list's position getter and setter as a property, so a tween can drive the wheel to the
// given index.
rt::Prop indexTo(double index) {
    return rt::Prop::of("scrollIndexFloat", &ScrollingListView::scrollIndexFloat,
                        &ScrollingListView::setScrollIndexFloat, index);
}

// floor(f + 0.5) within 0 … count − 1; a column with no index reads 0.
int nearestIndex(double f, int count) {
    double n = std::floor(f + 0.5);
    // NaN and infinity are caught before the cast to int, which is undefined for them. With 24
    // rows, 23.7 rounds to 24 and is clamped to 23.
    if (!std::isfinite(n) || count <= 0) return 0;
    return static_cast<int>(std::clamp(n, 0.0, static_cast<double>(count - 1)));
}

}  // namespace

// Rows run through the day from 0 to 23 but are labelled for a twelve hour clock: rows 0 and 12
// both read "12", and row 15 reads "3". A row's index is the hour itself, which the opening spin
// and getTime depend on.
std::vector<EventData> SetTimeView::hourItems() {
    std::vector<EventData> items;
    for (int i = 0; i < 24; ++i)
        items.push_back(
            EventData{{LabelledListItem::LABEL, std::to_string(i % 12 == 0 ? 12 : i % 12)},
                      {LabelledListItem::VALUE, i}});
    return items;
}

// As with the hours, the row index is the minute itself; the labels keep a leading zero, so row 5
// reads "05".
std::vector<EventData> SetTimeView::minuteItems() {
    std::vector<EventData> items;
    for (int i = 0; i < 60; ++i) {
        char text[4];
        std::snprintf(text, sizeof text, "%02d", i);
        items.push_back(
            EventData{{LabelledListItem::LABEL, std::string(text)}, {LabelledListItem::VALUE, i}});
    }
    return items;
}

// The order matters: am has to be row 0 and pm row 1, since the automatic move and the spoken time
// use those numbers.
std::vector<EventData> SetTimeView::amPmItems() {
    return {EventData{{LabelledListItem::LABEL, std::string("am")},
                      {LabelledListItem::VALUE, std::string("am")}},
            EventData{{LabelledListItem::LABEL, std::string("pm")},
                      {LabelledListItem::VALUE, std::string("pm")}}};
}

Time SetTimeView::requireFrettle(const std::shared_ptr<const EventData>& data) {
    if (data && data->has("frettle")) {
        try {
            // A field of another type raises EventDataError, which is swallowed here so that
            // callers meet the same exception as for a missing field. Negative hours or minutes
            // are accepted.
            return data->get<Time>("frettle");
        } catch (const EventDataError&) {}
    }
    throw std::invalid_argument("SetTimeView expects a frettle objecxt in view data");
}

SetTimeView::SetTimeView(DispatcherPtr dispatcher, std::shared_ptr<const EventData> data)
    : AppView(std::move(dispatcher), assets().create("SetTimeAsset")) {
    auto root = std::static_pointer_cast<rt::DisplayContainer>(view());
    _picker = root->part<rt::DisplayContainer>("picker");
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            _picker->part(placeholderPath(row, column))->setVisible(false);
    _picker->setVisible(false);

    _frettle = requireFrettle(data);
    // Each negative field is filled from the local clock on its own: hours -1 with minutes 30,
    // opened at 14:05, starts on 14:30.
    if (_frettle.hours < 0 || _frettle.minutes < 0) {
        rt::LocalDateTime now = rt::Runtime::current().clock().localNow();
        if (_frettle.hours < 0) _frettle.hours = now.hour;
        if (_frettle.minutes < 0) _frettle.minutes = now.minute;
    }
    // Limits the upper end as well, so 25:10 becomes 23:10 and the opening spin is sent to a row
    // that exists.
    if (_frettle.hours > 23 || _frettle.minutes > 59) {
        Time start(std::min(_frettle.hours, 23), std::min(_frettle.minutes, 59));
        rt::log::debug("SetTimeView: start {} is not a time of day; the picker opens on {}",
                       _frettle.toString(), start.toString());
        _frettle = start;
    }
}

SetTimeView::~SetTimeView() {
    if (!released()) SetTimeView::release();
}

// Gives null until buildColumn has filled the group, which is why getTime, turnWheel and stepWheel
// check _pickerBuilt first.
ScrollingListViewPtr SetTimeView::list(Column column, Row row) const {
    return _pickerGroups[column][row];
}

void SetTimeView::onViewDisplayed() {
    AppView::onViewDisplayed();
    if (_pickerBuilt) return;
    buildPicker();
    // The picker fades in only after the frame that built it.
    auto& runtime = rt::Runtime::current();
    std::uint64_t builtOn = runtime.frameCount();
    _nextFrame = runtime.stage().connect(rt::StageEvents::ENTER_FRAME, [this, builtOn](rt::Event&) {
        // Waits for a later frame, so the work of building does not eat into the time of the fade.
        if (rt::Runtime::current().frameCount() == builtOn) return;
        _nextFrame.disconnect();
        playOpening();
    });
}

void SetTimeView::buildPicker() {
    // Set at the start because updateWheelRecords, called further down, does nothing while this is
    // false.
    _pickerBuilt = true;
    buildColumn(HOURS, hourItems());
    buildColumn(MINS, minuteItems());
    buildColumn(AM_PM, amPmItems());
    // Listening begins once all three columns exist, as a turn of the hour wheel also reads and
    // moves the am/pm list.
    for (int column = 0; column < 3; ++column) listenToColumn(static_cast<Column>(column));
    _listListeners.push_back(
        list(HOURS)->scrollIndexSignal.connect([this](int index) { onHourIndex(index); }));
    for (const char* row : ROW_PARTS) _picker->part(row)->setAccessibilityHidden(true);
    for (int column = 0; column < 3; ++column) {
        // The slider belongs to the touch area, not to the lists, whose rows have just been hidden
        // from the screen reader.
        auto hit = _picker->part(HIT_PARTS[column]);
        hit->makeAccessible(rt::AccessibleRole::Slider, WHEEL_NAMES[column]);
        _wheels[column] = hit;
    }
    updateWheelRecords();
    _keys = rt::Runtime::current().stage().connect(
        rt::KeyEvents::KEY_DOWN, [this](rt::Event& e) { onKeyDown(e.as<rt::KeyEvent>()); });
}

// ↑ and ↓ turn the wheel that has the keyboard focus by one row (↑ to later values, as a finger
// pushing the wheel up).
void SetTimeView::onKeyDown(rt::KeyEvent& e) {
    if (e.isDefaultPrevented() || (e.keyCode != rt::Keys::UP && e.keyCode != rt::Keys::DOWN))
        return;
    rt::DisplayObject* focused = rt::Runtime::current().keyboardFocus().focused();
    for (int column = 0; column < 3; ++column) {
        // Keys are claimed only when a wheel has the focus, so others on the stage still receive
        // them.
        if (!focused || _wheels[column].get() != focused) continue;
        e.preventDefault();
        stepWheel(static_cast<Column>(column), e.keyCode == rt::Keys::UP ? 1 : -1);
        return;
    }
}

// Each wheel reads the time the picker shows as a whole ("9.30pm"); it changes only when a
// wheel comes to another row.
void SetTimeView::updateWheelRecords() {
    if (!_pickerBuilt) return;
    std::array<int, 3> index{};
    for (int column = 0; column < 3; ++column) {
        auto centre = list(static_cast<Column>(column));
        index[column] = nearestIndex(centre->scrollIndexFloat(), centre->length());
    }
    if (index == _wheelIndexes) return;
    _wheelIndexes = index;
    // The am/pm wheel decides the half and the hour wheel gives only the place within it: row 9
    // with pm is 9 + 12 = 21, and row 21 with am is 9.
    int hour = index[HOURS] % 12 + (index[AM_PM] == 1 ? 12 : 0);
    std::string text = Time(hour, index[MINS]).formatString();
    for (int column = 0; column < 3; ++column) {
        auto* record = _wheels[column] ? _wheels[column]->accessible() : nullptr;
        if (!record) continue;
        auto centre = list(static_cast<Column>(column));
        // The text is the same on each wheel, so all three records are rewritten even if one wheel
        // moved.
        record->setRange(rt::AccessibleRange{
            .value = static_cast<double>(index[column]),
            .min = 0,
            .max = static_cast<double>(std::max(0, centre->length() - 1)),
            .step = 1,
            .text = text,
            .set = [this, column](double value) {
                turnWheel(static_cast<Column>(column), static_cast<int>(std::lround(value)));
            }});
    }
}

void SetTimeView::turnWheel(Column column, int index) {
    if (!_pickerBuilt) return;
    ScrollingListViewPtr centre = list(column);
    // An empty list would make the upper bound -1, and std::clamp is undefined when its bounds are
    // reversed, hence the inner max.
    int to = std::clamp(index, 0, std::max(0, centre->length() - 1));
    // As a finger catching the wheel and leaving it on that row.
    stopColumn(column);
    centre->setScrollIndexFloat(to);
    centre->markOffset();
}

void SetTimeView::stepWheel(Column column, int rows) {
    if (!_pickerBuilt) return;
    ScrollingListViewPtr centre = list(column);
    // Counts from the nearest row, so a wheel caught at 9.4 steps up to 10. Past either end
    // turnWheel clamps, so row 23 of the hours stays at 23.
    turnWheel(column, nearestIndex(centre->scrollIndexFloat(), centre->length()) + rows);
}

// Builds the centre, above and below lists of one column, each in the place of its placeholder,
// and then ties the outer two to the centre.
void SetTimeView::buildColumn(Column column, std::vector<EventData> items) {
    static const double holderOffsets[] = {0, ABOVE_HOLDER_OFFSET, BELOW_HOLDER_OFFSET};
    PickerGroup& group = _pickerGroups[column];
    for (int row = 0; row < 3; ++row) {
        auto rowPart = _picker->part<rt::DisplayContainer>(ROW_PARTS[row]);
        auto placeholder = _picker->part(placeholderPath(row, column));
        rt::Rect window = placeholder->contentBounds();
        // The outer rows are windows onto their glass, so they take its height and keep only the
        // width from the placeholder.
        if (row != CENTER) window.height = rowPart->part("glass")->height();

        std::string assetClass = row == CENTER ? LARGE_ITEMS[column] : SMALL_ITEMS[column];
        // Each list needs its own copy of the records, because the item asset written into them
        // differs between the centre and the outer rows.
        std::vector<EventData> records = items;
        for (auto& r : records) r.set(LabelledListItem::ASSET_CLASS, assetClass);

        ScrollingListOptions options;
        options.axis = Axis::Y;
        options.offset = rt::Point{0, holderOffsets[row]};
        options.items = std::move(records);
        options.cacheChildrenAsBitmaps = true;
        options.snap = true;
        auto list = ScrollingListView::create(
            dispatcher(), ScrollingListItemClass::of<LabelledListItem>("LabelledListItem"), window,
            std::move(options));
        // The lists ignore the pointer themselves; drags reach them through the column's touch
        // area, which listenToColumn watches.
        list->setMouseEnabled(false);
        list->setMouseChildren(false);
        list->setName(std::string(COLUMN_PARTS[column]) + "List");
        list->setPosition(placeholder->x(), placeholder->y());
        // Added at the placeholder's index before that is removed, so the list keeps its depth
        // within the row.
        rowPart->addChildAt(list, rowPart->getChildIndex(placeholder.get()));
        rowPart->removeChild(placeholder.get());
        group[row] = list;
    }
    // From here on the rest of the code moves the centre list alone, and the two outer lists
    // follow.
    group[CENTER]->addSlaveList(group[ABOVE]);
    group[CENTER]->addSlaveList(group[BELOW]);
}

void SetTimeView::listenToColumn(Column column) {
    auto hit = _picker->part<rt::DisplayContainer>(HIT_PARTS[column]);
    auto gestures = GestureController::create(hit, Axis::Y);
    _gestures[column] = gestures;
    ScrollingListViewPtr centre = list(column);
    // Drags are not gated by the interface lock: the wheels may be caught while they spin in.
    _gestureListeners.push_back(
        gestures->connect(GestureControllerEvent::START, [this, column](rt::Event&) {
            // The gain is fixed by where the finger went down and holds for the whole drag, even
            // if the finger leaves that row.
            _dragGains[column] = dragGain(column, _gestures[column]->dragStart());
            list(column)->markOffset();
            stopColumn(column);
        }));
    _gestureListeners.push_back(
        gestures->connect(GestureControllerEvent::MOVE, [this, column](rt::Event& e) {
            list(column)->applyDelta(unscaled(e.as<GestureControllerEvent>().delta, column));
        }));
    _gestureListeners.push_back(
        gestures->connect(GestureControllerEvent::END, [this, column](rt::Event& e) {
            const auto& drag = e.as<GestureControllerEvent>();
            // The last piece of movement is applied before the throw, so the throw starts from
            // where the finger let go.
            list(column)->applyDelta(unscaled(drag.delta, column));
            list(column)->startThrow(drag.velocity);
        }));
    _listListeners.push_back(centre->scrollSignal.connect([this, column](double) {
        onColumnScroll(column);
        updateWheelRecords();
    }));
}

rt::Point SetTimeView::unscaled(rt::Point delta, Column column) const {
    // Turns finger travel into the picker's own units: at scale 0.5 and gain 1, a travel of 20
    // moves the list by 40. A zero scale gives no movement in place of a division by zero.
    double sx = _picker->scaleX(), sy = _picker->scaleY(), gain = _dragGains[column];
    return {sx != 0 ? gain * delta.x / sx : 0, sy != 0 ? gain * delta.y / sy : 0};
}

// The faded rows are shorter than the centre row; a drag that grabs one moves the centre by as
// many of its own rows as the grabbed row passes, so the row under the finger stays under it.
double SetTimeView::dragGain(Column column, rt::Point pressAt) const {
    for (Row row : {ABOVE, BELOW}) {
        auto glass = _picker->part(std::string(ROW_PARTS[row]) + ".glass");
        rt::Point local = glass->globalToLocal(pressAt);
        rt::Rect band = glass->contentBounds();
        // The lower edge is excluded, so a press exactly between two touching bands belongs to one
        // of them only.
        bool inside = local.y >= band.y && local.y < band.y + band.height;
        double spacing = list(column, row)->spacing();
        // If the centre rows are 90 apart and the grabbed ones 60, the gain is 1.5: a drag of 60
        // passes one small row and moves the centre by 90, also one row. A press outside both
        // bands keeps a gain of 1.
        if (inside && spacing > 0) return list(column)->spacing() / spacing;
    }
    return 1;
}

void SetTimeView::stopColumn(Column column) {
    ScrollingListViewPtr centre = list(column);
    centre->stopThrow();
    // endAutoMove clears the flags along with the tweens; a flag left set would keep onHourIndex
    // from starting another move to that half.
    if (column == AM_PM) {
        endAutoMove(Half::Am);
        endAutoMove(Half::Pm);
    }
    // Also the opening spin of this column: the wheel stays where the finger caught it.
    rt::Tween::killTweensOf(centre.get());
}

// Fades the picker in and then spins hours and minutes together. The am/pm wheel has no spin of
// its own, since onHourIndex turns it when the hour wheel passes 11.
void SetTimeView::playOpening() {
    lockInterface(true);
    _opening = rt::Timeline::create({.onComplete = [this] { onOpeningComplete(); }});
    _opening->set(_picker, {rt::Prop::alpha(0), rt::Prop::visible(true)}, 0);
    _opening->to(_picker, FADE_IN_SECONDS, {rt::Prop::alpha(1).from(0)}, 0);
    _opening->to(list(HOURS), SPIN_SECONDS, {indexTo(_frettle.hours)}, FADE_IN_SECONDS,
                 {.ease = rt::Ease::cubicInOut()});
    _opening->to(list(MINS), SPIN_SECONDS, {indexTo(_frettle.minutes)}, FADE_IN_SECONDS,
                 {.ease = rt::Ease::cubicInOut()});
}

void SetTimeView::onOpeningComplete() {
    _opening.reset();
    _openingDone = true;
    lockInterface(false);
    // The minute and am/pm clicks are allowed from here on, after the spin has ended.
    _minsPickerSoundEnabled = true;
    refreshAmPmSound();
}

void SetTimeView::onHourIndex(int index) {
    double amPm = list(AM_PM)->scrollIndexFloat();
    // Rows 12 to 23 call for pm and the rest for am. The flags keep a running move from being
    // restarted at each further row, while a wheel resting between the two halves is still sent
    // the whole way.
    if (index > 11) {
        if (amPm < 1 && !_autoPmTweenStarted) startAutoMove(Half::Pm);
    } else if (amPm > 0 && !_autoAmTweenStarted) {
        startAutoMove(Half::Am);
    }
}

void SetTimeView::startAutoMove(Half half) {
    // A move toward the other half is cut short: only one runs at a time.
    endAutoMove(half == Half::Am ? Half::Pm : Half::Am);
    ScrollingListViewPtr amPm = list(AM_PM);
    // Ends a throw still in progress, which would otherwise pull the list against the tween.
    amPm->stopThrow();
    bool& flag = half == Half::Am ? _autoAmTweenStarted : _autoPmTweenStarted;
    rt::TweenPtr& tween = half == Half::Am ? _autoAmTween : _autoPmTween;
    flag = true;
    _amPmPickerSoundEnabled = false;
    // On completion the pointer is reset before endAutoMove runs, so that call finds no tween to
    // kill and only clears the flag and restores the sound.
    tween = rt::Tween::to(amPm, AUTO_AM_PM_SECONDS, {indexTo(half == Half::Am ? 0 : 1)},
                          {.ease = rt::Ease::cubicOut(), .onComplete = [this, half] {
                               (half == Half::Am ? _autoAmTween : _autoPmTween).reset();
                               endAutoMove(half);
                           }});
}

void SetTimeView::endAutoMove(Half half) {
    bool& flag = half == Half::Am ? _autoAmTweenStarted : _autoPmTweenStarted;
    rt::TweenPtr& tween = half == Half::Am ? _autoAmTween : _autoPmTween;
    if (tween) {
        tween->kill();
        tween.reset();
    }
    // For a half that is not moving the call ends here and leaves the sound setting as it is.
    if (!flag) return;
    flag = false;
    refreshAmPmSound();
}

// The am/pm column clicks only once the picker has opened and while no automatic move runs.
void SetTimeView::refreshAmPmSound() {
    _amPmPickerSoundEnabled = _openingDone && !_autoAmTweenStarted && !_autoPmTweenStarted;
}

void SetTimeView::onColumnScroll(Column column) {
    // Only the minute and am/pm wheels can be silenced; the hour wheel also clicks during the
    // opening spin.
    if (column == MINS && !_minsPickerSoundEnabled) return;
    if (column == AM_PM && !_amPmPickerSoundEnabled) return;
    ScrollingListViewPtr centre = list(column);
    int index = nearestIndex(centre->scrollIndexFloat(), centre->length());
    // Gives one click per row, not per scroll step: going from 4.4 to 4.6 changes the nearest row
    // from 4 to 5 and clicks once.
    if (index == _lastIndexes[column]) return;
    _lastIndexes[column] = index;
    if (auto& d = dispatcher()) d->dispatchEvent(SoundEvent::play(SoundEvent::SET_TIME_CLICK));
}

Time SetTimeView::getTime() {
    // There are no wheels to read yet, so the start time stands in for them.
    if (!_pickerBuilt) {
        rt::log::debug("SetTimeView.getTime before the picker is built; returning {}",
                       _frettle.toString());
        return Time(std::clamp(_frettle.hours, 0, 23), std::clamp(_frettle.minutes, 0, 59));
    }
    ScrollingListViewPtr hours = list(HOURS);
    double amPm = list(AM_PM)->scrollIndexFloat();
    double hour = hours->scrollIndexFloat();
    // The am/pm wheel has the last word, and any position above 0 counts as pm: hour 9 with pm
    // moves to 21, and hour 14 with am moves to 2. The wheel itself is turned, so what it shows
    // agrees with the result; twelve rows away the label is the same.
    if (amPm > 0 && hour < 12)
        hours->setScrollIndexFloat(hour + 12);
    else if (amPm <= 0 && hour >= 12)
        hours->setScrollIndexFloat(hour - 12);
    return Time(nearestIndex(hours->scrollIndexFloat(), 24),
                nearestIndex(list(MINS)->scrollIndexFloat(), 60));
}

void SetTimeView::lockInterface(bool locked) {
    // Repeated calls with the same value stop here, so the opening's end and release may both
    // unlock.
    if (_holdsLock == locked) return;
    _holdsLock = locked;
    setUIEnabled(!locked);
}

void SetTimeView::release() {
    if (released()) return;
    // Frame and key listeners, timeline and tweens are stopped before the lists they act on are
    // released, so none of them can reach a list that is gone.
    _nextFrame.disconnect();
    _keys.disconnect();
    if (_opening) {
        _opening->kill();
        _opening.reset();
    }
    for (auto* tween : {&_autoAmTween, &_autoPmTween}) {
        if (*tween) (*tween)->kill();
        tween->reset();
    }
    _gestureListeners.clear();
    for (auto& g : _gestures) {
        if (g) g->release();
        g.reset();
    }
    // The scroll handlers are dropped before the lists are released below, so a last movement
    // cannot click or rewrite a record.
    _listListeners.clear();
    for (auto& wheel : _wheels) {
        if (wheel) wheel->clearAccessible();
        wheel.reset();
    }
    for (auto& group : _pickerGroups) {
        for (auto& l : group) {
            if (!l) continue;
            rt::Tween::killTweensOf(l.get());
            l->release();
            l.reset();
        }
    }
    // A screen that goes mid-animation must not leave the interface locked.
    lockInterface(false);
    _picker.reset();
    AppView::release();
}

}  // namespace frettle
