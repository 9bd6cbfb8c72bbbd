#pragma once

#include "platform/Invocation.h"

#include <memory>
#include <mutex>
#include <type_traits>

// Stands for a target that may go away: calls made through the proxy reach the target while the
// proxy is valid and are dropped (giving an empty result) once it has been invalidated. The target
// is not kept alive unless retainTarget() was called; its owner invalidates the proxy before the
// target goes away. Calls run on the calling thread; a proxy shared between threads is
// invalidated on the thread that uses it.
//
// Calls are typed: call(&Target::method, args...) or call([](Target &t) { ... }). A method the
// target does not have does not compile.
template <class Target>
class KRObjectProxy : public std::enable_shared_from_this<KRObjectProxy<Target>>
{
protected:
    struct Passkey
    {
    };

public:
    // No proxy without a target.
    static std::shared_ptr<KRObjectProxy> create(Target *target)
    {
        if (!target)
            return nullptr;
        return std::make_shared<KRObjectProxy>(Passkey{}, target);
    }

    KRObjectProxy(Passkey, Target *target) : m_target(target) {}
    virtual ~KRObjectProxy() = default;

    KRObjectProxy(const KRObjectProxy &) = delete;
    KRObjectProxy &operator=(const KRObjectProxy &) = delete;

    bool isValid() const
    {
        std::lock_guard lock(m_mutex);
        return m_target != nullptr;
    }

    // Releases a retained target and forgets the target: later calls are dropped.
    virtual void invalidate()
    {
        std::shared_ptr<Target> released;
        std::lock_guard lock(m_mutex);
        released = std::move(m_retained);
        m_target = nullptr;
    }

    // Keeps the target alive until invalidate() or the proxy's end. The target must be owned
    // through std::shared_ptr.
    void retainTarget()
        requires std::is_base_of_v<std::enable_shared_from_this<Target>, Target>
    {
        std::lock_guard lock(m_mutex);
        if (m_target && !m_retained)
            m_retained = m_target->shared_from_this();
    }

    bool isTargetRetained() const
    {
        std::lock_guard lock(m_mutex);
        return m_retained != nullptr;
    }

    Target *target() const
    {
        std::lock_guard lock(m_mutex);
        return m_target;
    }

    // Performs target.method(args...) now, on this thread, and gives its result; an empty result
    // when the proxy is no longer valid.
    template <class Method, class... Args>
        requires std::is_invocable_v<Method, Target &, Args...>
    std::invoke_result_t<Method, Target &, Args...> call(Method method, Args &&...args)
    {
        using Result = std::invoke_result_t<Method, Target &, Args...>;
        std::shared_ptr<Target> keep;
        Target *target;
        {
            std::lock_guard lock(m_mutex);
            keep = m_retained;
            target = m_target;
        }
        if (!target) {
            if constexpr (std::is_void_v<Result>)
                return;
            else
                return Result{};
        }
        return std::invoke(method, *target, std::forward<Args>(args)...);
    }

    // Performs a recorded call on the target now; an invocation proxy queues it instead.
    virtual void processInvocation(std::shared_ptr<platform::Invocation<Target>> invocation)
    {
        if (!invocation)
            return;
        std::shared_ptr<Target> keep;
        Target *target;
        {
            std::lock_guard lock(m_mutex);
            keep = m_retained;
            target = m_target;
        }
        if (target)
            invocation->invokeWithTarget(*target);
    }

private:
    mutable std::mutex m_mutex;
    Target *m_target;
    std::shared_ptr<Target> m_retained;
};
