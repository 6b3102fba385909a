#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <memory>
#include <string>

#include "runtime/host/HeadlessHost.h"

#include "runtime/sound/SdlMixerBackend.h"
#include "runtime/sound/SoundManager.h"
#include "src/controller/SoundController.h"

namespace {

// SDL's dummy driver is a real audio device that plays nowhere: the whole SDL2_mixer path runs
// without sound hardware.
struct SdlMixerBackendTest : ::testing::Test {
    std::unique_ptr<rt::SdlMixerBackend> mixer;
    std::string why;
    void SetUp() override {
        mixer = rt::SdlMixerBackend::open({.driver = "dummy", .mixChannels = 4}, &why);
        ASSERT_TRUE(mixer) << why;
    }
    std::string asset(const std::string& file) {
        return rt::SoundManager::defaultFolder() + "/" + file;
    }
    std::string load(const std::string& file) {
        std::string error, path = asset(file);
        EXPECT_TRUE(mixer->load(path, error)) << error;
        return path;
    }
};

TEST_F(SdlMixerBackendTest, EveryAssetDecodesShortAndSoft) {
    std::vector<std::string> files;
    for (const auto& s : frettle::SoundController::sounds())
        files.push_back(frettle::SoundController::fileOf(s.asset));
    files.push_back("notification.mp3");
    files.push_back("notification.ogg");
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        std::string path = load(file);
        auto levels = mixer->levels(path);
        ASSERT_TRUE(levels);
        double limit = file.rfind("notification", 0) == 0 ? 3000 : 1000;
        EXPECT_GT(levels->durationMs, 10);
        EXPECT_LT(levels->durationMs, limit);
        // Soft but audible: the peak well below full scale, the body not lost in silence.
        EXPECT_LT(levels->peakDb, -3);
        EXPECT_GT(levels->peakDb, -24);
        EXPECT_GT(levels->rmsDb, -45);
    }
}

TEST_F(SdlMixerBackendTest, SecondDeviceIsRefused) {
    std::string reason;
    EXPECT_FALSE(rt::SdlMixerBackend::open({.driver = "dummy"}, &reason));
    EXPECT_EQ(reason, "the audio device is already open");
}

TEST_F(SdlMixerBackendTest, PlaysOverlapAndFollowTheMasterVolume) {
    std::string help = load("HelpSound.ogg");
    // Long enough with loops that the mixer thread cannot finish them during the test.
    rt::SoundPlay play{.id = "HELP", .file = help, .volume = 1, .loops = 200};
    mixer->play(play);
    mixer->play(play);
    EXPECT_EQ(mixer->playingChannels(), 2);
    mixer->setMasterVolume(0.25);
    EXPECT_DOUBLE_EQ(mixer->masterVolume(), 0.25);
    mixer->setMasterVolume(0);
    EXPECT_DOUBLE_EQ(mixer->masterVolume(), 0);
    mixer->stopAll();
    EXPECT_EQ(mixer->playingChannels(), 0);
}

TEST_F(SdlMixerBackendTest, MorePlaysThanChannelsReplaceTheOldest) {
    std::string help = load("HelpSound.ogg");
    rt::SoundPlay play{.id = "HELP", .file = help, .loops = 200};
    for (int i = 0; i < 6; ++i) mixer->play(play);
    EXPECT_EQ(mixer->playingChannels(), 4);
}

TEST_F(SdlMixerBackendTest, StartPositionsInsideAndPastTheSound) {
    std::string help = load("HelpSound.ogg");
    mixer->play({.id = "HELP", .file = help, .startMs = 400, .loops = 200});
    EXPECT_EQ(mixer->playingChannels(), 1);
    mixer->play({.id = "HELP", .file = help, .startMs = 5000});
    EXPECT_EQ(mixer->playingChannels(), 1);
    // Unloading stops what plays from the file, including the part-way view of it.
    mixer->unload(help);
    EXPECT_EQ(mixer->playingChannels(), 0);
}

TEST_F(SdlMixerBackendTest, UndecodableFilesAreRefused) {
    std::string error;
    EXPECT_FALSE(mixer->load(asset("no-such-sound.ogg"), error));
    EXPECT_NE(error.find("cannot decode"), std::string::npos);
}

TEST_F(SdlMixerBackendTest, TheManagerPlaysThroughTheDevice) {
    rt::SoundManager manager(std::move(mixer));
    ASSERT_TRUE(manager.addSound("HELP", "HelpSound.ogg"));
    auto& device = dynamic_cast<rt::SdlMixerBackend&>(manager.backend());
    EXPECT_TRUE(device.levels(manager.fileOf("HELP")));
    manager.setMasterVolume(0.7);
    EXPECT_NEAR(device.masterVolume(), 0.7, 1.0 / 128);
    manager.play("HELP", {.loops = 200});
    EXPECT_EQ(device.playingChannels(), 1);
}

TEST_F(SdlMixerBackendTest, TheDeviceClosesAfterSilenceAndComesBackAsItWas) {
    rt::HeadlessHost host;
    rt::SdlMixerBackend* device = mixer.get();
    auto manager = std::make_unique<rt::SoundManager>(std::move(mixer));
    ASSERT_TRUE(manager->addSound("HELP", "HelpSound.ogg"));
    const std::string help = manager->fileOf("HELP");
    const auto decoded = device->levels(help);
    ASSERT_TRUE(decoded);
    manager->setMasterVolume(0.4);
    const std::int64_t latest = rt::SoundManager::kDeviceIdleMs + rt::SoundManager::kDeviceCheckMs;

    // A sound that ends on its own: SDL's thread plays it out in real time.
    manager->play("HELP");
    const Uint64 deadline = SDL_GetTicks64() + 5000;
    while (device->playingChannels() > 0 && SDL_GetTicks64() < deadline) SDL_Delay(5);
    ASSERT_EQ(device->playingChannels(), 0);
    host.advance(static_cast<double>(latest));
    EXPECT_FALSE(device->deviceOpen());
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);

    // What was decoded, the master volume and a play's settings survive the pause.
    manager->play("HELP", {.volume = 0.5, .loops = 200});
    ASSERT_TRUE(device->deviceOpen());
    EXPECT_EQ(device->playingChannels(), 1);
    EXPECT_NEAR(device->masterVolume(), 0.4, 1.0 / 128);
    EXPECT_EQ(Mix_MasterVolume(-1), 51);
    int channel = 0;
    while (channel < 4 && !Mix_Playing(channel)) ++channel;
    ASSERT_LT(channel, 4);
    EXPECT_EQ(Mix_Volume(channel, -1), 64);
    EXPECT_DOUBLE_EQ(device->levels(help)->durationMs, decoded->durationMs);
    host.advance(60000);
    EXPECT_TRUE(device->deviceOpen());

    // Muted while closed: the device comes back muted.
    manager->stopAll();
    host.advance(static_cast<double>(latest));
    EXPECT_FALSE(device->deviceOpen());
    manager->setMasterVolume(0);
    manager->play("HELP", {.loops = 200});
    EXPECT_EQ(Mix_MasterVolume(-1), 0);

    // Released while playing: the device and its thread go with the manager.
    manager.reset();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    EXPECT_EQ(host.runtime().timers().pendingCount(), 0u);
    std::string reason;
    EXPECT_TRUE(rt::SdlMixerBackend::open({.driver = "dummy"}, &reason)) << reason;
}

}  // namespace

namespace {

// The window asks for the device at start without opening it: the first sound takes it.
TEST(SoundManagerWantedDevice, OpensWithTheFirstSoundRegisteredOrPlayed) {
    {
        rt::SoundManager manager;
        manager.openAudioDeviceWhenNeeded({.driver = "dummy", .mixChannels = 4});
        EXPECT_TRUE(manager.recorder()) << "no device before a sound";
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
        ASSERT_TRUE(manager.addSound("HELP", "HelpSound.ogg"));
        EXPECT_FALSE(manager.audioDeviceWanted());
        auto* device = dynamic_cast<rt::SdlMixerBackend*>(&manager.backend());
        ASSERT_TRUE(device) << manager.backend().name();
        EXPECT_TRUE(device->levels(manager.fileOf("HELP"))) << "decoded by the device";
    }
    {
        // Registered while silent, then wanted: the first play opens it and plays.
        rt::SoundManager manager;
        ASSERT_TRUE(manager.addSound("HELP", "HelpSound.ogg"));
        manager.openAudioDeviceWhenNeeded({.driver = "dummy", .mixChannels = 4});
        EXPECT_TRUE(manager.recorder());
        EXPECT_TRUE(manager.play("HELP", {.loops = 200}));
        auto* device = dynamic_cast<rt::SdlMixerBackend*>(&manager.backend());
        ASSERT_TRUE(device);
        EXPECT_EQ(device->playingChannels(), 1);
    }
    {
        // Closing before any sound forgets the wish.
        rt::SoundManager manager;
        manager.openAudioDeviceWhenNeeded({.driver = "dummy"});
        manager.closeAudioDevice();
        ASSERT_TRUE(manager.addSound("HELP", "HelpSound.ogg"));
        EXPECT_TRUE(manager.recorder());
    }
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

}  // namespace
