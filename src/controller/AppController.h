#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/event/EventDispatcher.h"
#include "src/core/AppComponent.h"
#include "src/event/EventData.h"

namespace frettle {

class AppEvent;
class WorryList;
class Frettle;
class Settings;
class NavigationController;
}  // namespace frettle

namespace rt {
class StoreTask;
class Runtime;
}  // namespace rt

namespace frettle {

// Turns requests into effects: presents screens with their data, changes the models, writes
// every changed list to the settings store and sends the tracking events of those changes.
class AppController : public AppComponent {
public:
    explicit AppController(DispatcherPtr dispatcher);
    ~AppController() override;

    // Presents the splash screen.
    void startUp();
    void release() override;

    // Called with the controller that replaces this one after RESET.
    using Replaced = std::function<void(std::shared_ptr<AppController>)>;
    void setOnReplaced(Replaced fn) { _onReplaced = std::move(fn); }

    // Longest period length restored from the store; longer (or negative) ones are damage.
    static constexpr int LONGEST_STORED_DURATION = 3600;

private:
    void listen(const std::string& type, void (AppController::*handler)(const AppEvent&));
    // Presents the screen of type `Screen` (which may be only declared: a screen not built yet
    // is reported in the debug log and nothing changes).
    template <class Screen>
    void present(const std::string& mode, std::shared_ptr<const EventData> data = nullptr);

    void onStartUpComplete(const AppEvent&);
    void onNavHome(const AppEvent&);
    void onNavAbout(const AppEvent&);
    void onNavSetTime(const AppEvent&);
    void onNavHistory(const AppEvent&);
    void onNavSettings(const AppEvent&);
    void onNavHelp(const AppEvent&);
    void onNavCredits(const AppEvent&);
    void onNavAddWorry(const AppEvent&);
    void onNavMyWorriesOnboarding(const AppEvent&);
    void onNavAddAction(const AppEvent&);
    void onNavCloseView(const AppEvent&);
    void onNavReview(const AppEvent&);
    void onAddWorry(const AppEvent&);
    void onRemoveWorry(const AppEvent&);
    void onRestoreWorry(const AppEvent&);
    void onAddAction(const AppEvent&);
    void onSetFrettle(const AppEvent&);
    void onUpdateWorry(const AppEvent&);
    void onArchiveWorry(const AppEvent&);
    void onStartFrettle(const AppEvent&);
    void onWorryListUpdated(const AppEvent&);
    void onFrettleHelpViewed(const AppEvent&);
    void onReset(const AppEvent&);
    void onIncrementWorryCount(const AppEvent&);

    // The stored lists are read and checked beside the splash, from startUp on; the splash
    // hands over once they are ready, and they are handed to the lists whole.
    struct StoredListsRead;
    // Beside the app's thread, or on it.
    void startReadingStoredLists(bool beside);
    void finishStartUp();
    void stopWaitingForStoredLists();
    // Damaged text is kept aside in the store.
    void keepDamagedListAside(const std::string& key, const std::string& why);
    void save(const WorryList& list);

    WorryList* activeList() const;
    WorryList* archivedList() const;
    Frettle* frettle() const;
    Settings* settings() const;
    NavigationController* navigation() const;

    std::vector<std::pair<std::string, rt::Connection>> _listeners;
    Replaced _onReplaced;
    bool _storedListsStarted = false;
    std::shared_ptr<StoredListsRead> _storedLists;
    std::shared_ptr<rt::StoreTask> _storedListsTask;
    rt::Runtime* _runtime = nullptr;  // where the hook that waits for the read is
    std::uint64_t _waitHook = 0;
    // Lets the hook notice that the controller was released.
    std::shared_ptr<const int> _alive = std::make_shared<const int>(0);
};

}  // namespace frettle
