#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "runtime/analytics/AnalyticsJournal.h"
#include "runtime/analytics/GaHitBuilder.h"

namespace rt {

// A finished hit: every parameter in the order sent, and when it was made.
struct GaHit {
    GaParams params;
    std::int64_t epochMs = 0;
    // application/x-www-form-urlencoded.
    std::string payload() const;
};

struct GaSenderOptions {
    // http or https address of a Measurement Protocol collector; empty: hits go to the journal.
    std::string collectorUrl;
    std::shared_ptr<AnalyticsJournal> journal;
    std::string userAgent = "Frettle";
    long connectTimeoutMs = 5000;
    long timeoutMs = 10000;
    // Hits waiting beyond this many push out the oldest.
    std::size_t maxQueued = 200;
};

// Delivers hits on a worker thread so that the frame loop never waits for the network: POSTed
// to the collector with libcurl (loaded only then), or appended to the analytics journal when no
// collector is configured. A hit that fails is reported in the debug log and dropped, never
// retried. release() joins the worker: the journal gets every hit still waiting; with a collector,
// the one in flight finishes and the waiting ones are dropped (and counted in the log).
class GaHitSender {
public:
    explicit GaHitSender(GaSenderOptions options);
    ~GaHitSender();
    GaHitSender(const GaHitSender&) = delete;
    GaHitSender& operator=(const GaHitSender&) = delete;

    void enqueue(GaHit hit);
    void release();
    // The collector in use; "" when hits go to the journal.
    const std::string& collector() const { return _collector; }

    // The collector address when it is a usable http or https address, else "".
    static std::string checkCollector(const std::string& url);

private:
    void run();
    void deliver(const GaHit& hit, const void* curlApi, void* curl);

    GaSenderOptions _options;
    std::string _collector;
    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<GaHit> _queue;
    bool _stopping = false;
    bool _released = false;
    std::thread _worker;
};

}  // namespace rt
