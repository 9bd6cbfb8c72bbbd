#pragma once

#include "KRObjectsQueueBase.h"

#include <QtCore/QtGlobal>

#include <algorithm>
#include <memory>

// What an object must be to enter a sorted queue.
class KRSortedObjectsQueueObject
{
public:
    virtual ~KRSortedObjectsQueueObject() = default;
    virtual qint64 priority() const = 0;
    virtual void setPriority(qint64 priority) = 0;
};

// Highest priority first; among equal priorities the oldest first. The waiting objects are kept in
// ascending order of priority, so the next one is at the end. Objects that have no priority are
// refused.
template <KRQueueableObject T>
class KRSortedObjectsQueue : public KRObjectsQueueBase<T>
{
public:
    void addObject(T object) override
    {
        if (!sortedObject(object))
            return;
        std::lock_guard lock(this->m_mutex);
        // Newest at the front, then a stable sort: the oldest of equal priority ends up last.
        // Sorting again (not inserting in place) also picks up priorities changed while waiting.
        this->m_mutableObjects.prepend(std::move(object));
        std::stable_sort(this->m_mutableObjects.begin(), this->m_mutableObjects.end(),
            [](const T &a, const T &b) { return sortedObject(a)->priority() < sortedObject(b)->priority(); });
    }

    T nextObject() override
    {
        std::lock_guard lock(this->m_mutex);
        if (this->m_mutableObjects.isEmpty())
            return T{};
        return this->m_mutableObjects.takeLast();
    }

private:
    static const KRSortedObjectsQueueObject *sortedObject(const T &object)
    {
        if (!object)
            return nullptr;
        using Pointee = std::remove_reference_t<decltype(*object)>;
        if constexpr (std::is_base_of_v<KRSortedObjectsQueueObject, Pointee>)
            return &*object;
        else if constexpr (std::is_polymorphic_v<Pointee>)
            return dynamic_cast<const KRSortedObjectsQueueObject *>(&*object);
        else
            return nullptr;
    }
};
