#pragma once

#include <QtCore/QList>

#include <mutex>
#include <type_traits>

// Keeps the listeners of one object, in the order they were added, without owning them, and
// tells each of them through one fan-out call. A listener removes itself before it is destroyed.
template <class Protocol>
class GBDelegateMultiplexer
{
public:
    void addDelegate(Protocol *delegate)
    {
        if (!delegate)
            return;
        std::lock_guard lock(m_mutex);
        if (!m_delegates.contains(delegate))
            m_delegates.append(delegate);
    }

    void removeDelegate(Protocol *delegate)
    {
        if (!delegate)
            return;
        std::lock_guard lock(m_mutex);
        m_delegates.removeOne(delegate);
    }

    void removeAllDelegates()
    {
        std::lock_guard lock(m_mutex);
        m_delegates.clear();
    }

    // A snapshot: later additions and removals do not change it.
    QList<Protocol *> delegates() const
    {
        std::lock_guard lock(m_mutex);
        return m_delegates;
    }

    bool isEmpty() const
    {
        std::lock_guard lock(m_mutex);
        return m_delegates.isEmpty();
    }

    bool containsDelegate(Protocol *delegate) const
    {
        std::lock_guard lock(m_mutex);
        return m_delegates.contains(delegate);
    }

    // Calls the method on every delegate of a snapshot, outside the lock, on the calling thread.
    // Delegates may add or remove delegates (themselves too) meanwhile: one added counts from the
    // next fan-out on; one removed before its turn is skipped, since nothing keeps it alive (a
    // screen rebuilt in a callback destroys the listeners it removed). Protocol methods are
    // optional: their default bodies do nothing.
    template <class Method, class... Args>
    void makeDelegatesPerform(Method method, Args &&...args) const
    {
        forEachDelegate([&](Protocol *delegate) { (delegate->*method)(args...); });
    }

    // The same walk for callers that look at each delegate's answer; `call` returns nothing, or
    // false to stop.
    template <class Call>
    void forEachDelegate(Call &&call) const
    {
        for (Protocol *delegate : delegates()) {
            if (!containsDelegate(delegate))
                continue;
            if constexpr (std::is_same_v<std::invoke_result_t<Call &, Protocol *>, bool>) {
                if (!call(delegate))
                    return;
            } else {
                call(delegate);
            }
        }
    }

private:
    mutable std::recursive_mutex m_mutex;
    QList<Protocol *> m_delegates;
};
