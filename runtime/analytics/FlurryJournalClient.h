#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "runtime/analytics/AnalyticsJournal.h"
#include "runtime/analytics/IFlurryClient.h"

namespace rt {

// Flurry has no SDK for the platforms this runtime runs on today, so the client keeps what it
// would report — sessions, events with their parameters, timed events with their lengths, and
// errors — in the analytics journal, within Flurry's own limits: names, parameter names and
// values of at most 255 bytes (longer ones are cut), at most 10 parameters per event (the
// rest, in name order, are dropped).
class FlurryJournalClient : public IFlurryClient {
public:
    static constexpr std::size_t MAX_TEXT_BYTES = 255;
    static constexpr std::size_t MAX_PARAMS = 10;

    explicit FlurryJournalClient(std::shared_ptr<AnalyticsJournal> journal);

    void setIOSAPIKey(const std::string& key) override;
    void setAndroidAPIKey(const std::string& key) override;
    void startSession() override;
    void stopSession() override;
    void logEvent(const std::string& name) override;
    void logEvent(const std::string& name, const FlurryParams& params) override;
    void startTimedEvent(const std::string& name) override;
    void endTimedEvent(const std::string& name) override;
    void logError(const std::string& errorId, const std::string& message) override;

    bool sessionOpen() const { return _session.has_value(); }
    // Sessions opened since the client was made.
    int sessionCount() const { return _sessionCount; }

    // 20 upper-case letters and digits.
    static bool validKey(const std::string& key);

private:
    nlohmann::ordered_json record(const std::string& type, const AnalyticsTime& time) const;
    void write(nlohmann::ordered_json record);
    std::string limited(const std::string& text, const char* what) const;
    void logEventRecord(const std::string& name, const FlurryParams* params);

    std::shared_ptr<AnalyticsJournal> _journal;
    std::string _iosKey, _androidKey;
    struct Session {
        int number;
        std::int64_t startedMs;
    };
    std::optional<Session> _session;
    int _sessionCount = 0;
    std::map<std::string, std::int64_t> _timed;  // name → monotonic start
    bool _warnedNoKey = false;
};

}  // namespace rt
