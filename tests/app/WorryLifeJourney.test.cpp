// The whole life of a worry, as one product on the headless host with every real screen: written
// on the home screen, counted again from My Worries, reviewed in the evening's period (swiped to,
// grown, given an action, pinched into a ball and flicked away), found in the history with its
// action and status, deleted and brought back; then a PIN set, the app locked on return and
// unlocked, notifications and sounds switched off, and the emergency help's call and link. After
// each step the store is read as a restarted app reads it; at the end the app really starts again.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "runtime/alert/NativeAlerts.h"
#include "runtime/alert/RecordingAlert.h"
#include "runtime/display/TextField.h"
#include "runtime/event/InputEvents.h"
#include "src/controller/AppLockController.h"
#include "src/model/Settings.h"
#include "src/model/WorryList.h"
#include "src/toolkit/ui/button/Button.h"
#include "src/view/LoginView.h"
#include "src/view/actionlist/ActionListView.h"
#include "src/view/actionlist/ActionListWorryItem.h"
#include "src/view/addaction/AddActionView.h"
#include "src/view/addworry/AddWorryView.h"
#include "src/view/help/ReviewHelpView.h"
#include "src/view/history/HistoryDetailView.h"
#include "src/view/history/HistoryListItem.h"
#include "src/view/history/HistoryView.h"
#include "src/view/home/HomeView.h"
#include "src/view/info/HelpListItem.h"
#include "src/view/info/HelpView.h"
#include "src/view/intro/IntroView.h"
#include "src/view/menu/MenuView.h"
#include "src/view/myworries/MyWorriesListItem.h"
#include "src/view/myworries/MyWorriesView.h"
#include "src/view/review/ReviewStateEmpty.h"
#include "src/view/review/ReviewStateItemExpanded.h"
#include "src/view/review/ReviewStateItemFlickDone.h"
#include "src/view/review/ReviewStateItemOpen.h"
#include "src/view/review/ReviewStateItemScrunched.h"
#include "src/view/review/ReviewView.h"
#include "src/view/review/ReviewWorryItem.h"
#include "src/view/settings/PinKeypad.h"
#include "src/view/settings/SettingsView.h"
#include "tests/support/AppJourney.h"

using namespace frettle;

namespace {

const std::string DENTIST = "The dentist on Friday";
const std::string RENT = "Whether the rent goes up again";
const std::string RENT_ACTION = "Ask the landlord in writing";
const std::string PIN_DIGITS = "2468";

struct WorryLifeJourney : frettle_test::AppJourney {
    std::shared_ptr<rt::RecordingAlert> alert = std::make_shared<rt::RecordingAlert>();

    WorryLifeJourney() : AppJourney(750, 1334) {}

    void SetUp() override {
        AppJourney::SetUp();
        setDecemberTime(20, 0);  // the period is at half past nine
        rt::NativeAlerts::install(alert);
        store(Settings::FRETTLE, std::string("21:30"));
        store(Settings::WORRY_DURATION, std::int64_t{900});
    }
    void TearDown() override {
        AppJourney::TearDown();
        rt::NativeAlerts::reset();
    }

    void launch() {
        AppScenarioBase::launch();
        hearRequests({AppEvent::ARCHIVE_WORRY, AppEvent::REMOVE_WORRY, AppEvent::RESTORE_WORRY});
    }

    // ---- Finding things

    void pressHit(const Button& button) { tapOn(*button.clip()->part("hit")); }

    // Every text shown under `item`, in drawing order.
    static void collectTexts(const rt::DisplayObject& item, std::vector<std::string>& out) {
        if (!item.visible()) return;
        if (auto* field = dynamic_cast<const rt::TextField*>(&item)) out.push_back(field->text());
        if (!item.isContainer()) return;
        for (const auto& child : static_cast<const rt::DisplayContainer&>(item).children())
            collectTexts(*child, out);
    }
    static bool showsText(const rt::DisplayObject& item, const std::string& text) {
        std::vector<std::string> texts;
        collectTexts(item, texts);
        for (const auto& t : texts)
            if (t.find(text) != std::string::npos) return true;
        return false;
    }

    // ---- The store, as a restarted app reads it

    bool storedSwitch(const std::string& key) {
        auto value = stored(key);
        if (!value) return false;
        if (auto* n = std::get_if<std::int64_t>(&*value)) return *n != 0;
        if (auto* s = std::get_if<std::string>(&*value)) return *s == "true" || *s == "1";
        return false;
    }
    bool storedPinIs(const std::string& pin) {
        if (storage) storage->settle();
        rt::Storage reopened(dir.path());
        auto bytes = reopened.encrypted().load(Settings::PIN);
        return bytes && std::string(bytes->begin(), bytes->end()) == pin;
    }

    // ---- The steps

    // Written down from home, and home again.
    void writeDownAtHome(const std::string& text) {
        ASSERT_NO_FATAL_FAILURE(writeDown(text));
        ASSERT_NO_FATAL_FAILURE(leaveTheConfirmation());
    }

    MyWorriesView& myWorries() {
        auto* p = AppComponent::viewAs<MyWorriesView>(ViewList::MY_WORRIES);
        if (!p) throw std::logic_error("there is no My Worries panel");
        return *p;
    }
    MenuView& menu() {
        auto* m = AppComponent::viewAs<MenuView>(ViewList::MENU);
        if (!m) throw std::logic_error("there is no menu");
        return *m;
    }
    // The menu opened and one of its entries tapped.
    void fromTheMenu(const std::string& entry, const std::string& screenName) {
        tapOn(*menu().menuButton());
        host.advance(700);
        tapOn(*menu().menuPanel()->part(entry));
        ASSERT_TRUE(waitForScreen(screenName));
        host.advance(1500);
    }

    ReviewView& review() { return screen<ReviewView>(); }
    std::string reviewState() {
        auto* state = review().reviewState();
        return state ? state->name() : "none";
    }
    std::shared_ptr<ReviewWorryItem> page(int index) {
        return std::dynamic_pointer_cast<ReviewWorryItem>(
            review().worriesListView()->getChildItem(index));
    }
    rt::Point onPage() { return centreOf(*review().asset()->part("expandedPaperSize")); }

    // Two fingers on the centred page moved together to 70 % of their distance, and lifted.
    void pinchIntoABall() {
        rt::Point at = onPage();
        pinchAt(at, 0.7);
        liftPinch(at);
    }

    LoginView& lockScreen() {
        auto* lock = AppComponent::controllerAs<AppLockController>(ControllerList::APP_LOCK);
        if (!lock || !lock->loginView()) throw std::logic_error("the lock screen is not up");
        return *lock->loginView();
    }
    bool appLocked() {
        auto* lock = AppComponent::controllerAs<AppLockController>(ControllerList::APP_LOCK);
        return lock && lock->appLocked();
    }
    void typeOn(const PinKeypad& keypad, const std::string& digits) {
        for (char c : digits) {
            tapOn(*keypad.numberKey(c - '0'));
            host.advance(50);
        }
    }
};

TEST_F(WorryLifeJourney, WrittenCountedReviewedLetGoFoundDeletedAndBroughtBack) {
    launch();
    ASSERT_NO_FATAL_FAILURE(skipTheIntro());

    // ---- 20:00, two worries written down on the home screen.
    ASSERT_NO_FATAL_FAILURE(writeDownAtHome(DENTIST));
    ASSERT_TRUE(waitForScreen("HomeView"));
    ASSERT_NO_FATAL_FAILURE(writeDownAtHome(RENT));
    // The second worry brings the first look at My Worries; a tap anywhere closes it.
    ASSERT_TRUE(waitForScreen("MyWorriesOnboardingView"));
    host.advance(1000);
    host.tap(host.stage().stageWidth() / 2.0, host.stage().stageHeight() * 0.75);
    ASSERT_TRUE(waitForScreen("HomeView"));
    host.advance(1000);
    ASSERT_TRUE(storedWorry(Settings::WORRIES, DENTIST).is_object());
    ASSERT_TRUE(storedWorry(Settings::WORRIES, RENT).is_object());
    EXPECT_TRUE(stored(Settings::MY_WORRIES_HELP_VIEWED));

    // ---- The rent comes back to mind: counted again from My Worries.
    tapOn(*myWorries().toggleButton());
    host.advance(700);
    ASSERT_TRUE(myWorries().menuOpen());
    auto* worries = AppComponent::modelAs<WorryList>(ModelList::WORRY_LIST);
    std::string rentId;
    for (const auto& w : worries->getWorries())
        if (w->text() == RENT) rentId = *w->id();
    ASSERT_FALSE(rentId.empty());
    auto row = myWorries().rowOf(rentId);
    ASSERT_TRUE(row);
    tapOn(*row->asset()->part("bg"));
    host.advance(600);
    tapOn(*myWorries().toggleButton());
    host.advance(700);
    EXPECT_FALSE(myWorries().menuOpen());
    EXPECT_EQ(storedWorry(Settings::WORRIES, RENT).value("worryCount", 0), 1);

    // ---- 21:30: the period. "Start Frettle" opens the review on its help the first time.
    setDecemberTime(21, 30);
    host.advance(2000);
    ASSERT_TRUE(screen<HomeView>().isFrettle());
    press(*screen<HomeView>().worryButton());
    ASSERT_TRUE(waitForScreen("ReviewView"));
    host.advance(2000);
    auto* help = dynamic_cast<ReviewHelpView*>(review().helpView().get());
    ASSERT_TRUE(help);
    tapOn(*help->skipButton());
    host.advance(1500);
    ASSERT_EQ(reviewState(), ReviewStateItemOpen::NAME);
    EXPECT_TRUE(stored(Settings::FRETTLE_HELP_VIEWED));

    // The most counted worry comes first; a swipe brings the other one, and back again.
    ASSERT_EQ(review().worriesListView()->length(), 2);
    EXPECT_EQ(review().currentItem()->worry()->text(), RENT);
    drag(onPage(), -host.stage().stageWidth() * 0.5, 0, 8, 0);
    host.advance(1500);
    EXPECT_EQ(review().currentItem()->worry()->text(), DENTIST);
    drag(onPage(), host.stage().stageWidth() * 0.5, 0, 8, 0);
    host.advance(1500);
    ASSERT_EQ(review().currentItem()->worry()->text(), RENT);

    // A tap grows the page into its action list; an action is written for it.
    rt::Point sheet = centreOf(*page(review().worryIndex())->paperController()->asset());
    host.tap(sheet.x, sheet.y);
    host.advance(600);
    ASSERT_EQ(reviewState(), ReviewStateItemExpanded::NAME);
    auto list =
        std::dynamic_pointer_cast<ActionListView>(review().stateItemExpanded()->actionListView());
    ASSERT_TRUE(list);
    auto worryRow = std::dynamic_pointer_cast<ActionListWorryItem>(list->list()->getChildItem(0));
    ASSERT_TRUE(worryRow);
    tapOn(*worryRow->addActionsButton());
    ASSERT_TRUE(waitForScreen("AddActionView"));
    host.advance(1000);
    ASSERT_TRUE(host.typeText(RENT_ACTION));
    host.advance(200);
    ASSERT_TRUE(screen<AddActionView>().okButton()->enabled());
    press(*screen<AddActionView>().okButton());
    ASSERT_TRUE(waitForScreen("ReviewView"));
    host.advance(1500);
    auto rentStored = storedWorry(Settings::WORRIES, RENT);
    ASSERT_TRUE(rentStored.is_object());
    ASSERT_EQ(rentStored.value("actions", nlohmann::json::array()).size(), 1u);
    EXPECT_EQ(rentStored["actions"][0].value("text", ""), RENT_ACTION);

    // Back shrinks the page; a pinch makes it a ball, and a throw sends it away.
    host.key(rt::Keys::BACK);
    host.advance(800);
    ASSERT_EQ(reviewState(), ReviewStateItemOpen::NAME);
    pinchIntoABall();
    ASSERT_EQ(reviewState(), ReviewStateItemScrunched::NAME);
    host.advance(600);
    drag(onPage(), 0, -60 * 8, 8, 0);
    ASSERT_TRUE(waitFor([&] { return reviewState() == ReviewStateItemFlickDone::NAME; }, 1500));
    host.advance(3000);
    EXPECT_EQ(count(AppEvent::REMOVE_WORRY), 1);
    auto archived = storedWorry(Settings::HISTORY, RENT);
    ASSERT_TRUE(archived.is_object()) << "the flicked worry is in the history";
    EXPECT_EQ(archived.value("status", ""), "Scrunched");
    EXPECT_FALSE(archived.value("statusDateString", "").empty());
    EXPECT_TRUE(storedWorry(Settings::WORRIES, RENT).is_null());
    EXPECT_EQ(review().worriesListView()->length(), 1);
    EXPECT_EQ(review().currentItem()->worry()->text(), DENTIST);

    // ---- Home, then the history: the worry with its action and status.
    host.key(rt::Keys::BACK);
    ASSERT_TRUE(waitForScreen("HomeView"));
    host.advance(2000);
    ASSERT_NO_FATAL_FAILURE(fromTheMenu("historyButton", "HistoryView"));
    HistoryView& history = screen<HistoryView>();
    ASSERT_EQ(history.worriesListView()->length(), 1);
    ASSERT_TRUE(history.row(0));
    EXPECT_EQ(history.row(0)->textField()->text(), RENT);
    rt::Point onRow = centreOf(*history.row(0)->textField());
    host.tap(onRow.x, onRow.y);
    host.advance(1000);
    ASSERT_TRUE(history.detailView());
    EXPECT_TRUE(showsText(*history.detailView()->asset(), RENT_ACTION))
        << "the action shows with it";
    host.key(rt::Keys::BACK);
    host.advance(1000);
    ASSERT_FALSE(history.detailView());

    // Deleted with a swipe, then brought back with Undo.
    const std::string before = std::get<std::string>(*stored(Settings::HISTORY));
    double rowY = centreOf(*history.row(0)->textField()).y;
    double swipe = -HistoryListItem::DELETE_BUTTON_WIDTH * host.stage().stageWidth() / 750.0;
    drag({host.stage().stageWidth() * 0.85, rowY}, swipe, 0, 6, 0);
    host.advance(300);
    tapOn(*history.row(0)->deleteButton());
    host.advance(100);
    ASSERT_TRUE(history.undoShowing());
    EXPECT_TRUE(storedWorry(Settings::HISTORY, RENT).is_null()) << "deleted from the store";
    host.advance(2000);
    tapOn(*history.undoButton());
    host.advance(500);
    EXPECT_FALSE(history.undoShowing());
    EXPECT_EQ(std::get<std::string>(*stored(Settings::HISTORY)), before)
        << "the same record back, byte for byte";
    pressHit(*history.backButton());
    ASSERT_TRUE(waitForScreen("HomeView"));
    host.advance(2000);

    // ---- Settings: a PIN, notifications and sounds off.
    ASSERT_NO_FATAL_FAILURE(fromTheMenu("settingsButton", "SettingsView"));
    SettingsView& settings = screen<SettingsView>();
    tapOn(*settings.row(SettingsView::Switch::PinLock));
    host.advance(800);
    typeOn(settings.keypad(), PIN_DIGITS);
    host.advance(600);
    typeOn(settings.keypad(), PIN_DIGITS);
    host.advance(1000);
    EXPECT_TRUE(storedPinIs(PIN_DIGITS));
    tapOn(*settings.row(SettingsView::Switch::Notifications));
    host.advance(300);
    tapOn(*settings.row(SettingsView::Switch::Sounds));
    host.advance(300);
    EXPECT_TRUE(storedSwitch(Settings::DISABLE_NOTIFICATIONS));
    EXPECT_TRUE(storedSwitch(Settings::MUTED));
    pressHit(*settings.backButton());
    ASSERT_TRUE(waitForScreen("HomeView"));
    host.advance(2000);

    // ---- Away from the app and back: locked until the PIN.
    host.deactivate();
    host.advance(1000);
    host.activate();
    host.advance(500);
    ASSERT_TRUE(appLocked());
    typeOn(lockScreen().keypad(), PIN_DIGITS);
    host.advance(300 + 500 + 200);
    EXPECT_FALSE(appLocked());

    // ---- The emergency help: a call and a link leave the app for the dialler and the browser.
    ASSERT_NO_FATAL_FAILURE(fromTheMenu("helpButton", "HelpView"));
    HelpView& helpScreen = screen<HelpView>();
    for (const std::string part : {"lifelinePhone", "lifelineLink"}) {
        SCOPED_TRACE(part);
        host.addresses().clear();
        tapOn(*helpScreen.block("HelpContentAsset2")->asset()->part(part));
        host.advance(200);
        if (!alert->open().empty()) {
            ASSERT_TRUE(alert->answer(1));  // a platform that asks first
        }
        ASSERT_EQ(host.addresses().opened().size(), 1u);
        const std::string& address = host.addresses().opened()[0];
        EXPECT_EQ(address.rfind(part == "lifelinePhone" ? "tel:" : "https://", 0), 0u) << address;
    }

    // ---- The app closed and started again: everything as it was left.
    quit();
    launch();
    host.advance(3000);
    ASSERT_TRUE(appLocked()) << "a PIN locks the start";
    typeOn(lockScreen().keypad(), PIN_DIGITS);
    host.advance(300 + 500 + 200);
    ASSERT_FALSE(appLocked());
    ASSERT_NO_FATAL_FAILURE(skipTheIntro());
    worries = AppComponent::modelAs<WorryList>(ModelList::WORRY_LIST);
    ASSERT_EQ(worries->size(), 1u);
    EXPECT_EQ(worries->getWorries().front()->text(), DENTIST);
    auto* history2 = AppComponent::modelAs<WorryList>(ModelList::ARCHIVED_WORRIES);
    ASSERT_EQ(history2->size(), 1u);
    auto kept = history2->getWorries().front();
    EXPECT_EQ(kept->text(), RENT);
    EXPECT_EQ(kept->worryCount(), 1);
    ASSERT_EQ(kept->actions().size(), 1u);
    EXPECT_EQ(kept->actions().front().text(), RENT_ACTION);
    auto* settingsModel = AppComponent::modelAs<Settings>(ModelList::SETTINGS);
    EXPECT_TRUE(settingsModel->secured());
    EXPECT_TRUE(storedSwitch(Settings::DISABLE_NOTIFICATIONS));
    EXPECT_TRUE(storedSwitch(Settings::MUTED));
}

}  // namespace
