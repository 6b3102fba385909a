/*
 * Builds the channel descriptions that a tween later binds to its target. The factories fill a
 * PropSpec and wrap it through single() in a Prop, which holds a list because scale() needs two
 * channels. No target is read or written here.
 */
#include "runtime/tween/Prop.h"

namespace rt {

using tween_detail::PropSpec;
using Kind = PropSpec::Kind;

namespace {

PropSpec plain(Kind kind, const char* key, double to) {
    PropSpec s;
    s.kind = kind;
    s.key = key;
    s.to = to;
    return s;
}

}  // namespace

Prop Prop::single(PropSpec propSpec) {
    Prop p;
    p._specs.push_back(std::make_shared<const PropSpec>(std::move(propSpec)));
    return p;
}

Prop Prop::x(double to) { return single(plain(Kind::X, "x", to)); }
Prop Prop::y(double to) { return single(plain(Kind::Y, "y", to)); }
Prop Prop::scaleX(double to) { return single(plain(Kind::ScaleX, "scaleX", to)); }
Prop Prop::scaleY(double to) { return single(plain(Kind::ScaleY, "scaleY", to)); }
Prop Prop::scale(double to) {
    // Two specs with separate keys, so a later tween of scaleX alone can take over that axis while
    // scaleY runs on.
    Prop p = scaleX(to);
    p._specs.push_back(scaleY(to)._specs.front());
    return p;
}
Prop Prop::rotation(double degrees) { return single(plain(Kind::Rotation, "rotation", degrees)); }
Prop Prop::alpha(double to) { return single(plain(Kind::Alpha, "alpha", to)); }
Prop Prop::visible(bool to) { return single(plain(Kind::Visible, "visible", to ? 1 : 0)); }
Prop Prop::autoAlpha(double to) { return single(plain(Kind::AutoAlpha, "alpha", to)); }
Prop Prop::frame(int to) { return single(plain(Kind::Frame, "frame", to)); }
Prop Prop::tint(std::uint32_t rgb, double amount) {
    PropSpec s = plain(Kind::Tint, "colorTransform", amount);
    // Drops bits above the 24 colour bits: 0xFF112233 becomes 0x112233.
    s.rgb = rgb & 0xFFFFFF;
    return single(std::move(s));
}

Prop Prop::custom(std::string key, std::function<double()> get, std::function<void(double)> set,
                  double to) {
    PropSpec s;
    s.kind = Kind::Custom;
    s.key = std::move(key);
    s.to = to;
    // Any live target will do: the functions reach their value themselves.
    s.resolve = [](const tween_detail::TargetRef& t) { return const_cast<void*>(t.identity); };
    // An empty function stays empty in the spec, so that Tween::bind() can refuse the property.
    if (get) s.get = [get = std::move(get)](void*) { return get(); };
    if (set) s.set = [set = std::move(set)](void*, double v) { set(v); };
    return single(std::move(s));
}

Prop Prop::from(double start) const {
    Prop p;
    for (const auto& propSpec : _specs) {
        // Specs are shared with other Props and with tweens, so the start goes into a copy.
        // scale(2).from(1) starts both axes at 1.
        auto copy = std::make_shared<PropSpec>(*propSpec);
        copy->from = start;
        p._specs.push_back(std::move(copy));
    }
    return p;
}

}  // namespace rt
