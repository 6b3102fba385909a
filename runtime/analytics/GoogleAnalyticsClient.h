#pragma once

#include <map>
#include <memory>
#include <string>

#include "runtime/analytics/AnalyticsJournal.h"
#include "runtime/analytics/GaHitSender.h"
#include "runtime/analytics/IGoogleAnalytics.h"

namespace rt {

struct GoogleAnalyticsOptions {
    // Holds the anonymous client id.
    std::string dataDirectory;
    // Where hits go when no collector is configured; shared with the other analytics clients.
    std::shared_ptr<AnalyticsJournal> journal;
    // A Measurement Protocol collector ("https://…/collect"); empty: the journal.
    std::string collectorUrl;
    std::string appName = "Frettle";
    std::string appVersion;
};

// Google Analytics through the Measurement Protocol (version 1): every hit carries the property
// id, the installation's anonymous client id, the app's name and version and an anonymised IP,
// plus the tracker's raw values and screen name. Sending never blocks: hits are delivered by a
// worker (GaHitSender), which release() joins.
class GoogleAnalyticsClient : public IGoogleAnalytics {
public:
    explicit GoogleAnalyticsClient(GoogleAnalyticsOptions options);
    ~GoogleAnalyticsClient() override;
    GoogleAnalyticsClient(const GoogleAnalyticsClient&) = delete;
    GoogleAnalyticsClient& operator=(const GoogleAnalyticsClient&) = delete;

    void init() override;
    bool isSupported() const override { return true; }
    IGaTracker* tracker(const std::string& propertyId) override;
    // Joins the worker; trackers drop hits after it.
    void release();

    const std::string& clientId() const { return _clientId; }
    // "" when hits go to the journal.
    std::string collector() const { return _sender ? _sender->collector() : std::string(); }

    // "UA-" + account digits + "-" + property digits.
    static bool validPropertyId(const std::string& id);

    // The hit as sent: fixed values, the tracker's values and screen name, then the hit's own
    // fields (a field set on both goes out once, with the hit's value). Values are cut to what
    // Google Analytics keeps.
    static GaParams compose(const std::string& propertyId, const std::string& clientId,
                            const std::string& appName, const std::string& appVersion,
                            const GaParams& trackerValues, const GaHitBuilder& hit);

private:
    class Tracker;
    void send(GaHit hit);

    GoogleAnalyticsOptions _options;
    std::string _clientId;
    std::unique_ptr<GaHitSender> _sender;
    std::map<std::string, std::unique_ptr<Tracker>> _trackers;
};

}  // namespace rt
