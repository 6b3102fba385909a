// A small window whose stage has two buttons, a toggle, a slider and a label, shown to screen
// readers through the AT-SPI bridge whatever the session says (or, with --when-wanted, once the
// session wants it, as the app does). The bridge tests drive it over D-Bus and read what it did
// from its standard output, one line per act.

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "runtime/a11y/AtkWindowLink.h"
#include "runtime/display/DisplayContainer.h"
#include "runtime/display/Shape.h"
#include "runtime/display/Stage.h"
#include "runtime/host/SdlHost.h"

namespace {

// Flushed after each line because stdout is usually fully buffered when it goes to a pipe, and a
// reader waiting for one act would otherwise see nothing until the buffer filled.
void atkStageSay(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// The shape is drawn from its own origin and then moved, so x and y are in the parent's
// coordinates and the drawing never repeats them.
std::shared_ptr<rt::Shape> atkStageBox(double x, double y, double w, double h, std::uint32_t rgb) {
    auto box = rt::Shape::create();
    box->graphics().beginFill(rgb);
    box->graphics().drawRoundRect(0, 0, w, h, 16, 16);
    box->graphics().endFill();
    box->setPosition(x, y);
    return box;
}

// The cast drops any fraction, so 12.9 would read "12 minutes"; the slider passes multiples of 5.
std::string atkStageMinutes(double v) { return std::to_string(static_cast<int>(v)) + " minutes"; }

}  // namespace

int main(int argc, char** argv) {
    // The option counts only as the first argument.
    const bool whenWanted = argc > 1 && std::string(argv[1]) == "--when-wanted";
    rt::SdlHostOptions options;
    options.size = {360, 480};
    options.title = "Frettle stage";
    std::string why;
    auto host = rt::SdlHost::open(options, &why);
    if (!host) {
        std::fprintf(stderr, "no window: %s\n", why.c_str());
        return 1;
    }
    auto frame = rt::DisplayContainer::create("frame");
    frame->makeAccessible(rt::AccessibleRole::Frame, "Test stage");
    host->stage().addChild(frame);

    auto hello = atkStageBox(20, 20, 320, 60, 0x3B7DD8);
    int presses = 0;
    auto& helloRecord = hello->makeAccessible(rt::AccessibleRole::PushButton, "Say hello");
    frame->addChild(hello);

    auto label = atkStageBox(20, 400, 320, 40, 0xDDDDDD);
    auto& labelRecord = label->makeAccessible(rt::AccessibleRole::Label, "No hellos yet");
    std::weak_ptr<rt::Shape> weakLabel = label;
    // The count is captured by reference, which holds because main stays in host->run() while
    // actions arrive. The label is renamed before the line is printed, so whoever reads "pressed
    // hello 1" can already find "Hellos: 1".
    helloRecord.addAction("Press", [&presses, weakLabel] {
        ++presses;
        if (auto l = weakLabel.lock())
            l->accessible()->setName("Hellos: " + std::to_string(presses));
        atkStageSay("pressed hello " + std::to_string(presses));
    });

    auto remove = atkStageBox(20, 100, 320, 60, 0xD83B3B);
    std::weak_ptr<rt::Shape> weakRemove = remove;
    // The action is stored with the shape it removes, so it holds a weak pointer; a shared one
    // would keep the shape alive through itself.
    remove->makeAccessible(rt::AccessibleRole::PushButton, "Remove me")
        .addAction("Press", [weakRemove] {
            if (auto r = weakRemove.lock()) r->removeFromParent();
            atkStageSay("removed");
        });
    frame->addChild(remove);

    auto toggle = atkStageBox(20, 180, 320, 60, 0x3BD87D);
    std::weak_ptr<rt::Shape> weakToggle = toggle;
    auto& toggleRecord = toggle->makeAccessible(rt::AccessibleRole::ToggleButton, "Sound");
    toggleRecord.setChecked(false);
    toggleRecord.addAction("Toggle", [weakToggle] {
        auto t = weakToggle.lock();
        if (!t) return;
        // An unset checked state counts as off, so the first toggle turns it on.
        bool on = !t->accessible()->checked().value_or(false);
        t->accessible()->setChecked(on);
        atkStageSay(std::string("sound ") + (on ? "on" : "off"));
    });
    frame->addChild(toggle);

    auto slider = atkStageBox(20, 260, 320, 60, 0xD8A03B);
    std::weak_ptr<rt::Shape> weakSlider = slider;
    auto& sliderRecord = slider->makeAccessible(rt::AccessibleRole::Slider, "Length");
    rt::AccessibleRange range{10, 5, 30, 5, atkStageMinutes(10), nullptr};
    range.set = [weakSlider](double v) {
        auto s = weakSlider.lock();
        // Rounds to the nearest multiple of 5, halves upwards for positive values: 12 gives 10,
        // 12.5 and 13 give 15.
        if (!s) return;
        // Whole steps, as a wheel stops.
        double stepped = 5 * std::round(v / 5);
        // Works on a copy of the current range so that the limits and this setter carry over;
        // value and text change together and go back in one call.
        auto r = *s->accessible()->range();
        r.value = stepped;
        r.text = atkStageMinutes(stepped);
        s->accessible()->setRange(std::move(r));
        atkStageSay("length " + std::to_string(static_cast<int>(stepped)));
    };
    sliderRecord.setRange(std::move(range));
    frame->addChild(slider);
    // Made early so that the hello action can refer to it, but added last, after the slider, in
    // child order.
    frame->addChild(label);
    (void)labelRecord;

    rt::AtkBridgeOptions bridge{.appName = "Frettle stage"};
    auto link = whenWanted ? rt::AtkWindowLink::attachIfWanted(*host, bridge)
                           : rt::AtkWindowLink::attach(*host, bridge, &why);
    if (!link) {
        std::fprintf(stderr, "no screen reader bridge: %s\n", why.c_str());
        return 1;
    }
    // Printed once the tree is built and the bridge is attached, so a test can wait for it before
    // its first call.
    atkStageSay("ready");
    host->run();
    // Read before the link is reset, since the counts come from it.
    auto stats = link->pumpStats();
    atkStageSay("pump passes " + std::to_string(stats.passes) + " wakes " +
                std::to_string(stats.wakes) + " sleeps " + std::to_string(host->stats().sleeps));
    // The link goes first, while the host it was attached to and the frame still exist.
    link.reset();
    frame->removeFromParent();
    return 0;
}
