/*
 * Registers a table of sounds with the sound manager and answers PLAY_SFX events: each request is
 * read and checked, then played at once or through a runtime timer. _delayed holds the ids of
 * waiting timers and _timerRuntime the runtime they belong to, so that cleanUp can cancel them;
 * the weak hold on _alive stops those that cancelling doesn't reach. The constructor must choose
 * _defaultVolume before it applies the stored mute, because setMuted reads it.
 */
#include "src/controller/SoundController.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "runtime/Runtime.h"
#include "runtime/platform/Platform.h"
#include "runtime/util/Log.h"
#include "src/core/Registries.h"
#include "src/device/Device.h"
#include "src/event/SoundEvent.h"
#include "src/model/Settings.h"

namespace frettle {

namespace {

// Device::currentDevice throws before Device::init, so until then the same test of the version
// prefix is made here directly.
bool runningOnIOS() {
    if (Device::initialised()) return Device::currentDevice().isIOS();
    return rt::PlatformInfo::current().version.rfind("IOS", 0) == 0;
}

}  // namespace

// Several ids may share one asset, each with its own volume: MENU_OPEN and SCRUNCH_PAPER both use
// MenuUnfoldSound, at 0.4 and 0.3. The table is built once and never changes, so pointers into it
// stay valid.
const std::vector<SoundController::Sound>& SoundController::sounds() {
    static const std::vector<Sound> table = {
        {SoundEvent::BUTTON_TAP, "ButtonTapSound", 0.8},
        {SoundEvent::TAP_WORRY_COUNT, "ButtonTapSound", 1},
        {SoundEvent::PAPER_FOLDING, "IntroPaperFoldingUpSound", 0.4},
        {SoundEvent::PAPER_UNFOLDING, "IntroPaperUnfoldingSound", 0.5},
        {SoundEvent::MENU_OPEN, "MenuUnfoldSound", 0.4},
        {SoundEvent::MENU_CLOSE, "MenuUnfoldSound", 0.4},
        {SoundEvent::SWIPE_WORRY, "SwipeWorrySound", 0.4},
        {SoundEvent::OPEN_ADD_ACTION, "WorryOpenSound", 0.4},
        {SoundEvent::OPEN_ADD_WORRY, "WorryOpenSound", 0.4},
        {SoundEvent::FINISH_FRETTLE, "HelpSound", 1},
        {SoundEvent::EXPAND_WORRY, "WorryOpenSound", 1},
        {SoundEvent::SET_TIME_CLICK, "SetTimeClickSound", 1},
        {SoundEvent::FLICK_WORRY, "HandDrum2Sound", 0.7},
        {SoundEvent::SCRUNCH_WORRY, "HandDrum1Sound", 0.4},
        {SoundEvent::SETTINGS_SWITCH, "ButtonTapSound", 1},
        {SoundEvent::CONTEXTUAL_HELP, "HelpSound", 1},
        {SoundEvent::SCRUNCH_PAPER, "MenuUnfoldSound", 0.3},
        {SoundEvent::NOT_FRETTLE, "WorryOpenOptionSound", 1},
    };
    return table;
}

SoundController::SoundController(DispatcherPtr dispatcher, rt::SoundManager& manager)
    : AppComponent(std::move(dispatcher)), _manager(manager) {
    registerController(ControllerList::SOUND);
    // The parameter of the same name has been moved from and hides the accessor, hence this->.
    // With a null dispatcher the sounds are still registered, but no request arrives.
    if (this->dispatcher())
        _listener = this->dispatcher()->connect(SoundEvent::PLAY_SFX,
                                                [this](rt::Event& e) { onPlaySfx(e); });
    _defaultVolume = runningOnIOS() ? IOS_VOLUME : DEFAULT_VOLUME;
    // A sound the manager refuses doesn't stop the rest. Only accepted ids are remembered, so
    // cleanUp removes just those.
    for (const Sound& s : sounds()) {
        if (_manager.addSound(s.id, fileOf(s.asset)))
            _registered.push_back(s.id);
        else
            rt::log::debug("SoundController: {} ({}) cannot be played", s.id, s.asset);
    }
    auto* settings = modelAs<Settings>(ModelList::SETTINGS);
    if (!settings) rt::log::debug("SoundController: no settings yet; sound is on");
    // Needed even when sound is on, since this call also gives the manager its first master
    // volume: 0 when muted, otherwise 0.5 on iOS and 0.7 elsewhere.
    setMuted(settings && settings->muted());
}

SoundController::~SoundController() { cleanUp(); }

void SoundController::setMuted(bool muted) {
    _muted = muted;
    _manager.setMasterVolume(muted ? 0.0 : _defaultVolume);
}

void SoundController::onPlaySfx(rt::Event& event) {
    const auto* request = dynamic_cast<const AppEvent*>(&event);
    const EventData* data = request ? request->data() : nullptr;
    if (!data) {
        rt::log::debug("SoundController: a PLAY_SFX request without data; nothing played");
        return;
    }
    std::string id;
    rt::PlayOptions options;
    std::optional<double> delay;
    // The whole request is read before anything plays, so a bad value in any field, even the delay
    // at the end, drops the request instead of playing it half configured.
    try {
        id = data->text(SoundEvent::ID);
        const Sound* sound = nullptr;
        for (const Sound& s : sounds())
            if (s.id == id) sound = &s;
        if (!sound) {
            rt::log::debug("SoundController: unknown sound id '{}'; nothing played", id);
            return;
        }
        // The request's volume replaces the one in the table and is not multiplied with it:
        // FLICK_WORRY sent with 0.2 is played with 0.2, not 0.14.
        options.volume =
            data->has(SoundEvent::VOLUME) ? data->number(SoundEvent::VOLUME) : sound->volume;
        if (data->has(SoundEvent::START_TIME))
            options.startMs = data->number(SoundEvent::START_TIME);
        if (data->has(SoundEvent::LOOPS)) {
            double loops = data->number(SoundEvent::LOOPS);
            constexpr double most = std::numeric_limits<int>::max();
            // Converting a double outside the range of int is undefined, so the value is rounded
            // and clamped first: 2.6 gives 3, -7 gives -1 and 1e12 gives 2147483647. NaN would
            // pass through clamp, so it and the infinities become 0 instead.
            options.loops = std::isfinite(loops)
                                ? static_cast<int>(std::clamp(std::round(loops), -1.0, most))
                                : 0;
        }
        if (data->has(SoundEvent::DELAY)) delay = data->number(SoundEvent::DELAY);
    } catch (const EventDataError& e) {
        rt::log::debug("SoundController: bad PLAY_SFX request ({}); nothing played", e.what());
        return;
    }

    // A delay of 0 passes and still goes through the timer; -5, NaN or infinity loses only the
    // delay, not the sound.
    if (delay && !(*delay >= 0 && std::isfinite(*delay))) {
        rt::log::debug("SoundController: delay {} for {} is not a time; played at once", *delay,
                       id);
        delay.reset();
    }
    if (!delay) {
        play(id, options);
        return;
    }
    if (!rt::Runtime::hasCurrent()) {
        rt::log::debug("SoundController: no runtime for the delay of {}; played at once", id);
        play(id, options);
        return;
    }
    rt::Runtime& runtime = rt::Runtime::current();
    // Timer ids mean something only to the runtime that issued them, so ids from an earlier
    // runtime are forgotten before new ones are collected.
    if (_timerRuntime != &runtime) {
        _delayed.clear();
        _timerRuntime = &runtime;
    }
    // The callback needs its own timer id to take itself off _delayed, but the id is known only
    // once setTimeout returns. Both sides therefore share this cell, which is filled in
    // afterwards.
    auto timer = std::make_shared<rt::TimerId>(0);
    std::weak_ptr<int> alive = _alive;
    *timer = runtime.timers().setTimeout(
        static_cast<std::int64_t>(std::llround(*delay)), [this, alive, timer, id, options] {
            // This test must come before any use of a member, because the controller behind the
            // captured this may already be destroyed.
            if (alive.expired()) return;
            _delayed.erase(std::remove(_delayed.begin(), _delayed.end(), *timer), _delayed.end());
            play(id, options);
        });
    _delayed.push_back(*timer);
}

void SoundController::play(const std::string& id, const rt::PlayOptions& options) {
    _manager.play(id, options);
}

// Runs from release and again from the destructor; the second time the lists are empty, so nothing
// is cancelled or removed twice. The stored runtime is used only if it is still the current one,
// as the pointer may otherwise refer to a runtime that is gone.
void SoundController::cleanUp() {
    _listener.disconnect();
    if (!_delayed.empty() && rt::Runtime::hasCurrent() && &rt::Runtime::current() == _timerRuntime)
        for (rt::TimerId id : _delayed) _timerRuntime->timers().cancel(id);
    _delayed.clear();
    _alive.reset();
    for (const std::string& id : _registered) _manager.removeSound(id);
    _registered.clear();
}

void SoundController::release() {
    cleanUp();
    AppComponent::release();
}

}  // namespace frettle
