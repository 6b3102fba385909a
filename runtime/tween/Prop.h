#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "runtime/display/DisplayObject.h"

namespace rt {

namespace tween_detail {

// What a tween works on: held weakly, identified by address (the DisplayObject address for
// display items, so that every view of one item finds the same tweens).
struct TargetRef {
    std::weak_ptr<void> life;
    const void* identity = nullptr;
    DisplayObject* display = nullptr;      // set when the target is a display item
    void* object = nullptr;                // the target as the type it was given as
    const std::type_info* type = nullptr;  // that type
};

template <class T>
const void* identityOf(const T* p) {
    if constexpr (std::is_base_of_v<DisplayObject, T>)
        return static_cast<const DisplayObject*>(p);
    else
        return static_cast<const void*>(p);
}

template <class T>
TargetRef targetOf(const std::shared_ptr<T>& target) {
    static_assert(!std::is_const_v<T>, "a tween writes to its target; pass a non-const pointer");
    TargetRef r;
    if (!target) return r;
    r.life = target;
    r.identity = identityOf(target.get());
    if constexpr (std::is_base_of_v<DisplayObject, T>) r.display = target.get();
    r.object = static_cast<void*>(target.get());
    r.type = &typeid(T);
    return r;
}

// The target seen as a T, or nullptr when it is not one. Display items convert along their class
// tree; other objects must have been given exactly as T.
template <class T>
T* resolveAs(const TargetRef& t) {
    if constexpr (std::is_base_of_v<DisplayObject, T>) {
        return t.display ? dynamic_cast<T*>(t.display) : nullptr;
    } else {
        return (t.type && *t.type == typeid(T)) ? static_cast<T*>(t.object) : nullptr;
    }
}

// One animated channel as described by the caller; shared, never changed after creation.
struct PropSpec {
    enum class Kind {
        X,
        Y,
        ScaleX,
        ScaleY,
        Rotation,
        Alpha,
        Visible,
        AutoAlpha,
        Frame,
        Tint,
        Custom
    };
    Kind kind = Kind::X;
    std::string key;  // names the property for the overwrite rule
    double to = 0;
    std::optional<double> from;
    std::uint32_t rgb = 0;  // Tint
    // Custom: finds the object on the target (nullptr when the target does not fit), then
    // reads and writes the value through it.
    std::function<void*(const TargetRef&)> resolve;
    std::function<double(void*)> get;
    std::function<void(void*, double)> set;
};

}  // namespace tween_detail

// A property for a tween to drive towards a value. Ready-made ones cover display items; `of`
// and `custom` reach any numeric property through a getter and a setter. A property starts from
// the target's value when the tween first starts, unless `from` gives the start.
class Prop {
public:
    static Prop x(double to);
    static Prop y(double to);
    static Prop scaleX(double to);
    static Prop scaleY(double to);
    static Prop scale(double to);  // both axes
    static Prop rotation(double degrees);
    static Prop alpha(double to);
    // Shown from the start when it ends shown; hidden at the end when it ends hidden.
    static Prop visible(bool to);
    // Alpha together with visibility: alpha 0 hides the item, anything above shows it.
    static Prop autoAlpha(double to);
    // The frame of a Clip, whole frames only; the target frame shows only when the tween ends.
    static Prop frame(int to);
    // A colour tint of `amount` (0 none .. 1 full) towards `rgb` (0xRRGGBB); moves the whole
    // colour transform from what it is to ColorTransform::tint(rgb, amount).
    static Prop tint(std::uint32_t rgb, double amount);

    // A numeric property of a T reached through getter and setter (member functions or
    // callables taking T&). The target must be given as a std::shared_ptr<T>; a display item
    // may be given as any pointer to it, as long as it is a T.
    template <class T, class Get, class Set>
    static Prop of(std::string key, Get get, Set set, double to);
    template <class T, class R, class A>
    static Prop of(std::string key, R (T::*get)() const, void (T::*set)(A), double to) {
        return of<T, R (T::*)() const, void (T::*)(A)>(std::move(key), get, set, to);
    }
    // A value reached through plain functions; the tween's target only guards its lifetime.
    static Prop custom(std::string key, std::function<double()> get,
                       std::function<void(double)> set, double to);

    // The same property starting from `start` (for visible: non-zero is shown; for tint: the same
    // colour at that amount).
    Prop from(double start) const;

    using SpecPtr = std::shared_ptr<const tween_detail::PropSpec>;
    const std::vector<SpecPtr>& specs() const { return _specs; }

private:
    Prop() = default;
    static Prop single(tween_detail::PropSpec propSpec);
    std::vector<SpecPtr> _specs;
};

template <class T, class Get, class Set>
Prop Prop::of(std::string key, Get get, Set set, double to) {
    tween_detail::PropSpec s;
    s.kind = tween_detail::PropSpec::Kind::Custom;
    s.key = std::move(key);
    s.to = to;
    s.resolve = [](const tween_detail::TargetRef& t) -> void* {
        return static_cast<void*>(tween_detail::resolveAs<T>(t));
    };
    s.get = [get](void* o) { return static_cast<double>(std::invoke(get, *static_cast<T*>(o))); };
    s.set = [set](void* o, double v) { std::invoke(set, *static_cast<T*>(o), v); };
    return single(std::move(s));
}

}  // namespace rt
