#pragma once

#include "KRObjectsQueue.h"

#include <mutex>

// The waiting objects and their removal; subclasses decide where an object goes and which one is
// next. Every operation holds the queue's lock, so any thread may use it.
template <KRQueueableObject T>
class KRObjectsQueueBase : public KRObjectsQueue<T>
{
public:
    QList<T> objects() const override
    {
        std::lock_guard lock(m_mutex);
        return m_mutableObjects;
    }

    qsizetype count() const override
    {
        std::lock_guard lock(m_mutex);
        return m_mutableObjects.size();
    }

    void removeObject(const T &object) override
    {
        std::lock_guard lock(m_mutex);
        m_mutableObjects.removeAll(object);
    }

    void removeObjects(const QList<T> &objects) override
    {
        std::lock_guard lock(m_mutex);
        for (const T &object : objects)
            m_mutableObjects.removeAll(object);
    }

    void removeAllObjects() override
    {
        std::lock_guard lock(m_mutex);
        m_mutableObjects.clear();
    }

protected:
    mutable std::recursive_mutex m_mutex;
    QList<T> m_mutableObjects;
};
