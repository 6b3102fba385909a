/*
 * Sends sound requests as events and checks what arrives at the recording backend. A request
 * travels through the shared dispatcher to the controller and on to the sound manager, whose
 * recorder keeps the file, volume, start, loops and time of the play. Delayed requests wait on the
 * host's virtual clock, which the tests advance by hand. Platform and settings are prepared before
 * the controller is built, so that it starts from them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "runtime/host/HeadlessHost.h"
#include "runtime/platform/Platform.h"
#include "runtime/sound/RecordingSoundBackend.h"
#include "runtime/sound/SdlMixerBackend.h"
#include "runtime/sound/SoundManager.h"
#include "runtime/store/Storage.h"
#include "runtime/util/Log.h"
#include "src/controller/SoundController.h"
#include "src/core/Registries.h"
#include "src/device/Device.h"
#include "src/event/SoundEvent.h"
#include "src/model/Settings.h"
#include "tests/support/TempDir.h"

using namespace frettle;

namespace {

// Members are destroyed in reverse order, so the host outlives the dispatcher, the manager and the
// controller.
struct SoundControllerTest : ::testing::Test {
    rt::HeadlessHost host;
    DispatcherPtr dispatcher = std::make_shared<rt::EventDispatcher>();
    rt::SoundManager manager;
    std::unique_ptr<SoundController> controller;
    // A copy of the process-wide platform record as it was before the test. TearDown writes it
    // back, because a test may edit the shared record in place.
    rt::PlatformInfo platform = rt::PlatformInfo::current();

    void SetUp() override {
        AppComponent::clearRegistries();
        Device::reset();
    }
    void TearDown() override {
        // The controller is null when a test never called start(), and it may already have been
        // released by the test itself, so release() has to stand a second call.
        if (controller) controller->release();
        controller.reset();
        AppComponent::clearRegistries();
        Device::reset();
        rt::PlatformInfo::current() = platform;
    }
    // Construction is left to the test rather than SetUp, so that the platform or a saved mute can
    // be set beforehand.
    SoundController& start() {
        controller = std::make_unique<SoundController>(dispatcher, manager);
        return *controller;
    }
    rt::RecordingSoundBackend& heard() { return *manager.recorder(); }
    void request(const std::string& id, const SoundEvent::Options& options = {}) {
        dispatcher->dispatchEvent(SoundEvent::play(id, options));
    }
};

// Every sound id the screens can ask for.
const std::string* const REQUESTED_IDS[] = {
    &SoundEvent::BUTTON_TAP,      &SoundEvent::TAP_WORRY_COUNT, &SoundEvent::PAPER_FOLDING,
    &SoundEvent::PAPER_UNFOLDING, &SoundEvent::MENU_OPEN,       &SoundEvent::MENU_CLOSE,
    &SoundEvent::SWIPE_WORRY,     &SoundEvent::OPEN_ADD_ACTION, &SoundEvent::OPEN_ADD_WORRY,
    &SoundEvent::FINISH_FRETTLE,  &SoundEvent::EXPAND_WORRY,    &SoundEvent::SET_TIME_CLICK,
    &SoundEvent::FLICK_WORRY,     &SoundEvent::SCRUNCH_WORRY,   &SoundEvent::SETTINGS_SWITCH,
    &SoundEvent::CONTEXTUAL_HELP, &SoundEvent::SCRUNCH_PAPER,   &SoundEvent::NOT_FRETTLE,
};

TEST_F(SoundControllerTest, EveryIdPlaysADecodableRecordingAtAVolumeInRange) {
    // The real decoder on SDL's dummy device, which plays nowhere.
    std::string why;
    auto decoder = rt::SdlMixerBackend::open({.driver = "dummy", .mixChannels = 1}, &why);
    ASSERT_TRUE(decoder) << why;
    SoundController& sound = start();
    std::set<std::string> requested, files;
    for (const std::string* id : REQUESTED_IDS) {
        SCOPED_TRACE(*id);
        requested.insert(*id);
        // Emptied for each id, so that the single play read below belongs to this request and not
        // to an earlier one.
        heard().clearPlays();
        request(*id);
        ASSERT_EQ(heard().plays().size(), 1u);
        const rt::SoundPlay& p = heard().plays()[0];
        EXPECT_EQ(p.id, *id);
        std::string error;
        ASSERT_TRUE(decoder->load(p.file, error)) << error;
        auto levels = decoder->levels(p.file);
        ASSERT_TRUE(levels);
        EXPECT_GT(levels->durationMs, 0);
        // Audible, never above full scale, from the start, once, under the master volume.
        EXPECT_GT(p.volume, 0);
        EXPECT_LE(p.volume, 1);
        EXPECT_DOUBLE_EQ(p.startMs, 0);
        EXPECT_EQ(p.loops, 0);
        EXPECT_DOUBLE_EQ(p.masterVolume, sound.defaultVolume());
        files.insert(p.file);
    }
    // Nothing is registered that no request names, and a recording that several ids share is
    // loaded once.
    EXPECT_EQ(std::set<std::string>(manager.soundIds().begin(), manager.soundIds().end()),
              requested);
    EXPECT_EQ(heard().loadedFiles(), files);
}

TEST_F(SoundControllerTest, RequestFieldsReplaceTheDefaults) {
    start();
    // These values differ from the default start of 0 and loop count of 0, so a field that was
    // ignored would show up.
    request(SoundEvent::FLICK_WORRY, {.volume = 0.2, .startTime = 150, .loops = 3});
    ASSERT_EQ(heard().plays().size(), 1u);
    EXPECT_DOUBLE_EQ(heard().plays()[0].volume, 0.2);
    EXPECT_DOUBLE_EQ(heard().plays()[0].startMs, 150);
    EXPECT_EQ(heard().plays()[0].loops, 3);
}

TEST_F(SoundControllerTest, ADelayedRequestPlaysOnTheVirtualClock) {
    start();
    // The clock is moved off zero first to show that the delay counts from the request: 1000 + 500
    // = 1500. After 499 ms more it is still silent, and the next millisecond starts the play.
    host.advance(1000);
    request(SoundEvent::PAPER_FOLDING, {.delay = 500});
    EXPECT_TRUE(heard().plays().empty());
    host.advance(499);
    EXPECT_TRUE(heard().plays().empty());
    host.advance(1);
    ASSERT_EQ(heard().plays().size(), 1u);
    EXPECT_EQ(heard().plays()[0].timeMs, 1500);
    EXPECT_DOUBLE_EQ(heard().plays()[0].volume, 0.4);
    // Running well past the due time shows that the delay fires once and does not repeat.
    host.advance(2000);
    EXPECT_EQ(heard().plays().size(), 1u);
}

TEST_F(SoundControllerTest, MutingSilencesEveryRequestAndUnmutingRestoresTheDefault) {
    SoundController& sound = start();
    EXPECT_DOUBLE_EQ(manager.masterVolume(), 0.7);
    sound.setMuted(true);
    EXPECT_DOUBLE_EQ(manager.masterVolume(), 0);
    request(SoundEvent::BUTTON_TAP);
    ASSERT_EQ(heard().plays().size(), 1u);
    // Muting does not drop the request. The play is still recorded with its own volume, and the
    // silence comes from the product with a master volume of 0.
    EXPECT_DOUBLE_EQ(heard().plays()[0].masterVolume * heard().plays()[0].volume, 0);
    sound.setMuted(false);
    EXPECT_DOUBLE_EQ(manager.masterVolume(), 0.7);
    EXPECT_DOUBLE_EQ(heard().masterVolume(), 0.7);
}

TEST_F(SoundControllerTest, OnIOSTheMasterVolumeIsAHalf) {
    rt::PlatformInfo::current().version = "IOS 17,0,0";
    Device::init(host.stage());
    SoundController& sound = start();
    EXPECT_DOUBLE_EQ(sound.defaultVolume(), 0.5);
    // Going through mute and back must return to the 0.5 chosen for this platform, not to the 0.7
    // used elsewhere.
    sound.setMuted(true);
    sound.setMuted(false);
    EXPECT_DOUBLE_EQ(manager.masterVolume(), 0.5);
}

TEST_F(SoundControllerTest, TheSettingsMuteReachesTheController) {
    frettle_test::TempDir dir;
    rt::Storage storage(dir.path());
    storage.makeCurrent();
    auto settings = std::make_unique<Settings>(dispatcher);
    settings->setMuted(true);
    // Started after the mute was set, so the controller has to read the current setting when it is
    // built. The changes further down reach it while it is running.
    start();
    EXPECT_TRUE(controller->muted());
    EXPECT_DOUBLE_EQ(manager.masterVolume(), 0);
    EXPECT_EQ(AppComponent::getController(ControllerList::SOUND), controller.get());
    settings->setMuted(false);
    EXPECT_DOUBLE_EQ(manager.masterVolume(), 0.7);
    settings->setMuted(true);
    EXPECT_DOUBLE_EQ(manager.masterVolume(), 0);
    settings->release();
}

TEST_F(SoundControllerTest, UnknownIdsAndBadRequestsPlayNothing) {
    start();
    struct Case {
        const char* what;
        // Held by base pointer because the cases mix three event types; dispatching the pointed-to
        // object keeps its real type.
        std::shared_ptr<rt::Event> event;
        const char* logged;
    };
    const Case cases[] = {
        {"unknown id", std::make_shared<SoundEvent>(EventData{{"id", std::string("BOING")}}),
         "unknown sound id 'BOING'"},
        {"no data", std::make_shared<AppEvent>(SoundEvent::PLAY_SFX), "without data"},
        {"not an app event", std::make_shared<rt::Event>(SoundEvent::PLAY_SFX), "without data"},
        {"id not text", std::make_shared<SoundEvent>(EventData{{"id", 7}}), "bad PLAY_SFX"},
        {"volume not a number",
         std::make_shared<SoundEvent>(
             EventData{{"id", SoundEvent::BUTTON_TAP}, {"volume", std::string("loud")}}),
         "bad PLAY_SFX"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new capture for each case, so a message logged by an earlier case cannot satisfy this
        // one.
        rt::log::Capture log;
        dispatcher->dispatchEvent(*c.event);
        EXPECT_TRUE(heard().plays().empty());
        EXPECT_TRUE(log.contains(c.logged));
    }
}

TEST_F(SoundControllerTest, ANegativeDelayPlaysAtOnce) {
    start();
    rt::log::Capture log;
    request(SoundEvent::BUTTON_TAP, {.delay = -20});
    EXPECT_EQ(heard().plays().size(), 1u);
    EXPECT_TRUE(log.contains("played at once"));
}

TEST_F(SoundControllerTest, ReleaseStopsEverythingItStarted) {
    start();
    // Leaves a play waiting when the controller is released, so that release has a timer to
    // cancel.
    request(SoundEvent::PAPER_FOLDING, {.delay = 500});
    controller->release();
    EXPECT_EQ(AppComponent::getController(ControllerList::SOUND), nullptr);
    EXPECT_TRUE(manager.soundIds().empty());
    EXPECT_TRUE(heard().loadedFiles().empty());
    EXPECT_EQ(host.runtime().timers().pendingCount(), 0u);
    // Neither this late request nor the one due at 500 ms may be heard in the next 1000 ms.
    request(SoundEvent::BUTTON_TAP);
    host.advance(1000);
    EXPECT_TRUE(heard().plays().empty());
}

TEST_F(SoundControllerTest, TheSharedManagerIsTheDefault) {
    rt::SoundManager& shared = rt::SoundManager::current();
    // The shared manager outlives this test, so it is reset before and after to keep plays and
    // sounds from leaking between tests.
    shared.reset();
    // The fixture's controller stays null here, so this local one must be released by hand.
    SoundController sound(dispatcher);
    EXPECT_TRUE(shared.hasSound(SoundEvent::BUTTON_TAP));
    request(SoundEvent::BUTTON_TAP);
    ASSERT_NE(shared.recorder(), nullptr);
    EXPECT_EQ(shared.recorder()->plays().size(), 1u);
    sound.release();
    EXPECT_FALSE(shared.hasSound(SoundEvent::BUTTON_TAP));
    shared.reset();
}

}  // namespace
