#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

namespace rt {

// The time an analytics record is stamped with: the runtime's clocks when one is current (so
// virtual time in tests and headless runs), the machine's otherwise. Main thread only.
struct AnalyticsTime {
    std::int64_t epochMs = 0;
    std::int64_t monotonicMs = 0;
    static AnalyticsTime now();
};

// Where analytics go when they are not sent anywhere: one JSON object per line in a file of the
// data folder, readable by the owner only. Safe to use from several threads. When the file grows
// past MAX_BYTES it is moved to FILE_NAME + ".1" (replacing the older one) and started afresh.
class AnalyticsJournal {
public:
    static constexpr const char* FILE_NAME = "analytics-journal.jsonl";
    static constexpr std::size_t MAX_BYTES = 1 << 20;

    explicit AnalyticsJournal(std::string dataDirectory);
    ~AnalyticsJournal();
    AnalyticsJournal(const AnalyticsJournal&) = delete;
    AnalyticsJournal& operator=(const AnalyticsJournal&) = delete;

    const std::string& path() const { return _path; }
    // False when the line could not be written; the first failure of a run of failures is
    // reported in the debug log, the rest quietly, until a write succeeds again.
    bool append(const nlohmann::ordered_json& record);

private:
    bool openLocked();
    void failLocked(const std::string& why);

    std::string _dir;
    std::string _path;
    std::mutex _mutex;
    int _fd = -1;
    bool _failing = false;
};

// Cuts UTF-8 text to at most maxBytes without splitting a character.
std::string truncateUtf8(const std::string& text, std::size_t maxBytes);

}  // namespace rt
