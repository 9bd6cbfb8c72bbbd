#pragma once

#include <QtCore/QList>

#include <concepts>
#include <memory>

// What an object queue can hold: a handle that can be empty ("no object") and whose equality is
// identity, such as std::shared_ptr or a raw pointer.
template <class T>
concept KRQueueableObject = std::default_initializable<T> && std::copyable<T> && std::equality_comparable<T>
    && requires(const T &object) { static_cast<bool>(object); };

// Hands objects from any thread to one consumer in an order of its own. This interface does nothing;
// KRFIFOObjectsQueue and KRSortedObjectsQueue are the queues that are used.
template <KRQueueableObject T>
class KRObjectsQueue
{
public:
    virtual ~KRObjectsQueue() = default;

    // A snapshot of the waiting objects.
    virtual QList<T> objects() const { return {}; }
    virtual qsizetype count() const { return 0; }
    virtual void addObject(T object) { (void)object; }
    virtual void removeObject(const T &object) { (void)object; }
    virtual void removeObjects(const QList<T> &objects) { (void)objects; }
    virtual void removeAllObjects() {}
    // Takes the next object out of the queue; an empty handle when there is none.
    virtual T nextObject() { return T{}; }

    // Defined with the FIFO queue (KRFIFOObjectsQueue.h), which its callers include.
    static std::shared_ptr<KRObjectsQueue<T>> FIFOObjectsQueue();
};
