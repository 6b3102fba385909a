#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "runtime/display/Stage.h"
#include "runtime/display/TextField.h"
#include "runtime/event/InputEvents.h"
#include "runtime/host/HeadlessHost.h"
#include "runtime/host/SdlHost.h"
#include "runtime/store/DataDirectory.h"
#include "runtime/store/InstanceLock.h"
#include "runtime/store/StoreError.h"
#include "runtime/store/Storage.h"
#include "runtime/util/Log.h"

namespace {

// What the window shows until the app's own screens arrive: the paper background with the
// name in the middle, scaled from the 750 × 1334 design canvas.
struct TitleScreen {
    rt::TextFieldPtr title;
    rt::Connection onResize;
};

TitleScreen showTitle(rt::Stage& stage) {
    constexpr double DESIGN_WIDTH = 750, DESIGN_HEIGHT = 1334;
    TitleScreen screen;
    screen.title = rt::TextField::create("title");
    rt::TextFormat format;
    format.fontFamily = "Roboto";
    format.weight = rt::FontWeight::Medium;
    format.fontSize = 44;
    format.color = 0x0072CE;
    screen.title->setFormat(format);
    screen.title->setAutoSize(rt::AutoSize::Left);
    screen.title->setText("Frettle");
    stage.addChild(screen.title);

    auto layout = [stage = &stage, title = screen.title.get()] {
        double w = stage->stageWidth(), h = stage->stageHeight();
        title->setScale(std::min(w / DESIGN_WIDTH, h / DESIGN_HEIGHT));
        title->setPosition((w - title->width()) / 2, (h - title->height()) / 2);
    };
    layout();
    // The connection dies with the screen, before the title it points at.
    screen.onResize = stage.connect(rt::StageEvents::RESIZE, [layout](rt::Event&) { layout(); });
    return screen;
}

int writeHeadlessShot(const rt::WindowSize& size, const std::string& path) {
    rt::HeadlessHost host(size.width, size.height);
    TitleScreen screen = showTitle(host.stage());
    host.frame();
    if (!host.saveScreenshot(path)) {
        std::fprintf(stderr, "Frettle could not write the screenshot to %s\n", path.c_str());
        return 1;
    }
    return 0;
}

int runWindow(const rt::WindowSize& size, std::uint64_t frames) {
    std::string why;
    if (!rt::SdlHost::displayAvailable(&why)) {
        std::fprintf(stderr, "Frettle needs a display to open its window (no display found: %s)\n",
                     why.c_str());
        return 1;
    }
    rt::SdlHostOptions options;
    options.size = size;
    options.frameLimit = frames;
    auto host = rt::SdlHost::open(options, &why);
    if (!host) {
        std::fprintf(stderr, "Frettle could not open its window: %s\n", why.c_str());
        return 1;
    }
    TitleScreen screen = showTitle(host->stage());
    host->run();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Frettle: write worries down now, think about them at your Frettle time.",
                 "frettle"};
    std::string sizeText = "375x667";
    cli.add_option("--size", sizeText, "Window size in logical pixels, WIDTHxHEIGHT")
        ->check(CLI::Validator(
            [](std::string& text) {
                std::string error;
                return rt::WindowSize::parse(text, &error) ? std::string() : error;
            },
            "WxH"))
        ->capture_default_str();
    std::string dataDir = rt::DataDirectory::defaultPath();
    cli.add_option("--data-dir", dataDir, "Folder for Frettle's data")->capture_default_str();
    std::string shot;
    cli.add_option("--headless-shot", shot,
                   "Render the first frame without a window into this PNG file, then exit");
    std::uint64_t frames = 0;
    cli.add_option("--frames", frames, "Quit after this many frames (for smoke checks)")
        ->check(CLI::Validator(
            [](std::string& text) {
                return text.size() <= 12 &&
                               text.find_first_not_of("0123456789") == std::string::npos &&
                               text.find_first_not_of('0') != std::string::npos
                           ? std::string()
                           : "expected a whole number of frames, at least 1, got '" + text + "'";
            },
            "N"));
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help is a parse "error" with exit code 0; a real one is a usage error.
        return cli.exit(e) == 0 ? 0 : 2;
    }

    try {
        auto size = rt::WindowSize::parse(sizeText);
        if (!size) return 2;  // the validator has already said why
        rt::log::debug("Frettle: data folder {}", dataDir);
        if (!shot.empty()) return writeHeadlessShot(*size, shot);
        // One running copy per data folder, so two never overwrite each other's lists.
        std::optional<rt::InstanceLock> lock;
        try {
            lock.emplace(rt::InstanceLock::acquire(dataDir));
        } catch (const rt::AlreadyRunningError& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        } catch (const rt::StoreError& e) {
            rt::log::warn("Frettle runs without its instance lock: {}", e.what());
        }
        // The stores outlive every component that writes to them.
        rt::Storage storage(dataDir);
        storage.makeCurrent();
        return runWindow(*size, frames);
    } catch (const std::exception& e) {
        rt::log::error("Frettle stopped: {}", e.what());
        std::fprintf(stderr, "Frettle stopped: %s\n", e.what());
        return 1;
    }
}
