#include "runtime/render/Renderer.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "runtime/display/Bitmap.h"
#include "runtime/display/DisplayContainer.h"
#include "runtime/display/GraphicsPath.h"
#include "runtime/display/Shape.h"
#include "runtime/display/Stage.h"
#include "runtime/display/SvgImage.h"
#include "runtime/display/TextField.h"
#include "runtime/render/DamageRegion.h"
#include "runtime/render/GraphicsPainter.h"
#include "runtime/render/PixelOps.h"
#include "runtime/text/FontSetup.h"
#include "runtime/text/TextLayout.h"
#include "runtime/util/Log.h"

namespace rt {

// Pictures the renderer keeps of one item between frames, each valid for one version of the
// item and one placement on the pixel grid (whole-pixel moves keep them).
struct DrawCache {
    struct Picture {
        std::uint64_t version = 0;
        Matrix placement;  // item space to picture space: the linear part and the sub-pixel shift
        double alpha = -1;
        Rect rect;          // the picture's pixels in picture space
        bool seen = false;  // drawn once like this: worth keeping if it happens again
        BitmapDataPtr pixels;
    };
    Picture own;    // a small leaf's own drawing, its alpha included
    Picture layer;  // a translucent layer's content, before its alpha
};

namespace {

// Cairo keeps coordinates in 24.8 fixed point; beyond this they wrap.
constexpr double MAX_COORD = 4.0e6;
// Cached pictures larger than this are not kept; the item is drawn directly.
constexpr double MAX_CACHE_PIXELS = 4096.0 * 4096.0;

// Marks a cached picture whose every pixel is opaque (user data on its surface).
const cairo_user_data_key_t OPAQUE_KEY{};
int OPAQUE_MARK = 1;

void setMatrix(cairo_t* cr, const Matrix& m) {
    cairo_matrix_t cm{m.a, m.b, m.c, m.d, m.tx, m.ty};
    cairo_set_matrix(cr, &cm);
}

bool usable(const Matrix& m) { return m.isFinite() && m.isInvertible(); }

bool inRange(const Rect& r) {
    return r.isFinite() && std::abs(r.x) < MAX_COORD && std::abs(r.y) < MAX_COORD &&
           std::abs(r.right()) < MAX_COORD && std::abs(r.bottom()) < MAX_COORD;
}

Rect grown(const Rect& r, double by) {
    if (r.isEmpty()) return r;
    return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by};
}

void setRgb(cairo_t* cr, std::uint32_t rgb, double alpha) {
    cairo_set_source_rgba(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                          (rgb & 0xFF) / 255.0, alpha);
}

// Leaf drawings up to this many pixels are kept as pictures once they are seen unchanged: a
// copy of a few thousand pixels costs a small part of Cairo's set-up for one antialiased fill.
// Larger ones are not kept: a big fill is cheaper than reading its picture back.
constexpr double MAX_OWN_PICTURE_PIXELS = 32768;

// Curves are flattened to within this many device pixels (Cairo's default is 0.1); a quarter
// pixel cannot be told apart once antialiased and makes small round shapes about a third cheaper.
constexpr double CURVE_TOLERANCE = 0.25;

cairo_t* createContext(cairo_surface_t* surface) {
    cairo_t* cr = cairo_create(surface);
    cairo_set_font_options(cr, text::FontSetup::fontOptions());
    cairo_set_tolerance(cr, CURVE_TOLERANCE);
    return cr;
}

// The drawing an item has of its own (not its children's), in its own space.
const Graphics* ownGraphics(const DisplayObject& item) {
    if (item.isContainer()) return static_cast<const DisplayContainer&>(item).graphicsIfAny();
    if (auto* s = dynamic_cast<const Shape*>(&item)) return &s->graphics();
    return nullptr;
}

Rect ownBounds(const DisplayObject& item) {
    if (const Graphics* g = ownGraphics(item)) {
        if (g->empty()) return {};
        return grown(g->bounds(), drawing::miterOverhang(*g));
    }
    if (item.isContainer()) return {};
    return item.contentBounds();
}

// How a cached item's picture relates to its space and to the screen.
struct CachePlan {
    Matrix space;     // item space to picture space
    Rect picture;     // the picture's pixels, in picture space (whole numbers)
    Matrix blit;      // picture space to device space
    bool ok = false;  // false: draw the item directly
};

CachePlan planCache(const DisplayObject& item, const Matrix& m) {
    CachePlan plan;
    Rect local = item.contentBounds();
    if (local.isEmpty() || !local.isFinite()) return plan;
    if (const auto& cm = item.cacheAsBitmapMatrix()) {
        if (!usable(*cm)) return plan;
        plan.space = *cm;
        plan.blit = m * cm->inverted();
    } else {
        // Drawn at the current scale and rotation; the translation snaps to whole pixels so
        // moving the item moves the picture unchanged.
        plan.space = {m.a, m.b, m.c, m.d, 0, 0};
        plan.blit = Matrix::translation(std::round(m.tx), std::round(m.ty));
    }
    plan.picture = plan.space.mapRect(local).roundedOut();
    plan.ok = !plan.picture.isEmpty() && inRange(plan.picture) &&
              plan.picture.width * plan.picture.height <= MAX_CACHE_PIXELS && usable(plan.blit);
    return plan;
}

bool isIntegerTranslation(const Matrix& m) {
    return m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1 && m.tx == std::round(m.tx) &&
           m.ty == std::round(m.ty);
}

bool allOpaque(const BitmapData& bd) {
    for (int y = 0; y < bd.height(); ++y) {
        const auto* row =
            reinterpret_cast<const std::uint32_t*>(bd.data() + std::size_t(y) * bd.stride());
        for (int x = 0; x < bd.width(); ++x)
            if ((row[x] >> 24) != 0xFF) return false;
    }
    return true;
}

// Splits `m` into a whole-pixel shift and the rest, so that a picture drawn with the rest can be
// copied to any whole-pixel place unchanged.
Matrix subPixelPart(const Matrix& m, Point& shift) {
    shift = {std::floor(m.tx), std::floor(m.ty)};
    return {m.a, m.b, m.c, m.d, m.tx - shift.x, m.ty - shift.y};
}

// Whether a picture drawn with placement `a` serves for `b`: sums of positions that are whole
// pixels apart differ in their last bits, and a thousandth of a pixel cannot be seen.
bool samePlacement(const Matrix& a, const Matrix& b) {
    constexpr double LINEAR = 1e-9, SHIFT = 1e-3;
    return std::abs(a.a - b.a) <= LINEAR && std::abs(a.b - b.b) <= LINEAR &&
           std::abs(a.c - b.c) <= LINEAR && std::abs(a.d - b.d) <= LINEAR &&
           std::abs(a.tx - b.tx) <= SHIFT && std::abs(a.ty - b.ty) <= SHIFT;
}

DrawCache& drawCacheOf(const DisplayObject& item) {
    auto& rec = item.renderRecord();
    if (!rec.drawCache) rec.drawCache = std::make_shared<DrawCache>();
    return *rec.drawCache;
}

// A cleared picture of the size, reusing `old` when it fits.
BitmapDataPtr blankPicture(BitmapDataPtr old, const Rect& r) {
    int w = static_cast<int>(r.width), h = static_cast<int>(r.height);
    if (old && old->width() == w && old->height() == h) {
        old->fillRect({0, 0, r.width, r.height}, 0);
        return old;
    }
    return BitmapData::create(w, h);
}

enum class Target {
    Screen,    // the stage's target: cull by damage, use cached pictures
    Picture,   // an item's cached picture: draw all, nested caches allowed
    Snapshot,  // a snapshot: draw everything as vectors
};

// Walks the tree and draws it into one Cairo context. Between items the context's matrix is
// the identity (device pixels); each draw sets the matrix it needs and restores it.
class Painter {
public:
    Painter(cairo_t* cr, Target target, Renderer::Stats& stats, const DamageRegion* damage)
        : _cr(cr), _target(target), _stats(stats), _damage(damage) {}

    // Draws an item (its own alpha, colour transform, layer and cache included). `m` maps the
    // item's space to device pixels; `alpha` is the alpha down to it, its own included.
    void drawItem(const DisplayObject& item, const Matrix& m, double alpha) {
        if (!item.visible() || !(alpha > 0) || !usable(m)) return;
        if (_target == Target::Screen) {
            const Rect& sb = item.renderRecord().screenBounds;
            if (sb.isEmpty() || !_damage->intersects(sb)) return;
        }
        const ColorTransform& ct = item.colorTransform();
        bool colored = !ct.isIdentityColor();
        bool layer = item.compositeAsLayer();
        if (!colored) {
            if (!layer || alpha >= 1) {
                // A layer at full alpha looks the same as its parts drawn one by one.
                dropLayerPicture(item);
                drawBody(item, m, layer ? 1.0 : alpha);
                return;
            }
            if (item.cacheAsBitmap() && _target != Target::Snapshot) {
                // The cached picture is the layer already.
                if (CachePlan plan = planCache(item, m); plan.ok) {
                    dropLayerPicture(item);
                    blitCache(item, plan, alpha);
                    return;
                }
            }
            if (_target == Target::Screen && drawLayerPicture(item, m, alpha)) return;
        }
        Rect area = _target == Target::Screen ? item.renderRecord().screenBounds
                                              : grown(m.mapRect(item.contentBounds()), 1);
        if (area.isEmpty() || !inRange(area)) return;
        area = area.roundedOut();
        dropLayerPicture(item);
        cairo_save(_cr);
        cairo_identity_matrix(_cr);
        cairo_rectangle(_cr, area.x, area.y, area.width, area.height);
        cairo_clip(_cr);
        cairo_push_group(_cr);
        // A layer takes its alpha once, as a whole; otherwise alpha stays with each leaf.
        drawBody(item, m, layer ? 1.0 : alpha);
        cairo_pattern_t* group = cairo_pop_group(_cr);
        if (colored) applyColorTransform(group, ct);
        cairo_set_source(_cr, group);
        cairo_paint_with_alpha(_cr, layer ? alpha : 1.0);
        cairo_pattern_destroy(group);
        cairo_restore(_cr);
    }

    // The item's content without its own alpha, layer or cache: what a snapshot shows.
    void drawContent(const DisplayObject& item, const Matrix& m, double alpha) {
        ++_stats.itemsDrawn;
        if (item.isContainer()) {
            drawContainer(static_cast<const DisplayContainer&>(item), m, alpha);
        } else if (auto* s = dynamic_cast<const Shape*>(&item)) {
            if (!drawOwnPicture(item, m, alpha, [s](Painter& p, const Matrix& pm, double a) {
                    p.drawGraphics(s->graphics(), pm, a);
                }))
                drawGraphics(s->graphics(), m, alpha);
        } else if (auto* t = dynamic_cast<const TextField*>(&item)) {
            if (!drawOwnPicture(item, m, alpha, [t](Painter& p, const Matrix& pm, double a) {
                    p.drawText(*t, pm, a);
                }))
                drawText(*t, m, alpha);
        } else if (auto* b = dynamic_cast<const Bitmap*>(&item)) {
            drawBitmap(*b, m, alpha);
        } else if (auto* v = dynamic_cast<const SvgImage*>(&item)) {
            drawSvg(*v, m, alpha);
        }
    }

private:
    // Draws a leaf's own drawing from its kept picture when it was drawn the same way before.
    // `draw(painter, matrix, alpha)` draws it into a picture. False: draw it directly.
    template <class Draw>
    bool drawOwnPicture(const DisplayObject& item, const Matrix& m, double alpha, Draw&& draw) {
        if (_target == Target::Snapshot) return false;
        Point shift;
        Matrix placement = subPixelPart(m, shift);
        auto& pic = drawCacheOf(item).own;
        auto& rec = item.renderRecord();
        if (pic.version != rec.version || !samePlacement(pic.placement, placement) ||
            pic.alpha != alpha) {
            pic = {rec.version, placement, alpha, {}, true, nullptr};
            return false;
        }
        bool kept = pic.pixels != nullptr;
        if (!kept) {
            if (!pic.seen) return false;  // too big, or it could not be drawn
            pic.seen = false;
            Rect r = grown(placement.mapRect(ownBounds(item)), 1).roundedOut();
            if (r.isEmpty() || !inRange(r) || r.width * r.height > MAX_OWN_PICTURE_PIXELS)
                return false;
            auto bd = BitmapData::create(static_cast<int>(r.width), static_cast<int>(r.height));
            if (!bd) return false;
            cairo_t* cr = createContext(bd->surface());
            Painter sub(cr, Target::Snapshot, _stats, nullptr);
            draw(sub, Matrix::translation(-r.x, -r.y) * placement, alpha);
            bool failed = cairo_status(cr) != CAIRO_STATUS_SUCCESS;
            cairo_destroy(cr);
            if (failed) return false;
            cairo_surface_flush(bd->surface());
            pic.pixels = std::move(bd);
            pic.rect = r;
        }
        cairo_set_source_surface(_cr, pic.pixels->surface(), shift.x + pic.rect.x,
                                 shift.y + pic.rect.y);
        cairo_paint(_cr);
        if (kept) ++_stats.picturesReused;
        return true;
    }

    // Draws a translucent layer from a picture of its content, kept while the content and its
    // place on the pixel grid stay. The picture is made only when the whole layer is redrawn
    // anyway (then it costs what a group costs); a part of a layer is drawn through a group.
    bool drawLayerPicture(const DisplayObject& item, const Matrix& m, double alpha) {
        Rect area = item.renderRecord().screenBounds;
        if (area.isEmpty() || !inRange(area)) return false;
        area = area.roundedOut();
        Point shift;
        Matrix placement = subPixelPart(m, shift);
        Rect rect{area.x - shift.x, area.y - shift.y, area.width, area.height};
        auto& rec = item.renderRecord();
        auto& pic = drawCacheOf(item).layer;
        bool fresh = pic.pixels && pic.version == rec.version &&
                     samePlacement(pic.placement, placement) && pic.rect == rect;
        if (!fresh) {
            if (!_damage->contains(area) || area.width * area.height > MAX_CACHE_PIXELS) {
                pic.pixels.reset();
                return false;
            }
            pic.pixels = blankPicture(std::move(pic.pixels), area);
            if (!pic.pixels) return false;
            cairo_surface_t* surface = pic.pixels->surface();
            // Drawn in screen pixels, so the items' screen bounds cull as they do on screen.
            cairo_surface_set_device_offset(surface, -area.x, -area.y);
            cairo_t* cr = createContext(surface);
            DamageRegion all;
            all.reset(area);
            all.addAll();
            Painter sub(cr, Target::Screen, _stats, &all);
            sub.drawBody(item, m, 1.0);
            bool failed = cairo_status(cr) != CAIRO_STATUS_SUCCESS;
            cairo_destroy(cr);
            cairo_surface_set_device_offset(surface, 0, 0);
            cairo_surface_flush(surface);
            if (failed) {
                pic.pixels.reset();
                return false;
            }
            pic.version = rec.version;
            pic.placement = placement;
            pic.rect = rect;
        } else {
            ++_stats.picturesReused;
        }
        cairo_set_source_surface(_cr, pic.pixels->surface(), area.x, area.y);
        cairo_paint_with_alpha(_cr, alpha);
        return true;
    }

    static void dropLayerPicture(const DisplayObject& item) {
        if (auto& dc = item.renderRecord().drawCache) dc->layer.pixels.reset();
    }

    void drawBody(const DisplayObject& item, const Matrix& m, double alpha) {
        if (item.cacheAsBitmap() && _target != Target::Snapshot) {
            CachePlan plan = planCache(item, m);
            if (plan.ok) {
                blitCache(item, plan, alpha);
                return;
            }
        }
        drawContent(item, m, alpha);
    }

    void drawContainer(const DisplayContainer& c, const Matrix& m, double alpha) {
        if (const Graphics* g = c.graphicsIfAny()) drawGraphics(*g, m, alpha);
        if (c.numChildren() == 0) return;
        Matrix inner = m;
        bool clipped = false;
        if (const auto& sr = c.scrollRect()) {
            cairo_save(_cr);
            setMatrix(_cr, m);
            cairo_rectangle(_cr, 0, 0, sr->width, sr->height);
            cairo_identity_matrix(_cr);
            cairo_clip(_cr);
            inner = m * Matrix::translation(-sr->x, -sr->y);
            clipped = true;
        }
        for (const auto& child : c.children())
            drawItem(*child, inner * child->localMatrix(),
                     alpha * std::clamp(child->alpha(), 0.0, 1.0));
        if (clipped) cairo_restore(_cr);
    }

    void drawGraphics(const Graphics& g, const Matrix& m, double alpha) {
        if (g.empty()) return;
        cairo_save(_cr);
        setMatrix(_cr, m);
        render::paintGraphics(_cr, g, alpha);
        cairo_restore(_cr);
    }

    void drawText(const TextField& t, const Matrix& m, double alpha) {
        const TextLayout& layout = t.layout();
        if (layout.shownText().empty() || t.boxWidth() <= 0 || t.boxHeight() <= 0) return;
        cairo_save(_cr);
        setMatrix(_cr, m);
        cairo_rectangle(_cr, 0, 0, t.boxWidth(), t.boxHeight());
        cairo_clip(_cr);
        double g = TextField::GUTTER;
        cairo_move_to(_cr, g + layout.alignOffset(t.boxWidth() - 2 * g), g);
        setRgb(_cr, t.format().color, alpha);
        layout.draw(_cr);
        cairo_restore(_cr);
    }

    void drawBitmap(const Bitmap& b, const Matrix& m, double alpha) {
        const auto& bd = b.bitmapData();
        if (!bd || bd->width() == 0 || bd->height() == 0) return;
        if (m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1) {
            // An unscaled picture snaps to whole pixels: a plain copy, never a filtered one.
            cairo_set_source_surface(_cr, bd->surface(), std::round(m.tx), std::round(m.ty));
            cairo_paint_with_alpha(_cr, alpha);
            return;
        }
        cairo_save(_cr);
        setMatrix(_cr, m);
        cairo_set_source_surface(_cr, bd->surface(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(_cr),
                                 b.smoothing() ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
        cairo_rectangle(_cr, 0, 0, bd->width(), bd->height());
        cairo_clip(_cr);
        cairo_paint_with_alpha(_cr, alpha);
        cairo_restore(_cr);
    }

    void drawSvg(const SvgImage& v, const Matrix& m, double alpha) {
        if (!v.loaded()) return;
        cairo_save(_cr);
        setMatrix(_cr, m);
        cairo_rectangle(_cr, 0, 0, v.documentWidth(), v.documentHeight());
        cairo_clip(_cr);
        bool group = alpha < 1;
        if (group) cairo_push_group(_cr);
        std::string why;
        if (!v.render(_cr, &why))
            log::debug("render: {} could not be drawn: {}", v.describe(), why);
        if (group) {
            cairo_pop_group_to_source(_cr);
            cairo_paint_with_alpha(_cr, alpha);
        }
        cairo_restore(_cr);
    }

    void blitCache(const DisplayObject& item, const CachePlan& plan, double alpha) {
        auto& rec = item.renderRecord();
        bool fresh = rec.cacheValid && rec.cache && rec.cacheMatrix == plan.space &&
                     rec.cacheBounds == plan.picture;
        if (!fresh) redrawCache(item, plan);
        if (!rec.cache) return;
        cairo_surface_t* pic = rec.cache->surface();
        bool opaque = cairo_surface_get_user_data(pic, &OPAQUE_KEY) != nullptr;
        bool exact = isIntegerTranslation(plan.blit);
        cairo_save(_cr);
        setMatrix(_cr, plan.blit);
        cairo_set_source_surface(_cr, pic, plan.picture.x, plan.picture.y);
        cairo_pattern_set_filter(cairo_get_source(_cr),
                                 exact ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);
        cairo_rectangle(_cr, plan.picture.x, plan.picture.y, plan.picture.width,
                        plan.picture.height);
        if (opaque && exact && alpha >= 1) {
            // An opaque picture on the pixel grid replaces what is below: a plain copy.
            cairo_set_operator(_cr, CAIRO_OPERATOR_SOURCE);
            cairo_fill(_cr);
        } else {
            cairo_clip(_cr);
            cairo_paint_with_alpha(_cr, alpha);
        }
        cairo_restore(_cr);
    }

    void redrawCache(const DisplayObject& item, const CachePlan& plan) {
        auto& rec = item.renderRecord();
        int w = static_cast<int>(plan.picture.width), h = static_cast<int>(plan.picture.height);
        if (rec.cache && rec.cache->width() == w && rec.cache->height() == h) {
            rec.cache->fillRect({0, 0, double(w), double(h)}, 0);
        } else {
            rec.cache = BitmapData::create(w, h);
            if (!rec.cache) {
                rec.cacheValid = false;
                return;
            }
        }
        cairo_surface_t* surface = rec.cache->surface();
        cairo_surface_set_user_data(surface, &OPAQUE_KEY, nullptr, nullptr);
        cairo_t* cr = createContext(surface);
        Painter sub(cr, Target::Picture, _stats, nullptr);
        sub.drawContent(item, Matrix::translation(-plan.picture.x, -plan.picture.y) * plan.space,
                        1.0);
        bool failed = cairo_status(cr) != CAIRO_STATUS_SUCCESS;
        if (failed)
            log::debug("render: cached picture of {} failed: {}", item.describe(),
                       cairo_status_to_string(cairo_status(cr)));
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        if (allOpaque(*rec.cache))
            cairo_surface_set_user_data(surface, &OPAQUE_KEY, &OPAQUE_MARK, nullptr);
        rec.cacheMatrix = plan.space;
        rec.cacheBounds = plan.picture;
        rec.cacheValid = !failed;  // try again next time
        ++_stats.cacheRedraws;
    }

    void applyColorTransform(cairo_pattern_t* group, const ColorTransform& ct) {
        cairo_surface_t* s = nullptr;
        if (cairo_pattern_get_surface(group, &s) != CAIRO_STATUS_SUCCESS ||
            cairo_surface_get_type(s) != CAIRO_SURFACE_TYPE_IMAGE) {
            log::debug("render: colour transform skipped: the group is not an image");
            return;
        }
        cairo_surface_flush(s);
        render::transformPixels(cairo_image_surface_get_data(s), cairo_image_surface_get_width(s),
                                cairo_image_surface_get_height(s),
                                cairo_image_surface_get_stride(s), ct);
        cairo_surface_mark_dirty(s);
    }

    cairo_t* _cr;
    Target _target;
    Renderer::Stats& _stats;
    const DamageRegion* _damage;
};

// Records where every item is on screen now (device pixels), clears its change flags, and
// reports items whose geometry cannot be drawn.
class BoundsPass {
public:
    explicit BoundsPass(DamageRegion& damage) : _damage(damage) {}

    // `forced`: an ancestor changed, so this subtree's places must be worked out again. A
    // subtree with no change in or above it is where it was last frame and is not walked.
    Rect visit(const DisplayObject& item, const Matrix& m, const Rect& clip, bool shown,
               bool forced) {
        auto& rec = item.renderRecord();
        bool self = rec.dirty != DirtyNone;
        bool changed = self || rec.descendantDirty;
        if (!forced && !changed) return rec.screenBounds;
        forced = forced || self;
        rec.dirty = DirtyNone;
        rec.descendantDirty = false;
        if (changed && !std::isfinite(item.alpha()))
            log::debug("render: {} has alpha {}; not drawn", item.describe(), item.alpha());
        shown = shown && item.visible() && item.alpha() > 0;
        if (shown && !m.isFinite()) {
            if (changed)
                log::debug("render: {} has a non-finite transform; not drawn", item.describe());
            shown = false;
        }
        if (shown && !m.isInvertible()) shown = false;  // scaled to nothing
        // Nothing shows it now: a faded-out overlay left on the stage must not keep its pictures.
        if (!shown) rec.drawCache.reset();

        Rect bounds;
        if (shown) {
            Rect own = ownBounds(item);
            if (!own.isEmpty()) {
                Rect dev = m.mapRect(own);
                if (!inRange(dev)) {
                    if (changed)
                        log::debug("render: {} has geometry out of range; not drawn",
                                   item.describe());
                } else {
                    // One pixel of margin for antialiasing and filtered pictures.
                    bounds = grown(dev, 1).intersected(clip);
                }
            }
        }
        if (item.isContainer()) {
            const auto& c = static_cast<const DisplayContainer&>(item);
            Matrix inner = m;
            Rect innerClip = clip;
            if (const auto& sr = c.scrollRect(); sr && shown) {
                inner = m * Matrix::translation(-sr->x, -sr->y);
                innerClip = clip.intersected(grown(m.mapRect({0, 0, sr->width, sr->height}), 1));
            }
            for (const auto& child : c.children()) {
                Matrix cm = shown ? inner * child->localMatrix() : Matrix{};
                Rect b = visit(*child, cm, innerClip, shown, forced);
                bounds = bounds.united(b);
            }
        }
        if (shown && item.cacheAsBitmap()) {
            CachePlan plan = planCache(item, m);
            if (plan.ok) {
                Rect footprint = grown(plan.blit.mapRect(plan.picture), 1).intersected(clip);
                // A picture that will be redrawn changes as a whole; covers pictures drawn at
                // another resolution than the screen.
                if (!(rec.cacheValid && rec.cache && rec.cacheMatrix == plan.space &&
                      rec.cacheBounds == plan.picture)) {
                    _damage.add(rec.screenBounds);
                    _damage.add(footprint);
                }
                bounds = footprint;
            }
        }
        rec.screenBounds = bounds;
        return bounds;
    }

private:
    DamageRegion& _damage;
};

}  // namespace

struct Renderer::Impl {
    DamageRegion damage;
    std::vector<DisplayObjectPtr> dirty;
};

Renderer::Renderer() : _impl(std::make_unique<Impl>()) {}

Renderer::~Renderer() = default;

std::size_t Renderer::keptPictureBytes(const DisplayObject& item) {
    const auto& dc = item.renderRecord().drawCache;
    if (!dc) return 0;
    std::size_t bytes = 0;
    for (const auto* pic : {&dc->own, &dc->layer})
        if (pic->pixels)
            bytes += std::size_t(pic->pixels->width()) * std::size_t(pic->pixels->height()) * 4;
    return bytes;
}

Rect Renderer::render(Stage& stage, BitmapData& target) {
    Rect targetRect{0, 0, double(target.width()), double(target.height())};
    bool full = stage.fullRedrawPending();
    auto changed = stage.takeDirtyItems();
    Rect removed = stage.takeDamage();

    double scale = stage.contentScale();
    if (!(std::isfinite(scale) && scale > 0)) {
        log::debug("render: content scale {} is unusable; drawing at 1", scale);
        scale = 1;
    }
    Matrix root = Matrix::scaling(scale, scale) * stage.localMatrix();

    DamageRegion& damage = _impl->damage;
    damage.reset(targetRect);
    auto& dirty = _impl->dirty;
    dirty.clear();
    for (auto& w : changed) {
        auto item = w.lock();
        if (!item || item->stage() != &stage) continue;  // removals left their damage already
        damage.add(item->renderRecord().screenBounds);
        dirty.push_back(std::move(item));
    }
    damage.add(removed);
    if (!full && dirty.empty() && damage.empty()) {
        // Nothing changed: every record still holds.
        stage.markRendered();
        ++_stats.framesSkipped;
        return {};
    }

    BoundsPass pass(damage);
    pass.visit(stage, root, targetRect, true, full);
    for (auto& item : dirty) damage.add(item->renderRecord().screenBounds);
    dirty.clear();
    if (full) damage.addAll();
    stage.markRendered();

    if (damage.empty()) {
        ++_stats.framesSkipped;
        return {};
    }

    _stats.itemsDrawn = 0;
    _stats.picturesReused = 0;
    cairo_surface_t* surface = target.surface();
    cairo_surface_flush(surface);
    cairo_t* cr = createContext(surface);
    for (const Rect& r : damage.rects()) cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    cairo_clip(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    setRgb(cr, stage.backgroundColor(), 1.0);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);

    Painter painter(cr, Target::Screen, _stats, &damage);
    painter.drawItem(stage, root, std::clamp(stage.alpha(), 0.0, 1.0));
    if (_overlay) {
        cairo_save(cr);
        cairo_identity_matrix(cr);
        _overlay->paintOverlay(cr, scale);
        cairo_restore(cr);
    }
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS)
        log::error("render: drawing failed: {}", cairo_status_to_string(cairo_status(cr)));
    cairo_destroy(cr);
    cairo_surface_flush(surface);

    ++_stats.framesRendered;
    _stats.lastDamage = damage.bounds();
    return _stats.lastDamage;
}

BitmapDataPtr snapshot(const DisplayObject& item, const Matrix& matrix, int width, int height,
                       std::uint32_t fill) {
    auto bd = BitmapData::create(width, height, fill);
    if (!bd || width == 0 || height == 0) return bd;
    if (!usable(matrix)) {
        log::debug("render: snapshot of {} with an unusable matrix; picture left blank",
                   item.describe());
        return bd;
    }
    cairo_t* cr = createContext(bd->surface());
    Renderer::Stats stats;
    Painter painter(cr, Target::Snapshot, stats, nullptr);
    painter.drawContent(item, matrix, 1.0);
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS)
        log::debug("render: snapshot of {} failed: {}", item.describe(),
                   cairo_status_to_string(cairo_status(cr)));
    cairo_destroy(cr);
    cairo_surface_flush(bd->surface());
    return bd;
}

BitmapDataPtr snapshotAtBounds(const DisplayObject& item, double scale) {
    Rect b = item.contentBounds();
    if (!(std::isfinite(scale) && scale > 0)) {
        log::debug("render: snapshot scale {} is unusable; using 1", scale);
        scale = 1;
    }
    Rect px = Matrix::scaling(scale, scale).mapRect(b).roundedOut();
    if (px.isEmpty() || !inRange(px)) {
        log::debug("render: {} has nothing to snapshot", item.describe());
        return BitmapData::create(0, 0);
    }
    Matrix m = Matrix::translation(-px.x, -px.y) * Matrix::scaling(scale, scale);
    return snapshot(item, m, static_cast<int>(px.width), static_cast<int>(px.height));
}

}  // namespace rt
