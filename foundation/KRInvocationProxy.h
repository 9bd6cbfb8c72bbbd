#pragma once

#include "KRObjectProxy.h"
#include "KRThreadObjectQueue.h"

// A proxy whose calls are queued and performed later, one after the other in the order they were
// made, on the thread of the run loop the proxy is scheduled in, on the target the proxy has then.
// A call returns at once and never waits for its performance. After invalidate() nothing queued
// is performed. Destroying the proxy invalidates it.
template <class Target>
class KRInvocationProxy : public KRObjectProxy<Target>
{
    using Base = KRObjectProxy<Target>;

public:
    using InvocationPtr = std::shared_ptr<platform::Invocation<Target>>;
    using InvocationQueue = KRThreadObjectQueue<InvocationPtr>;

    // No proxy without a target.
    static std::shared_ptr<KRInvocationProxy> create(Target *target)
    {
        if (!target)
            return nullptr;
        auto proxy = std::make_shared<KRInvocationProxy>(typename Base::Passkey{}, target);
        std::weak_ptr<KRInvocationProxy> weak = proxy;
        proxy->m_invocationQueue = InvocationQueue::create([weak](InvocationQueue &queue, const InvocationPtr &invocation) {
            if (auto self = weak.lock())
                self->objectQueue(&queue, invocation);
        });
        return proxy;
    }

    KRInvocationProxy(typename Base::Passkey key, Target *target) : Base(key, target) {}
    ~KRInvocationProxy() override
    {
        if (m_invocationQueue)
            m_invocationQueue->invalidate();
    }

    // Queues target.method(args...) with copies of the arguments (kept until performed). Anything
    // the method returns is dropped. Calls on an invalidated proxy are dropped.
    template <class Method, class... Args>
        requires std::is_invocable_v<Method, Target &, std::decay_t<Args> &...>
    void call(Method method, Args &&...args)
    {
        if (!this->isValid())
            return;
        processInvocation(platform::Invocation<Target>::make({}, method, std::forward<Args>(args)...));
    }

    void processInvocation(InvocationPtr invocation) override
    {
        if (invocation)
            m_invocationQueue->addObject(std::move(invocation));
    }

    // Delivery from the queue: performs the call on the current target.
    void objectQueue(InvocationQueue *queue, const InvocationPtr &invocation)
    {
        (void)queue;
        Base::processInvocation(invocation);
    }

    void scheduleInRunLoop(platform::RunLoop *runLoop) { m_invocationQueue->scheduleInRunLoop(runLoop); }
    void removeFromRunLoop(platform::RunLoop *runLoop) { m_invocationQueue->removeFromRunLoop(runLoop); }
    void removeAllInvocations() { m_invocationQueue->removeAllObjects(); }

    void invalidate() override
    {
        m_invocationQueue->invalidate();
        Base::invalidate();
    }

    const std::shared_ptr<InvocationQueue> &invocationQueue() const { return m_invocationQueue; }

private:
    std::shared_ptr<InvocationQueue> m_invocationQueue;
};
