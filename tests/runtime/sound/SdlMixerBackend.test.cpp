#include <gtest/gtest.h>

#include <memory>
#include <string>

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

}  // namespace
