// Pictures for designers: one symbol at a frame, and the contact sheet of a library.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/display/Clip.h"
#include "runtime/display/TextField.h"
#include "tests/support/AssetFixture.h"
#include "tools/preview/SymbolPreview.h"

using namespace rt;
using frettle::preview::SymbolPreview;

namespace {

// Walks the display tree depth first, an item's own text before its children's. It appends to
// `out`, so a caller wanting one tile's texts passes an empty vector.
void collectTexts(const DisplayObject& item, std::vector<std::string>& out) {
    if (auto field = dynamic_cast<const TextField*>(&item)) out.push_back(field->text());
    if (item.isContainer())
        for (const auto& c : static_cast<const DisplayContainer&>(item).children())
            collectTexts(*c, out);
}

bool has(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

// Four symbols, one for each case the preview tells apart: a single frame, several frames with
// labels, several without, and one whose generator fails.
void writeLibrary(const AssetDir& dir) {
    dir.symbols(R"(
      "RedSquare": { "children": [ { "shape": { "rect": [0, 0, 40, 40], "fill": "#FF0000" } } ] },
      "Toggle": { "frames": 3, "labels": { "off": 1, "on": 3 }, "children": [
          { "span": "off", "shape": { "rect": [0, 0, 20, 10], "fill": "#0000FF" } },
          { "span": "on", "shape": { "rect": [0, 0, 20, 10], "fill": "#00FF00" } } ] },
      "Spinner": { "frames": 8, "children": [ { "shape": { "circle": [0, 0, 5], "fill": "#000000" } } ] },
      "Broken": { "generator": "broken" })");
}

// The name has to match the "generator" entry of the Broken symbol. Its "boom" is what the sheet
// test looks for later.
SymbolGenerators brokenGenerator() {
    SymbolGenerators g;
    g.add("broken",
          [](const SymbolRequest&) -> DisplayContainerPtr { throw std::runtime_error("boom"); });
    return g;
}

}  // namespace

// Checks which frames are picked to stand for a symbol and what is written under them.
TEST(SymbolPreview, FramesShownPerSymbol) {
    AssetDir dir;
    writeLibrary(dir);
    SymbolLibrary lib(dir.path(), brokenGenerator());
    struct Case {
        std::string symbol;
        std::vector<int> frames;
        std::vector<std::string> captions;
    };
    // One frame needs no caption. Labels win where there are some: Toggle shows 1 and 3 under
    // their names and leaves out the unlabelled 2. Without labels the first and last frames are
    // shown, captioned with their numbers.
    const std::vector<Case> table = {
        {"RedSquare", {1}, {""}},
        {"Toggle", {1, 3}, {"off", "on"}},
        {"Spinner", {1, 8}, {"1", "8"}},
    };
    for (const auto& c : table) {
        // Names the symbol in a failure, which would otherwise show only the shared line in the
        // loop.
        SCOPED_TRACE(c.symbol);
        auto frames = SymbolPreview::framesToShow(*lib.create(c.symbol));
        // Split into two lists so that a mismatch prints all the numbers or captions at once.
        std::vector<int> numbers;
        std::vector<std::string> captions;
        for (const auto& f : frames) {
            numbers.push_back(f.frame);
            captions.push_back(f.caption);
        }
        EXPECT_EQ(numbers, c.frames);
        EXPECT_EQ(captions, c.captions);
    }
}

TEST(SymbolPreview, RendersOneSymbolAtAFrameAtItsBoundsOrFitted) {
    AssetDir dir;
    writeLibrary(dir);
    SymbolLibrary lib(dir.path(), brokenGenerator());

    // With neither frame nor size given, the picture is as large as the symbol's bounds, 40 x 40.
    auto square = SymbolPreview::render(lib, "RedSquare", std::nullopt);
    ASSERT_TRUE(square);
    EXPECT_EQ(square->width(), 40);
    EXPECT_EQ(square->height(), 40);
    EXPECT_EQ(square->getPixel32(20, 20), 0xFFFF0000u);

    // 20 x 10 fitted into 100 x 100: 100 x 50, centred, on the background.
    auto on = SymbolPreview::render(lib, "Toggle", std::string("on"), 100, 100, 0xFFFFFFFF);
    ASSERT_TRUE(on);
    EXPECT_EQ(on->width(), 100);
    EXPECT_EQ(on->getPixel32(50, 50), 0xFF00FF00u);
    // The scale is the smaller of 100 / 20 and 100 / 10, so 5. The symbol is then 50 high and
    // fills y 25 to 75: y 10 is background above it, y 30 already inside it.
    EXPECT_EQ(on->getPixel32(50, 10), 0xFFFFFFFFu);
    EXPECT_EQ(on->getPixel32(50, 30), 0xFF00FF00u);
    // A frame can also be given as a number in text: "1" is the frame labelled "off", hence the
    // blue.
    auto off = SymbolPreview::render(lib, "Toggle", std::string("1"), 100, 100);
    EXPECT_EQ(off->getPixel32(50, 50), 0xFF0000FFu);

    // An unknown label and a frame past the last one (RedSquare has just one) are missing parts of
    // a symbol that exists; an unknown symbol is expected as an AssetError.
    EXPECT_THROW(SymbolPreview::render(lib, "Toggle", std::string("middle")), MissingPartError);
    EXPECT_THROW(SymbolPreview::render(lib, "RedSquare", std::string("2")), MissingPartError);
    EXPECT_THROW(SymbolPreview::render(lib, "Nothing", std::nullopt), AssetError);
}

// Builds the sheet as a display tree first, where texts and bounds can be examined, and only then
// as a picture.
TEST(SymbolPreview, SheetHasATileWithCaptionsForEverySymbol) {
    AssetDir dir;
    writeLibrary(dir);
    SymbolLibrary lib(dir.path(), brokenGenerator());
    SymbolPreview::SheetOptions options;
    options.width = 700;
    auto sheet = SymbolPreview::buildSheet(lib, options);

    for (const auto& name : lib.classNames()) {
        SCOPED_TRACE(name);
        // A tile is found by its symbol's name, so the sheet has to name its children that way.
        auto tile = sheet->childAs<DisplayContainer>(name);
        ASSERT_TRUE(tile);
        std::vector<std::string> texts;
        collectTexts(*tile, texts);
        EXPECT_TRUE(has(texts, name));
        // Measured in the sheet's own coordinates, so that the right edge can be held against the
        // sheet width of 700.
        Rect b = tile->getBounds(sheet.get());
        EXPECT_LE(b.right(), options.width);
    }
    std::vector<std::string> toggle;
    collectTexts(*sheet->childAs<DisplayContainer>("Toggle"), toggle);
    EXPECT_TRUE(has(toggle, "off"));
    EXPECT_TRUE(has(toggle, "on"));
    // One failing generator must not stop the sheet: its tile stays and shows the error. The
    // search is for a part of the text, as the message may stand inside a longer one.
    std::vector<std::string> broken;
    collectTexts(*sheet->childAs<DisplayContainer>("Broken"), broken);
    EXPECT_TRUE(std::any_of(broken.begin(), broken.end(), [](const std::string& t) {
        return t.find("boom") != std::string::npos;
    }));

    // Drawn from the same options, so the picture has to come out at the width set above.
    auto picture = SymbolPreview::renderSheet(lib, options);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width(), 700);
    EXPECT_EQ(picture->getPixel32(1, 1), 0xFFF3F1EAu);  // the page colour
}
