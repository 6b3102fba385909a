/*
 * Gives out one tracker per property id and turns what is sent through it into complete
 * Measurement Protocol hits. A tracker keeps its own lasting values; its send() merges them with
 * the fixed fields and the hit through compose(), checks events, and passes the result to the
 * client, which queues it on the shared GaHitSender. tracker() calls init() itself, so the sender
 * and client id exist before a hit can be sent.
 */
#include "runtime/analytics/GoogleAnalyticsClient.h"

#include <cctype>

#include "runtime/analytics/AnalyticsClientId.h"
#include "runtime/util/Log.h"

namespace rt {

namespace {

void putParam(GaParams& params, const std::string& name, const std::string& value) {
    std::size_t max = gaMaxBytes(name);
    // A limit of 0 leaves the value whole; a 160-byte "ec" is cut to fit 150.
    std::string v = max && value.size() > max ? truncateUtf8(value, max) : value;
    for (auto& [n, existing] : params) {
        if (n == name) {
            existing = std::move(v);
            return;
        }
    }
    params.emplace_back(name, std::move(v));
}

bool hasParam(const GaParams& params, const char* name) {
    for (const auto& p : params)
        if (p.first == name) return true;
    return false;
}

}  // namespace

// Holds a plain reference to the client that owns it, so a pointer obtained from tracker() must
// not be used once the client is gone.
class GoogleAnalyticsClient::Tracker : public IGaTracker {
public:
    Tracker(GoogleAnalyticsClient& client, std::string propertyId)
        : _client(client), _propertyId(std::move(propertyId)) {}

    void set(const std::string& param, const std::string& value) override {
        // One leading ampersand is dropped, so "&cd" and "cd" set the same value.
        std::string name = !param.empty() && param.front() == '&' ? param.substr(1) : param;
        if (name.empty()) {
            log::debug("Google Analytics: a tracker value needs a parameter name");
            return;
        }
        for (auto it = _values.begin(); it != _values.end(); ++it) {
            if (it->first != name) continue;
            // An empty value removes the parameter, so later hits go out without it;
            // setScreenName("") clears the screen name this way.
            if (value.empty())
                _values.erase(it);
            else
                it->second = value;
            return;
        }
        if (!value.empty()) _values.emplace_back(name, value);
    }

    void setScreenName(const std::string& name) override { set("cd", name); }

    void send(const GaHitBuilder& hit) override {
        GaParams params = compose(_propertyId, _client._clientId, _client._options.appName,
                                  _client._options.appVersion, _values, hit);
        // Tested on the merged list, so a category or action set on the tracker satisfies the
        // check as well.
        if (hit.hitType() == "event" && (!hasParam(params, "ec") || !hasParam(params, "ea"))) {
            log::debug("Google Analytics: an event needs a category and an action; not sent");
            return;
        }
        _client.send(GaHit{std::move(params), AnalyticsTime::now().epochMs});
    }

private:
    GoogleAnalyticsClient& _client;
    std::string _propertyId;
    GaParams _values;
};

GoogleAnalyticsClient::GoogleAnalyticsClient(GoogleAnalyticsOptions options)
    : _options(std::move(options)) {}

GoogleAnalyticsClient::~GoogleAnalyticsClient() { release(); }

void GoogleAnalyticsClient::init() {
    // The sender stays in place after release(), so a later init() does not start a new worker and
    // further hits are dropped by enqueue().
    if (_sender) return;
    // A journal passed in the options takes precedence. With neither a journal nor a data
    // directory, hits have nowhere to go unless a collector is set.
    if (!_options.journal && !_options.dataDirectory.empty())
        _options.journal = std::make_shared<AnalyticsJournal>(_options.dataDirectory);
    // Without a directory to load it from, the id is generated afresh for this client.
    _clientId = _options.dataDirectory.empty() ? AnalyticsClientId::generate()
                                               : AnalyticsClientId::load(_options.dataDirectory);
    GaSenderOptions sender;
    sender.collectorUrl = _options.collectorUrl;
    sender.journal = _options.journal;
    sender.userAgent =
        _options.appName + (_options.appVersion.empty() ? "" : "/" + _options.appVersion);
    _sender = std::make_unique<GaHitSender>(std::move(sender));
}

void GoogleAnalyticsClient::release() {
    if (_sender) _sender->release();
}

bool GoogleAnalyticsClient::validPropertyId(const std::string& id) {
    if (id.rfind("UA-", 0) != 0) return false;
    // The search starts just past "UA-". In "UA-12345-1" it finds index 8, leaving 3 to 7 and 9 to
    // be digits; a further dash fails the digit test.
    std::size_t dash = id.find('-', 3);
    if (dash == std::string::npos || dash == 3 || dash + 1 == id.size()) return false;
    for (std::size_t i = 3; i < id.size(); ++i)
        if (i != dash && !std::isdigit(static_cast<unsigned char>(id[i]))) return false;
    return true;
}

IGaTracker* GoogleAnalyticsClient::tracker(const std::string& propertyId) {
    if (!validPropertyId(propertyId)) {
        log::debug("Google Analytics: '{}' is not a property id of the UA- form", propertyId);
        return nullptr;
    }
    init();
    // Repeated calls with one id return the same tracker, with the values set on it earlier.
    auto& slot = _trackers[propertyId];
    if (!slot) slot = std::make_unique<Tracker>(*this, propertyId);
    return slot.get();
}

GaParams GoogleAnalyticsClient::compose(const std::string& propertyId, const std::string& clientId,
                                        const std::string& appName, const std::string& appVersion,
                                        const GaParams& trackerValues, const GaHitBuilder& hit) {
    GaParams params;
    putParam(params, "v", "1");
    putParam(params, "tid", propertyId);
    putParam(params, "cid", clientId);
    putParam(params, "t", hit.hitType());
    putParam(params, "ds", "app");
    putParam(params, "aip", "1");
    putParam(params, "an", appName);
    if (!appVersion.empty()) putParam(params, "av", appVersion);
    // Later values win but keep the earlier position: a tracker's own "an" replaces appName and
    // stays seventh when sent. The hit's fields come last and so override both.
    for (const auto& [name, value] : trackerValues) putParam(params, name, value);
    for (const auto& [name, value] : hit.params()) putParam(params, name, value);
    return params;
}

void GoogleAnalyticsClient::send(GaHit hit) {
    if (!_sender) {
        log::debug("Google Analytics: a hit before init is dropped");
        return;
    }
    _sender->enqueue(std::move(hit));
}

}  // namespace rt
