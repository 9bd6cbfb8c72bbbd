#pragma once

#include "KRFIFOObjectsQueue.h"

#include "platform/RunLoop.h"
#include "platform/RunLoopSource.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

// Hands objects from any thread to a consumer on the thread whose run loop the queue is scheduled
// in. Objects wait in an inner queue (FIFO unless another is given); the first object of a burst
// signals the queue's run-loop source and one delivery pass on the consumer's thread drains
// everything, objects added during the pass included.
//
// Always owned through std::shared_ptr (create()). Destroying the queue invalidates it.
template <KRQueueableObject T>
class KRThreadObjectQueue : public std::enable_shared_from_this<KRThreadObjectQueue<T>>
{
    struct Passkey
    {
    };

public:
    // The delivery call: (this queue, the delivered object).
    using Invocation = std::function<void(KRThreadObjectQueue &, const T &)>;

    // Delivers to target->method(queue, object). The target is not kept alive: its owner invalidates
    // the queue before the target goes away. No queue without a target or method.
    template <class Target>
    static std::shared_ptr<KRThreadObjectQueue> threadObjectQueueWithTarget(Target *target,
        void (Target::*selector)(KRThreadObjectQueue *, const T &), std::shared_ptr<KRObjectsQueue<T>> queue = {})
    {
        if (!target || !selector)
            return nullptr;
        return create([target, selector](KRThreadObjectQueue &self, const T &object) { (target->*selector)(&self, object); },
            std::move(queue));
    }

    // No queue without an invocation.
    static std::shared_ptr<KRThreadObjectQueue> create(Invocation invocation, std::shared_ptr<KRObjectsQueue<T>> queue = {})
    {
        if (!invocation)
            return nullptr;
        return std::make_shared<KRThreadObjectQueue>(Passkey{}, std::move(invocation), std::move(queue));
    }

    KRThreadObjectQueue(Passkey, Invocation invocation, std::shared_ptr<KRObjectsQueue<T>> queue)
        : m_invocation(std::move(invocation)), m_queue(queue ? std::move(queue) : KRObjectsQueue<T>::FIFOObjectsQueue())
    {
    }

    ~KRThreadObjectQueue() { invalidate(); }

    KRThreadObjectQueue(const KRThreadObjectQueue &) = delete;
    KRThreadObjectQueue &operator=(const KRThreadObjectQueue &) = delete;

    void addObject(T object)
    {
        std::lock_guard lock(m_mutex);
        if (!object || !m_valid)
            return;
        m_queue->addObject(std::move(object));
        // Only the first object of a burst signals: one pass takes them all.
        if (m_queue->count() == 1)
            signal();
    }

    // An object taken out before its delivery is never delivered.
    void removeObject(const T &object)
    {
        std::lock_guard lock(m_mutex);
        if (m_valid)
            m_queue->removeObject(object);
    }

    void removeAllObjects()
    {
        std::lock_guard lock(m_mutex);
        m_queue->removeAllObjects();
    }

    QList<T> objects() const { return m_queue->objects(); }

    // Objects are delivered on the thread of the loop. Objects that waited before the queue was
    // scheduled are delivered once the loop turns. Run-loop modes collapse to one (see RunLoop).
    void scheduleInRunLoop(platform::RunLoop *runLoop)
    {
        std::lock_guard lock(m_mutex);
        if (!runLoop || !m_valid)
            return;
        source()->schedule(runLoop);
        m_runLoops.append(runLoop);
    }

    void removeFromRunLoop(platform::RunLoop *runLoop)
    {
        std::lock_guard lock(m_mutex);
        if (m_source)
            m_source->unschedule(runLoop);
        m_runLoops.removeAll(runLoop);
    }

    // Wakes every scheduled loop for a delivery pass.
    void signal()
    {
        std::lock_guard lock(m_mutex);
        if (m_valid)
            source()->signal();
    }

    // Nothing waiting is delivered any more and additions are ignored.
    void invalidate()
    {
        std::unique_ptr<platform::RunLoopSource> source;
        {
            std::lock_guard lock(m_mutex);
            m_valid = false;
            source = std::move(m_source);
            if (source)
                source->invalidate();
            m_runLoops.clear();
            m_queue->removeAllObjects();
        }
    }

    bool isValid() const { return m_valid; }
    const Invocation &invocation() const { return m_invocation; }
    std::shared_ptr<KRObjectsQueue<T>> queue() const { return m_queue; }
    // One entry per scheduling.
    QList<platform::RunLoop *> runLoops() const
    {
        std::lock_guard lock(m_mutex);
        return m_runLoops;
    }

private:
    platform::RunLoopSource *source()
    {
        if (!m_source) {
            std::weak_ptr<KRThreadObjectQueue> weak = this->weak_from_this();
            m_source = std::make_unique<platform::RunLoopSource>([weak] {
                if (auto self = weak.lock())
                    self->deliver();
            });
        }
        return m_source.get();
    }

    // On the consumer's thread. The caller keeps the queue alive for the whole pass. Takes only the
    // inner queue's lock, so a delivered call may add to this queue again.
    void deliver()
    {
        while (T object = m_queue->nextObject())
            m_invocation(*this, object);
    }

    mutable std::recursive_mutex m_mutex;
    const Invocation m_invocation;
    std::unique_ptr<platform::RunLoopSource> m_source;
    QList<platform::RunLoop *> m_runLoops;
    std::atomic<bool> m_valid{true};
    const std::shared_ptr<KRObjectsQueue<T>> m_queue;
};
