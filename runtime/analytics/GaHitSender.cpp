#include "runtime/analytics/GaHitSender.h"

#include <curl/curl.h>

#include <mutex>

#include "runtime/util/Log.h"

namespace rt {

namespace {

void initCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string escape(const std::string& text) {
    char* e = curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size()));
    std::string out = e ? e : "";
    curl_free(e);
    return out;
}

std::size_t discard(char*, std::size_t size, std::size_t count, void*) { return size * count; }

}  // namespace

std::string GaHit::payload() const {
    std::string out;
    for (const auto& [name, value] : params) {
        if (!out.empty()) out += '&';
        out += escape(name) + "=" + escape(value);
    }
    return out;
}

std::string GaHitSender::checkCollector(const std::string& url) {
    if (url.empty()) return {};
    initCurl();
    CURLU* u = curl_url();
    std::string result;
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char* scheme = nullptr;
        char* host = nullptr;
        if (curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK && host && *host) {
            std::string s = scheme;
            if (s == "http" || s == "https") result = url;
        }
        curl_free(scheme);
        curl_free(host);
    }
    curl_url_cleanup(u);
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
        if (_released) return;
        _released = true;
        _stopping = true;
        _wake.notify_one();
    }
    if (_worker.joinable()) _worker.join();
}

void GaHitSender::run() {
    CURL* curl = nullptr;
    if (!_collector.empty()) {
        initCurl();
        curl = curl_easy_init();
        if (!curl) log::debug("Google Analytics: libcurl could not start; hits are dropped");
    }
    std::unique_lock lock(_mutex);
    while (true) {
        _wake.wait(lock, [this] { return _stopping || !_queue.empty(); });
        if (_queue.empty()) break;
        if (_stopping && !_collector.empty()) {
            log::debug("Google Analytics: {} hits not sent before release; dropped", _queue.size());
            _queue.clear();
            break;
        }
        GaHit hit = std::move(_queue.front());
        _queue.pop_front();
        lock.unlock();
        deliver(hit, curl);
        lock.lock();
    }
    lock.unlock();
    if (curl) curl_easy_cleanup(curl);
}

void GaHitSender::deliver(const GaHit& hit, void* handle) {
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
    CURL* curl = static_cast<CURL*>(handle);
    if (!curl) return;
    std::string body = hit.payload();
    curl_easy_setopt(curl, CURLOPT_URL, _collector.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, _options.connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, _options.timeoutMs);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, _options.userAgent.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
    CURLcode rc = curl_easy_perform(curl);
    if (rc != CURLE_OK) {
        log::debug("Google Analytics: hit not delivered to {}: {}; dropped", _collector,
                   curl_easy_strerror(rc));
        return;
    }
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status >= 300)
        log::debug("Google Analytics: collector {} answered {}; hit dropped", _collector, status);
}

}  // namespace rt
