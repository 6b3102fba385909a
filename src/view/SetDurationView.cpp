/*
 * Offers four lengths as one choice and keeps no index of its own: the selected button is the
 * state, which selectedIndex and getDuration read back. Presses, arrow keys and the slider's
 * setter go through choose, which plays the tap and then calls select; the constructor calls
 * select directly, so the stored length appears without a sound. The options start hidden, and
 * onViewDisplayed has to be called before they fade in, once, on a later frame.
 */
#include "src/view/SetDurationView.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <stdexcept>

#include "runtime/Runtime.h"
#include "runtime/a11y/KeyboardFocus.h"
#include "runtime/display/TextField.h"
#include "runtime/event/InputEvents.h"
#include "runtime/tween/Tween.h"
#include "src/core/Assets.h"
#include "src/event/SoundEvent.h"

namespace frettle {

namespace {

// A whole number stored as any integer or floating type.
std::optional<long long> wholeNumber(const EventData& data, const std::string& field) {
    double d = 0;
    try {
        d = data.number(field);
    } catch (const EventDataError&) {
        return std::nullopt;
    }
    // The limit of 9e15 lies below 2^53, about 9.007e15, so a double still holds each whole number
    // exactly and the cast cannot overflow. NaN and infinity are refused first.
    if (!std::isfinite(d) || d != std::floor(d) || std::abs(d) > 9e15) return std::nullopt;
    return static_cast<long long>(d);
}

}  // namespace

// Null data, a missing field, a fraction such as 0.5 and a plain 0 all end in the same exception.
// A negative length passes; optionFor then clamps it to the first option.
long long SetDurationView::requireDuration(const std::shared_ptr<const EventData>& data) {
    if (data && data->has("duration"))
        if (auto seconds = wholeNumber(*data, "duration"); seconds && *seconds != 0)
            return *seconds;
    throw std::invalid_argument("SetTimeView expects a duration value in view data");
}

int SetDurationView::optionFor(long long seconds) {
    // Rounds down to a full step and then counts from zero: 899 / 300 is 2.99, floored to 2, which
    // gives index 1, the "10" button.
    long long option =
        static_cast<long long>(std::floor(static_cast<double>(seconds) / SECONDS_PER_STEP)) - 1;
    // Clamps while the value is still a long long, because narrowing a huge length first could
    // turn it into an unrelated index.
    return static_cast<int>(std::clamp(option, 0LL, static_cast<long long>(OPTIONS - 1)));
}

SetDurationView::SetDurationView(DispatcherPtr dispatcher, std::shared_ptr<const EventData> data)
    : AppView(std::move(dispatcher), assets().create("SetDurationAsset")) {
    auto root = std::static_pointer_cast<rt::DisplayContainer>(view());
    _duration = root->part<rt::DisplayContainer>("duration");
    for (int i = 0; i < OPTIONS; ++i) {
        auto clip = _duration->part<rt::Clip>("button" + std::to_string(i));
        char label[4];
        // The 5 here is SECONDS_PER_STEP in minutes, so the two must change together. The first
        // label reads "05", and two digits with the terminator fit the buffer.
        std::snprintf(label, sizeof label, "%02d", (i + 1) * 5);
        clip->part<rt::TextField>("text")->setText(label);
        auto button = SelectableButton::create(clip);
        _durationRadioButtons[i] = button;
        // Not gated by the interface lock: choosing a length never races an animation.
        _presses.push_back(
            button->connect(rt::PointerEvents::DOWN, [this, i](rt::Event&) { choose(i); }));
    }
    // The lengths are one slider to a keyboard and a screen reader; the round buttons are its art.
    _duration->makeAccessible(rt::AccessibleRole::Slider, ACCESSIBLE_NAME);
    for (auto& button : _durationRadioButtons) button->setAccessibilityHidden(true);
    // Comes after the loop and makeAccessible, since select touches each button and writes to the
    // slider's record.
    select(optionFor(requireDuration(data)));
    _duration->setVisible(false);
    // ↑ and ↓ on the focused lengths choose the next longer or shorter one.
    _keys = rt::Runtime::current().stage().connect(rt::KeyEvents::KEY_DOWN, [this](rt::Event& e) {
        auto& key = e.as<rt::KeyEvent>();
        if (key.isDefaultPrevented() ||
            (key.keyCode != rt::Keys::UP && key.keyCode != rt::Keys::DOWN))
            return;
        // The listener sits on the stage and so hears keys meant for other controls; they pass on
        // untouched unless the lengths have the focus.
        if (rt::Runtime::current().keyboardFocus().focused() != _duration.get()) return;
        key.preventDefault();
        stepDuration(key.keyCode == rt::Keys::UP ? 1 : -1);
    });
}

SetDurationView::~SetDurationView() {
    if (!released()) SetDurationView::release();
}

void SetDurationView::choose(int index) {
    if (index < 0 || index >= OPTIONS) return;
    if (auto& d = dispatcher()) d->dispatchEvent(SoundEvent::play(SoundEvent::BUTTON_TAP));
    select(index);
}

void SetDurationView::stepDuration(int steps) {
    int from = selectedIndex();
    // With nothing selected, from is -1 and a step either way lands on option 0. At either end the
    // clamp gives the same index back, so no sound plays.
    int to = std::clamp(from + steps, 0, OPTIONS - 1);
    if (to != from) choose(to);
}

void SetDurationView::select(int index) {
    // The buttons change before the record is written, because its text comes from getDuration,
    // which reads them: index 2 gives 900 / 60 = 15, followed by the unit's words.
    for (int i = 0; i < OPTIONS; ++i) _durationRadioButtons[i]->setSelected(i == index);
    if (auto* record = _duration ? _duration->accessible() : nullptr)
        record->setRange(rt::AccessibleRange{
            .value = static_cast<double>(index),
            .min = 0,
            .max = OPTIONS - 1,
            .step = 1,
            .text = std::to_string(getDuration() / 60) + " " +
                    _duration->part<rt::TextField>("unit")->text(),
            .set = [this](double value) { choose(static_cast<int>(std::lround(value))); }});
}

int SetDurationView::selectedIndex() const {
    for (int i = 0; i < OPTIONS; ++i)
        if (_durationRadioButtons[i] && _durationRadioButtons[i]->selected()) return i;
    return -1;
}

int SetDurationView::getDuration() const { return (selectedIndex() + 1) * SECONDS_PER_STEP; }

void SetDurationView::onViewDisplayed() {
    AppView::onViewDisplayed();
    if (_opened) return;
    _opened = true;
    auto& runtime = rt::Runtime::current();
    std::uint64_t displayedOn = runtime.frameCount();
    _nextFrame =
        runtime.stage().connect(rt::StageEvents::ENTER_FRAME, [this, displayedOn](rt::Event&) {
            // Lets an ENTER_FRAME of the frame that displayed the view go by, so the fade waits
            // for a later one.
            if (rt::Runtime::current().frameCount() == displayedOn) return;
            _nextFrame.disconnect();
            playOpening();
        });
}

void SetDurationView::playOpening() {
    lockInterface(true);
    _opening = rt::Timeline::create({.onComplete = [this] {
        _opening.reset();
        lockInterface(false);
    }});
    // Made visible at alpha 0 from the start, so the options cannot flash up during the delay; the
    // fade then runs from 0.4 s to 0.8 s.
    _opening->set(_duration, {rt::Prop::alpha(0), rt::Prop::visible(true)}, 0);
    _opening->to(_duration, FADE_IN_SECONDS, {rt::Prop::alpha(1).from(0)}, FADE_DELAY_SECONDS);
}

void SetDurationView::lockInterface(bool locked) {
    // Acts only on a change, so release can ask for an unlock without having to know whether this
    // view holds the lock.
    if (_holdsLock == locked) return;
    _holdsLock = locked;
    setUIEnabled(!locked);
}

void SetDurationView::release() {
    if (released()) return;
    _nextFrame.disconnect();
    _keys.disconnect();
    if (_opening) {
        _opening->kill();
        _opening.reset();
    }
    _presses.clear();
    if (_duration) _duration->clearAccessible();
    for (auto& button : _durationRadioButtons) {
        if (button) destroyControl(button);
        button.reset();
    }
    // If the fade was cut short above, this gives the lock back in place of the timeline's
    // onComplete.
    lockInterface(false);
    _duration.reset();
    AppView::release();
}

}  // namespace frettle
