#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "runtime/assets/KeyframeTrack.h"
#include "runtime/display/BitmapData.h"
#include "runtime/display/Clip.h"
#include "runtime/display/ColorTransform.h"
#include "runtime/display/Graphics.h"
#include "runtime/display/TextField.h"

namespace rt {

// The checked form of a symbol file, from which the library builds display trees. Everything
// here has been validated when the library loaded; building a tree cannot fail.

// Keyframed properties of one timeline child.
struct ChildTracks {
    KeyframeTrack<double> x, y, scaleX, scaleY, rotation, alpha;
    KeyframeTrack<bool> visible;
    KeyframeTrack<ColorTransform> tint;
    bool empty() const {
        return x.empty() && y.empty() && scaleX.empty() && scaleY.empty() && rotation.empty() &&
               alpha.empty() && visible.empty() && tint.empty();
    }
};

struct TextDefinition {
    TextFormat format;
    double boxWidth = 100, boxHeight = 100;
    bool multiline = false;
    bool wordWrap = false;
    AutoSize autoSize = AutoSize::None;
    std::string value;
};

struct ChildDefinition {
    enum class Content { Container, Shape, Svg, Bitmap, Text, Symbol };

    std::string name;
    std::string part;  // dotted path from the symbol's root, for messages
    Content content = Content::Container;

    // Transform and appearance as set on the item.
    double x = 0, y = 0, scaleX = 1, scaleY = 1, rotation = 0, alpha = 1;
    bool visible = true;
    std::optional<ColorTransform> colorTransform;
    std::optional<bool> mouseEnabled, mouseChildren;
    bool layer = false;
    bool hit = false;  // becomes its parent's hit area

    // Content.
    Graphics graphics;                       // Shape: the drawing, replayed into each copy
    std::string file;                        // Svg, Bitmap: resolved path
    std::shared_ptr<const std::string> svg;  // Svg: document text, read once
    BitmapDataPtr bitmap;                    // Bitmap: pixels shared by every copy
    bool smoothing = true;
    TextDefinition text;                    // Text
    std::string symbol;                     // Symbol: class name of the instance
    std::optional<nlohmann::json> frame;    // Symbol: frame number or label to show
    bool play = false;                      // Symbol: play from that frame
    std::vector<ChildDefinition> children;  // Container

    // Timeline (direct children of a clip only).
    int firstFrame = 1, lastFrame = 1;
    std::shared_ptr<const ChildTracks> tracks;  // null when the child has no keyframes
};

struct SymbolDefinition {
    std::string className;
    std::string file;
    bool clip = false;
    int frames = 1;
    std::vector<FrameLabel> labels;  // in frame order
    std::vector<int> stops;          // frames whose script stops the clip
    bool autoplay = false;
    Motion motion = Motion::Decorative;  // what its own playing means (reduced motion)
    std::optional<bool> mouseEnabled, mouseChildren;
    std::vector<ChildDefinition> children;

    // Procedural symbols: built by this generator instead of from children.
    std::string generator;
    nlohmann::json params = nlohmann::json::object();
};

}  // namespace rt
