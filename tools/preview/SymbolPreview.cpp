/*
 * Turns library symbols into pictures, one at a time or as tiles on one contact sheet. render
 * creates a symbol, moves it to the wanted frame, measures it and takes a snapshot through a
 * matrix that brings its bounds into the picture. buildSheet asks framesToShow what to show of a
 * symbol, creates an instance per frame and lays out the cards in rows from left to right;
 * renderSheet then takes the snapshot at the size of that tree's background. The frame is set
 * before the bounds are measured, so that the measure fits what is drawn.
 */
#include "tools/preview/SymbolPreview.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "runtime/display/Clip.h"
#include "runtime/display/Shape.h"
#include "runtime/display/TextField.h"
#include "runtime/render/Renderer.h"
#include "runtime/util/Log.h"

namespace frettle::preview {

using namespace rt;

namespace {

constexpr std::uint32_t PAGE = 0xF3F1EA;
constexpr std::uint32_t CARD = 0xFFFFFF;
constexpr std::uint32_t INK = 0x1F2A37;
constexpr std::uint32_t GREY = 0x6B6E71;
constexpr std::uint32_t DANGER = 0xD64545;
constexpr double PAD = 16;
constexpr double NAME_HEIGHT = 40;
constexpr double CAPTION_HEIGHT = 30;
constexpr double GAP = 20;

TextFieldPtr caption(const std::string& text, double width, double size, FontWeight weight,
                     std::uint32_t color, TextAlign align = TextAlign::Center) {
    auto field = TextField::create("caption");
    TextFormat f;
    f.fontFamily = "Roboto";
    f.fontSize = size;
    f.weight = weight;
    f.color = color;
    f.align = align;
    field->setFormat(f);
    field->setBoxSize(width, size * 1.5);
    field->setText(text);
    return field;
}

// At most eight digits count as a number, so 99999999 is the largest value and std::stoi in
// showFrame cannot overflow. Longer digit strings, like signs and letters, go on as labels.
bool isFrameNumber(const std::string& s) {
    return !s.empty() && s.size() < 9 &&
           std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

// Places `item` inside `holder` so that its bounds fit the w x h box at (x, y), centred.
void fitInto(DisplayContainer& holder, const DisplayObjectPtr& item, double x, double y, double w,
             double h, double maxScale) {
    holder.addChild(item);
    // Measured in the item's own coordinates, so its current scale and position play no part.
    // Without usable bounds there is nothing to divide by, and the item's origin goes to the
    // middle of the box.
    Rect b = item->getBounds(item.get());
    if (b.isEmpty() || !b.isFinite()) {
        item->setPosition(x + w / 2, y + h / 2);
        return;
    }
    // The tightest of width, height and maxScale wins. A 100 x 100 item in a 192 x 140 box with
    // maxScale 2 gets min(1.92, 1.4, 2) = 1.4. The position then puts the scaled centre of the
    // bounds, not the item's origin, on the centre of the box.
    double scale = std::min({w / b.width, h / b.height, maxScale});
    item->setScale(scale);
    item->setPosition(x + w / 2 - (b.x + b.width / 2) * scale,
                      y + h / 2 - (b.y + b.height / 2) * scale);
}

}  // namespace

std::vector<SymbolPreview::Frame> SymbolPreview::framesToShow(const DisplayContainer& asset) {
    auto clip = dynamic_cast<const Clip*>(&asset);
    if (!clip) return {{1, ""}};
    std::vector<Frame> out;
    for (const auto& l : clip->frameLabels()) out.push_back({l.frame, l.name});
    if (out.empty()) {
        out.push_back({1, "1"});
        if (clip->totalFrames() > 1)
            out.push_back({clip->totalFrames(), std::to_string(clip->totalFrames())});
    }
    return out;
}

void SymbolPreview::showFrame(DisplayContainer& asset, const std::string& frame) {
    auto clip = dynamic_cast<Clip*>(&asset);
    if (!clip) throw MissingPartError(asset.describe() + " has no frames to show frame " + frame);
    if (isFrameNumber(frame))
        clip->gotoAndStop(std::stoi(frame));
    else
        clip->gotoAndStop(frame);
}

BitmapDataPtr SymbolPreview::render(const SymbolLibrary& library, std::string_view className,
                                    const std::optional<std::string>& frame, int width, int height,
                                    std::uint32_t background) {
    auto asset = library.create(className);
    if (frame) showFrame(*asset, *frame);
    Rect b = asset->getBounds(asset.get());
    if (b.isEmpty() || !b.isFinite()) return nullptr;
    if (width > 0 && height > 0) {
        // There is no upper limit here, unlike on the sheet: a 100 x 50 symbol at 300 x 300 is
        // enlarged 3 times and sits 75 pixels below the top edge. The offsets are in picture
        // pixels, so the scaling has to apply before the translation.
        double scale = std::min(width / b.width, height / b.height);
        Matrix m = Matrix::translation(width / 2.0 - (b.x + b.width / 2) * scale,
                                       height / 2.0 - (b.y + b.height / 2) * scale) *
                   Matrix::scaling(scale, scale);
        return snapshot(*asset, m, width, height, background);
    }
    // Bounds may start left of or above the origin; moving by the rounded corner brings that art
    // into the picture.
    Rect px = b.roundedOut();
    return snapshot(*asset, Matrix::translation(-px.x, -px.y), static_cast<int>(px.width),
                    static_cast<int>(px.height), background);
}

DisplayContainerPtr SymbolPreview::buildSheet(const SymbolLibrary& library, const SheetOptions& o) {
    auto sheet = DisplayContainer::create("sheet");
    auto background = Shape::create("background");
    sheet->addChild(background);

    auto names = library.classNames();
    auto title = caption(o.title + " \u2014 " + std::to_string(names.size()) + " symbols",
                         o.width - 2 * GAP, 34, FontWeight::Medium, INK, TextAlign::Left);
    title->setPosition(GAP, GAP);
    sheet->addChild(title);

    // With the default options a tile is 16 + 40 + 160 + 30 + 16 = 262 high, the first row starts
    // at y 91, and rows are 282 apart.
    double tileHeight = PAD + NAME_HEIGHT + o.slotHeight + CAPTION_HEIGHT + PAD;
    double x = GAP, y = GAP + 34 * 1.5 + GAP;
    for (const auto& name : names) {
        auto tile = DisplayContainer::create(name);
        auto card = Shape::create("card");
        tile->addChild(card);
        std::vector<DisplayObjectPtr> pictures;
        std::vector<std::string> captions;
        std::string error;
        try {
            auto first = library.create(name);
            auto frames = framesToShow(*first);
            if (static_cast<int>(frames.size()) > o.maxFramesPerSymbol)
                frames.resize(o.maxFramesPerSymbol);
            for (std::size_t i = 0; i < frames.size(); ++i) {
                // A clip shows one frame at a time and a display object has one parent, so further
                // frames need instances of their own.
                auto asset = i == 0 ? first : library.create(name);
                if (auto clip = std::dynamic_pointer_cast<Clip>(asset))
                    clip->gotoAndStop(frames[i].frame);
                pictures.push_back(asset);
                captions.push_back(frames[i].caption);
            }
        } catch (const std::exception& e) {
            error = e.what();
            log::warn("preview: {} cannot be shown: {}", name, error);
        }

        std::size_t slots = std::max<std::size_t>(1, pictures.size());
        auto label = caption(name, o.width - 2 * GAP, 22, FontWeight::Medium, INK, TextAlign::Left);
        double tileWidth =
            std::max(2 * PAD + slots * o.slotWidth, 2 * PAD + label->textWidth() + 8);
        if (!error.empty()) tileWidth = std::max(tileWidth, 2 * PAD + 2 * o.slotWidth);
        label->setBoxSize(tileWidth - 2 * PAD, 22 * 1.5);
        // Wraps when the tile would cross the right margin. The x > GAP test keeps a tile that is
        // wider than the page on the row it starts, instead of leaving that row empty.
        if (x + tileWidth > o.width - GAP && x > GAP) {
            x = GAP;
            y += tileHeight + GAP;
        }
        card->graphics().beginFill(CARD);
        card->graphics().drawRoundRect(0, 0, tileWidth, tileHeight, 24, 24);
        card->graphics().endFill();
        label->setPosition(PAD, PAD);
        tile->addChild(label);

        if (!error.empty()) {
            auto text = caption(error, tileWidth - 2 * PAD, 16, FontWeight::Normal, DANGER,
                                TextAlign::Left);
            text->setMultiline(true);
            text->setWordWrap(true);
            text->setBoxSize(tileWidth - 2 * PAD, o.slotHeight);
            text->setPosition(PAD, PAD + NAME_HEIGHT);
            tile->addChild(text);
        }
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            double sx = PAD + i * o.slotWidth;
            double sy = PAD + NAME_HEIGHT;
            // A faint well behind each frame shows where white art sits.
            auto well = Shape::create("well");
            well->graphics().beginFill(PAGE, 0.55);
            well->graphics().drawRoundRect(sx + 4, sy, o.slotWidth - 8, o.slotHeight, 16, 16);
            well->graphics().endFill();
            tile->addChild(well);
            fitInto(*tile, pictures[i], sx + 14, sy + 10, o.slotWidth - 28, o.slotHeight - 20,
                    o.maxScale);
            if (!captions[i].empty()) {
                auto text = caption(captions[i], o.slotWidth, 18, FontWeight::Light, GREY);
                text->setPosition(sx, sy + o.slotHeight + 4);
                tile->addChild(text);
            }
        }
        tile->setPosition(x, y);
        sheet->addChild(tile);
        x += tileWidth + GAP;
    }
    // The page's height is known once the last row is placed, so the background is filled here,
    // though it was added first to lie beneath the tiles.
    double height = y + tileHeight + GAP;
    background->graphics().beginFill(PAGE);
    background->graphics().drawRect(0, 0, o.width, height);
    background->graphics().endFill();
    return sheet;
}

BitmapDataPtr SymbolPreview::renderSheet(const SymbolLibrary& library,
                                         const SheetOptions& options) {
    auto sheet = buildSheet(library, options);
    // The background gives the page's size; the whole tree's bounds could be larger if some art
    // reaches past the edge.
    Rect b = sheet->getChildByName("background")->getBounds(sheet.get());
    return snapshot(*sheet, Matrix::identity(), static_cast<int>(std::ceil(b.width)),
                    static_cast<int>(std::ceil(b.height)));
}

}  // namespace frettle::preview
