/*
 * These tests drive a sound manager through recording back ends, so registration, file sharing,
 * play settings and the closing of an idle audio device can be checked without sound hardware. The
 * base fixture writes small files that carry little more than a recognisable header, gives a
 * counting back end to the manager and keeps a raw pointer to it for reading counts and recorded
 * plays. A derived fixture adds a second manager whose back end pretends to hold a device, with a
 * headless host as the clock that tests advance by hand. The last tests use the recording back end
 * alone, for format detection and its bounded history.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "runtime/host/HeadlessHost.h"
#include "runtime/sound/RecordingSoundBackend.h"
#include "runtime/sound/SoundManager.h"
#include "runtime/util/Log.h"
#include "tests/support/TempDir.h"

using frettle_test::TempDir;
using frettle_test::writeFile;

namespace {

// Counts what a back end was asked to do, on top of recording.
class CountingBackend : public rt::RecordingSoundBackend {
public:
    int loads = 0, unloads = 0, stops = 0;
    // The attempt is counted before the base class looks at the file, so a refused file counts as
    // a load too.
    bool load(const std::string& file, std::string& error) override {
        ++loads;
        return RecordingSoundBackend::load(file, error);
    }
    void unload(const std::string& file) override {
        ++unloads;
        RecordingSoundBackend::unload(file);
    }
    void stopAll() override { ++stops; }
};

// Gives each test a fresh manager over a counting back end, plus one WAV and one Ogg file in a
// temporary folder.
struct SoundManagerTest : ::testing::Test {
    TempDir dir;
    std::string click = dir / "click.wav";
    std::string chime = dir / "chime.ogg";
    // Not owned: the manager holds the back end, so this pointer is good only as long as the
    // manager keeps it.
    CountingBackend* backend = nullptr;
    std::unique_ptr<rt::SoundManager> manager;

    void SetUp() override {
        // The explicit lengths matter because both headers contain zero bytes. Built from the bare
        // literal, the string would stop at the first zero and the WAV file would hold 5 bytes
        // instead of 16, with no WAVE mark.
        writeFile(click, std::string("RIFF\x24\0\0\0WAVEfmt ", 16));
        writeFile(chime, std::string("OggS\0\x02rest of the stream", 24));
        auto b = std::make_unique<CountingBackend>();
        // Taken before the move, which leaves b empty.
        backend = b.get();
        manager = std::make_unique<rt::SoundManager>(std::move(b));
    }
};

// Three ids over two files give two loads. The click file must outlive the removal of TAP because
// SWITCH still uses it, and goes only when SWITCH is removed.
TEST_F(SoundManagerTest, AFileSharedByIdsIsLoadedOnceAndFreedWithItsLastId) {
    ASSERT_TRUE(manager->addSound("TAP", click));
    ASSERT_TRUE(manager->addSound("SWITCH", click));
    ASSERT_TRUE(manager->addSound("HELP", chime));
    EXPECT_EQ(backend->loads, 2);
    // Ids come back in the order of registration, not sorted, which would put HELP first.
    EXPECT_EQ(manager->soundIds(), (std::vector<std::string>{"TAP", "SWITCH", "HELP"}));

    EXPECT_TRUE(manager->removeSound("TAP"));
    EXPECT_EQ(backend->unloads, 0);
    EXPECT_TRUE(manager->play("SWITCH"));
    EXPECT_TRUE(manager->removeSound("SWITCH"));
    EXPECT_EQ(backend->unloads, 1);
    EXPECT_FALSE(backend->loadedFiles().count(click));
    // Removing an id twice is harmless and reported by the return value.
    EXPECT_FALSE(manager->removeSound("SWITCH"));
}

// Repeating the same id and file costs no second load. Moving TAP to the chime unloads the click
// file, since no other id refers to it, and the id is replaced rather than listed twice.
TEST_F(SoundManagerTest, RegisteringAnIdAgainMovesItToTheNewFile) {
    manager->addSound("TAP", click);
    manager->addSound("TAP", click);
    EXPECT_EQ(backend->loads, 1);
    manager->addSound("TAP", chime);
    EXPECT_EQ(manager->fileOf("TAP"), chime);
    EXPECT_EQ(backend->unloads, 1);
    EXPECT_EQ(manager->soundIds().size(), 1u);
}

// Covers three separate refusals: a file that does not exist, a readable file with foreign
// contents, and an empty id given with a perfectly good file.
TEST_F(SoundManagerTest, FilesThatCannotBePlayedAreNotRegistered) {
    std::string text = dir / "notes.txt";
    writeFile(text, "not a sound at all");
    rt::log::Capture log;
    EXPECT_FALSE(manager->addSound("MISSING", dir / "nothing-here.ogg"));
    EXPECT_FALSE(manager->addSound("TEXT", text));
    EXPECT_FALSE(manager->addSound("", click));
    EXPECT_FALSE(manager->hasSound("MISSING"));
    EXPECT_FALSE(manager->hasSound("TEXT"));
    EXPECT_TRUE(log.contains("cannot read"));
    EXPECT_TRUE(log.contains("is not a WAV, Ogg or MP3 file"));
}

TEST_F(SoundManagerTest, RelativeFilesComeFromTheSoundFolder) {
    EXPECT_EQ(
        rt::SoundManager::defaultFolder().substr(rt::SoundManager::defaultFolder().size() - 7),
        "/sounds");
    // Needs the real asset in the sound folder, because registering a sound reads its file.
    ASSERT_TRUE(manager->addSound("TAP", "ButtonTapSound.ogg"));
    EXPECT_EQ(manager->fileOf("TAP"), rt::SoundManager::defaultFolder() + "/ButtonTapSound.ogg");
}

TEST_F(SoundManagerTest, PlaysAreRecordedWithTheirSettingsAndTheRuntimeTime) {
    // The host supplies the runtime clock, so the plays below carry its time of 1250 ms.
    rt::HeadlessHost host;
    host.advance(1250);
    manager->addSound("TAP", click);
    manager->setMasterVolume(0.7);
    ASSERT_TRUE(manager->play("TAP", {.volume = 0.8, .startMs = 120, .loops = 2}));
    ASSERT_TRUE(manager->play("TAP"));
    ASSERT_EQ(backend->plays().size(), 2u);
    const rt::SoundPlay& p = backend->plays()[0];
    EXPECT_EQ(p.id, "TAP");
    EXPECT_EQ(p.file, click);
    // The play's own volume and the master volume are recorded side by side and not multiplied:
    // 0.8 stays 0.8 here and does not become 0.56.
    EXPECT_DOUBLE_EQ(p.volume, 0.8);
    EXPECT_DOUBLE_EQ(p.startMs, 120);
    EXPECT_EQ(p.loops, 2);
    EXPECT_EQ(p.timeMs, 1250);
    EXPECT_DOUBLE_EQ(p.masterVolume, 0.7);
    EXPECT_DOUBLE_EQ(backend->plays()[1].volume, 1.0);
}

// A bad setting does not cancel the play: it is pulled to the nearest allowed value and logged.
// Volume 1.5 plays at 1, and a start of -40 ms plays from 0.
TEST_F(SoundManagerTest, OutOfRangeSettingsAreClampedAndReported) {
    manager->addSound("TAP", click);
    struct Case {
        rt::PlayOptions options;
        double volume, startMs;
        int loops;
    };
    // Each row breaks one setting and leaves the others at their defaults, volume 1, start 0 and
    // no loops. NaN has no nearest bound and counts as volume 0.
    const Case cases[] = {
        {{.volume = 1.5}, 1, 0, 0},
        {{.volume = -0.2}, 0, 0, 0},
        {{.volume = std::nan("")}, 0, 0, 0},
        {{.startMs = -40}, 1, 0, 0},
        {{.loops = -1}, 1, 0, 0},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case, so that one case's report cannot satisfy the check for
        // the next. Clearing the plays likewise makes index 0 the play of this case.
        rt::log::Capture log;
        backend->clearPlays();
        ASSERT_TRUE(manager->play("TAP", c.options));
        ASSERT_EQ(backend->plays().size(), 1u);
        EXPECT_DOUBLE_EQ(backend->plays()[0].volume, c.volume);
        EXPECT_DOUBLE_EQ(backend->plays()[0].startMs, c.startMs);
        EXPECT_EQ(backend->plays()[0].loops, c.loops);
        EXPECT_FALSE(log.lines().empty());
    }
    // The master volume is limited too, and the back end receives the limited value rather than
    // the 3.
    manager->setMasterVolume(3);
    EXPECT_DOUBLE_EQ(manager->masterVolume(), 1);
    EXPECT_DOUBLE_EQ(backend->masterVolume(), 1);
}

TEST_F(SoundManagerTest, AnUnknownIdPlaysNothing) {
    rt::log::Capture log;
    EXPECT_FALSE(manager->play("NOPE"));
    EXPECT_TRUE(backend->plays().empty());
    EXPECT_TRUE(log.contains("no sound is registered as 'NOPE'"));
}

// Swapping the back end must not be visible to callers: the manager loads both registered files
// into the new one and passes on the master volume, so HELP plays without being added again.
TEST_F(SoundManagerTest, ANewBackEndGetsEverySoundAndTheMasterVolume) {
    manager->addSound("TAP", click);
    manager->addSound("HELP", chime);
    manager->setMasterVolume(0.5);
    auto next = std::make_unique<CountingBackend>();
    CountingBackend* second = next.get();
    manager->setBackend(std::move(next));
    EXPECT_EQ(second->loads, 2);
    EXPECT_DOUBLE_EQ(second->masterVolume(), 0.5);
    EXPECT_EQ(manager->recorder(), second);
    manager->play("HELP");
    EXPECT_EQ(second->plays().size(), 1u);
}

TEST_F(SoundManagerTest, NoAudioDeviceMeansOneLogLineAndSilentRecording) {
    manager->addSound("TAP", click);
    rt::log::Capture log;
    // Opening fails because no such driver exists. The manager then falls back to recording and
    // keeps TAP registered, which the play below relies on.
    EXPECT_FALSE(manager->openAudioDevice({.driver = "no-such-audio-driver"}));
    // Counts only the lines with this message, so other log output does not disturb the check.
    int lines = 0;
    for (const auto& l : log.lines())
        if (l.find("sounds play silently") != std::string::npos) ++lines;
    EXPECT_EQ(lines, 1);
    ASSERT_NE(manager->recorder(), nullptr);
    manager->play("TAP");
    EXPECT_EQ(manager->recorder()->plays().size(), 1u);
}

TEST_F(SoundManagerTest, ResetForgetsEverything) {
    manager->addSound("TAP", click);
    manager->setMasterVolume(0);
    // Starting from a master volume of 0 shows that reset really restores 1.
    manager->reset();
    EXPECT_FALSE(manager->hasSound("TAP"));
    EXPECT_DOUBLE_EQ(manager->masterVolume(), 1);
    EXPECT_NE(manager->recorder(), nullptr);
}

// A device that the test plays and finishes sounds on by hand.
class DeviceBackend : public rt::RecordingSoundBackend {
public:
    bool open = true;
    // Raised by each play and lowered only by the test, which sets it to 0 to end the sounds.
    // Loops have no effect on it.
    int playing = 0, closes = 0;
    bool holdsDevice() const override { return open; }
    bool busy() const override { return playing > 0; }
    void letGoOfDevice() override {
        open = false;
        ++closes;
    }
    // Playing takes the device again if it was let go, as the idle tests expect of the next sound.
    void play(const rt::SoundPlay& p) override {
        open = true;
        ++playing;
        RecordingSoundBackend::play(p);
    }
};

// Puts a second manager over the hand-driven device next to the one from the base fixture, and
// lets tests move time through the host.
struct SoundDeviceIdleTest : SoundManagerTest {
    rt::HeadlessHost host;
    DeviceBackend* device = nullptr;
    std::unique_ptr<rt::SoundManager> idle;
    // The longest a silent device may stay open: the idle time, plus one check interval because
    // silence is only noticed when a check runs.
    static constexpr double kLatest =
        rt::SoundManager::kDeviceIdleMs + rt::SoundManager::kDeviceCheckMs;
    void SetUp() override {
        SoundManagerTest::SetUp();
        auto d = std::make_unique<DeviceBackend>();
        device = d.get();
        idle = std::make_unique<rt::SoundManager>(std::move(d));
        ASSERT_TRUE(idle->addSound("TAP", click));
    }
    // Releases the manager while the host and its timers still exist.
    void TearDown() override { idle.reset(); }
};

// One millisecond short of the idle time the device must still be open. Once it has closed, no
// timer is left, so an idle program is not woken for nothing, and the next play carries its
// settings through the reopening.
TEST_F(SoundDeviceIdleTest, TheDeviceClosesAfterSilenceAndOpensForTheNextSound) {
    // Opened at start (to decode), the device goes after the silence that follows.
    host.advance(rt::SoundManager::kDeviceIdleMs - 1);
    EXPECT_TRUE(device->open);
    host.advance(kLatest);
    EXPECT_FALSE(device->open);
    EXPECT_EQ(device->closes, 1);
    EXPECT_EQ(host.runtime().timers().pendingCount(), 0u);

    idle->play("TAP", {.volume = 0.3, .loops = 2});
    EXPECT_TRUE(device->open);
    EXPECT_DOUBLE_EQ(device->plays().back().volume, 0.3);
    EXPECT_EQ(device->plays().back().loops, 2);
    device->playing = 0;
    host.advance(kLatest);
    EXPECT_FALSE(device->open);
    EXPECT_EQ(device->closes, 2);
}

// Silence is measured from the end of the last sound, not from its start, so a minute of looping
// does not use up the idle time.
TEST_F(SoundDeviceIdleTest, ASoundStillPlayingKeepsTheDeviceAndSilenceCountsFromItsEnd) {
    idle->play("TAP", {.loops = 100});
    host.advance(60000);
    EXPECT_TRUE(device->open);
    device->playing = 0;
    host.advance(rt::SoundManager::kDeviceIdleMs - rt::SoundManager::kDeviceCheckMs);
    EXPECT_TRUE(device->open);
    // Together with the step before, this makes the idle time plus one check interval since the
    // sound ended, the latest moment for closing.
    host.advance(2 * rt::SoundManager::kDeviceCheckMs);
    EXPECT_FALSE(device->open);
    // A play during the silence starts it again.
    idle->play("TAP");
    device->playing = 0;
    host.advance(rt::SoundManager::kDeviceIdleMs - rt::SoundManager::kDeviceCheckMs);
    idle->play("TAP");
    device->playing = 0;
    // Two stretches of silence have now passed, each one check interval short of the idle time.
    // The play between them restarted the count, so the device is still open.
    host.advance(rt::SoundManager::kDeviceIdleMs - rt::SoundManager::kDeviceCheckMs);
    EXPECT_TRUE(device->open);
    host.advance(kLatest);
    EXPECT_EQ(device->closes, 2);
}

// The timer that watches for silence must end with the device, whether the back end is swapped or
// the manager is destroyed. Otherwise it could fire on an object that is gone.
TEST_F(SoundDeviceIdleTest, ReleasingTheDeviceLeavesNoWatchBehind) {
    for (bool release : {false, true}) {
        SCOPED_TRACE(release ? "manager released" : "back end replaced");
        idle->play("TAP");
        EXPECT_EQ(host.runtime().timers().pendingCount(), 1u);
        if (release)
            idle.reset();
        else
            idle->closeAudioDevice();
        EXPECT_EQ(host.runtime().timers().pendingCount(), 0u);
        if (idle) {
            idle->play("TAP");
            // After closeAudioDevice the back end in use holds no device, so playing starts no
            // watch.
            EXPECT_EQ(host.runtime().timers().pendingCount(), 0u);
            auto d = std::make_unique<DeviceBackend>();
            // Points the fixture at the new back end, and the second round starts with an open
            // device again.
            device = d.get();
            idle->setBackend(std::move(d));
        }
    }
    // Runs the clock past the latest closing time with the manager gone, so a leftover timer would
    // fire here.
    host.advance(kLatest);
}

TEST(RecordingSoundBackend, KnowsSoundFilesByTheirFirstBytes) {
    TempDir dir;
    struct Case {
        std::string bytes, format;
    };
    // RIFF alone is not enough, since AVI files start with it too: the WAVE mark at byte 8
    // decides. Files shorter than a signature, even empty ones, give an empty format instead of an
    // error.
    const Case cases[] = {
        {std::string("RIFF\0\0\0\0WAVE", 12), "wav"},
        {std::string("OggS\0", 5), "ogg"},
        {"ID3\x04", "mp3"},
        {std::string("\xFF\xFB\x90\x00", 4), "mp3"},
        {std::string("RIFF\0\0\0\0AVI ", 12), ""},
        {std::string("\xFF\xF9\x00\x00", 4), ""},
        {"Og", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        std::string file = dir / "f";
        writeFile(file, c.bytes);
        EXPECT_EQ(rt::RecordingSoundBackend::sniffFormat(file), c.format) << c.format;
    }
    EXPECT_EQ(rt::RecordingSoundBackend::sniffFormat(dir / "absent"), "");
}

TEST(RecordingSoundBackend, KeepsTheLatestPlaysOnly) {
    rt::RecordingSoundBackend backend;
    // Ids run from 0 to MAX_PLAYS + 4, so the five oldest, 0 to 4, drop out and "5" comes first.
    // The total still counts the dropped ones.
    for (std::size_t i = 0; i < rt::RecordingSoundBackend::MAX_PLAYS + 5; ++i)
        backend.play({.id = std::to_string(i)});
    EXPECT_EQ(backend.plays().size(), rt::RecordingSoundBackend::MAX_PLAYS);
    EXPECT_EQ(backend.plays().front().id, "5");
    EXPECT_EQ(backend.totalPlays(), rt::RecordingSoundBackend::MAX_PLAYS + 5);
}

}  // namespace
