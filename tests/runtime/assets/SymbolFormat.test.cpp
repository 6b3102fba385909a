// What the symbol format builds: timelines with labels, spans and keyframes, nested instances,
// hit areas, content of every kind, and procedural symbols through registered generators.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "runtime/assets/AssetError.h"
#include "runtime/assets/SymbolLibrary.h"
#include "runtime/display/Bitmap.h"
#include "runtime/display/Clip.h"
#include "runtime/display/Shape.h"
#include "runtime/display/SvgImage.h"
#include "runtime/display/TextField.h"
#include "tests/support/AssetFixture.h"

using namespace rt;

namespace {

// Returns the names in child order, so comparing the result checks both which children are present
// and how they are stacked.
std::vector<std::string> childNames(const DisplayContainer& c) {
    std::vector<std::string> out;
    for (const auto& ch : c.children()) out.push_back(ch->name());
    return out;
}

// A complete drawing to splice in as the value of "shape". It is a plain character pointer, so a
// concatenation has to begin with std::string(BOX): two pointers cannot be added.
const char* const BOX = R"({ "rect": [0, 0, 10, 10], "fill": "#FF0000" })";

// Builds a symbol whose dot moves from x 0 to x 100. The 21 frames give 20 steps, so progress is t
// = (frame - 1) / 20: frame 6 is 0.25 and frame 11 is 0.5. The ease stands on the first key and
// shapes the stretch from that key to the next.
std::string keyedSymbol(const std::string& ease) {
    return R"("Slide": { "frames": 21, "children": [
        { "name": "dot", "shape": )" +
           std::string(BOX) + R"(,
          "keys": [ { "frame": 1, "x": 0, "ease": ")" +
           ease + R"(" }, { "frame": 21, "x": 100 } ] } ] })";
}

}  // namespace

// One point on a curve: with this ease, the dot must be at x on this frame. As the keys run from 0
// to 100, x is 100 times the eased progress.
struct EaseCase {
    std::string ease;
    int frame;
    double x;
};

class KeyframeEase : public testing::TestWithParam<EaseCase> {};

// Jumps straight to the frame instead of playing up to it, so the position has to be computed from
// the frame number alone.
TEST_P(KeyframeEase, ChildPositionFollowsTheCurveBetweenKeys) {
    const auto& c = GetParam();
    AssetDir dir;
    dir.symbols(keyedSymbol(c.ease));
    SymbolLibrary lib(dir.path());
    auto clip = lib.createClip("Slide");
    clip->gotoAndStop(c.frame);
    EXPECT_NEAR(clip->part("dot")->x(), c.x, 1e-9);
}

// The values follow from t. For quadInOut on frame 6, t is 0.25 and 2 * t^2 is 0.125, giving 12.5;
// for cubicIn on frame 11, 0.5^3 gives 12.5 as well. The hold rows pin the jump: still 0 on frame
// 20, one before the second key, and 100 on frame 21.
INSTANTIATE_TEST_SUITE_P(
    Symbols, KeyframeEase,
    testing::Values(EaseCase{"linear", 11, 50},  // halfway between the keys at the middle frame
                    EaseCase{"linear", 1, 0}, EaseCase{"linear", 21, 100},
                    EaseCase{"linear", 6, 25}, EaseCase{"quadIn", 11, 25},  // t^2
                    EaseCase{"quadOut", 11, 75},                            // 1 - (1 - t)^2
                    EaseCase{"quadInOut", 6, 12.5}, EaseCase{"cubicIn", 11, 12.5},
                    EaseCase{"hold", 20, 0}, EaseCase{"hold", 21, 100}),
    [](const testing::TestParamInfo<EaseCase>& info) {
        // The same ease occurs with several frames, so the frame is added to keep the test names
        // unique.
        return info.param.ease + "_frame" + std::to_string(info.param.frame);
    });

// Each property has a track made only of the keys that mention it. The key on frame 15 names just
// scale, so alpha and rotation run from 5 to 25 as if it were not there, while scale runs from 15
// to 25.
TEST(SymbolTimeline, TracksHoldOutsideTheirKeysAndMixPropertiesPerKey) {
    AssetDir dir;
    dir.palette();
    // Keys may give their frame as a label or a number; "start" is frame 5 and "end" is frame 25.
    dir.symbols(R"("Fade": { "frames": 30, "labels": { "start": 5, "end": 25 }, "children": [
        { "name": "dot", "x": 7, "shape": { "circle": [0, 0, 5], "fill": "primary" },
          "keys": [ { "frame": "start", "alpha": 1, "rotation": 0, "visible": true, "tint": null },
                    { "frame": 15, "scale": 2 },
                    { "frame": "end", "alpha": 0, "rotation": 90, "scale": 4, "visible": false,
                      "tint": "white" } ] } ] })");
    SymbolLibrary lib(dir.path());
    auto clip = lib.createClip("Fade");
    auto dot = clip->part("dot");
    EXPECT_DOUBLE_EQ(dot->x(), 7);  // not keyed: the child's own value
    // The clip begins on frame 1, before the first alpha key on frame 5, so that key's value
    // already applies.
    EXPECT_DOUBLE_EQ(dot->alpha(), 1);
    EXPECT_DOUBLE_EQ(dot->scaleX(), 2);  // before the first key of its track
    clip->gotoAndStop(15);
    // Frame 15 is (15 - 5) / (25 - 5) = 0.5 of the way, which halves alpha and puts rotation at
    // 45.
    EXPECT_DOUBLE_EQ(dot->alpha(), 0.5);
    EXPECT_DOUBLE_EQ(dot->rotation(), 45);
    // The "scale" key drives both axes; scaleX is checked elsewhere in this test.
    EXPECT_DOUBLE_EQ(dot->scaleY(), 2);
    EXPECT_TRUE(dot->visible());  // visibility steps, never blends
    // A null tint blends as no tint at all, so halfway to white the red offset is half of 255.
    EXPECT_DOUBLE_EQ(dot->colorTransform().redOffset, 127.5);
    clip->gotoAndStop(20);
    // Frame 20 lies midway between the scale keys on 15 and 25, so 2 and 4 blend to 3.
    EXPECT_DOUBLE_EQ(dot->scaleX(), 3);
    clip->gotoAndStop("end");
    EXPECT_FALSE(dot->visible());
    EXPECT_EQ(dot->colorTransform(), ColorTransform::tint(0xFFFFFF, 1));
    clip->gotoAndStop(30);
    // Past the last key, on frame 25, its values stay in force.
    EXPECT_DOUBLE_EQ(dot->rotation(), 90);
    clip->gotoAndStop(1);
    // Going backwards must restore the early values, so nothing may build up from the frames
    // visited before.
    EXPECT_DOUBLE_EQ(dot->rotation(), 0);
}

// Children come and go with the frame, but always in the order in which the file lists them.
TEST(SymbolTimeline, LabelsAndSpansPlaceChildrenOnTheirFramesInOrder) {
    AssetDir dir;
    // A span can be a label, a pair of first and last frame, or a frame number. "bg" and "label"
    // have none and so are present on all five frames.
    dir.symbols(R"("Button": { "frames": 5,
        "labels": { "off": 1, "on": 2, "offSelected": 3, "onSelected": 4, "disabled": 5 },
        "children": [
          { "name": "bg", "shape": )" +
                std::string(BOX) + R"( },
          { "name": "pressed", "span": "on", "shape": )" +
                BOX + R"( },
          { "name": "selected", "span": ["offSelected", "onSelected"], "shape": )" +
                BOX + R"( },
          { "name": "grey", "span": 5, "shape": )" +
                BOX + R"( },
          { "name": "label", "text": { "value": "OK" } } ] })");
    SymbolLibrary lib(dir.path());
    auto clip = lib.createClip("Button");
    EXPECT_EQ(clip->totalFrames(), 5);
    EXPECT_EQ(clip->frameOfLabel("onSelected"), 4);
    // "pressed" is the name of a child; child names and frame labels are separate.
    EXPECT_FALSE(clip->hasLabel("pressed"));

    struct Expect {
        std::string label;
        int frame;
        std::vector<std::string> children;
    };
    // The last row goes back from "disabled" to "on". "pressed" must return to its place between
    // "bg" and "label" instead of being added at the end.
    const std::vector<Expect> table = {
        {"off", 1, {"bg", "label"}},
        {"on", 2, {"bg", "pressed", "label"}},
        {"offSelected", 3, {"bg", "selected", "label"}},
        {"onSelected", 4, {"bg", "selected", "label"}},
        {"disabled", 5, {"bg", "grey", "label"}},
        {"on", 2, {"bg", "pressed", "label"}},
    };
    for (const auto& e : table) {
        SCOPED_TRACE(e.label);
        clip->gotoAndStop(e.label);
        EXPECT_EQ(clip->currentFrame(), e.frame);
        EXPECT_EQ(clip->currentLabel(), e.label);
        EXPECT_EQ(childNames(*clip), e.children);
    }
    // An unknown label throws the same type as an unknown part, and does not leave the clip
    // quietly on its old frame.
    EXPECT_THROW(clip->gotoAndStop("pressed"), MissingPartError);
}

// Once the app has moved or removed a part, frame changes must neither put it back nor set its
// properties. Parts the app has not touched go on following their spans.
TEST(SymbolTimeline, PartsTheAppMovedOrRemovedStayWhereTheAppPutThem) {
    AssetDir dir;
    dir.symbols(R"("Tabs": { "frames": 2, "children": [
        { "name": "wrapped", "shape": )" +
                std::string(BOX) +
                R"(, "keys": [ { "frame": 1, "x": 0 }, { "frame": 2, "x": 50 } ] },
        { "name": "dropped", "shape": )" +
                BOX + R"( },
        { "name": "kept", "span": 1, "shape": )" +
                BOX + R"( } ] })");
    SymbolLibrary lib(dir.path());
    auto clip = lib.createClip("Tabs");
    auto control = DisplayContainer::create("control");
    // A child added by code. The timeline knows nothing about it and has to leave it in place on
    // every frame.
    clip->addChild(control);
    auto wrapped = clip->part("wrapped");
    control->addChild(wrapped);  // a control adopting its part
    // Neither key has this value (they say 0 and 50), so any write by the timeline would show.
    wrapped->setX(3);
    clip->removeChild(clip->part("dropped").get());
    // Going to 2, back to 1 and to 2 again gives the timeline several chances to put the taken
    // parts back wrongly.
    clip->gotoAndStop(2);
    clip->gotoAndStop(1);
    clip->gotoAndStop(2);
    // "kept" is absent because its span is frame 1 only; the other two are absent because the app
    // took them.
    EXPECT_EQ(childNames(*clip), (std::vector<std::string>{"control"}));
    ASSERT_EQ(control->numChildren(), 1);
    EXPECT_DOUBLE_EQ(wrapped->x(), 3);  // the timeline no longer drives it
    clip->gotoAndStop(1);
    // "kept" returns below "control", its place in the file order. "dropped" stays away although
    // it has no span and would otherwise be on every frame.
    EXPECT_EQ(childNames(*clip), (std::vector<std::string>{"kept", "control"}));
}

TEST(SymbolTimeline, StopsAndAutoplay) {
    AssetDir dir;
    // Stops accept labels as well as numbers: "rest" is frame 6.
    dir.symbols(
        R"("Loop": { "frames": 10, "labels": { "rest": 6 }, "stops": ["rest", 10], "autoplay": true,
        "children": [ { "shape": )" +
        std::string(BOX) + R"( } ] })");
    SymbolLibrary lib(dir.path());
    auto clip = lib.createClip("Loop");
    EXPECT_TRUE(clip->isPlaying());
    // Five steps lead from frame 1 to the stop on 6. The other three must do nothing, or the clip
    // would be on frame 9.
    for (int i = 0; i < 8; ++i) clip->advanceFrame();
    EXPECT_EQ(clip->currentFrame(), 6);
    EXPECT_FALSE(clip->isPlaying());
    // play() has to get away from the frame it stopped on; if that stop took effect again, the
    // clip would never leave frame 6.
    clip->play();
    // Four steps reach the stop on frame 10, and the remaining four must neither move the clip nor
    // wrap it round to the start.
    for (int i = 0; i < 8; ++i) clip->advanceFrame();
    EXPECT_EQ(clip->currentFrame(), 10);
}

// One symbol uses every kind of content at once, and the built tree is then read back piece by
// piece.
TEST(SymbolContent, EveryKindOfChildIsBuiltWithItsSettings) {
    AssetDir dir;
    dir.palette();
    dir.icon("icons/line.svg");
    dir.symbols(R"(
      "Card": { "mouseChildren": false, "children": [
        { "name": "bg", "x": 10, "y": 20, "alpha": 0.5, "rotation": 30, "scaleX": 2, "scaleY": 3,
          "shape": [ { "rect": [0, 0, 100, 50], "radius": 12, "fill": "primary" },
                     { "path": "M0 0 L10 0 L10 10 Z", "stroke": "deepBlue", "strokeWidth": 4 },
                     { "rect": [0, 50, 100, 10],
                       "fill": { "linear": [0, 50, 0, 60], "stops": [[0, "#000", 0.2], [1, "#000000", 0]] } } ] },
        { "name": "icon", "svg": "icons/line.svg", "width": 36, "tint": "white", "visible": false },
        { "name": "title", "text": { "value": "Hello", "size": 44, "weight": "medium", "color": "primary",
                                     "align": "center", "box": [300, 60], "multiline": true, "wrap": true,
                                     "autoSize": "none", "italic": true } },
        { "name": "holder", "mouseEnabled": false, "children": [
            { "name": "inner", "symbol": "Badge", "frame": "big", "x": 5 } ] },
        { "hit": true, "shape": { "rect": [0, 0, 100, 60], "fill": "#FFF" } } ] },
      "Badge": { "frames": 2, "labels": { "small": 1, "big": 2 }, "children": [ { "shape": { "circle": [0, 0, 8], "fill": "#F00" } } ] })");
    SymbolLibrary lib(dir.path());
    auto card = lib.create("Card");
    EXPECT_EQ(card->name(), "Card");
    EXPECT_FALSE(card->mouseChildren());

    auto bg = card->part<Shape>("bg");
    EXPECT_DOUBLE_EQ(bg->x(), 10);
    EXPECT_DOUBLE_EQ(bg->y(), 20);
    EXPECT_DOUBLE_EQ(bg->alpha(), 0.5);
    EXPECT_DOUBLE_EQ(bg->rotation(), 30);
    EXPECT_DOUBLE_EQ(bg->scaleX(), 2);
    EXPECT_DOUBLE_EQ(bg->scaleY(), 3);
    const auto& commands = bg->graphics().commands();
    // Finds the first solid fill, which comes from the first drawing; a gradient is a separate
    // command type and does not match.
    auto fill = std::find_if(commands.begin(), commands.end(), [](const Graphics::Command& c) {
        return std::holds_alternative<Graphics::Fill>(c);
    });
    ASSERT_NE(fill, commands.end());
    EXPECT_EQ(std::get<Graphics::Fill>(*fill).color, 0x0072CEu);
    // The file gives a corner radius, while the command stores the full width of the corner
    // ellipse, so 12 becomes 24.
    EXPECT_TRUE(std::any_of(commands.begin(), commands.end(), [](const Graphics::Command& c) {
        return std::holds_alternative<Graphics::RoundRect>(c) &&
               std::get<Graphics::RoundRect>(c).ellipseW == 24;
    }));
    // The optional third entry of a stop is its alpha. The exact comparison with 0.2 holds only
    // while that value is passed on unscaled.
    EXPECT_TRUE(std::any_of(commands.begin(), commands.end(), [](const Graphics::Command& c) {
        auto* g = std::get_if<Graphics::GradientFill>(&c);
        return g && g->gradient.stops.size() == 2 && g->gradient.stops[0].alpha == 0.2;
    }));
    // Checks that a palette name works for a stroke as it does for a fill, with the width taken
    // from "strokeWidth".
    EXPECT_TRUE(std::any_of(commands.begin(), commands.end(), [](const Graphics::Command& c) {
        auto* l = std::get_if<Graphics::LineStyle>(&c);
        return l && l->thickness == 4 && l->color == 0x00539A;
    }));

    auto icon = card->part<SvgImage>("icon");
    EXPECT_TRUE(icon->loaded());
    EXPECT_DOUBLE_EQ(icon->scaleX(), 0.5);  // 36 of 72, proportions kept
    EXPECT_DOUBLE_EQ(icon->scaleY(), 0.5);
    EXPECT_FALSE(icon->visible());
    EXPECT_EQ(icon->colorTransform(), ColorTransform::tint(0xFFFFFF, 1));

    auto title = card->part<TextField>("title");
    EXPECT_EQ(title->text(), "Hello");
    // The file names no font, so this is the default family.
    EXPECT_EQ(title->format().fontFamily, "Roboto");
    EXPECT_EQ(title->format().fontSize, 44);
    EXPECT_EQ(title->format().weight, FontWeight::Medium);
    EXPECT_EQ(title->format().posture, FontPosture::Italic);
    EXPECT_EQ(title->format().color, 0x0072CEu);
    EXPECT_EQ(title->format().align, TextAlign::Center);
    EXPECT_EQ(title->boxWidth(), 300);
    EXPECT_EQ(title->boxHeight(), 60);
    EXPECT_TRUE(title->multiline());
    EXPECT_TRUE(title->wordWrap());

    EXPECT_FALSE(card->part("holder")->mouseEnabled());
    // A dotted path reaches through the holder to the nested instance, which goes by its instance
    // name "inner" and not by its symbol name "Badge". Its "frame" label and "x" belong to this
    // instance.
    auto inner = card->part<Clip>("holder.inner");
    EXPECT_EQ(inner->currentLabel(), "big");
    EXPECT_DOUBLE_EQ(inner->x(), 5);

    // The hit child has no name in the file but is found as "hit". It is never drawn; its shape
    // only serves as the card's hit area.
    auto hit = card->part("hit");
    EXPECT_FALSE(hit->visible());
    EXPECT_EQ(card->hitArea(), hit);
}

// Instances must share no parts, otherwise moving something in one would move it in all the
// others.
TEST(SymbolContent, EachCreateIsAFreshTreeNamedAfterItsClass) {
    AssetDir dir;
    dir.symbols(R"("HomeAsset": { "children": [ { "name": "worryButton", "children": [
                    { "name": "ring", "shape": )" +
                std::string(BOX) + R"( } ] } ] })");
    SymbolLibrary lib(dir.path());
    auto a = lib.create("HomeAsset");
    auto b = lib.create("HomeAsset");
    ASSERT_NE(a, b);
    a->part("worryButton.ring")->setX(40);
    EXPECT_DOUBLE_EQ(b->part("worryButton.ring")->x(), 0);
    EXPECT_NE(a->part("worryButton.ring"), b->part("worryButton.ring"));

    try {
        // There is no "content" level in this symbol. The message must give the whole requested
        // path and the root's name, so the caller can see which lookup failed.
        a->part("worryButton.content.ring");
        FAIL() << "no error for a missing part";
    } catch (const MissingPartError& e) {
        std::string message = e.what();
        EXPECT_NE(message.find("HomeAsset"), std::string::npos) << message;
        EXPECT_NE(message.find("worryButton.content.ring"), std::string::npos) << message;
    }
    // The symbol has no "frames", so what it builds is not a clip, and createClip() refuses it
    // instead of returning null.
    EXPECT_THROW(lib.createClip("HomeAsset"), AssetError);
}

// A generator supplies the tree in code, but the result is named, placed and set to a frame like
// any symbol built from JSON.
TEST(SymbolGenerator, BuildsRealFramesFromParamsThroughTheSameFactory) {
    AssetDir dir;
    dir.symbols(R"(
      "DotsAsset": { "generator": "dots", "params": { "count": 4 } },
      "Holder": { "children": [ { "name": "dots", "symbol": "DotsAsset", "frame": 3 } ] })");
    SymbolGenerators generators;
    int calls = 0;
    generators.add("dots", [&](const SymbolRequest& request) -> DisplayContainerPtr {
        ++calls;
        int count = request.params.at("count").get<int>();
        // This name must not survive: the library renames the result after its symbol, as checked
        // below.
        auto clip = Clip::create(count, "ignored");
        auto dot = Shape::create("dot");
        clip->addChild(dot);
        // The builder runs after the generator has returned, so it captures its own copy of the
        // dot's pointer. The clip arrives as an argument and need not be captured.
        clip->setFrameBuilder([dot](Clip&, int frame) {
            // Without clearing, circles from earlier frames would stay, and going from a larger
            // frame to a smaller one would not shrink the dot.
            dot->graphics().clear();
            dot->graphics().beginFill(0x0072CE);
            dot->graphics().drawCircle(0, 0, frame * 10);
            dot->graphics().endFill();
        });
        EXPECT_EQ(request.className, "DotsAsset");
        // The request carries the library, so a generator can look up other symbols, including
        // those listed after its own.
        EXPECT_TRUE(request.library.has("Holder"));
        return clip;
    });
    SymbolLibrary lib(dir.path(), generators);
    EXPECT_EQ(calls, 0);  // nothing is built at load

    auto dots = lib.createClip("DotsAsset");
    EXPECT_EQ(dots->name(), "DotsAsset");
    EXPECT_EQ(dots->totalFrames(), 4);
    dots->gotoAndStop(2);
    // Frame 2 draws a circle of radius 2 * 10 = 20, which is 40 wide.
    EXPECT_DOUBLE_EQ(dots->part("dot")->width(), 40);
    EXPECT_NE(lib.create("DotsAsset"), dots);

    auto holder = lib.create("Holder");
    // The "frame" of a nested instance is applied to a generated clip too.
    EXPECT_EQ(holder->part<Clip>("dots")->currentFrame(), 3);
    // One call each for createClip(), the second create() and the instance inside Holder, so
    // generated trees are not cached.
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(lib.info("DotsAsset").generator, "dots");
}

TEST(SymbolGenerator, FailuresAtCreateNameTheSymbol) {
    AssetDir dir;
    dir.symbols(R"(
      "Broken": { "generator": "broken" },
      "Empty": { "generator": "empty" },
      "WrongFrame": { "children": [ { "symbol": "Empty", "frame": "open" } ] })");
    SymbolGenerators generators;
    // An ordinary exception from a generator must reach the caller as an AssetError that adds the
    // symbol's name and keeps the original text.
    generators.add("broken", [](const SymbolRequest&) -> DisplayContainerPtr {
        throw std::runtime_error("no paper today");
    });
    // A plain container without frames is a valid result; it becomes a problem only when an
    // instance asks for one of its frames.
    generators.add("empty", [](const SymbolRequest&) { return DisplayContainer::create(); });
    SymbolLibrary lib(dir.path(), generators);
    try {
        lib.create("Broken");
        FAIL();
    } catch (const AssetError& e) {
        std::string m = e.what();
        EXPECT_NE(m.find("symbol 'Broken'"), std::string::npos) << m;
        EXPECT_NE(m.find("no paper today"), std::string::npos) << m;
    }
    EXPECT_NO_THROW(lib.create("Empty"));
    try {
        lib.create("WrongFrame");
        FAIL();
    } catch (const AssetError& e) {
        // The symbol at fault is the one that asks for the frame, so it is named first, and the
        // nested symbol is mentioned too.
        std::string m = e.what();
        EXPECT_NE(m.find("symbol 'WrongFrame'"), std::string::npos) << m;
        EXPECT_NE(m.find("Empty"), std::string::npos) << m;
    }
}

// The environment variable belongs to the whole process, so the test notes its value, changes it
// step by step and puts it back at the end.
TEST(SymbolLibraryRoot, ComesFromTheArgumentThenTheEnvironmentThenBesideTheExecutable) {
    AssetDir a, b;
    a.symbols(R"("FromA": { "children": [] })");
    b.symbols(R"("FromB": { "children": [] })");
    const char* saved = std::getenv("FRETTLE_ASSETS");
    // Copied because later setenv and unsetenv calls may invalidate the pointer that getenv
    // returned.
    std::string keep = saved ? saved : "";
    unsetenv("FRETTLE_ASSETS");
    // Installed: ../share/frettle from the executable's folder; in a build tree: its assets link.
    auto exe = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    // For an executable in /build/bin these are /build/share/frettle and then /build/bin/assets.
    EXPECT_EQ(SymbolLibrary::searchedRoots(),
              (std::vector<std::string>{(exe.parent_path() / "share/frettle").string(),
                                        (exe / "assets").string()}));
    // Holds when the test runs from a build tree, where the first candidate is not in place and
    // the second one is.
    EXPECT_EQ(SymbolLibrary::defaultRoot(), (exe / "assets").string());
    EXPECT_TRUE(SymbolLibrary().has("IntroFrettleLogo"));
    setenv("FRETTLE_ASSETS", b.path().c_str(), 1);
    EXPECT_TRUE(SymbolLibrary().has("FromB"));
    // The variable still points to the other folder here, so this shows that the argument wins.
    EXPECT_TRUE(SymbolLibrary(a.path()).has("FromA"));
    // A named folder without symbols is not passed over for another: it is reported.
    setenv("FRETTLE_ASSETS", (b.path() + "/nothing-here").c_str(), 1);
    std::string why;
    EXPECT_FALSE(SymbolLibrary::findRoot(&why));
    EXPECT_NE(why.find("nothing-here"), std::string::npos) << why;
    // Tells a variable that was unset from one that was set to an empty string, which "keep" alone
    // could not do.
    if (saved)
        setenv("FRETTLE_ASSETS", keep.c_str(), 1);
    else
        unsetenv("FRETTLE_ASSETS");
}
