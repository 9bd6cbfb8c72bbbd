#pragma once

#include "KRObjectsQueueBase.h"

// First in, first out. The newest object waits at the front, the oldest at the end.
template <KRQueueableObject T>
class KRFIFOObjectsQueue : public KRObjectsQueueBase<T>
{
public:
    void addObject(T object) override
    {
        if (!object)
            return;
        std::lock_guard lock(this->m_mutex);
        this->m_mutableObjects.prepend(std::move(object));
    }

    T nextObject() override
    {
        std::lock_guard lock(this->m_mutex);
        if (this->m_mutableObjects.isEmpty())
            return T{};
        return this->m_mutableObjects.takeLast();
    }
};

template <KRQueueableObject T>
std::shared_ptr<KRObjectsQueue<T>> KRObjectsQueue<T>::FIFOObjectsQueue()
{
    return std::make_shared<KRFIFOObjectsQueue<T>>();
}
