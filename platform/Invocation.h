#pragma once

#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

namespace platform {

// A recorded call to an object of type Target: the method (or any callable taking Target&) with
// its arguments, kept by value until the call is made, and an optional target kept alive with it.
template <class Target>
class Invocation
{
public:
    using Call = std::function<void(Target &)>;

    explicit Invocation(Call call, std::shared_ptr<Target> target = {})
        : m_call(std::move(call)), m_target(std::move(target))
    {
    }

    // Records target.method(args...) with copies of the arguments; the result, if any, is dropped.
    template <class Method, class... Args>
        requires std::is_invocable_v<Method, Target &, std::decay_t<Args> &...>
    static std::shared_ptr<Invocation> make(std::shared_ptr<Target> target, Method method, Args &&...args)
    {
        return std::make_shared<Invocation>(
            [method, arguments = std::make_tuple(std::forward<Args>(args)...)](Target &object) mutable {
                std::apply([&](auto &...values) { std::invoke(method, object, values...); }, arguments);
            },
            std::move(target));
    }

    const std::shared_ptr<Target> &target() const { return m_target; }
    void setTarget(std::shared_ptr<Target> target) { m_target = std::move(target); }

    // Calls on the recorded target; nothing without one.
    void invoke() const
    {
        if (m_target && m_call)
            m_call(*m_target);
    }

    void invokeWithTarget(Target &target) const
    {
        if (m_call)
            m_call(target);
    }

private:
    Call m_call;
    std::shared_ptr<Target> m_target;
};

} // namespace platform
