/*
 * Drives a set of properties on one target from their start values to their end values. make()
 * checks the input, binds the properties to channels and registers the tween with TweenEngine
 * under the target's identity. starting() captures the start values once and can take channels
 * away from other running tweens; until it has run, apply() writes nothing. After that apply()
 * eases the progress into a ratio and writes the active channels. The target is held weakly, and
 * both steps kill the tween when they find it gone.
 */
#include "runtime/tween/Tween.h"

#include <cmath>

#include "runtime/display/Clip.h"
#include "runtime/display/DisplayContainer.h"
#include "runtime/tween/TweenEngine.h"
#include "runtime/util/Log.h"

namespace rt {

using tween_detail::PropSpec;
using Kind = PropSpec::Kind;

namespace {

bool needsDisplay(Kind k) { return k != Kind::Custom; }

// Two channels fight when they write the same property; alpha-with-visibility writes two.
bool overlaps(const PropSpec& a, const PropSpec& b) {
    if (a.key == b.key) return true;
    // Alpha and AutoAlpha share the key "alpha", so the test above has already caught that pair;
    // only the visibility side is left to compare.
    if (a.kind == Kind::AutoAlpha && b.key == "visible") return true;
    if (b.kind == Kind::AutoAlpha && a.key == "visible") return true;
    return false;
}

double lerp(double a, double b, double r) { return a + (b - a) * r; }

ColorTransform lerp(const ColorTransform& a, const ColorTransform& b, double r) {
    return ColorTransform::interpolate(a, b, r);
}

double readNumber(Kind kind, DisplayObject& d) {
    switch (kind) {
        case Kind::X:
            return d.x();
        case Kind::Y:
            return d.y();
        case Kind::ScaleX:
            return d.scaleX();
        case Kind::ScaleY:
            return d.scaleY();
        case Kind::Rotation:
            return d.rotation();
        case Kind::Alpha:
        case Kind::AutoAlpha:
            return d.alpha();
        // Visible, Frame, Tint and Custom have their own cases in capture() and applyChannel() and
        // do not come through here.
        default:
            return 0;
    }
}

// Setters are called only on a difference, so a value that stands still causes no write to the
// item.
void writeNumber(Kind kind, DisplayObject& d, double v) {
    switch (kind) {
        case Kind::X:
            if (d.x() != v) d.setX(v);
            break;
        case Kind::Y:
            if (d.y() != v) d.setY(v);
            break;
        case Kind::ScaleX:
            if (d.scaleX() != v) d.setScaleX(v);
            break;
        case Kind::ScaleY:
            if (d.scaleY() != v) d.setScaleY(v);
            break;
        case Kind::Rotation:
            if (d.rotation() != v) d.setRotation(v);
            break;
        case Kind::Alpha:
            if (d.alpha() != v) d.setAlpha(v);
            break;
        case Kind::AutoAlpha:
            if (d.alpha() != v) d.setAlpha(v);
            // Visibility follows the value being written: 0.01 still shows the item, while 0 or a
            // negative value hides it.
            if (d.visible() != (v > 0)) d.setVisible(v > 0);
            break;
        default:
            break;
    }
}

}  // namespace

TweenPtr Tween::make(tween_detail::TargetRef target, double duration, std::vector<Prop> props,
                     TweenOptions options, bool topLevel) {
    TweenPtr t(new Tween());
    // The caller still gets a tween object, already killed, instead of null. It returns before the
    // indexing step, so the engine holds no entry for it.
    if (!target.identity) {
        log::debug("tween: created without a target; it does nothing");
        t->kill();
        return t;
    }
    if (!std::isfinite(duration) || duration < 0) {
        log::debug("tween: duration {} is not valid; using 0", duration);
        duration = 0;
    }
    double delay = options.delay;
    if (!std::isfinite(delay) || delay < 0) {
        log::debug("tween: delay {} is not valid; using 0", delay);
        delay = 0;
    }
    // Must be set before the loop below, because bind() checks the properties against _target.
    t->_target = std::move(target);
    t->_duration = duration;
    t->_ease = options.ease;
    t->_overwrite = options.overwrite;
    t->setMotion(options.motion);
    t->setDelay(delay);
    for (const auto& prop : props) {
        for (const auto& propSpec : prop.specs()) {
            Channel ch;
            // A refused property is dropped by itself; the others still run.
            if (!t->bind(propSpec, ch)) continue;
            if (propSpec->kind == Kind::Frame || propSpec->kind == Kind::Custom)
                t->_runsOutsideCode = true;
            t->_channels.push_back(std::move(ch));
        }
    }
    t->initCallbacks(std::move(options.onStart), std::move(options.onUpdate),
                     std::move(options.onComplete), std::move(options.onReverseComplete));
    // Done for steps of a timeline too, so killing or counting by target finds them. The engine is
    // given a raw pointer, which onKilled() or the destructor takes out again.
    TweenEngine::indexTween(t->_target.identity, t.get());
    t->_indexed = true;
    // A step made for a timeline is not begun here, since its parent moves it.
    if (topLevel) t->begin(options.playback);
    return t;
}

Tween::~Tween() {
    // onKilled() clears _indexed, so a tween that was killed earlier is not taken out twice.
    if (_indexed) TweenEngine::unindexTween(_target.identity, this);
}

std::string Tween::describeTarget() const {
    if (_target.display) return _target.display->describe();
    return _target.type ? _target.type->name() : "an object";
}

bool Tween::bind(const Prop::SpecPtr& propSpec, Channel& ch) const {
    // Rejects NaN and infinity up front, as one such end would spoil the interpolated values.
    if (!std::isfinite(propSpec->to) || (propSpec->from && !std::isfinite(*propSpec->from))) {
        log::debug("tween: property '{}' of {} has no finite value; ignored", propSpec->key,
                   describeTarget());
        return false;
    }
    ch.propSpec = propSpec;
    if (needsDisplay(propSpec->kind)) {
        if (!_target.display) {
            log::debug("tween: property '{}' needs a display item, not {}; ignored", propSpec->key,
                       describeTarget());
            return false;
        }
        // The field is a void pointer, so it must hold exactly the type it is later cast back to:
        // DisplayObject for most kinds, Clip for Frame. The two addresses of one item may differ,
        // so storing one and casting to the other would break.
        ch.object = _target.display;
        if (propSpec->kind == Kind::Frame) {
            auto* clip = dynamic_cast<Clip*>(_target.display);
            if (!clip) {
                log::debug("tween: property 'frame' needs a Clip, not {}; ignored",
                           describeTarget());
                return false;
            }
            ch.object = clip;
        }
        return true;
    }
    if (!propSpec->get || !propSpec->set || !propSpec->resolve) {
        log::debug("tween: property '{}' lacks a getter or a setter; ignored", propSpec->key);
        return false;
    }
    // A null result means the target is not of the type the property was made for.
    ch.object = propSpec->resolve(_target);
    if (!ch.object) {
        log::debug("tween: property '{}' does not belong to {}; ignored", propSpec->key,
                   describeTarget());
        return false;
    }
    return true;
}

// Reads the start when the tween first starts, not when it is made, so a tween queued behind
// another begins where that one left the item. A start given through Prop::from() replaces the
// reading.
void Tween::capture(Channel& ch) const {
    const PropSpec& s = *ch.propSpec;
    ch.end = s.to;
    switch (s.kind) {
        case Kind::Visible:
            ch.start = s.from ? (*s.from != 0 ? 1 : 0)
                              : (static_cast<DisplayObject*>(ch.object)->visible() ? 1 : 0);
            break;
        case Kind::Frame:
            // Both ends are rounded to whole frames: from(2.4) starts at frame 2.
            ch.start = s.from ? std::round(*s.from) : static_cast<Clip*>(ch.object)->currentFrame();
            ch.end = std::round(s.to);
            break;
        case Kind::Tint:
            ch.ctStart = s.from ? ColorTransform::tint(s.rgb, *s.from)
                                : static_cast<DisplayObject*>(ch.object)->colorTransform();
            ch.ctEnd = ColorTransform::tint(s.rgb, s.to);
            break;
        case Kind::Custom:
            ch.start = s.from ? *s.from : s.get(ch.object);
            break;
        default:
            ch.start =
                s.from ? *s.from : readNumber(s.kind, *static_cast<DisplayObject*>(ch.object));
            break;
    }
}

// At either end the captured value is written as it is, because a + (b - a) * 1 need not equal b
// in floating point. In between, a back ease can push the ratio outside 0..1, so values may pass
// their end: 0 to 100 at ratio 1.1 gives 110.
void Tween::applyChannel(Channel& ch, double progress, double ratio) {
    const PropSpec& s = *ch.propSpec;
    const bool atStart = progress <= 0;
    const bool atEnd = progress >= 1;
    switch (s.kind) {
        case Kind::Visible: {
            auto* d = static_cast<DisplayObject*>(ch.object);
            // Shown through the whole tween when either end is shown.
            bool v = atStart ? ch.start != 0 : atEnd ? ch.end != 0 : (ch.start != 0 || ch.end != 0);
            if (d->visible() != v) d->setVisible(v);
            break;
        }
        case Kind::Frame: {
            auto* clip = static_cast<Clip*>(ch.object);
            double f;
            if (atStart) {
                f = ch.start;
            } else if (atEnd) {
                f = ch.end;
            } else {
                // Whole frames, cut towards the start: the target frame shows only at the end.
                double v = lerp(ch.start, ch.end, ratio);
                // The small margin keeps rounding from costing a frame: 2.9999999999 on the way up
                // still counts as 3. On the way down the cut goes upwards, so 5 to 1 at ratio 0.3
                // gives 3.8 and shows frame 4.
                f = ch.end >= ch.start ? std::floor(v + 1e-9) : std::ceil(v - 1e-9);
                // A tween to the frame already shown has nowhere to come from: it stays.
                if (ratio < 1 && f == ch.end && ch.start != ch.end)
                    f = ch.end > ch.start ? ch.end - 1 : ch.end + 1;
            }
            int frame = static_cast<int>(f);
            // Skipped while the frame stays the same, since going to a frame can run its script.
            if (clip->currentFrame() != frame) clip->gotoAndStop(frame);
            break;
        }
        case Kind::Tint: {
            auto* d = static_cast<DisplayObject*>(ch.object);
            ColorTransform c = atStart ? ch.ctStart
                               : atEnd ? ch.ctEnd
                                       : lerp(ch.ctStart, ch.ctEnd, ratio);
            if (!(d->colorTransform() == c)) d->setColorTransform(c);
            break;
        }
        case Kind::Custom: {
            double v = atStart ? ch.start : atEnd ? ch.end : lerp(ch.start, ch.end, ratio);
            // Unlike the display properties, this is called on each render, even when the value
            // has not changed.
            s.set(ch.object, v);
            break;
        }
        default: {
            double v = atStart ? ch.start : atEnd ? ch.end : lerp(ch.start, ch.end, ratio);
            writeNumber(s.kind, *static_cast<DisplayObject*>(ch.object), v);
            break;
        }
    }
}

bool Tween::starting() {
    // Holds the target until the method returns, because the getters called by capture() are
    // outside code and could drop it.
    auto life = _target.life.lock();
    if (!life) {
        kill();
        return false;
    }
    // A further call keeps the start values captured first and does not overwrite other tweens
    // again.
    if (_initialized) return true;
    _initialized = true;
    for (auto& ch : _channels) capture(ch);
    if (_overwrite == Overwrite::Auto) overwriteOthers();
    // A custom getter may have killed this tween during the capture.
    return !isKilled();
}

void Tween::overwriteOthers() {
    for (Tween* other : TweenEngine::tweensOf(_target.identity)) {
        // A tween that has not started yet keeps its channels; if it uses Overwrite::Auto, it
        // takes over in its turn when it starts.
        if (other == this || !other->_initialized || other->isKilled() || !other->isActive())
            continue;
        other->yieldTo(*this);
    }
}

// Gives up only the channels the winner also has. If this tween moves x and y and the winner moves
// x, y runs on. The tween is not killed here, even when no active channel is left.
void Tween::yieldTo(const Tween& winner) {
    for (auto& mine : _channels) {
        if (!mine.active) continue;
        for (const auto& theirs : winner._channels) {
            if (overlaps(*mine.propSpec, *theirs.propSpec)) {
                mine.active = false;
                break;
            }
        }
    }
}

bool Tween::apply(double, double, bool, SeekCallbacks, std::uint64_t) {
    // Frame scripts and custom setters run outside code, which could drop the target: hold it
    // then. Plain display setters run none, so checking that it lives is enough for them.
    std::shared_ptr<void> life;
    if (_runsOutsideCode) life = _target.life.lock();
    if (_runsOutsideCode ? !life : _target.life.expired()) {
        kill();
        return false;
    }
    // Rendered before its first start, the channels hold no start values yet.
    if (!_initialized) return true;
    const double p = progress();
    const double ratio = p <= 0 ? 0 : p >= 1 ? 1 : _ease(p);
    // While this is set, onKilled() leaves _channels alone; clearing the list would pull the
    // current channel out from under the loop.
    _applying = true;
    for (auto& ch : _channels) {
        if (!ch.active) continue;
        applyChannel(ch, p, ratio);
        if (isKilled()) break;
    }
    _applying = false;
    if (isKilled()) {
        _channels.clear();
        return false;
    }
    return true;
}

void Tween::onKilled() {
    // A setter may have killed us while it runs; apply() clears the channels afterwards.
    if (!_applying) _channels.clear();
    if (_indexed) {
        // Taken out at once, not at destruction, because a caller may hold the killed tween for
        // long.
        TweenEngine::unindexTween(_target.identity, this);
        _indexed = false;
    }
}

// Channels yielded to another tween do not count. An active autoAlpha channel answers to both
// "alpha" and "visible".
bool Tween::drives(const std::string& key) const {
    if (isKilled()) return false;
    for (const auto& ch : _channels) {
        if (!ch.active) continue;
        if (ch.propSpec->key == key) return true;
        if (ch.propSpec->kind == Kind::AutoAlpha && key == "visible") return true;
    }
    return false;
}

int Tween::killByIdentity(const void* identity) {
    if (!identity) return 0;
    int n = 0;
    for (Tween* t : TweenEngine::tweensOf(identity)) {
        // Tweens that are already dead are left out of the returned count.
        if (t->isKilled()) continue;
        t->kill();
        ++n;
    }
    return n;
}

// A tween whose target has died can stay indexed under the old address until it is next rendered,
// so being listed is not enough to be counted.
int Tween::countByIdentity(const void* identity) {
    int n = 0;
    for (Tween* t : TweenEngine::tweensOf(identity))
        if (!t->isKilled() && t->targetAlive()) ++n;
    return n;
}

int Tween::killTweensOf(const DisplayObject* item, KillScope scope) {
    if (!item) return 0;
    // Matches whatever pointer type the tween was given, because identityOf() reduces display
    // items to their DisplayObject address.
    int n = killByIdentity(item);
    if (scope == KillScope::Subtree && item->isContainer()) {
        auto* c = static_cast<const DisplayContainer*>(item);
        // Goes down through all levels and adds up the counts: two tweens on a container and one
        // on a grandchild return 3.
        for (const auto& child : c->children()) n += killTweensOf(child.get(), KillScope::Subtree);
    }
    return n;
}

}  // namespace rt
