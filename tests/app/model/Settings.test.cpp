/*
 * Checks how settings load, save and clear by comparing three views of a value: the model in
 * memory, the entry read straight from the store, and what a new model loads after everything was
 * closed and reopened. Ordinary values go to the plain store, the PIN and its failure count to the
 * encrypted one. When a write fails, the model keeps the value in memory and a later write stores
 * what was waiting. Other tests cover the random user id, the wait after wrong PINs, and the
 * switches, which notify the reminder and the sound before they are stored.
 */
#include "src/model/Settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "runtime/store/Storage.h"
#include "runtime/util/Log.h"
#include "src/controller/ISoundMute.h"
#include "src/core/AppComponent.h"
#include "src/core/Registries.h"
#include "src/model/IReminderScheduler.h"
#include "src/toolkit/util/SharedObjUtil.h"
#include "tests/support/TempDir.h"

using namespace frettle;
using frettle_test::TempDir;
using rt::StoreValue;

namespace {

// A stored value is either a number or a text, and equality compares the kind as well: num(1) and
// text("1") differ.
StoreValue num(std::int64_t n) { return StoreValue(n); }
StoreValue text(std::string s) { return StoreValue(std::move(s)); }
rt::Bytes bytesOf(const std::string& s) { return rt::Bytes(s.begin(), s.end()); }

bool isUserId(const std::string& id) {
    if (id.size() != Settings::USER_ID_LENGTH) return false;
    // The cast is needed because isdigit is undefined for a negative char. Capitals are rejected,
    // as ids use digits and lower-case letters.
    for (char c : id)
        if (!std::isdigit(static_cast<unsigned char>(c)) && !(c >= 'a' && c <= 'z')) return false;
    return true;
}

struct SettingsTest : ::testing::Test {
    TempDir dir;
    // Kept apart from dir so that a test can point the storage at another folder, even one that
    // cannot be created, before calling openStorage().
    std::string dataDir = dir.path();
    std::unique_ptr<rt::Storage> storage;
    DispatcherPtr dispatcher = std::make_shared<rt::EventDispatcher>();
    std::unique_ptr<Settings> settings;

    void SetUp() override {
        AppComponent::clearRegistries();
        openStorage();
    }
    void TearDown() override {
        stop();
        storage.reset();
        AppComponent::clearRegistries();
    }
    // The assignment builds the new storage before it destroys the old one. restart() therefore
    // closes the old one first, so that the same folder is not open twice.
    void openStorage() {
        storage = std::make_unique<rt::Storage>(dataDir);
        storage->makeCurrent();
    }
    // The reference is valid until the next stop() or restart(), which destroys the model. Tests
    // that go on after a restart use its result or the settings pointer.
    Settings& start() {
        settings = std::make_unique<Settings>(dispatcher);
        return *settings;
    }
    void stop() {
        if (settings) settings->release();
        settings.reset();
    }
    // A new run of the app: everything closed, then opened and loaded again.
    Settings& restart() {
        stop();
        storage.reset();
        openStorage();
        return start();
    }
    rt::LocalStore& plain() { return storage->local(Settings::STORE_NAME); }
    // Reads the plain store directly, so it shows what was written and not what the model
    // remembers.
    std::optional<StoreValue> stored(const std::string& key) { return plain().load(key); }
};

TEST_F(SettingsTest, FirstLaunch) {
    Settings& s = start();
    EXPECT_EQ(AppComponent::getModel(ModelList::SETTINGS), &s);
    EXPECT_TRUE(isUserId(s.userId())) << s.userId();
    // The id is drawn and saved during loading. It is the one key a first launch writes; the other
    // settings stay absent and read as their defaults.
    EXPECT_EQ(stored(Settings::USER_ID), text(s.userId()));
    EXPECT_FALSE(s.secured());
    EXPECT_EQ(s.frettle(), Time(-1, -1));
    EXPECT_EQ(s.worryDuration(), 0);
    EXPECT_FALSE(s.worries().has_value());
    EXPECT_FALSE(s.history().has_value());
    EXPECT_FALSE(s.dontShowIntro());
    EXPECT_FALSE(s.myWorriesHelpViewed());
    EXPECT_FALSE(s.frettleHelpViewed());
    EXPECT_FALSE(s.disableNotifications());
    EXPECT_FALSE(s.muted());
    EXPECT_EQ(plain().keys(), std::vector<std::string>{Settings::USER_ID});
}

TEST_F(SettingsTest, TheStoredPeriodLoadsFromItsText) {
    struct Case {
        std::optional<StoreValue> stored;
        Time expected;
    };
    // Each side of the colon is read by itself, and one that is not a number counts as 0: 21:xx
    // gives 21:00. A result out of range, a text without a colon or a value of the wrong kind
    // leaves the period unset.
    const std::vector<Case> cases = {
        {text("7:05"), Time(7, 5)},   {text("21:30"), Time(21, 30)},
        {text("0:00"), Time(0, 0)},   {text("9:5"), Time(9, 5)},
        {text("21:xx"), Time(21, 0)}, {text("x:30"), Time(0, 30)},
        {text("25:00"), Time()},      {text("9:60"), Time()},
        {text("930"), Time()},        {text("-1:-1"), Time()},
        {num(930), Time()},           {std::nullopt, Time()},
    };
    for (const auto& c : cases) {
        stop();
        plain().clear();
        if (c.stored) plain().save(Settings::FRETTLE, *c.stored);
        SCOPED_TRACE(c.stored
                         ? (c.stored->index() == 0 ? "number" : std::get<std::string>(*c.stored))
                         : "absent");
        EXPECT_EQ(restart().frettle(), c.expected);
    }
}

TEST_F(SettingsTest, AFlagIsTrueOnlyWhenTheStoredNumberIsOne) {
    using Getter = bool (Settings::*)() const;
    const std::vector<std::pair<std::string, Getter>> flags = {
        {Settings::DONT_SHOW_INTRO, &Settings::dontShowIntro},
        {Settings::MY_WORRIES_HELP_VIEWED, &Settings::myWorriesHelpViewed},
        {Settings::FRETTLE_HELP_VIEWED, &Settings::frettleHelpViewed},
        {Settings::DISABLE_NOTIFICATIONS, &Settings::disableNotifications},
        {Settings::MUTED, &Settings::muted},
    };
    // Just the number 1 means true. 2 and -1 read as false despite being non-zero, and so does the
    // text "1", which is of the wrong kind.
    const std::vector<std::pair<StoreValue, bool>> values = {
        {num(1), true}, {num(0), false}, {num(2), false}, {num(-1), false}, {text("1"), false},
    };
    for (const auto& [key, getter] : flags) {
        for (const auto& [value, expected] : values) {
            stop();
            plain().clear();
            plain().save(key, value);
            SCOPED_TRACE(key + " = " +
                         (value.index() == 0 ? std::to_string(std::get<0>(value))
                                             : "\"" + std::get<1>(value) + "\""));
            Settings& s = restart();
            EXPECT_EQ((s.*getter)(), expected);
        }
    }
}

TEST_F(SettingsTest, TheDurationIsTakenOnlyWhenAboveZero) {
    // Zero and negative numbers give 0, as does a text, even one that spells a number.
    const std::vector<std::pair<StoreValue, int>> cases = {
        {num(600), 600}, {num(1), 1}, {num(0), 0}, {num(-5), 0}, {text("600"), 0},
    };
    for (const auto& [value, expected] : cases) {
        stop();
        plain().clear();
        plain().save(Settings::WORRY_DURATION, value);
        EXPECT_EQ(restart().worryDuration(), expected);
    }
}

TEST_F(SettingsTest, AValueOfTheWrongKindReadsAsTheDefaultAndIsKeptAside) {
    plain().save(Settings::MUTED, text("yes"));
    plain().save(Settings::WORRIES, num(5));
    plain().save(Settings::USER_ID, num(1234));
    rt::log::Capture capture;
    Settings& s = start();
    EXPECT_FALSE(s.muted());
    EXPECT_FALSE(s.worries().has_value());
    EXPECT_TRUE(isUserId(s.userId()));
    EXPECT_TRUE(capture.contains("the stored muted is not a number"));
    std::set<std::string> aside;
    // Entries of the wrong kind are not discarded: the old ones are found aside, while the user
    // id's key already holds the newly drawn id.
    for (const auto& e : plain().asideEntries()) aside.insert(e.key);
    EXPECT_EQ(aside,
              (std::set<std::string>{Settings::MUTED, Settings::WORRIES, Settings::USER_ID}));
    EXPECT_EQ(stored(Settings::USER_ID), text(s.userId()));
}

TEST_F(SettingsTest, WritesUseTheStoredFormsAtOnce) {
    Settings& s = start();
    EXPECT_TRUE(s.setDontShowIntro(true));
    EXPECT_TRUE(s.setMyWorriesHelpViewed(false));
    EXPECT_TRUE(s.setFrettleHelpViewed(true));
    EXPECT_TRUE(s.setFrettle(Time(9, 5)));
    EXPECT_TRUE(s.setWorryDuration(900));
    EXPECT_TRUE(s.setWorries(std::string("[{\"id\":\"a\"}]")));
    EXPECT_TRUE(s.setHistory(std::string("[]")));
    EXPECT_TRUE(s.setDisableNotifications(true));
    EXPECT_TRUE(s.setMuted(false));
    EXPECT_EQ(stored(Settings::DONT_SHOW_INTRO), num(1));
    EXPECT_EQ(stored(Settings::MY_WORRIES_HELP_VIEWED), num(0));
    EXPECT_EQ(stored(Settings::FRETTLE_HELP_VIEWED), num(1));
    // Hours are written without padding and minutes with two digits, so 9:05 and not 09:05 or 9:5.
    // Loading accepts 9:5 as well.
    EXPECT_EQ(stored(Settings::FRETTLE), text("9:05"));
    EXPECT_EQ(stored(Settings::WORRY_DURATION), num(900));
    EXPECT_EQ(stored(Settings::WORRIES), text("[{\"id\":\"a\"}]"));
    EXPECT_EQ(stored(Settings::HISTORY), text("[]"));
    EXPECT_EQ(stored(Settings::DISABLE_NOTIFICATIONS), num(1));
    EXPECT_EQ(stored(Settings::MUTED), num(0));

    s.setFrettle(Time(21, 30));
    EXPECT_EQ(stored(Settings::FRETTLE), text("21:30"));
    // An unset period or list removes its key instead of storing a marker, so the next load finds
    // it absent, as on a first launch.
    s.setFrettle(Time());
    EXPECT_FALSE(stored(Settings::FRETTLE).has_value());
    s.setWorries(std::nullopt);
    EXPECT_FALSE(stored(Settings::WORRIES).has_value());
}

TEST_F(SettingsTest, EveryValueSurvivesARestart) {
    Settings& s = start();
    const std::string id = s.userId();
    const std::string list(2'000'000, 'w');
    s.setDontShowIntro(true);
    s.setMyWorriesHelpViewed(true);
    s.setFrettleHelpViewed(true);
    s.setFrettle(Time(7, 5));
    s.setWorryDuration(1200);
    s.setWorries(list);
    s.setHistory(std::string("[\"h\"]"));
    s.setDisableNotifications(true);
    s.setMuted(true);
    s.setPin("2580");

    Settings& again = restart();
    EXPECT_EQ(again.userId(), id);
    EXPECT_TRUE(again.dontShowIntro());
    EXPECT_TRUE(again.myWorriesHelpViewed());
    EXPECT_TRUE(again.frettleHelpViewed());
    EXPECT_EQ(again.frettle(), Time(7, 5));
    EXPECT_EQ(again.worryDuration(), 1200);
    EXPECT_EQ(again.worries(), list);
    EXPECT_EQ(again.history(), std::string("[\"h\"]"));
    EXPECT_TRUE(again.disableNotifications());
    EXPECT_TRUE(again.muted());
    EXPECT_TRUE(again.secured());
    EXPECT_TRUE(again.testPin("2580"));
}

TEST_F(SettingsTest, AStoredUserIdIsKeptAndAnEmptyOneReplaced) {
    plain().save(Settings::USER_ID, text("ab12"));
    EXPECT_EQ(start().userId(), "ab12");
    stop();
    plain().save(Settings::USER_ID, text(""));
    Settings& s = restart();
    EXPECT_TRUE(isUserId(s.userId()));
    EXPECT_EQ(stored(Settings::USER_ID), text(s.userId()));
}

// The real that draws a given id.
double drawing(const std::string& id) {
    // Takes the number the id spells in base 36 and returns the middle of that number's share of
    // the range 0 to 1. For "10" that is 36, giving 36.5 / 1679616. The half keeps rounding from
    // slipping into a neighbouring id.
    long n = std::stol(id, nullptr, 36);
    return (static_cast<double>(n) + 0.5) / (36.0 * 36 * 36 * 36);
}

// Copies of the function share one position through the pointer, so a copy does not start over.
// at() throws once the values run out, so a generator that draws more often than expected fails
// the test.
std::function<double()> sequence(std::vector<double> values) {
    auto next = std::make_shared<std::size_t>(0);
    return [values, next] { return values.at((*next)++); };
}

TEST(SettingsUserId, IsFourBase36CharactersLeftPaddedWithZeros) {
    // 0.999999999999 times 1679616 has the whole part 1679615, which is zzzz, the last id. Small
    // numbers are padded: z is 35 and becomes 000z.
    const std::vector<std::pair<double, std::string>> cases = {
        {0.0, "0000"},
        {drawing("z"), "000z"},
        {drawing("10"), "0010"},
        {drawing("a7k2"), "a7k2"},
        {0.999999999999, "zzzz"},
    };
    for (const auto& [r, id] : cases) EXPECT_EQ(Settings::generateUserId(sequence({r})), id);
}

TEST(SettingsUserId, ExcludedWordsAreDrawnAgain) {
    const auto& words = Settings::excludedUserIds();
    EXPECT_EQ(words.size(), 35u);
    EXPECT_EQ(std::set<std::string>(words.begin(), words.end()).size(), 35u);
    for (const auto& w : words) {
        ASSERT_EQ(w.size(), 4u) << w;
        for (char c : w) ASSERT_TRUE(c >= 'a' && c <= 'z') << w;
        EXPECT_EQ(Settings::generateUserId(sequence({drawing(w), drawing("ok42")})), "ok42") << w;
    }
    // Near misses are fine ids.
    EXPECT_EQ(Settings::generateUserId(sequence({drawing("fucj")})), "fucj");
}

TEST_F(SettingsTest, PinIsSetTestedAndRemoved) {
    Settings& s = start();
    EXPECT_TRUE(s.setPin("1234"));
    EXPECT_TRUE(s.secured());
    EXPECT_TRUE(s.testPin("1234"));
    for (const char* wrong : {"1235", "123", "12345", ""}) EXPECT_FALSE(s.testPin(wrong)) << wrong;
    EXPECT_FALSE(stored(Settings::PIN).has_value());
    EXPECT_TRUE(restart().secured());
    // An empty PIN removes the protection. The model is reached through the settings pointer
    // because the restart above destroyed the one s refers to.
    EXPECT_TRUE(settings->setPin(""));
    EXPECT_FALSE(settings->secured());
    EXPECT_FALSE(restart().secured());
}

TEST_F(SettingsTest, APinLeftInThePlainStoreMovesToTheEncryptedStore) {
    plain().save(Settings::PIN, text("8642"));
    rt::log::Capture capture;
    Settings& s = start();
    EXPECT_TRUE(s.secured());
    EXPECT_TRUE(s.testPin("8642"));
    EXPECT_FALSE(stored(Settings::PIN).has_value());
    EXPECT_EQ(storage->encrypted().load(Settings::PIN), bytesOf("8642"));
    EXPECT_TRUE(capture.contains("moved from the plain store"));
    // Model and storage are closed before the files are searched, so that the search covers what
    // they wrote up to the end.
    stop();
    storage.reset();
    EXPECT_FALSE(frettle_test::anyFileContains(dataDir, "8642"));

    capture.clear();
    openStorage();
    Settings& again = start();
    EXPECT_TRUE(again.testPin("8642"));
    EXPECT_FALSE(capture.contains("moved from the plain store"));
    for (const auto& line : capture.lines()) EXPECT_EQ(line.find("8642"), std::string::npos);
}

TEST_F(SettingsTest, ThePinNeverAppearsInTheLogOrInAFileInTheClear) {
    rt::log::Capture capture;
    Settings& s = start();
    s.setPin("7395");
    s.testPin("7395");
    s.testPin("0000");
    restart();
    settings->clearAll();
    settings->setPin("7395");
    stop();
    storage.reset();
    for (const auto& line : capture.lines())
        EXPECT_EQ(line.find("7395"), std::string::npos) << line;
    EXPECT_FALSE(frettle_test::anyFileContains(dataDir, "7395"));
}

TEST_F(SettingsTest, WithoutAWorkingEncryptedStoreThePinHoldsInMemoryAndMovesLater) {
    // A key file that cannot be used (it is never replaced, so nothing sealed is lost).
    std::filesystem::create_directories(dataDir + "/encrypted");
    frettle_test::writeFile(dataDir + "/encrypted/key", "damaged");
    plain().save(Settings::PIN, text("8642"));
    rt::log::Capture capture;
    Settings& s = start();
    EXPECT_TRUE(s.testPin("8642"));
    // The plain copy goes only once the encrypted store has the PIN. With the key unusable it
    // stays, or the PIN would be lost at the next launch.
    EXPECT_TRUE(stored(Settings::PIN).has_value());
    // False reports that the PIN was not stored, yet it applies at once. From here memory holds
    // 1111 and the plain store still 8642, so the later write must store 1111 and remove the old
    // copy.
    EXPECT_FALSE(s.setPin("1111"));
    EXPECT_TRUE(s.testPin("1111"));
    EXPECT_TRUE(
        capture.contains("Could not save setting pin Encrypted LocalStorage is not supported"));

    // Once the encrypted store works, the next write of any setting stores the PIN and the
    // copy in the plain store goes.
    std::filesystem::remove(dataDir + "/encrypted/key");
    EXPECT_TRUE(s.setMuted(true));
    EXPECT_FALSE(stored(Settings::PIN).has_value());
    EXPECT_TRUE(restart().testPin("1111"));
    EXPECT_TRUE(settings->setPin(""));
    EXPECT_FALSE(restart().secured());
}

TEST_F(SettingsTest, ClearAllDoesNotBringBackAPinThatWasWaitingToBeStored) {
    std::filesystem::create_directories(dataDir + "/encrypted");
    frettle_test::writeFile(dataDir + "/encrypted/key", "damaged");
    Settings& s = start();
    EXPECT_FALSE(s.setPin("5555"));
    std::filesystem::remove(dataDir + "/encrypted/key");
    // The failed 5555 is waiting for the next write. clearAll has to drop it as well, or setMuted
    // below would store it now that the key file is out of the way.
    s.clearAll();
    EXPECT_FALSE(s.secured());
    EXPECT_TRUE(s.setMuted(true));
    EXPECT_FALSE(restart().secured());
}

TEST_F(SettingsTest, AnEncryptedPinThatDoesNotDecryptIsTreatedAsAbsent) {
    start().setPin("1234");
    stop();
    storage.reset();
    {
        frettle_test::RawDb raw(dataDir + "/encrypted/values.sqlite");
        // Overwrites the first four characters of the stored text and keeps its length, so the
        // entry can still be read but no longer decrypts.
        raw.exec("UPDATE kv SET value = 'AAAA' || substr(value, 5) WHERE key = 'pin'");
    }
    rt::log::Capture capture;
    openStorage();
    Settings& s = start();
    EXPECT_FALSE(s.secured());
    EXPECT_TRUE(capture.contains("'pin' does not decrypt"));
    EXPECT_EQ(storage->encrypted().sealedValues().asideEntries().size(), 1u);
}

// Registers under the name where Settings looks for the reminder scheduler and runs a callback in
// place of scheduling, so a test can inspect the state during the call.
class FakeReminder : public AppComponent, public IReminderScheduler {
public:
    FakeReminder(DispatcherPtr d, std::function<void()> onReschedule)
        : AppComponent(std::move(d)), _on(std::move(onReschedule)) {
        registerModel(ModelList::NOTIFICATIONS);
    }
    void reschedule() override { _on(); }

private:
    std::function<void()> _on;
};

// Does the same for sound through the controller registry, and hands the new state to the
// callback.
class FakeSound : public AppComponent, public ISoundMute {
public:
    FakeSound(DispatcherPtr d, std::function<void(bool)> onMute)
        : AppComponent(std::move(d)), _on(std::move(onMute)) {
        registerController(ControllerList::SOUND);
    }
    void setMuted(bool muted) override { _on(muted); }

private:
    std::function<void(bool)> _on;
};

TEST_F(SettingsTest, SwitchesReachTheReminderAndTheSoundBeforeTheyAreStored) {
    Settings& s = start();
    std::vector<std::pair<bool, std::optional<StoreValue>>> reminder, sound;
    FakeReminder fakeReminder(dispatcher, [&] {
        // Records both views during the call. The model already has the new switch while the store
        // has the old one: first true with nothing stored, then false with 1 stored. A scheduler
        // that asks the model therefore gets the new value.
        reminder.emplace_back(s.disableNotifications(), stored(Settings::DISABLE_NOTIFICATIONS));
    });
    FakeSound fakeSound(dispatcher,
                        [&](bool muted) { sound.emplace_back(muted, stored(Settings::MUTED)); });
    s.setDisableNotifications(true);
    s.setDisableNotifications(false);
    s.setMuted(true);
    using Seen = std::vector<std::pair<bool, std::optional<StoreValue>>>;
    EXPECT_EQ(reminder, (Seen{{true, std::nullopt}, {false, num(1)}}));
    EXPECT_EQ(sound, (Seen{{true, std::nullopt}}));
    EXPECT_EQ(stored(Settings::DISABLE_NOTIFICATIONS), num(0));
    EXPECT_EQ(stored(Settings::MUTED), num(1));
}

TEST_F(SettingsTest, SwitchesWorkBeforeTheReminderAndTheSoundExist) {
    Settings& s = start();
    rt::log::Capture capture;
    EXPECT_TRUE(s.setDisableNotifications(true));
    EXPECT_TRUE(s.setMuted(true));
    EXPECT_TRUE(capture.contains("no reminder scheduler"));
    EXPECT_TRUE(capture.contains("no sound controller"));
    // Something else registered under those names is not mistaken for them.
    FakeSound wrongRegistry(dispatcher, [](bool) {});
    // Leaves the object registered just as a model, under the reminder's name. It is no
    // IReminderScheduler, so Settings has to check the type before calling it.
    wrongRegistry.unregisterController(ControllerList::SOUND);
    wrongRegistry.registerModel(ModelList::NOTIFICATIONS);
    EXPECT_TRUE(s.setDisableNotifications(false));
}

TEST_F(SettingsTest, ClearAllEmptiesBothStoresAndLoadsTheDefaults) {
    Settings& s = start();
    s.setPin("1234");
    s.setMuted(true);
    s.setFrettle(Time(21, 30));
    s.setWorries(std::string("[]"));
    rt::log::Capture capture;
    s.clearAll();
    EXPECT_TRUE(capture.contains("Settings clearAll"));
    EXPECT_FALSE(s.secured());
    EXPECT_FALSE(s.muted());
    EXPECT_FALSE(s.frettle().isSet());
    EXPECT_FALSE(s.worries().has_value());
    EXPECT_TRUE(isUserId(s.userId()));
    EXPECT_EQ(plain().keys(), std::vector<std::string>{Settings::USER_ID});
    EXPECT_EQ(stored(Settings::USER_ID), text(s.userId()));
    EXPECT_FALSE(storage->encrypted().load(Settings::PIN).has_value());
    Settings& again = restart();
    EXPECT_FALSE(again.secured());
    EXPECT_FALSE(again.muted());
}

// The data folder cannot be created, even by root: its parent is a regular file. Later the
// file goes and the folder can be made.
TEST_F(SettingsTest, AStoreThatCannotBeWrittenKeepsValuesInMemoryAndStoresThemLater) {
    frettle_test::writeFile(dir / "blocked", "a file");
    dataDir = dir / "blocked/frettle";
    openStorage();
    rt::log::Capture capture;
    Settings& s = start();
    EXPECT_TRUE(isUserId(s.userId()));
    EXPECT_FALSE(s.muted());
    EXPECT_TRUE(capture.contains("could not load setting muted"));
    // A failed write to the plain store may become known after the setter has returned, so the
    // test settles the storage before it looks at savingPaused() or the log.
    storage->settle();
    EXPECT_TRUE(s.savingPaused());
    EXPECT_TRUE(capture.contains("'userId'"));

    capture.clear();
    s.setMuted(true);
    storage->settle();
    EXPECT_TRUE(s.muted());
    EXPECT_TRUE(capture.contains("'muted'"));
    EXPECT_TRUE(capture.contains("Not a directory"));
    EXPECT_FALSE(s.setPin("4321"));
    EXPECT_TRUE(s.testPin("4321"));

    std::filesystem::remove(dir / "blocked");
    std::filesystem::create_directory(dir / "blocked");
    // This write takes the waiting ones along: the user id, the muted switch and the PIN are
    // stored with the intro flag, as the restart below shows.
    EXPECT_TRUE(s.setDontShowIntro(true));
    storage->settle();
    EXPECT_FALSE(s.savingPaused()) << "everything that waited went with it";
    const std::string id = s.userId();

    Settings& again = restart();
    EXPECT_EQ(again.userId(), id);
    EXPECT_TRUE(again.muted());
    EXPECT_TRUE(again.dontShowIntro());
    EXPECT_TRUE(again.testPin("4321"));
}

TEST_F(SettingsTest, WithoutADataFolderSettingsStillWorkInMemory) {
    // With no storage open there is nothing to load from or save to. The setters then return false
    // but still change the model.
    storage.reset();
    rt::log::Capture capture;
    Settings& s = start();
    EXPECT_TRUE(isUserId(s.userId()));
    EXPECT_FALSE(s.setMuted(true));
    EXPECT_TRUE(s.muted());
    EXPECT_FALSE(s.setPin("1234"));
    EXPECT_TRUE(s.secured());
    EXPECT_TRUE(capture.contains("no data folder is open"));
}

TEST(SettingsSecureValues, HaveTheirByteForms) {
    using V = Settings::SecureValue;
    using T = Settings::SecureType;
    struct Case {
        V value;
        T type;
        rt::Bytes bytes;
    };
    // Numbers become four bytes, highest first: -2 is 0xFFFFFFFE in two's complement and 1.0f is
    // 0x3F800000. Texts are their plain bytes with no terminator.
    const std::vector<Case> cases = {
        {V(std::string("1234")), T::String, {'1', '2', '3', '4'}},
        {V(std::string()), T::String, {}},
        {V(1.0f), T::Float, {0x3F, 0x80, 0x00, 0x00}},
        {V(-2.5f), T::Float, {0xC0, 0x20, 0x00, 0x00}},
        {V(std::int32_t{-2}), T::Int, {0xFF, 0xFF, 0xFF, 0xFE}},
        {V(std::int32_t{0x01020304}), T::Int, {0x01, 0x02, 0x03, 0x04}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Settings::encodeSecure(c.value), c.bytes);
        EXPECT_EQ(Settings::decodeSecure(c.bytes, c.type), c.value);
    }
    // Three or five bytes are refused, not padded or cut to four.
    EXPECT_FALSE(Settings::decodeSecure({1, 2, 3}, T::Int).has_value());
    EXPECT_FALSE(Settings::decodeSecure({1, 2, 3, 4, 5}, T::Float).has_value());
}

}  // namespace

namespace {

constexpr std::int64_t NOW = 1'773'150'000'000;  // a time in 2026, epoch ms

TEST_F(SettingsTest, EveryFifthWrongPinInARowStartsAWaitThatARestartKeeps) {
    Settings& s = start();
    s.setPin("2580");
    for (int i = 1; i <= 4; ++i) {
        s.recordPinFailure(NOW + i);
        EXPECT_EQ(s.pinWaitRemainingMs(NOW + i), 0) << "after " << i;
    }
    // The fifth failure starts a wait of 30000 ms, which ends at NOW + 30010. The restart does not
    // begin it anew: 10000 ms are left at NOW + 20010, and none at the very end.
    s.recordPinFailure(NOW + 10);
    EXPECT_EQ(s.pinFailures(), 5);
    EXPECT_EQ(s.pinWaitRemainingMs(NOW + 10), Settings::PIN_WAIT_MS);

    Settings& again = restart();
    EXPECT_EQ(again.pinFailures(), 5);
    EXPECT_EQ(again.pinWaitRemainingMs(NOW + 20010), 10000);
    EXPECT_EQ(again.pinWaitRemainingMs(NOW + 30010), 0);

    // After the wait one more wrong PIN does not wait; the tenth does.
    again.recordPinFailure(NOW + 40000);
    // The sixth failure counts on from five, as the end of a wait does not reset the count; the
    // next wait comes at ten.
    EXPECT_EQ(again.pinWaitRemainingMs(NOW + 40000), 0);
    for (int i = 0; i < 4; ++i) again.recordPinFailure(NOW + 41000);
    EXPECT_EQ(again.pinFailures(), 10);
    EXPECT_EQ(again.pinWaitRemainingMs(NOW + 41000), Settings::PIN_WAIT_MS);
}

TEST_F(SettingsTest, TheRightPinOrANewPinClearsTheCountAndTheWait) {
    Settings& s = start();
    s.setPin("2580");
    for (int i = 0; i < 5; ++i) s.recordPinFailure(NOW);
    EXPECT_TRUE(s.clearPinFailures());
    EXPECT_EQ(s.pinFailures(), 0);
    EXPECT_EQ(s.pinWaitRemainingMs(NOW), 0);
    EXPECT_EQ(restart().pinFailures(), 0);

    for (int i = 0; i < 3; ++i) settings->recordPinFailure(NOW);
    // Setting a PIN resets the count and saves that too, so failures against the old PIN do not
    // bring the next wait closer.
    settings->setPin("1111");
    EXPECT_EQ(restart().pinFailures(), 0);
}

TEST_F(SettingsTest, AClockSetBackDoesNotStretchTheWait) {
    Settings& s = start();
    for (int i = 0; i < 5; ++i) s.recordPinFailure(NOW);
    // The wait ends at NOW + 30000. With the clock an hour back the plain difference is 3630000
    // ms, so the result is limited to one full wait; otherwise the user would be kept out for over
    // an hour.
    EXPECT_EQ(s.pinWaitRemainingMs(NOW - 3'600'000), Settings::PIN_WAIT_MS);
}

TEST_F(SettingsTest, TheCountAndTheWaitLiveOnlyInTheEncryptedStore) {
    Settings& s = start();
    for (int i = 0; i < 5; ++i) s.recordPinFailure(NOW);
    EXPECT_FALSE(stored(Settings::PIN_FAILURES));
    EXPECT_FALSE(stored(Settings::PIN_WAIT_UNTIL));
    EXPECT_TRUE(storage->encrypted().load(Settings::PIN_FAILURES));
    EXPECT_TRUE(storage->encrypted().load(Settings::PIN_WAIT_UNTIL));
}

}  // namespace
