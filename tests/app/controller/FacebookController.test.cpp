/*
 * Checks how FacebookController drives a Facebook SDK, mostly through a fake that writes down the
 * calls it gets and owns the dispatcher for session events. Constructing the controller sets
 * everything going: it registers itself and, where the SDK is supported, initialises it, activates
 * the app and listens for session events. release() takes back both the registration and the
 * listeners. What the controller notes about a session is read from a log capture, which has to
 * exist before the event is dispatched.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/analytics/IFacebookSdk.h"
#include "runtime/util/Log.h"
#include "src/controller/FacebookController.h"
#include "src/core/Registries.h"

using namespace frettle;

namespace {

using Session = rt::FacebookSessionEvent;

// The two starting calls go into one list, so a test can compare their order as well as their
// presence. Support is chosen at construction, because the controller asks for it while it is
// being built.
class FakeFacebookSdk : public rt::IFacebookSdk {
public:
    explicit FakeFacebookSdk(bool supported) : supported(supported) {}
    bool supported;
    std::vector<std::string> calls;
    bool isSupported() const override { return supported; }
    void init() override { calls.push_back("init"); }
    std::string version() const override { return "4.2"; }
    std::string sdkVersion() const override { return "12.1.0"; }
    void activateApp(const std::string& appId) override { calls.push_back("activate " + appId); }
    rt::EventDispatcher& sessionEvents() override { return events; }
    rt::EventDispatcher events;

    // Adds up the listeners on the six session types, so zero means that none of them is listened
    // to. A type left out of this list would go unnoticed.
    std::size_t sessionListeners() const {
        std::size_t n = 0;
        for (const auto* type :
             {&Session::OPENED, &Session::INFO_AVAILABLE, &Session::OPEN_ERROR,
              &Session::LOGIN_DISABLED, &Session::OPEN_CANCELLED, &Session::CLOSED})
            n += events.listenerCount(*type);
        return n;
    }
};

struct FacebookControllerTest : ::testing::Test {
    DispatcherPtr dispatcher = std::make_shared<rt::EventDispatcher>();
    // The registries are shared by the whole process. Clearing them before and after keeps
    // getController() from finding a controller that belonged to another test.
    void SetUp() override { AppComponent::clearRegistries(); }
    void TearDown() override { AppComponent::clearRegistries(); }
};

TEST_F(FacebookControllerTest, WhereUnsupportedNothingIsInitialisedActivatedOrListenedTo) {
    auto sdk = std::make_shared<FakeFacebookSdk>(false);
    FacebookController facebook(dispatcher, sdk, "100000000000000");
    EXPECT_EQ(AppComponent::getController(ControllerList::FACEBOOK), &facebook);
    EXPECT_TRUE(sdk->calls.empty());
    EXPECT_EQ(sdk->sessionListeners(), 0u);
    // The registry holds the address of this local object, so it has to be taken out before the
    // object goes out of scope.
    facebook.release();
    EXPECT_EQ(AppComponent::getController(ControllerList::FACEBOOK), nullptr);
}

TEST_F(FacebookControllerTest, ThePlatformSdkOfThisRuntimeIsUnsupported) {
    auto sdk = std::make_shared<rt::FacebookSdk>();
    FacebookController facebook(dispatcher, sdk, "100000000000000");
    EXPECT_FALSE(sdk->isSupported());
    facebook.release();
}

TEST_F(FacebookControllerTest, WhereSupportedTheSdkStartsBeforeTheAppIsActivated) {
    auto sdk = std::make_shared<FakeFacebookSdk>(true);
    FacebookController facebook(dispatcher, sdk, "123456789012345");
    // Comparing the whole list checks the order and also that neither call is made twice.
    EXPECT_EQ(sdk->calls, (std::vector<std::string>{"init", "activate 123456789012345"}));
    facebook.release();
}

TEST_F(FacebookControllerTest, SessionEventsAreNotedWithoutWhatTheyCarry) {
    auto sdk = std::make_shared<FakeFacebookSdk>(true);
    FacebookController facebook(dispatcher, sdk, "123456789012345");
    // Sent with the events so that a part of it can be searched for in the log line. Finding it
    // there would mean the controller had written out what the session carried.
    const std::string secret = "token=EAAB-secret-token";
    for (const auto* type : {&Session::OPENED, &Session::INFO_AVAILABLE, &Session::LOGIN_DISABLED,
                             &Session::OPEN_CANCELLED, &Session::CLOSED}) {
        SCOPED_TRACE(*type);
        // A new capture for each type, so that the count of one line belongs to this event alone.
        rt::log::Capture log;
        sdk->events.dispatchEvent(Session(*type, secret));
        ASSERT_EQ(log.lines().size(), 1u) << "each event is noted once";
        EXPECT_EQ(log.lines()[0].find("EAAB"), std::string::npos) << log.lines()[0];
    }
    // An open error says what went wrong, which is what a developer needs.
    rt::log::Capture log;
    sdk->events.dispatchEvent(Session(Session::OPEN_ERROR, "network down"));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("network down"), std::string::npos);
}

TEST_F(FacebookControllerTest, AfterReleaseNoSessionEventReachesIt) {
    auto sdk = std::make_shared<FakeFacebookSdk>(true);
    FacebookController facebook(dispatcher, sdk, "123456789012345");
    // Without this check the zero after release() would also hold for a controller that had not
    // listened at all.
    EXPECT_GT(sdk->sessionListeners(), 0u);
    facebook.release();
    EXPECT_EQ(sdk->sessionListeners(), 0u);
    rt::log::Capture log;
    sdk->events.dispatchEvent(Session(Session::OPENED));
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(AppComponent::getController(ControllerList::FACEBOOK), nullptr);
}

}  // namespace
