/*
 * Turns sessions, events, timed events and errors into JSON records for the analytics journal.
 * Reporting calls start from record(), which stamps the time and the open session's number, then
 * add their own fields and pass the result to write(). Events and errors are accepted with no
 * session open. API keys must be set before startSession(), which reads them just to label the
 * session's start record.
 */
#include "runtime/analytics/FlurryJournalClient.h"

#include <cctype>

#include "runtime/platform/Platform.h"
#include "runtime/util/Log.h"

namespace rt {

FlurryJournalClient::FlurryJournalClient(std::shared_ptr<AnalyticsJournal> journal)
    : _journal(std::move(journal)) {}

bool FlurryJournalClient::validKey(const std::string& key) {
    if (key.size() != 20) return false;
    // The cast is needed because a byte above 127 can be a negative char, which isdigit does not
    // accept.
    for (char c : key)
        if (!std::isdigit(static_cast<unsigned char>(c)) && !(c >= 'A' && c <= 'Z')) return false;
    return true;
}

void FlurryJournalClient::setIOSAPIKey(const std::string& key) {
    // A rejected key leaves an earlier valid one in place.
    if (!validKey(key)) {
        log::debug("Flurry: the iOS API key is not 20 upper-case letters and digits; ignored");
        return;
    }
    _iosKey = key;
}

void FlurryJournalClient::setAndroidAPIKey(const std::string& key) {
    if (!validKey(key)) {
        log::debug("Flurry: the Android API key is not 20 upper-case letters and digits; ignored");
        return;
    }
    _androidKey = key;
}

nlohmann::ordered_json FlurryJournalClient::record(const std::string& type,
                                                   const AnalyticsTime& time) const {
    nlohmann::ordered_json r;
    r["service"] = "flurry";
    r["time"] = time.epochMs;
    r["type"] = type;
    // Outside a session the field is written as null, not left out, so records keep the same
    // leading fields.
    if (_session)
        r["session"] = _session->number;
    else
        r["session"] = nullptr;
    return r;
}

void FlurryJournalClient::write(nlohmann::ordered_json record) {
    // Without a journal the record is silently discarded, while session and timer state still
    // advance.
    if (_journal) _journal->append(record);
}

std::string FlurryJournalClient::limited(const std::string& text, const char* what) const {
    if (text.size() <= MAX_TEXT_BYTES) return text;
    log::debug("Flurry: a {} of {} bytes is cut to {}", what, text.size(), MAX_TEXT_BYTES);
    return truncateUtf8(text, MAX_TEXT_BYTES);
}

void FlurryJournalClient::startSession() {
    if (_session) {
        log::debug("Flurry: a session is already open");
        return;
    }
    const PlatformInfo& platform = PlatformInfo::current();
    std::string key = "none";
    // The version must begin with "IOS", whereas "Android" may stand anywhere in the manufacturer.
    // With no match, or no key for the match, the label stays "none" and the session still opens.
    if (platform.version.rfind("IOS", 0) == 0 && !_iosKey.empty())
        key = "ios";
    else if (platform.manufacturer.find("Android") != std::string::npos && !_androidKey.empty())
        key = "android";
    if (key == "none" && !_warnedNoKey) {
        log::debug("Flurry: no API key for this platform ({}); sessions are journalled only",
                   platform.version);
        _warnedNoKey = true;
    }
    AnalyticsTime now = AnalyticsTime::now();
    // Set before record() is called, so that the start record carries its own session number; the
    // first session is 1.
    _session = Session{++_sessionCount, now.monotonicMs};
    auto r = record("sessionStart", now);
    r["key"] = key;
    write(std::move(r));
}

void FlurryJournalClient::stopSession() {
    if (!_session) return;
    AnalyticsTime now = AnalyticsTime::now();
    // Built while the session is still set; after the reset below, the record would have a null
    // session.
    auto r = record("sessionEnd", now);
    r["durationMs"] = now.monotonicMs - _session->startedMs;
    write(std::move(r));
    _session.reset();
}

void FlurryJournalClient::logEventRecord(const std::string& name, const FlurryParams* params) {
    if (name.empty()) {
        log::debug("Flurry: an event without a name is dropped");
        return;
    }
    auto r = record("event", AnalyticsTime::now());
    r["name"] = limited(name, "event name");
    if (params) {
        nlohmann::ordered_json p = nlohmann::ordered_json::object();
        std::size_t kept = 0;
        for (const auto& [key, value] : *params) {
            // With 11 parameters, ten are stored and the eleventh is the one named in the log.
            if (kept == MAX_PARAMS) {
                log::debug("Flurry: event {} has more than {} parameters; '{}' and after dropped",
                           name, MAX_PARAMS, key);
                break;
            }
            // Two names that agree in their first 255 bytes become one entry holding the later
            // value, yet both count towards the limit.
            p[limited(key, "parameter name")] = limited(value, "parameter value");
            ++kept;
        }
        r["params"] = std::move(p);
    }
    write(std::move(r));
}

void FlurryJournalClient::logEvent(const std::string& name) { logEventRecord(name, nullptr); }

void FlurryJournalClient::logEvent(const std::string& name, const FlurryParams& params) {
    logEventRecord(name, &params);
}

void FlurryJournalClient::startTimedEvent(const std::string& name) {
    if (name.empty()) {
        log::debug("Flurry: a timed event without a name is dropped");
        return;
    }
    AnalyticsTime now = AnalyticsTime::now();
    // Keyed by the uncut name. Starting the same name again overwrites the start time, so the
    // length then runs from the latest start.
    _timed[name] = now.monotonicMs;
    auto r = record("timedEventStart", now);
    r["name"] = limited(name, "event name");
    write(std::move(r));
}

void FlurryJournalClient::endTimedEvent(const std::string& name) {
    auto it = _timed.find(name);
    if (it == _timed.end()) {
        log::debug("Flurry: timed event {} was not started; nothing to end", name);
        return;
    }
    AnalyticsTime now = AnalyticsTime::now();
    auto r = record("timedEventEnd", now);
    r["name"] = limited(name, "event name");
    // The start time is read through the iterator, so this must come before the erase.
    r["durationMs"] = now.monotonicMs - it->second;
    _timed.erase(it);
    write(std::move(r));
}

void FlurryJournalClient::logError(const std::string& errorId, const std::string& message) {
    auto r = record("error", AnalyticsTime::now());
    r["errorId"] = limited(errorId, "error id");
    r["message"] = limited(message, "error message");
    write(std::move(r));
}

}  // namespace rt
