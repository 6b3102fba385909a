#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "runtime/analytics/IFacebookSdk.h"
#include "runtime/util/Log.h"
#include "src/controller/FacebookController.h"
#include "src/core/Registries.h"

using namespace frettle;

namespace {

class FakeFacebookSdk : public rt::IFacebookSdk {
public:
    bool inits = false;
    std::string activatedWith;
    bool isSupported() const override { return true; }
    void init() override { inits = true; }
    std::string version() const override { return "4.2"; }
    std::string sdkVersion() const override { return "12.1.0"; }
    void activateApp(const std::string& appId) override { activatedWith = appId; }
    rt::EventDispatcher& sessionEvents() override { return events; }
    rt::EventDispatcher events;
};

struct FacebookControllerTest : ::testing::Test {
    DispatcherPtr dispatcher = std::make_shared<rt::EventDispatcher>();
    void SetUp() override { AppComponent::clearRegistries(); }
    void TearDown() override { AppComponent::clearRegistries(); }
};

TEST_F(FacebookControllerTest, OnThisPlatformOnlyTheTwoLinesAppear) {
    rt::log::Capture log;
    FacebookController facebook(dispatcher, std::make_shared<rt::FacebookSdk>(), "100000000000000");
    EXPECT_EQ(AppComponent::getController(ControllerList::FACEBOOK), &facebook);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"FacebookController.initExtension...",
                                                     "Facebook supported: false"}));
    facebook.release();
    EXPECT_EQ(AppComponent::getController(ControllerList::FACEBOOK), nullptr);
}

TEST_F(FacebookControllerTest, WhereSupportedTheAppIsActivatedAndSessionsAreNotedByName) {
    auto sdk = std::make_shared<FakeFacebookSdk>();
    rt::log::Capture log;
    FacebookController facebook(dispatcher, sdk, "123456789012345");
    EXPECT_TRUE(sdk->inits);
    EXPECT_EQ(sdk->activatedWith, "123456789012345");
    EXPECT_TRUE(log.contains("Facebook supported: true"));
    EXPECT_TRUE(log.contains("4.2"));
    EXPECT_TRUE(log.contains("12.1.0"));

    using E = rt::FacebookSessionEvent;
    struct Case {
        const std::string& type;
        const char* line;
    };
    const Case cases[] = {
        {E::OPENED, "Session opened"},
        {E::INFO_AVAILABLE, "Session info available"},
        {E::LOGIN_DISABLED, "Session login is disabled"},
        {E::OPEN_CANCELLED, "User cancelled sign-in"},
        {E::CLOSED, "Session closed"},
    };
    for (const Case& c : cases) {
        log.clear();
        sdk->events.dispatchEvent(E(c.type, "token=EAAB-secret-token"));
        EXPECT_EQ(log.lines(), std::vector<std::string>{c.line});
    }
    log.clear();
    sdk->events.dispatchEvent(E(E::OPEN_ERROR, "network down"));
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Session open error: network down"});

    facebook.release();
    log.clear();
    sdk->events.dispatchEvent(E(E::OPENED));
    EXPECT_TRUE(log.lines().empty());
}

}  // namespace
