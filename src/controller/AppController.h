#pragma once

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

    // Reads stored list text; damaged text is kept aside in the store.
    void restoreList(WorryList& list, const std::string& key, const std::string& text);
    void save(const WorryList& list);

    WorryList* activeList() const;
    WorryList* archivedList() const;
    Frettle* frettle() const;
    Settings* settings() const;
    NavigationController* navigation() const;

    std::vector<std::pair<std::string, rt::Connection>> _listeners;
    Replaced _onReplaced;
};

}  // namespace frettle
