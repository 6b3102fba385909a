/*
 * Holds the app's settings in memory and mirrors each change to a plain local store or, for the
 * PIN and its failure count, to an encrypted one. Loading fills the fields, with defaults for what
 * is absent or damaged; setters change the field first and then write, so the running app follows
 * the new value even when the result is false. The two worry lists are the exception: they are
 * read on first use or handed over by takeStoredLists. Writes may finish later, so a frame hook
 * polls the storage, and noteWriteState announces when saving pauses or resumes. _pinUnsaved and
 * _plainPinLingers carry unfinished PIN work from one call to the next until a save succeeds.
 */
#include "src/model/Settings.h"

#include <sodium.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <climits>
#include <stdexcept>

#include "runtime/Runtime.h"
#include "runtime/store/Storage.h"
#include "runtime/store/StoreError.h"
#include "runtime/tween/MotionPreference.h"
#include "runtime/util/Log.h"
#include "src/controller/ISoundMute.h"
#include "src/core/Registries.h"
#include "src/event/AppEvent.h"
#include "src/model/IReminderScheduler.h"
#include "src/toolkit/util/SharedObjUtil.h"

namespace frettle {

namespace {

// Four-letter profanities and slurs that are never handed out as user ids.
constexpr const char* EXCLUDED_USER_IDS =
    "fuck,shit,cunt,piss,dick,cock,twat,wank,arse,tits,crap,slut,fags,dyke,homo,spic,kike,gook,"
    "coon,paki,jism,jizz,turd,anal,anus,porn,rape,nazi,damn,knob,muff,boob,shag,spaz,tard";

// 36^4 = 1,679,616, the number of four-character ids over the digits 0-9 and a-z.
constexpr std::int64_t USER_ID_SPACE = 36LL * 36 * 36 * 36;
// A working random source never gets near this; a broken one must not hang the app.
constexpr int MAX_USER_ID_DRAWS = 10000;

// Dividing a 32-bit number by 2^32 gives a value from 0 up to, but not including, 1.
double randomReal() { return randombytes_random() / 4294967296.0; }

// Flags are stored as the integers 1 and 0, the form readFlag expects.
rt::StoreValue flag(bool value) { return rt::StoreValue(std::int64_t{value ? 1 : 0}); }

// The leading integer of a piece of text, as base 10: optional blanks and sign, then digits.
std::optional<std::int64_t> leadingInteger(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    std::int64_t n = 0;
    std::size_t digits = 0;
    // Digits past the cap are counted but not added, so n stays below 10,000,000 and cannot
    // overflow: "12345678" gives 1234567, still far outside any hour or minute.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits)
        if (n < 1'000'000) n = n * 10 + (text[i] - '0');
    // Text without a digit, such as "-" or "abc", has no value, while trailing text is ignored:
    // "12x" gives 12.
    if (digits == 0) return std::nullopt;
    return negative ? -n : n;
}

rt::EncryptedStore* encryptedStore() {
    return rt::Storage::hasCurrent() ? &rt::Storage::current().encrypted() : nullptr;
}

}  // namespace

Settings::Settings(DispatcherPtr dispatcher) : AppComponent(std::move(dispatcher)) {
    // sodium_init returns 1 when the library was already initialised, so only a negative result is
    // a failure. It comes before load, which may draw random numbers for a new user id.
    if (sodium_init() < 0) rt::log::warn("Settings: libsodium could not be initialised");
    registerModel(ModelList::SETTINGS);
    if (rt::Storage::hasCurrent())
        _settled = rt::Storage::current().settled().connect([this] { onWritesSettled(); });
    if (rt::Runtime::hasCurrent()) {
        _runtime = &rt::Runtime::current();
        // The hook looks the storage up on each frame and does not keep a reference, since the
        // storage may be gone by then. Its result says whether a write is still under way.
        _frameHook = _runtime->addFrameHook([](double) {
            if (!rt::Storage::hasCurrent()) return false;
            rt::Storage::current().poll();
            return rt::Storage::current().writing();
        });
    }
    // Comes last because loading writes too (the user id, perhaps a moved PIN), and those writes
    // need the settled listener and the frame hook in place.
    load();
}

Settings::~Settings() {
    if (!released()) Settings::release();
    // sodium_memzero is used because a plain memset on memory about to be freed may be optimised
    // away.
    sodium_memzero(_pin.data(), _pin.size());
}

void Settings::release() {
    _settled.disconnect();
    // A hook number means something only to the runtime that issued it, so a runtime that has
    // since taken its place is not asked to remove it.
    if (_frameHook && rt::Runtime::hasCurrent() && &rt::Runtime::current() == _runtime)
        _runtime->removeFrameHook(_frameHook);
    _frameHook = 0;
    // The choice belongs to this run of the app, not to the process.
    rt::MotionPreference::setUserReduced(std::nullopt);
    AppComponent::release();
}

void Settings::watchWrites() {
    // A sleeping host runs a frame, whose hook follows the writer until it is done.
    if (_frameHook && rt::Runtime::hasCurrent()) rt::Runtime::current().requestFrame();
}

// The PIN is tried again only once nothing else is waiting; the state is noted afterwards, so that
// it reflects this new save as well.
void Settings::onWritesSettled() {
    if (_pinUnsaved && !rt::Storage::current().hasPendingWrites()) storePinAgain();
    noteWriteState();
}

// A store that fails looks the same to callers as a key without a value: both end in the default.
std::optional<rt::StoreValue> Settings::read(const std::string& key) {
    try {
        return SharedObjUtil::load(_storeName, key, LOCAL_PATH);
    } catch (const rt::StoreError& e) {
        rt::log::debug("Settings: could not load setting {}: {}", key, e.what());
        return std::nullopt;
    }
}

// No value means the key is removed. wrote runs after a failure too, because a failed write can
// change whether saving is paused.
bool Settings::write(const std::string& key, std::optional<rt::StoreValue> value) {
    bool stored = false;
    try {
        stored = value ? SharedObjUtil::save(_storeName, key, std::move(*value), LOCAL_PATH)
                       : SharedObjUtil::remove(_storeName, key, LOCAL_PATH);
    } catch (const rt::StoreError& e) {
        rt::log::debug("Settings: could not save setting {}: {}", key, e.what());
    }
    wrote(stored);
    return stored;
}

bool Settings::writeText(const std::string& key, const rt::JoinedTextPtr& text) {
    if (!text) return write(key, std::nullopt);
    bool stored = false;
    try {
        // Straight to the store: its writer joins the pieces, the frame only hands them over.
        rt::Storage::current().local(_storeName, LOCAL_PATH).saveJoined(key, text);
        stored = true;
    } catch (const rt::StoreError& e) {
        rt::log::debug("Settings: could not save setting {}: {}", key, e.what());
    }
    wrote(stored);
    return stored;
}

// A write that went through with nothing left waiting shows that the storage works again, which
// makes it a good moment to retry an unsaved PIN.
void Settings::wrote(bool stored) {
    if (stored) watchWrites();
    if (stored && _pinUnsaved && !rt::Storage::current().hasPendingWrites()) storePinAgain();
    noteWriteState();
}

std::optional<rt::WriteProblem> Settings::writeProblem() const {
    return rt::Storage::hasCurrent() ? rt::Storage::current().writeProblem() : std::nullopt;
}

// Frames are requested even when the retry is not done, since writes may still be under way. The
// result covers the waiting writes, not the PIN that is stored again afterwards.
bool Settings::retryWrites() {
    if (!rt::Storage::hasCurrent()) return false;
    bool done = rt::Storage::current().retryWrites();
    watchWrites();
    if (done && _pinUnsaved) storePinAgain();
    noteWriteState();
    return done;
}

// Announces changes only: repeated calls in the same state do nothing. _savingPaused is updated
// before the event goes out, so a listener that saves something and lands here again does not set
// off a second announcement.
void Settings::noteWriteState() {
    bool paused = rt::Storage::hasCurrent() && rt::Storage::current().hasPendingWrites();
    if (paused == _savingPaused) return;
    _savingPaused = paused;
    if (paused)
        rt::log::warn("Settings: saving is paused: {}",
                      writeProblem() ? writeProblem()->detail : std::string("unknown"));
    else
        rt::log::debug("Settings: everything that waited is saved");
    if (auto d = dispatcher()) {
        AppEvent e(paused ? AppEvent::SAVING_PAUSED : AppEvent::SAVING_RESUMED);
        d->dispatchEvent(e);
    }
}

// Puts the unusable value aside before a later write can replace it. The caller supplies the
// default; a failure to keep the value is only logged.
void Settings::damaged(const std::string& key, const std::string& expected) {
    rt::log::debug("Settings: the stored {} is not {}; read as its default", key, expected);
    try {
        SharedObjUtil::keepAside(_storeName, key, "not " + expected, LOCAL_PATH);
    } catch (const rt::StoreError& e) {
        rt::log::debug("Settings: could not keep {} aside: {}", key, e.what());
    }
}

// Only a stored 1 is true; 0, any other number and a missing key are false.
bool Settings::readFlag(const std::string& key) {
    std::optional<rt::StoreValue> v = read(key);
    if (!v) return false;
    if (auto n = std::get_if<std::int64_t>(&*v)) return *n == 1;
    damaged(key, "a number");
    return false;
}

// Also run by clearAll on a live object, so fields are put back to their defaults before the store
// is consulted and no old value survives a missing key.
void Settings::load() {
    // A PIN still waiting to be stored belongs to the values this load replaces (clearAll).
    _pinUnsaved = false;
    _plainPinLingers = false;
    std::string id;
    if (auto v = read(USER_ID)) {
        if (auto text = std::get_if<std::string>(&*v))
            id = *text;
        else
            damaged(USER_ID, "text");
    }
    // A missing, empty or damaged id gets a fresh one, and setUserId stores it at once so that the
    // next launch finds the same id.
    if (id.empty()) id = generateUserId(randomReal);
    setUserId(id);

    loadPin();
    loadPinFailures();

    _dontShowIntro = readFlag(DONT_SHOW_INTRO);
    _myWorriesHelpViewed = readFlag(MY_WORRIES_HELP_VIEWED);
    _frettleHelpViewed = readFlag(FRETTLE_HELP_VIEWED);

    _frettle = Time();
    if (auto v = read(FRETTLE)) {
        if (auto text = std::get_if<std::string>(&*v)) {
            if (auto time = parseFrettle(*text))
                _frettle = *time;
            else
                damaged(FRETTLE, "a time of day");
        } else {
            damaged(FRETTLE, "text");
        }
    }

    _worryDuration = 0;
    if (auto v = read(WORRY_DURATION)) {
        if (auto n = std::get_if<std::int64_t>(&*v))
            _worryDuration = *n > 0 ? static_cast<int>(std::min<std::int64_t>(*n, INT_MAX)) : 0;
        else
            damaged(WORRY_DURATION, "a number");
    }

    // The lists wait until they are asked for or handed over.
    _listsRead = false;
    _worries.reset();
    _history.reset();

    _disableNotifications = readFlag(DISABLE_NOTIFICATIONS);
    _muted = readFlag(MUTED);
    _reduceMotion.reset();
    if (auto v = read(REDUCE_MOTION)) {
        if (auto n = std::get_if<std::int64_t>(&*v))
            _reduceMotion = *n == 1;
        else
            damaged(REDUCE_MOTION, "a number");
    }
    // An empty optional is passed on as "no choice made", which differs from a stored 0, the
    // user's explicit no.
    rt::MotionPreference::setUserReduced(_reduceMotion);
    rt::log::debug("Settings loaded: user id {}, {}, period {}", _userId,
                   secured() ? "PIN set" : "no PIN", _frettle.toString());
}

// The encrypted copy wins over a plain one. The old PIN is overwritten before clear, which by
// itself would leave the characters in the buffer.
void Settings::loadPin() {
    sodium_memzero(_pin.data(), _pin.size());
    _pin.clear();
    if (auto sealed = loadSecure(PIN, SecureType::String)) {
        _pin = std::get<std::string>(*sealed);
        // A move that was cut short after the encrypted copy was made.
        if (read(PIN)) forgetPlainPin();
        return;
    }
    // Earlier versions kept the PIN in the plain store.
    std::optional<rt::StoreValue> plain = read(PIN);
    if (!plain) return;
    auto text = std::get_if<std::string>(&*plain);
    if (!text) {
        damaged(PIN, "text");
        return;
    }
    if (text->empty()) return;
    _pin = *text;
    sodium_memzero(text->data(), text->size());
    // The plain copy is removed only after the encrypted save was accepted; the other way round, a
    // failed save would leave no stored PIN at all.
    if (saveSecure(PIN, _pin)) {
        forgetPlainPin();
        rt::log::debug("Settings: the PIN moved from the plain store to the encrypted store");
    } else {
        // Both flags are needed: _pinUnsaved makes storePinAgain try the encrypted store again,
        // and _plainPinLingers tells it to remove the plain copy once that works.
        _plainPinLingers = true;
        _pinUnsaved = true;
        rt::log::debug(
            "Settings: the PIN stays in the plain store until the encrypted store works");
    }
}

// _pinUnsaved is cleared before forgetPlainPin, whose write passes through wrote and would
// otherwise start this method again.
void Settings::storePinAgain() {
    if (!saveSecure(PIN, _pin)) return;
    _pinUnsaved = false;
    if (_plainPinLingers) forgetPlainPin();
}

void Settings::forgetPlainPin() {
    // Removed, then purged from the files, so that no copy of it is left in the clear.
    _plainPinLingers = !write(PIN, std::nullopt);
    // While the removal has not succeeded there is nothing to purge; the flag stays set, so a
    // later setPin tries again, as does the next load that finds the key.
    if (_plainPinLingers) return;
    try {
        SharedObjUtil::purgeRemoved(_storeName, LOCAL_PATH);
    } catch (const rt::StoreError& e) {
        rt::log::debug("Settings: could not purge the plain store: {}", e.what());
    }
}

// The end of the wait is kept as text because the integer form of SecureValue has 32 bits and
// epoch milliseconds, around 1.7 million million, do not fit.
void Settings::loadPinFailures() {
    _pinFailures = 0;
    _pinWaitUntilMs = 0;
    if (auto count = loadSecure(PIN_FAILURES, SecureType::Int))
        _pinFailures = std::max<std::int32_t>(0, std::get<std::int32_t>(*count));
    if (auto until = loadSecure(PIN_WAIT_UNTIL, SecureType::String)) {
        const std::string& text = std::get<std::string>(*until);
        std::int64_t ms = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), ms);
        // The whole text has to be one non-negative number: "123x" and "-5" both mean no wait.
        if (error == std::errc() && end == text.data() + text.size() && ms >= 0)
            _pinWaitUntilMs = ms;
        else
            rt::log::debug("Settings: the stored PIN wait is not a time; no wait");
    }
}

bool Settings::recordPinFailure(std::int64_t nowMs) {
    // Stops at the largest 32-bit value, which is also the most the stored form can hold.
    if (_pinFailures < INT32_MAX) ++_pinFailures;
    bool stored = saveSecure(PIN_FAILURES, static_cast<std::int32_t>(_pinFailures));
    // The count is not reset when a wait begins, so a new wait starts at each multiple of
    // PIN_FAILURES_BEFORE_WAIT.
    if (_pinFailures % PIN_FAILURES_BEFORE_WAIT == 0) {
        _pinWaitUntilMs = nowMs + PIN_WAIT_MS;
        // The save stands to the left of && so that it runs even when storing the count has
        // failed.
        stored = saveSecure(PIN_WAIT_UNTIL, std::to_string(_pinWaitUntilMs)) && stored;
    }
    return stored;
}

bool Settings::clearPinFailures() {
    // With nothing to clear, the encrypted store is not touched and the call counts as a success.
    if (_pinFailures == 0 && _pinWaitUntilMs == 0) return true;
    _pinFailures = 0;
    _pinWaitUntilMs = 0;
    bool stored = saveSecure(PIN_FAILURES, std::int32_t{0});
    return saveSecure(PIN_WAIT_UNTIL, std::string("0")) && stored;
}

std::int64_t Settings::pinWaitRemainingMs(std::int64_t nowMs) const {
    if (_pinWaitUntilMs <= nowMs) return 0;
    // The cap matters when the clock is set back: an end that now seems hours away still costs at
    // most PIN_WAIT_MS.
    return std::min(_pinWaitUntilMs - nowMs, PIN_WAIT_MS);
}

// sodium_memcmp needs equal lengths, so the sizes are compared first; its running time does not
// depend on where the contents differ. While no PIN is held, an empty entry matches.
bool Settings::testPin(const std::string& pin) const {
    return pin.size() == _pin.size() && sodium_memcmp(pin.data(), _pin.data(), pin.size()) == 0;
}

bool Settings::setPin(const std::string& pin) {
    sodium_memzero(_pin.data(), _pin.size());
    _pin = pin;
    // "" is stored too (rather than removing the key), so an old plain-store PIN can never come
    // back through the move at the next load.
    bool stored = saveSecure(PIN, _pin);
    // After a failed save the new PIN still holds in memory, and the flag has wrote,
    // onWritesSettled or retryWrites store it later.
    _pinUnsaved = !stored;
    // A count of wrong tries belongs to the PIN it was counted against.
    clearPinFailures();
    // A plain copy left from a move that failed goes only now, when the encrypted store has
    // accepted the PIN that replaces it.
    if (stored && _plainPinLingers) forgetPlainPin();
    return stored;
}

// False means the value was not accepted: no store is open, encryption is not supported, or the
// save threw. The reason is only logged, so callers that must not lose the value keep their own
// flag, as setPin does.
bool Settings::saveSecure(const std::string& key, const SecureValue& value) {
    rt::EncryptedStore* store = encryptedStore();
    if (!store || !store->supported()) {
        rt::log::debug("Could not save setting {} Encrypted LocalStorage is not supported ({})",
                       key, store ? store->unsupportedReason() : "no data folder is open");
        return false;
    }
    rt::Bytes bytes = encodeSecure(value);
    bool stored = false;
    try {
        store->save(key, bytes);
        stored = true;
        watchWrites();
    } catch (const rt::StoreError& e) {
        rt::log::debug("Could not save setting {}: {}", key, e.what());
    }
    // The encoded bytes may be the PIN itself, so they are overwritten whether or not the save
    // worked.
    sodium_memzero(bytes.data(), bytes.size());
    noteWriteState();
    return stored;
}

// No store, no such key, a failed read and bytes of the wrong size all give nullopt, which callers
// take as "not set".
std::optional<Settings::SecureValue> Settings::loadSecure(const std::string& key, SecureType type) {
    rt::EncryptedStore* store = encryptedStore();
    if (!store || !store->supported()) {
        rt::log::debug("Could not load setting {} Encrypted LocalStorage is not supported ({})",
                       key, store ? store->unsupportedReason() : "no data folder is open");
        return std::nullopt;
    }
    try {
        std::optional<rt::Bytes> bytes = store->load(key);
        if (!bytes) return std::nullopt;
        auto value = decodeSecure(*bytes, type);
        sodium_memzero(bytes->data(), bytes->size());
        if (!value) rt::log::debug("Settings: the encrypted {} does not fit its type", key);
        return value;
    } catch (const rt::StoreError& e) {
        rt::log::debug("Could not load setting {}: {}", key, e.what());
        return std::nullopt;
    }
}

// Text is stored as its bytes and numbers as four bytes, highest first: 5 becomes 00 00 00 05 and
// 1.0f becomes 3F 80 00 00. No type is recorded, so the reader has to ask for the type that was
// written.
rt::Bytes Settings::encodeSecure(const SecureValue& value) {
    auto bigEndian = [](std::uint32_t u) {
        return rt::Bytes{static_cast<std::uint8_t>(u >> 24), static_cast<std::uint8_t>(u >> 16),
                         static_cast<std::uint8_t>(u >> 8), static_cast<std::uint8_t>(u)};
    };
    if (auto s = std::get_if<std::string>(&value)) return rt::Bytes(s->begin(), s->end());
    if (auto f = std::get_if<float>(&value)) return bigEndian(std::bit_cast<std::uint32_t>(*f));
    return bigEndian(static_cast<std::uint32_t>(std::get<std::int32_t>(value)));
}

std::optional<Settings::SecureValue> Settings::decodeSecure(const rt::Bytes& bytes,
                                                            SecureType type) {
    if (type == SecureType::String) return SecureValue(std::string(bytes.begin(), bytes.end()));
    if (bytes.size() != 4) return std::nullopt;
    // Each byte is widened to 32 unsigned bits before the shift; as a plain int, a first byte of
    // 80 or more (hex) would reach the sign bit. FF FF FF FF comes back as -1.
    std::uint32_t u = (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
                      (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
    if (type == SecureType::Float) return SecureValue(std::bit_cast<float>(u));
    return SecureValue(static_cast<std::int32_t>(u));
}

bool Settings::setDontShowIntro(bool value) {
    _dontShowIntro = value;
    return write(DONT_SHOW_INTRO, flag(value));
}

bool Settings::setMyWorriesHelpViewed(bool value) {
    _myWorriesHelpViewed = value;
    return write(MY_WORRIES_HELP_VIEWED, flag(value));
}

bool Settings::setFrettleHelpViewed(bool value) {
    _frettleHelpViewed = value;
    return write(FRETTLE_HELP_VIEWED, flag(value));
}

bool Settings::setFrettle(const Time& value) {
    _frettle = value;
    // An unset time removes the key, so that the next load finds nothing and keeps the default
    // Time.
    if (!value.isSet()) return write(FRETTLE, std::nullopt);
    return write(FRETTLE, rt::StoreValue(formatFrettle(value)));
}

bool Settings::setWorryDuration(int seconds) {
    _worryDuration = seconds;
    return write(WORRY_DURATION, rt::StoreValue(std::int64_t{seconds}));
}

namespace {
rt::JoinedTextPtr settingsWholeText(std::optional<std::string> json) {
    if (!json) return nullptr;
    // The whole JSON goes in as the head with no pieces, so joining it returns the same text. A
    // null pointer stands for "no list", which is not the same as an empty text.
    return std::make_shared<const rt::JoinedText>(
        rt::JoinedText{.head = std::move(*json), .separator = {}, .tail = {}, .pieces = {}});
}
std::optional<std::string> settingsJoined(const rt::JoinedTextPtr& text) {
    if (!text) return std::nullopt;
    return text->join();
}
}  // namespace

rt::LocalStore* Settings::listStore() const {
    if (!rt::Storage::hasCurrent()) return nullptr;
    try {
        return &rt::Storage::current().local(_storeName, LOCAL_PATH);
    } catch (const rt::StoreError& e) {
        rt::log::debug("Settings: no store for the lists: {}", e.what());
        return nullptr;
    }
}

// Works only on the store it is given and changes no field: damaged keys are collected in notText,
// and takeStoredLists deals with them.
Settings::StoredLists Settings::readStoredLists(rt::LocalStore& store) {
    StoredLists out;
    for (auto [key, field] :
         {std::pair{&WORRIES, &out.worries}, std::pair{&HISTORY, &out.history}}) {
        std::optional<rt::StoreValue> v;
        try {
            v = store.load(*key);
        } catch (const rt::StoreError& e) {
            rt::log::debug("Settings: could not load setting {}: {}", *key, e.what());
        }
        // A list that is missing or could not be read stays null and does not keep the other one
        // from being read.
        if (!v) continue;
        if (auto text = std::get_if<std::string>(&*v))
            *field = settingsWholeText(std::move(*text));
        else
            out.notText.push_back(*key);
    }
    return out;
}

void Settings::takeStoredLists(StoredLists lists) {
    // The first result wins. Lists handed over after a getter or setter has already read them are
    // dropped, so they cannot overwrite newer text.
    if (_listsRead) return;
    _listsRead = true;
    _worries = std::move(lists.worries);
    _history = std::move(lists.history);
    for (const std::string& key : lists.notText) damaged(key, "text");
}

// Without a store the lists count as read and stay null; a store opened later is not consulted
// until load resets the flag.
void Settings::readListsNow() {
    if (_listsRead) return;
    if (rt::LocalStore* store = listStore())
        takeStoredLists(readStoredLists(*store));
    else
        _listsRead = true;
}

// The reference is to the field itself, so it shows the new text after the next set, and null
// after a load.
const rt::JoinedTextPtr& Settings::worriesText() {
    readListsNow();
    return _worries;
}

const rt::JoinedTextPtr& Settings::historyText() {
    readListsNow();
    return _history;
}

// Each call builds a joined copy of the whole list; worriesText and historyText hand out the
// shared pieces without that cost.
std::optional<std::string> Settings::worries() { return settingsJoined(worriesText()); }
std::optional<std::string> Settings::history() { return settingsJoined(historyText()); }

bool Settings::setWorries(std::optional<std::string> json) {
    return setWorriesText(settingsWholeText(std::move(json)));
}

bool Settings::setWorriesText(rt::JoinedTextPtr text) {
    readListsNow();  // the other list stays as stored
    _worries = std::move(text);
    return writeText(WORRIES, _worries);
}

bool Settings::setHistory(std::optional<std::string> json) {
    return setHistoryText(settingsWholeText(std::move(json)));
}

bool Settings::setHistoryText(rt::JoinedTextPtr text) {
    // Has to precede the assignment: a first read that came later would put the stored text back
    // over the new one.
    readListsNow();
    _history = std::move(text);
    return writeText(HISTORY, _history);
}

bool Settings::setDisableNotifications(bool value) {
    _disableNotifications = value;
    // The scheduler reads the switch from this object, so the field has to be set before the call.
    // It runs ahead of the write, and a store that fails does not hold the reminder up.
    if (auto* reminder = dynamic_cast<IReminderScheduler*>(getModel(ModelList::NOTIFICATIONS)))
        reminder->reschedule();
    else
        rt::log::debug("Settings: no reminder scheduler to re-evaluate");
    return write(DISABLE_NOTIFICATIONS, flag(value));
}

bool Settings::setMuted(bool value) {
    // The sound follows at once, whether or not the write below succeeds; without a sound
    // controller the choice is still kept and stored.
    _muted = value;
    if (auto* sound = dynamic_cast<ISoundMute*>(getController(ControllerList::SOUND)))
        sound->setMuted(value);
    else
        rt::log::debug("Settings: no sound controller to mute");
    return write(MUTED, flag(value));
}

bool Settings::setReduceMotion(bool value) {
    // From here on the choice is explicit, even when false; only a load can make it unset again.
    _reduceMotion = value;
    rt::MotionPreference::setUserReduced(value);
    return write(REDUCE_MOTION, flag(value));
}

bool Settings::setUserId(std::string id) {
    _userId = std::move(id);
    return write(USER_ID, rt::StoreValue(_userId));
}

// Each store is cleared in its own try block, so a failure in one does not spare the other. The
// load at the end brings the fields in line with what is left; with both stores empty, that means
// defaults, no PIN and a new user id.
void Settings::clearAll() {
    rt::log::debug("Settings clearAll");
    if (rt::EncryptedStore* store = encryptedStore()) {
        try {
            store->clear();
        } catch (const rt::StoreError& e) {
            rt::log::debug("Settings: could not clear the encrypted store: {}", e.what());
        }
    }
    try {
        SharedObjUtil::clear(_storeName, LOCAL_PATH);
    } catch (const rt::StoreError& e) {
        rt::log::debug("Settings: could not clear the store: {}", e.what());
    }
    load();
}

std::string Settings::generateUserId(const std::function<double()>& random) {
    static const char* DIGITS = "0123456789abcdefghijklmnopqrstuvwxyz";
    for (int draw = 0; draw < MAX_USER_ID_DRAWS; ++draw) {
        double r = random();
        // Written as a negation so that NaN, which fails every comparison, becomes 0 as well.
        if (!(r >= 0.0)) r = 0.0;
        auto n = static_cast<std::int64_t>(r * static_cast<double>(USER_ID_SPACE));
        // A source that returns exactly 1.0 would land one past the end; it is held at 1,679,615,
        // which is "zzzz".
        n = std::min(n, USER_ID_SPACE - 1);
        std::string id(USER_ID_LENGTH, '0');
        // Base-36 digits are filled in from the right, and the leading places keep their '0'. A
        // draw of 0.5 gives n = 839,808 = 18 * 36^3, which ends in "i000".
        for (std::size_t i = USER_ID_LENGTH; i-- > 0; n /= 36) id[i] = DIGITS[n % 36];
        const auto& excluded = excludedUserIds();
        if (std::find(excluded.begin(), excluded.end(), id) == excluded.end()) return id;
    }
    throw std::logic_error("Settings: the random source keeps drawing excluded user ids");
}

const std::vector<std::string>& Settings::excludedUserIds() {
    static const std::vector<std::string> words = [] {
        std::vector<std::string> out;
        std::string all = EXCLUDED_USER_IDS;
        for (std::size_t i = 0; i <= all.size();) {
            // The last word has no comma after it: find returns npos, min turns that into the
            // length, and i then moves past the end and stops the loop.
            std::size_t comma = std::min(all.find(',', i), all.size());
            out.push_back(all.substr(i, comma - i));
            i = comma + 1;
        }
        return out;
    }();
    return words;
}

// parseFrettle reads this form back, so the two have to change together.
std::string Settings::formatFrettle(const Time& time) {
    return std::to_string(time.hours) + ":" + time.formatMinutes();
}

std::optional<Time> Settings::parseFrettle(const std::string& text) {
    std::size_t colon = text.find(':');
    if (colon == std::string::npos) return std::nullopt;
    // A second colon ends the minutes and the rest is ignored: in "7:30:15" the colons are at 1
    // and 4, so two characters from position 2 are read, "30".
    std::size_t end = text.find(':', colon + 1);
    // A part without digits counts as 0, so ":15" is read as 0:15 and "7:" as 7:00; only a text
    // with no colon at all is rejected for its form.
    std::int64_t hours = leadingInteger(text.substr(0, colon)).value_or(0);
    std::int64_t minutes =
        leadingInteger(
            text.substr(colon + 1, end == std::string::npos ? std::string::npos : end - colon - 1))
            .value_or(0);
    // Checked while the values are still 64 bits wide, before the casts. "24:00" and "-1:00" are
    // refused, and load then treats the stored text as damaged.
    if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59) return std::nullopt;
    return Time(static_cast<std::int32_t>(hours), static_cast<std::int32_t>(minutes));
}

}  // namespace frettle
