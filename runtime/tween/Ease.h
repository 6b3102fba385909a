#pragma once

namespace rt {

// An easing curve: maps the linear progress of a tween (0..1) to the eased ratio of the change
// applied (0 at the start, 1 at the end; back curves overshoot in between). A small value type,
// cheap to copy and compare.
class Ease {
public:
    static constexpr double DEFAULT_OVERSHOOT = 1.70158;

    enum class Kind {
        Linear,
        QuadIn,
        QuadOut,
        QuadInOut,
        CubicIn,
        CubicOut,
        CubicInOut,
        QuintIn,
        QuintOut,
        QuintInOut,
        BackIn,
        BackOut,
        BackInOut,
    };

    static constexpr Ease linear() { return Ease(Kind::Linear); }
    static constexpr Ease quadIn() { return Ease(Kind::QuadIn); }
    static constexpr Ease quadOut() { return Ease(Kind::QuadOut); }
    static constexpr Ease quadInOut() { return Ease(Kind::QuadInOut); }
    static constexpr Ease cubicIn() { return Ease(Kind::CubicIn); }
    static constexpr Ease cubicOut() { return Ease(Kind::CubicOut); }
    static constexpr Ease cubicInOut() { return Ease(Kind::CubicInOut); }
    static constexpr Ease quintIn() { return Ease(Kind::QuintIn); }
    static constexpr Ease quintOut() { return Ease(Kind::QuintOut); }
    static constexpr Ease quintInOut() { return Ease(Kind::QuintInOut); }
    static constexpr Ease backIn(double overshoot = DEFAULT_OVERSHOOT) {
        return Ease(Kind::BackIn, overshoot);
    }
    static constexpr Ease backOut(double overshoot = DEFAULT_OVERSHOOT) {
        return Ease(Kind::BackOut, overshoot);
    }
    static constexpr Ease backInOut(double overshoot = DEFAULT_OVERSHOOT) {
        return Ease(Kind::BackInOut, overshoot);
    }

    // The curve used when a tween names none.
    static constexpr Ease standard() { return quadOut(); }

    // `t` outside 0..1 is clamped.
    double operator()(double t) const;

    Kind kind() const { return _kind; }
    double overshoot() const { return _overshoot; }
    bool operator==(const Ease&) const = default;

private:
    constexpr explicit Ease(Kind kind, double overshoot = DEFAULT_OVERSHOOT)
        : _kind(kind), _overshoot(overshoot) {}
    Kind _kind;
    double _overshoot;
};

}  // namespace rt
