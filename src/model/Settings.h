#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "runtime/store/EncryptedStore.h"
#include "runtime/store/LocalStore.h"
#include "runtime/util/Connection.h"
#include "src/core/AppComponent.h"
#include "src/model/Time.h"

namespace rt {
class Runtime;
}

namespace frettle {

// Everything the app keeps between launches: the help flags, the period, both worry lists as
// JSON text, the notification and sound switches and an anonymous user id in the plain store
// "Frettle"; the PIN in the encrypted store. Registered as SETTINGS. Loads every value once at
// construction and writes each one through the moment it is set.
//
// A store that fails never stops the app: the value stays in memory, the debug log names the
// key and the error, the setter returns false, and the next write that succeeds stores it too.
// A stored value of the wrong kind reads as the key's default and is kept aside in the store.
class Settings : public AppComponent {
public:
    static inline const std::string STORE_NAME = "Frettle";
    static inline const std::string LOCAL_PATH = "/";

    static inline const std::string DONT_SHOW_INTRO = "dontShowIntro";
    static inline const std::string MY_WORRIES_HELP_VIEWED = "myWorriesHelpViewed";
    static inline const std::string FRETTLE_HELP_VIEWED = "frettleHelpViewed";
    static inline const std::string FRETTLE = "frettle";
    static inline const std::string WORRY_DURATION = "worryDuration";
    static inline const std::string WORRIES = "worries";
    static inline const std::string HISTORY = "history";
    static inline const std::string DISABLE_NOTIFICATIONS = "disableNotifications";
    static inline const std::string MUTED = "muted";
    static inline const std::string REDUCE_MOTION = "reduceMotion";
    static inline const std::string USER_ID = "userId";
    static inline const std::string PIN = "pin";
    // Wrong PINs in a row, and when the keypad takes a PIN again (epoch ms, as text), both in
    // the encrypted store so that a restart resets neither.
    static inline const std::string PIN_FAILURES = "pinFailures";
    static inline const std::string PIN_WAIT_UNTIL = "pinWaitUntil";
    static constexpr int PIN_FAILURES_BEFORE_WAIT = 5;
    static constexpr std::int64_t PIN_WAIT_MS = 30000;

    static constexpr std::size_t USER_ID_LENGTH = 4;

    // Values of the encrypted store: "String" is UTF-8 bytes, "Float" a big-endian IEEE single,
    // "Int" a big-endian 32-bit signed integer.
    enum class SecureType { String, Float, Int };
    using SecureValue = std::variant<std::string, float, std::int32_t>;

    explicit Settings(DispatcherPtr dispatcher);
    ~Settings() override;
    void release() override;

    // A PIN is set.
    bool secured() const { return !_pin.empty(); }
    bool testPin(const std::string& pin) const;
    // "" removes the PIN. False when the encrypted store could not keep it; the PIN then holds
    // in memory and is stored by the next write of any setting that succeeds.
    bool setPin(const std::string& pin);

    // Wrong PINs typed in a row since the last right one.
    int pinFailures() const { return _pinFailures; }
    // Counts a wrong PIN at `nowMs`; every PIN_FAILURES_BEFORE_WAIT-th in a row starts a wait of
    // PIN_WAIT_MS. False when the encrypted store could not keep the count.
    bool recordPinFailure(std::int64_t nowMs);
    // The right PIN: no count, no wait.
    bool clearPinFailures();
    // How long the keypad still waits at `nowMs`; never more than one whole wait, so a clock
    // set back cannot stretch it.
    std::int64_t pinWaitRemainingMs(std::int64_t nowMs) const;

    bool dontShowIntro() const { return _dontShowIntro; }
    bool setDontShowIntro(bool value);
    bool myWorriesHelpViewed() const { return _myWorriesHelpViewed; }
    bool setMyWorriesHelpViewed(bool value);
    bool frettleHelpViewed() const { return _frettleHelpViewed; }
    bool setFrettleHelpViewed(bool value);
    // −1, −1 when no period is set.
    const Time& frettle() const { return _frettle; }
    bool setFrettle(const Time& value);
    // Seconds; 0 when none is stored.
    int worryDuration() const { return _worryDuration; }
    bool setWorryDuration(int seconds);
    // A list's stored text: as read, or as last set. The text forms join the pieces (a copy of
    // the whole list); a list saves its pieces, which the store joins on its writer. The lists
    // are megabytes: they are read when first asked for, or handed over by takeStoredLists.
    std::optional<std::string> worries();
    const rt::JoinedTextPtr& worriesText();
    bool setWorries(std::optional<std::string> json);
    bool setWorriesText(rt::JoinedTextPtr text);
    std::optional<std::string> history();
    const rt::JoinedTextPtr& historyText();
    bool setHistory(std::optional<std::string> json);
    bool setHistoryText(rt::JoinedTextPtr text);
    // Setting it makes the reminder re-evaluate (it reads the new value) before it is stored.
    bool disableNotifications() const { return _disableNotifications; }
    bool setDisableNotifications(bool value);
    // Setting it sets the sound controller's mute before it is stored.
    bool muted() const { return _muted; }
    bool setMuted(bool value);
    // The user's choice of less motion on the screen; none (the key absent) follows the
    // desktop. Setting or loading it tells the runtime's motion preference.
    std::optional<bool> reduceMotion() const { return _reduceMotion; }
    bool setReduceMotion(bool value);

    const std::string& userId() const { return _userId; }
    bool setUserId(std::string id);

    // Both lists' texts as the store holds them. readStoredLists touches nothing but the store
    // (whose reads guard themselves), so it may run beside the app's thread; takeStoredLists then
    // takes them on the app's thread, unless the lists were read or set meanwhile.
    struct StoredLists {
        rt::JoinedTextPtr worries;
        rt::JoinedTextPtr history;
        std::vector<std::string> notText;  // keys holding a value of another kind
    };
    static StoredLists readStoredLists(rt::LocalStore& store);
    void takeStoredLists(StoredLists lists);
    bool listsRead() const { return _listsRead; }
    // The store the lists are in; null without a data folder.
    rt::LocalStore* listStore() const;

    // Whether changes wait in memory because the store cannot take them, and why. Saving is
    // tried again with every change and with each retryWrites(); SAVING_PAUSED and
    // SAVING_RESUMED announce the turns.
    bool savingPaused() const { return _savingPaused; }
    std::optional<rt::WriteProblem> writeProblem() const;
    bool retryWrites();

    // Empties both stores and loads again: every value returns to its default and a new user id
    // is made and stored.
    void clearAll();

    // Four characters of base 36 (0-9, a-z) from reals in [0, 1), drawn again while the id is
    // one of excludedUserIds().
    static std::string generateUserId(const std::function<double()>& random);
    static const std::vector<std::string>& excludedUserIds();

    // The stored form of the period: hours without a leading zero, ":", two-digit minutes.
    static std::string formatFrettle(const Time& time);
    // None when the text is not a time of day. A piece that is not a number reads as 0.
    static std::optional<Time> parseFrettle(const std::string& text);

    static rt::Bytes encodeSecure(const SecureValue& value);
    // None when the bytes do not fit the type.
    static std::optional<SecureValue> decodeSecure(const rt::Bytes& bytes, SecureType type);

private:
    void load();
    void loadPin();
    void loadPinFailures();
    std::optional<rt::StoreValue> read(const std::string& key);
    // Stores the value, or removes the key for none.
    bool write(const std::string& key, std::optional<rt::StoreValue> value);
    // A list's text, or removes the key for none.
    bool writeText(const std::string& key, const rt::JoinedTextPtr& text);
    void wrote(bool stored);
    bool readFlag(const std::string& key);
    void damaged(const std::string& key, const std::string& expected);
    void noteWriteState();
    // The store's writer reports on the app's thread: each frame while it writes, and when a
    // host settles the stores.
    void watchWrites();
    void onWritesSettled();
    void forgetPlainPin();
    void storePinAgain();
    bool saveSecure(const std::string& key, const SecureValue& value);
    std::optional<SecureValue> loadSecure(const std::string& key, SecureType type);

    std::string _pin;
    int _pinFailures = 0;
    std::int64_t _pinWaitUntilMs = 0;
    bool _dontShowIntro = false;
    bool _myWorriesHelpViewed = false;
    bool _frettleHelpViewed = false;
    Time _frettle;
    int _worryDuration = 0;
    void readListsNow();
    bool _listsRead = false;
    rt::JoinedTextPtr _worries;  // null: none stored
    rt::JoinedTextPtr _history;
    bool _disableNotifications = false;
    bool _muted = false;
    std::optional<bool> _reduceMotion;
    std::string _userId;
    std::string _storeName = STORE_NAME;
    // A PIN from an earlier version is still in the plain store (the encrypted one failed).
    bool _plainPinLingers = false;
    // The PIN in memory could not be stored yet; tried again after the next write that works.
    bool _pinUnsaved = false;
    bool _savingPaused = false;
    rt::Connection _settled;
    rt::Runtime* _runtime = nullptr;  // where the frame hook is
    std::uint64_t _frameHook = 0;
};

}  // namespace frettle
