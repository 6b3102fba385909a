/*
 * Launches the whole app against a temporary store and a fixed clock, then looks at which
 * notifications it left with a recording plug-in. A test first writes the stored settings it
 * needs, then launches, since start-up is what reads them and schedules the reminder. The intro
 * screen is swapped for a blank one during the test and put back afterwards.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "runtime/host/HeadlessHost.h"
#include "runtime/notifications/LocalNotifications.h"
#include "runtime/notifications/RecordingNotifications.h"
#include "runtime/store/Storage.h"
#include "src/Main.h"
#include "src/core/AppComponent.h"
#include "src/core/Registries.h"
#include "src/device/Device.h"
#include "src/model/FrettleNotifications.h"
#include "src/model/Settings.h"
#include "src/model/WorryList.h"
#include "src/view/AppView.h"
#include "src/view/Screens.h"
#include "src/view/ViewRegistry.h"
#include "tests/support/TempDir.h"

using namespace frettle;

namespace frettle {
// A declaration is enough, as the type serves here just as the key under which the registry finds
// a screen.
class IntroView;
}  // namespace frettle

namespace {

// The screen after the splash, a blank stand-in here.
class IntroStandIn : public AppView {
public:
    IntroStandIn(DispatcherPtr d, std::shared_ptr<const EventData>)
        : AppView(std::move(d), rt::DisplayContainer::create("IntroStandIn")) {}
};

// The whole start-up on the headless host, whose plug-in is the recording one.
struct StartUpReminder : ::testing::Test {
    // Declared first and so destroyed last: the directory outlasts the storage that writes into
    // it.
    frettle_test::TempDir dir;
    rt::HeadlessHost host{375, 667};
    std::unique_ptr<rt::Storage> storage;
    std::shared_ptr<Main> main;
    std::shared_ptr<rt::RecordingNotifications> plugin =
        std::make_shared<rt::RecordingNotifications>();

    void SetUp() override {
        AppComponent::clearRegistries();
        host.clock().setTimeZone("Europe/London");
        rt::LocalDateTime nine;
        nine.year = 2026;
        nine.month = 6;
        nine.day = 10;
        nine.hour = 21;
        // The clock stands in the hour before the 21:30 period used below, so that period is still
        // ahead on the same day.
        host.clock().setLocal(nine);
        storage = std::make_unique<rt::Storage>(dir.path());
        storage->makeCurrent();
        rt::LocalNotifications::install(plugin);
        // Registered before the launch, so the splash leads to the blank screen.
        ViewRegistry::add<IntroView>(ViewClass::of<IntroStandIn>().build);
    }
    void TearDown() override {
        if (main) main->removeFromParent();
        main.reset();
        ViewRegistry::remove<IntroView>();
        registerScreens();  // the real intro back for the tests after this one
        Device::reset();
        AppComponent::clearRegistries();
        rt::LocalNotifications::reset();
        // The storage goes last, after the app that was using it.
        storage.reset();
    }
    void store(const std::string& key, rt::StoreValue value) {
        storage->local(Settings::STORE_NAME).save(key, std::move(value));
    }
    void launch() {
        main = Main::create();
        host.stage().addChild(main);
        // At sixty frames a second the 78 frames of start-up take 1.3 seconds, which leaves the
        // rest for the splash.
        host.advance(4000);  // the twelve actions, the splash and into the intro
    }
};

TEST_F(StartUpReminder, ALaunchWithAStoredPeriodAndWorriesLeavesTheReminderPending) {
    {
        // A throwaway list with its own dispatcher produces the JSON, so the stored text has the
        // form the model itself writes.
        WorryList scratch(std::make_shared<rt::EventDispatcher>());
        scratch.add(Worry::create());
        store(Settings::WORRIES, scratch.toJSON());
    }
    store(Settings::FRETTLE, std::string("21:30"));
    launch();
    ASSERT_NE(AppComponent::getModel(ModelList::NOTIFICATIONS), nullptr);
    const auto* reminder = plugin->find(FrettleNotifications::REMINDER_ID);
    ASSERT_NE(reminder, nullptr);
    // Converted back to local time, so the expected hour is the stored 21:30 whatever the zone's
    // offset from UTC.
    const rt::LocalDateTime fire = host.clock().toLocal(reminder->fireAtMs);
    EXPECT_EQ(fire.day, 10);
    EXPECT_EQ(fire.hour, 21);
    EXPECT_EQ(fire.minute, 30);
    EXPECT_EQ(reminder->record.tickerText, "Frettle 9.30pm");
}

TEST_F(StartUpReminder, AFirstLaunchLeavesNone) {
    // With neither a period nor a worry stored, the plug-in is still initialised but nothing is
    // scheduled.
    launch();
    EXPECT_TRUE(plugin->scheduled().empty());
    EXPECT_EQ(plugin->operations().front(), "initialise");
}

}  // namespace
