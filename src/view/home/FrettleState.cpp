/*
 * Gives the badge states their links to the view and the means to stop a running timeline and to
 * trade the live badge for a still picture. A state calls invalidateCache() before it moves parts
 * and cacheContent() once they rest. The view holds the picture, so whichever state comes next can
 * drop it. After release() the content is gone and part() must not be called.
 */
#include "src/view/home/FrettleState.h"

#include <algorithm>
#include <cmath>

#include "runtime/display/Bitmap.h"
#include "runtime/display/Stage.h"
#include "runtime/render/Renderer.h"
#include "runtime/util/Log.h"
#include "src/view/home/HomeView.h"

namespace frettle {

FrettleState::FrettleState(HomeView& context, std::string name)
    : _context(&context), _name(std::move(name)), _dispatcher(context.dispatcher()),
      _asset(context.asset()),
      _content(context.worryButton()->clip()->part<rt::DisplayContainer>("content")) {}

FrettleState::~FrettleState() = default;

rt::DisplayObjectPtr FrettleState::part(const std::string& path) const {
    return _content->part(path);
}

rt::ClipPtr FrettleState::button() const {
    return _context && _context->worryButton() ? _context->worryButton()->clip() : nullptr;
}

void FrettleState::killTimeline() {
    if (_timeline) _timeline->kill();
    _timeline.reset();
}

void FrettleState::onExit(IFrettleState*) { killTimeline(); }

void FrettleState::release() {
    killTimeline();
    // Reaches the clip and the picture through _context, so it has to run before that pointer is
    // cleared.
    if (_context) invalidateCache();
    _context = nullptr;
    _dispatcher.reset();
    _asset.reset();
    _content.reset();
}

void FrettleState::cacheContent() {
    auto clip = button();
    if (!clip) return;
    invalidateCache();
    rt::Rect bounds = clip->contentBounds();
    // Drawn at the pixel density it is shown at, so the picture looks like the live badge.
    rt::Matrix toScreen = clip->concatenatedMatrix();
    // The root of the determinant is the mean scale: a badge shown at 2 x 2 has determinant 4 and
    // density 2, and a content scale of 2 raises that to 4.
    double density = std::sqrt(std::abs(toScreen.determinant()));
    if (auto* stage = clip->stage()) density *= stage->contentScale();
    if (!(density > 0) || !std::isfinite(density)) density = 1;
    int width = static_cast<int>(std::ceil(bounds.width * density));
    int height = static_cast<int>(std::ceil(bounds.height * density));
    if (width <= 0 || height <= 0) {
        rt::log::debug("HomeView badge has nothing to draw into its snapshot ({} x {})", width,
                       height);
        return;
    }
    auto pixels = rt::snapshot(
        *clip,
        rt::Matrix::scaling(density, density) * rt::Matrix::translation(-bounds.x, -bounds.y),
        width, height);
    // Hidden before the picture is added, or the loop would hide the picture as well.
    for (const auto& child : clip->children()) child->setVisible(false);
    auto picture = rt::Bitmap::create(pixels, "cachedContent");
    picture->setPosition(bounds.x, bounds.y);
    picture->setScale(1 / density);
    clip->addChild(picture);
    _context->setCachedContent(picture, pixels);
}

void FrettleState::invalidateCache() {
    if (!_context) return;
    auto clip = button();
    const auto& picture = _context->cachedContent();
    if (picture && picture->parent()) picture->parent()->removeChild(picture.get());
    // Noted before the fields are cleared, since picture may refer to one of them. Without a
    // picture the children's visibility is left as it was.
    bool hadPicture = picture != nullptr;
    _context->setCachedContent(nullptr, nullptr);
    if (clip && hadPicture)
        for (const auto& child : clip->children()) child->setVisible(true);
}

}  // namespace frettle
