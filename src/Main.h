#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/display/DisplayContainer.h"
#include "runtime/event/EventDispatcher.h"
#include "src/core/AppComponent.h"

namespace rt {
class AnalyticsJournal;
class BitmapData;
}  // namespace rt

namespace frettle {

class NavigationController;

// The entry object: the root of the app's display tree. Once placed on the stage it builds the
// app in twelve initialisation actions, one every sixth frame, and forwards screen resizes.
class Main : public rt::DisplayContainer {
public:
    static std::shared_ptr<Main> create();
    ~Main() override;

    static Main* instance();
    // The app's face (the logo's round sticker) as a size × size picture for the window's icon;
    // nullptr when the assets cannot draw it.
    static std::shared_ptr<rt::BitmapData> windowIcon(int size);

    const DispatcherPtr& dispatcher() const { return _dispatcher; }
    const rt::DisplayContainerPtr& viewContainer() const { return _viewContainer; }
    const rt::DisplayContainerPtr& menuContainer() const { return _menuContainer; }
    const rt::DisplayContainerPtr& helpContainer() const { return _helpContainer; }
    const rt::DisplayContainerPtr& lockScreenContainer() const { return _lockScreenContainer; }
    const rt::DisplayContainerPtr& debugContainer() const { return _debugContainer; }

    // Initialisation actions not yet run.
    std::size_t pendingActions() const { return _initActions.size(); }
    bool startUpFinished() const { return _startUpFinished; }
    const std::shared_ptr<NavigationController>& navigation() const { return _navigation; }
    // The splash's picture, below everything else from the first frame until the splash
    // itself takes its place.
    bool showsLaunchPicture() const { return _launchPicture != nullptr; }
    void endLaunchPicture();

    static constexpr int INIT_ACTION_WAIT_FRAMES = 5;
    static constexpr const char* ICON_SYMBOL = "IntroFrettleLogo";
    static constexpr const char* ICON_PART = "face";

protected:
    Main();

private:
    struct InitAction {
        std::string logLine;  // empty: no log line
        std::function<void()> run;
    };
    void start();
    void showLaunchPicture();
    void onFrame();
    void initModels();
    void initNotifications();
    void initSounds();
    void initViews();
    void initPaperAnimation();
    void initResizeHandler();
    void initFlurry();
    void initAppLockAndPhone();
    void initFacebook();
    void initGoogleAnalytics();
    void initNavigation();
    void initAppController();
    void handleResize();
    std::string dataDirectory() const;
    std::shared_ptr<rt::AnalyticsJournal> journal();
    std::shared_ptr<rt::AnalyticsJournal> _journal;

    DispatcherPtr _dispatcher;
    rt::DisplayContainerPtr _viewContainer, _menuContainer, _helpContainer, _lockScreenContainer,
        _debugContainer;
    int _frameCount = 0;
    std::vector<InitAction> _initActions;
    bool _startUpFinished = false;
    rt::Connection _addedToStage;
    rt::Connection _frameListener;
    rt::Connection _resizeListener;
    rt::DisplayContainerPtr _launchPicture;
    rt::Connection _launchPictureResize;
    std::shared_ptr<NavigationController> _navigation;
    // Every component start-up created, in creation order; released when Main goes.
    std::vector<std::shared_ptr<AppComponent>> _components;
    template <class T>
    std::shared_ptr<T> keep(std::shared_ptr<T> component) {
        _components.push_back(component);
        return component;
    }
};

}  // namespace frettle
