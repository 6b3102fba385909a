#include <gtest/gtest.h>

#include <memory>

#include "runtime/host/HeadlessHost.h"
#include "runtime/store/Storage.h"
#include "src/Main.h"
#include "src/core/AppComponent.h"
#include "src/device/Device.h"
#include "tests/support/TempDir.h"

namespace frettle::apptest {

// Quitting as the window's loop does at a stop signal or a frame limit: the app taken off the
// stage and let go, then the host that ran it. Whenever that happens in the start-up and the
// intro, no release and no callback may touch an object already freed (the sanitizer build is
// the one that sees it).
TEST(QuitAtEveryFrame, OfTheFirstThreeHundredNothingFreedIsTouched) {
    frettle_test::TempDir dir;
    for (int frames = 1; frames <= 300; ++frames) {
        SCOPED_TRACE(frames);
        AppComponent::clearRegistries();
        rt::Storage storage(dir.path());
        storage.makeCurrent();
        {
            rt::HeadlessHost host(375, 667);
            auto app = Main::create();
            host.stage().addChild(app);
            for (int i = 0; i < frames; ++i) host.advance(1000.0 / 60);
            app->removeFromParent();
            app.reset();
        }
        Device::reset();
        AppComponent::clearRegistries();
    }
}

}  // namespace frettle::apptest
