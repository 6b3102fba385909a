/*
 * Compares the easing curves with Penner's reference formulas and pins down some of their values,
 * their ends and their overshoot. `curves()` pairs an `Ease` with the reference for the same
 * shape, and two of the tests walk that table. An `Ease` maps a fraction of the time to a fraction
 * of the change, while a reference takes time, start, change and duration, so the comparison has
 * to convert between the two forms. A new curve gets the formula comparison and the end checks by
 * gaining a row in the table.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/tween/Ease.h"

using rt::Ease;

namespace {

// Penner's easing equations in their published form: time t of duration d, start b, change c.
namespace penner {
double inQuad(double t, double b, double c, double d) {
    t /= d;
    return c * t * t + b;
}
double outQuad(double t, double b, double c, double d) {
    t /= d;
    return -c * t * (t - 2) + b;
}
double inOutQuad(double t, double b, double c, double d) {
    // Dividing by half the duration makes `t` run from 0 to 2, so `t < 1` is the first half. With
    // t = 1.5 and d = 2 the second branch gets 0.5 after the decrement and returns 0.875 of the
    // change.
    t /= d / 2;
    if (t < 1) return c / 2 * t * t + b;
    --t;
    return -c / 2 * (t * (t - 2) - 1) + b;
}
double inCubic(double t, double b, double c, double d) {
    t /= d;
    return c * t * t * t + b;
}
double outCubic(double t, double b, double c, double d) {
    // Shifts `t` to the range -1 to 0. Its cube then climbs from -1 to 0, and adding 1 turns that
    // into a rise from 0 to 1 that slows towards the end.
    t = t / d - 1;
    return c * (t * t * t + 1) + b;
}
double inOutCubic(double t, double b, double c, double d) {
    t /= d / 2;
    if (t < 1) return c / 2 * t * t * t + b;
    // In the second half `t` now runs from -1 to 0, so the bracket below goes from 1 to 2 and the
    // result from c / 2 to c, joining the first half without a jump.
    t -= 2;
    return c / 2 * (t * t * t + 2) + b;
}
double inQuint(double t, double b, double c, double d) {
    t /= d;
    return c * t * t * t * t * t + b;
}
double outQuint(double t, double b, double c, double d) {
    t = t / d - 1;
    return c * (t * t * t * t * t + 1) + b;
}
double inOutQuint(double t, double b, double c, double d) {
    t /= d / 2;
    if (t < 1) return c / 2 * t * t * t * t * t + b;
    t -= 2;
    return c / 2 * (t * t * t * t * t + 2) + b;
}
double inBack(double t, double b, double c, double d, double s) {
    t /= d;
    // The bracket is negative while `t` is below s / (s + 1), which is what pulls the curve under
    // its start. For t = 0.5 and s = 1.70158 it gives 0.25 * (1.35079 - 1.70158) = -0.0876975.
    return c * t * t * ((s + 1) * t - s) + b;
}
double outBack(double t, double b, double c, double d, double s) {
    t = t / d - 1;
    return c * (t * t * ((s + 1) * t + s) + 1) + b;
}
double inOutBack(double t, double b, double c, double d, double s) {
    // The overshoot is enlarged before both halves use it, so the `s` passed in is not the one in
    // the formula: 1.70158 becomes 2.5949095. `Ease::backInOut` has to apply the same factor to
    // match.
    s *= 1.525;
    t /= d / 2;
    if (t < 1) return c / 2 * (t * t * ((s + 1) * t - s)) + b;
    t -= 2;
    return c / 2 * (t * t * ((s + 1) * t + s) + 2) + b;
}
}  // namespace penner

struct Curve {
    std::string name;
    Ease ease;
    std::function<double(double, double, double, double)> reference;
};

std::vector<Curve> curves() {
    // Binds the overshoot, so that a five-argument back formula fits the four-argument
    // `reference`. Both `f` and `s` are captured by value because the returned closure outlives
    // this call.
    auto back = [](auto f, double s) {
        return [f, s](double t, double b, double c, double d) { return f(t, b, c, d, s); };
    };
    const double s = Ease::DEFAULT_OVERSHOOT;
    return {
        {"linear", Ease::linear(),
         [](double t, double b, double c, double d) { return c * t / d + b; }},
        {"quadIn", Ease::quadIn(), penner::inQuad},
        {"quadOut", Ease::quadOut(), penner::outQuad},
        {"quadInOut", Ease::quadInOut(), penner::inOutQuad},
        {"cubicIn", Ease::cubicIn(), penner::inCubic},
        {"cubicOut", Ease::cubicOut(), penner::outCubic},
        {"cubicInOut", Ease::cubicInOut(), penner::inOutCubic},
        {"quintIn", Ease::quintIn(), penner::inQuint},
        {"quintOut", Ease::quintOut(), penner::outQuint},
        {"quintInOut", Ease::quintInOut(), penner::inOutQuint},
        {"backIn", Ease::backIn(), back(penner::inBack, s)},
        {"backOut", Ease::backOut(), back(penner::outBack, s)},
        {"backInOut", Ease::backInOut(), back(penner::inOutBack, s)},
        {"backIn 0.5", Ease::backIn(0.5), back(penner::inBack, 0.5)},
        {"backOut 0.6", Ease::backOut(0.6), back(penner::outBack, 0.6)},
        {"backInOut 0.6", Ease::backInOut(0.6), back(penner::inOutBack, 0.6)},
    };
}

TEST(Ease, EveryCurveMatchesPennersEquationsAcrossItsRange) {
    // An arbitrary start, change and duration, so that the normalisation is exercised too.
    const double b = 10, c = -4, d = 2;
    for (const auto& curve : curves()) {
        for (double u : {0.0, 0.1, 0.25, 0.4, 0.5, 0.6, 0.75, 0.9, 1.0}) {
            // The reference wants a time, so the fraction is scaled by `d`, and the curve's result
            // is mapped back with b + c * ease. Linear at u = 0.25 gives 10 - 4 * 0.25 = 9 on both
            // sides.
            const double expected = curve.reference(u * d, b, c, d);
            EXPECT_NEAR(b + c * curve.ease(u), expected, 1e-12) << curve.name << " at " << u;
        }
    }
}

TEST(Ease, KnownValues) {
    struct Case {
        const char* name;
        Ease ease;
        double t;
        double expected;
    };
    // Literal values catch a mistake made alike in the curve and in the reference. For "backOut
    // 0.6" at 0.5 the shifted time is -0.5, so 0.25 * (1.6 * -0.5 + 0.6) + 1 = 0.95.
    const Case cases[] = {
        {"quadOut", Ease::quadOut(), 0.5, 0.75},
        {"quadInOut", Ease::quadInOut(), 0.75, 0.875},
        {"cubicIn", Ease::cubicIn(), 0.5, 0.125},
        {"cubicInOut", Ease::cubicInOut(), 0.25, 0.0625},
        {"quintOut", Ease::quintOut(), 0.5, 0.96875},
        {"backIn", Ease::backIn(), 0.5, -0.0876975},
        {"backOut", Ease::backOut(), 0.5, 1.0876975},
        {"backInOut", Ease::backInOut(), 0.25, -0.09968184375},
        {"backOut 0.6", Ease::backOut(0.6), 0.5, 0.95},
        {"backIn 0.5", Ease::backIn(0.5), 0.5, 0.0625},
    };
    for (const auto& c : cases) EXPECT_NEAR(c.ease(c.t), c.expected, 1e-12) << c.name;
}

TEST(Ease, EndsAreExactAndInputOutsideTheRangeIsClamped) {
    for (const auto& curve : curves()) {
        // Compared without a tolerance: a curve that ended at 0.9999999 would leave a property
        // short of its target.
        EXPECT_EQ(curve.ease(0), 0) << curve.name;
        EXPECT_EQ(curve.ease(1), 1) << curve.name;
        EXPECT_EQ(curve.ease(-0.5), 0) << curve.name;
        EXPECT_EQ(curve.ease(1.5), 1) << curve.name;
    }
}

TEST(Ease, BackCurvesOvershootByTheirParameter) {
    // A larger overshoot pulls further below the start (in) and above the end (out).
    EXPECT_LT(Ease::backIn(1.70158)(0.3), Ease::backIn(0.5)(0.3));
    EXPECT_GT(Ease::backOut(1.70158)(0.7), Ease::backOut(0.6)(0.7));
    // The time matters here. At 0.7 the curve is at 1 + 0.09 * 0.12 = 1.0108, past the end,
    // whereas at 0.5 it is still at 0.95.
    EXPECT_GT(Ease::backOut(0.6)(0.7), 1.0);
    EXPECT_EQ(Ease::backOut(0.6).overshoot(), 0.6);
    EXPECT_EQ(Ease::standard(), Ease::quadOut());
}

}  // namespace
