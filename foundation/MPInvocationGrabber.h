#pragma once

#include "platform/Invocation.h"

#include <memory>

// Records the one call made on it, without performing it, so that the caller can queue it, send it
// to another thread or wrap it in an operation. A grabber made with an object records calls to
// that object (kept alive with the call); one made without records calls whose target the user
// supplies later. Used by one thread at a time.
template <class Target>
class MPInvocationGrabber
{
public:
    static std::shared_ptr<MPInvocationGrabber> invocationGrabberWithObject(std::shared_ptr<Target> object)
    {
        return std::make_shared<MPInvocationGrabber>(std::move(object));
    }

    // Without an object: a grabber for calls to any Target.
    explicit MPInvocationGrabber(std::shared_ptr<Target> object = {}) : m_object(std::move(object)) {}

    // Records object.method(args...) with copies of the arguments, replacing an earlier record.
    template <class Method, class... Args>
        requires std::is_invocable_v<Method, Target &, std::decay_t<Args> &...>
    void grab(Method method, Args &&...args)
    {
        m_invocation = platform::Invocation<Target>::make(m_object, method, std::forward<Args>(args)...);
    }

    const std::shared_ptr<Target> &object() const { return m_object; }
    const std::shared_ptr<platform::Invocation<Target>> &invocation() const { return m_invocation; }
    void setInvocation(std::shared_ptr<platform::Invocation<Target>> invocation) { m_invocation = std::move(invocation); }

private:
    std::shared_ptr<Target> m_object;
    std::shared_ptr<platform::Invocation<Target>> m_invocation;
};
