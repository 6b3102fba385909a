/*
 * Queues finished hits and hands them one by one to a worker thread, which posts them to a
 * collector or appends them to the journal. The constructor settles the route once, through
 * checkCollector(), and starts run(). Callers and worker share the queue and the stop flag under
 * one mutex, and enqueue() and release() wake the worker. The curl handle belongs to run() alone
 * and is reused from hit to hit.
 */
#include "runtime/analytics/GaHitSender.h"

// The calls are made through pointers: no macro may stand in for curl_easy_setopt.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>
#include <glib.h>

#include <mutex>

#include "runtime/util/Log.h"
#include "runtime/util/SharedLibrary.h"

namespace rt {

namespace {

// libcurl is needed only when a collector is configured, so it is opened then, not at start.
struct GaHitSenderCurl {
    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_setopt) easySetopt = nullptr;
    decltype(&curl_easy_perform) easyPerform = nullptr;
    decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&curl_easy_strerror) easyStrerror = nullptr;
    decltype(&curl_easy_cleanup) easyCleanup = nullptr;

    // The library, opened and initialised once; nullptr with the reason when it is missing.
    static const GaHitSenderCurl* get(std::string& why) {
        auto bindAll = [](const SharedLibrary& lib, GaHitSenderCurl& c, std::string& failure) {
            // The chain stops at the first symbol that cannot be bound, and curl_global_init is
            // called only once all of them are.
            bool ok = lib.bind(c.globalInit, "curl_global_init", failure) &&
                      lib.bind(c.easyInit, "curl_easy_init", failure) &&
                      lib.bind(c.easySetopt, "curl_easy_setopt", failure) &&
                      lib.bind(c.easyPerform, "curl_easy_perform", failure) &&
                      lib.bind(c.easyGetinfo, "curl_easy_getinfo", failure) &&
                      lib.bind(c.easyStrerror, "curl_easy_strerror", failure) &&
                      lib.bind(c.easyCleanup, "curl_easy_cleanup", failure);
            if (ok && c.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
                failure = "curl_global_init failed";
                ok = false;
            }
            return ok;
        };
        return SharedLibrary::openOnce<GaHitSenderCurl>({"libcurl.so.4", "libcurl-gnutls.so.4"},
                                                        bindAll, why);
    }
};

// As application/x-www-form-urlencoded wants it: everything but letters, digits and -._~ is
// %XX, UTF-8 byte by byte.
std::string gaHitSenderEscape(const std::string& text) {
    // Null and FALSE mean no extra characters are let through and non-ASCII bytes are escaped too.
    // "a b&c" becomes "a%20b%26c", with %20 rather than a plus sign for the space.
    gchar* e = g_uri_escape_string(text.c_str(), nullptr, FALSE);
    std::string out = e ? e : "";
    g_free(e);
    return out;
}

// Claims the whole block as consumed; a smaller count would make libcurl abort the transfer with a
// write error. Without a callback libcurl would print the answer to stdout.
std::size_t discard(char*, std::size_t size, std::size_t count, void*) { return size * count; }

}  // namespace

std::string GaHit::payload() const {
    std::string out;
    for (const auto& [name, value] : params) {
        // The separator goes before every pair but the first: t=event and an=My App give
        // "t=event&an=My%20App".
        if (!out.empty()) out += '&';
        out += gaHitSenderEscape(name) + "=" + gaHitSenderEscape(value);
    }
    return out;
}

std::string GaHitSender::checkCollector(const std::string& url) {
    if (url.empty()) return {};
    std::string result;
    if (GUri* u = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr)) {
        const char* scheme = g_uri_get_scheme(u);
        const char* host = g_uri_get_host(u);
        bool web = scheme && (g_ascii_strcasecmp(scheme, "http") == 0 ||
                              g_ascii_strcasecmp(scheme, "https") == 0);
        if (web && host && *host) result = url;
        g_uri_unref(u);
    }
    if (result.empty())
        log::debug("Google Analytics: collector address '{}' is not an http or https address; "
                   "hits go to the journal",
                   url);
    return result;
}

GaHitSender::GaHitSender(GaSenderOptions options)
    : _options(std::move(options)), _collector(checkCollector(_options.collectorUrl)) {
    if (_collector.empty() && !_options.journal)
        log::debug("Google Analytics: neither a collector nor a journal; hits are dropped");
    // Started last, because run() at once uses the collector, mutex and queue, which must already
    // be constructed.
    _worker = std::thread([this] { run(); });
}

GaHitSender::~GaHitSender() { release(); }

void GaHitSender::enqueue(GaHit hit) {
    std::lock_guard lock(_mutex);
    if (_stopping) {
        log::debug("Google Analytics: a hit after release is dropped");
        return;
    }
    _queue.push_back(std::move(hit));
    // Checked after the push, so with a limit of 200 the 201st waiting hit pushes out the first. A
    // hit already taken by the worker no longer counts.
    if (_queue.size() > _options.maxQueued) {
        _queue.pop_front();
        log::debug("Google Analytics: more than {} hits waiting; the oldest is dropped",
                   _options.maxQueued);
    }
    _wake.notify_one();
}

void GaHitSender::release() {
    {
        std::lock_guard lock(_mutex);
        // Lets the destructor call release() again after an explicit call without joining twice.
        if (_released) return;
        _released = true;
        _stopping = true;
        _wake.notify_one();
    }
    // The join is outside the locked block because the worker needs the mutex to see the stop flag
    // and leave its loop.
    if (_worker.joinable()) _worker.join();
}

void GaHitSender::run() {
    CURL* curl = nullptr;
    const GaHitSenderCurl* api = nullptr;
    // Failure here does not end the thread: the loop still drains the queue, and deliver() drops
    // each hit.
    if (!_collector.empty()) {
        std::string why;
        api = GaHitSenderCurl::get(why);
        if (!api)
            log::warn("Google Analytics: libcurl is not installed ({}); hits to {} are dropped",
                      why, _collector);
        else if (!(curl = api->easyInit()))
            log::debug("Google Analytics: libcurl could not start; hits are dropped");
    }
    std::unique_lock lock(_mutex);
    while (true) {
        // The condition is tested before sleeping, so a hit queued before the worker got here is
        // not missed.
        _wake.wait(lock, [this] { return _stopping || !_queue.empty(); });
        // Waking with an empty queue can only mean stopping. In journal mode this is the sole
        // exit, so waiting hits are written first.
        if (_queue.empty()) break;
        if (_stopping && !_collector.empty()) {
            log::debug("Google Analytics: {} hits not sent before release; dropped", _queue.size());
            _queue.clear();
            break;
        }
        GaHit hit = std::move(_queue.front());
        _queue.pop_front();
        // Unlocked during delivery so that enqueue() never waits for a transfer or a journal
        // write.
        lock.unlock();
        deliver(hit, api, curl);
        lock.lock();
    }
    lock.unlock();
    if (curl) api->easyCleanup(curl);
}

void GaHitSender::deliver(const GaHit& hit, const void* curlApi, void* handle) {
    if (_collector.empty()) {
        if (!_options.journal) return;
        nlohmann::ordered_json record;
        record["service"] = "google-analytics";
        record["time"] = hit.epochMs;
        nlohmann::ordered_json params = nlohmann::ordered_json::object();
        for (const auto& [name, value] : hit.params) params[name] = value;
        record["hit"] = std::move(params);
        _options.journal->append(record);
        return;
    }
    const auto* api = static_cast<const GaHitSenderCurl*>(curlApi);
    CURL* curl = static_cast<CURL*>(handle);
    // Silent, since run() has already logged why libcurl cannot be used.
    if (!api || !curl) return;
    std::string body = hit.payload();
    api->easySetopt(curl, CURLOPT_URL, _collector.c_str());
    api->easySetopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are not followed, so a 302 answer falls to the status check below and counts as a
    // dropped hit.
    api->easySetopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for timeouts, which do not suit a process with several
    // threads.
    api->easySetopt(curl, CURLOPT_NOSIGNAL, 1L);
    api->easySetopt(curl, CURLOPT_CONNECTTIMEOUT_MS, _options.connectTimeoutMs);
    api->easySetopt(curl, CURLOPT_TIMEOUT_MS, _options.timeoutMs);
    api->easySetopt(curl, CURLOPT_USERAGENT, _options.userAgent.c_str());
    api->easySetopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    // libcurl keeps this pointer and does not copy the text, so body must live until easyPerform
    // returns.
    api->easySetopt(curl, CURLOPT_POSTFIELDS, body.c_str());
    api->easySetopt(curl, CURLOPT_WRITEFUNCTION, discard);
    CURLcode rc = api->easyPerform(curl);
    if (rc != CURLE_OK) {
        log::debug("Google Analytics: hit not delivered to {}: {}; dropped", _collector,
                   api->easyStrerror(rc));
        return;
    }
    // easyPerform also succeeds for answers such as 404 or 500, so the status has to be read
    // separately.
    long status = 0;
    api->easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status >= 300)
        log::debug("Google Analytics: collector {} answered {}; hit dropped", _collector, status);
}

}  // namespace rt
