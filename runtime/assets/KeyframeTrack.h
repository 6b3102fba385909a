#pragma once

#include <algorithm>
#include <optional>
#include <vector>

#include "runtime/display/ColorTransform.h"
#include "runtime/tween/Ease.h"

namespace rt {

inline double interpolate(double a, double b, double t) { return a + (b - a) * t; }
inline bool interpolate(bool a, bool /*b*/, double /*t*/) { return a; }
inline ColorTransform interpolate(const ColorTransform& a, const ColorTransform& b, double t) {
    return ColorTransform::interpolate(a, b, t);
}

// The values of one property of a timeline child at its keyframes. Between two keys the value
// moves from the first to the second along the first key's easing curve; a key without a curve
// holds its value until the next key. Before the first key the first value shows, after the
// last key the last.
template <class T>
class KeyframeTrack {
public:
    struct Key {
        int frame;
        T value;
        std::optional<Ease> ease;  // none: hold
    };

    // Keys are kept in frame order; a second key on the same frame replaces the first.
    void add(int frame, T value, std::optional<Ease> ease) {
        auto it = std::lower_bound(_keys.begin(), _keys.end(), frame,
                                   [](const Key& k, int f) { return k.frame < f; });
        if (it != _keys.end() && it->frame == frame) {
            *it = {frame, std::move(value), ease};
            return;
        }
        _keys.insert(it, {frame, std::move(value), ease});
    }

    bool empty() const { return _keys.empty(); }
    const std::vector<Key>& keys() const { return _keys; }

    // Precondition: not empty.
    T valueAt(double frame) const {
        if (frame <= _keys.front().frame) return _keys.front().value;
        if (frame >= _keys.back().frame) return _keys.back().value;
        auto next = std::upper_bound(_keys.begin(), _keys.end(), frame,
                                     [](double f, const Key& k) { return f < k.frame; });
        const Key& from = *(next - 1);
        if (!from.ease) return from.value;
        double t = (frame - from.frame) / double(next->frame - from.frame);
        return interpolate(from.value, next->value, (*from.ease)(t));
    }

private:
    std::vector<Key> _keys;
};

}  // namespace rt
