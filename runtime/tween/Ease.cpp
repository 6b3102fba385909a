/*
 * Turns the linear progress of a tween into an eased ratio. The call operator settles both ends
 * first, then picks a formula by kind: the power curves share three helpers and differ in exponent
 * (2, 3 or 5), while the back curves also take the stored overshoot.
 */
#include "runtime/tween/Ease.h"

namespace rt {

namespace {

double powi(double t, int n) {
    double r = 1;
    for (int i = 0; i < n; ++i) r *= t;
    return r;
}

double powerIn(double t, int n) { return powi(t, n); }
double powerOut(double t, int n) { return 1 - powi(1 - t, n); }
double powerInOut(double t, int n) {
    // The halves meet at 0.5. With n = 2, t = 0.25 gives 0.5 * 0.5 / 2 = 0.125 and t = 0.75 gives
    // 1 - 0.125 = 0.875.
    return t < 0.5 ? powi(2 * t, n) / 2 : 1 - powi(2 - 2 * t, n) / 2;
}

// Negative while t < s / (s + 1), about 0.63 for the default overshoot.
double backInCurve(double t, double s) { return t * t * ((s + 1) * t - s); }
double backOutCurve(double t, double s) {
    double u = t - 1;
    return u * u * ((s + 1) * u + s) + 1;
}
double backInOutCurve(double t, double s) {
    // The in-out variant widens the overshoot so that each half looks like the single curves.
    double k = s * 1.525;
    double u = 2 * t;
    if (u < 1) return 0.5 * (u * u * ((k + 1) * u - k));
    u -= 2;
    return 0.5 * (u * u * ((k + 1) * u + k) + 2);
}

}  // namespace

double Ease::operator()(double t) const {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    switch (_kind) {
        case Kind::Linear:
            return t;
        case Kind::QuadIn:
            return powerIn(t, 2);
        case Kind::QuadOut:
            return powerOut(t, 2);
        case Kind::QuadInOut:
            return powerInOut(t, 2);
        case Kind::CubicIn:
            return powerIn(t, 3);
        case Kind::CubicOut:
            return powerOut(t, 3);
        case Kind::CubicInOut:
            return powerInOut(t, 3);
        case Kind::QuintIn:
            return powerIn(t, 5);
        case Kind::QuintOut:
            return powerOut(t, 5);
        case Kind::QuintInOut:
            return powerInOut(t, 5);
        case Kind::BackIn:
            return backInCurve(t, _overshoot);
        case Kind::BackOut:
            return backOutCurve(t, _overshoot);
        case Kind::BackInOut:
            return backInOutCurve(t, _overshoot);
    }
    return t;
}

}  // namespace rt
