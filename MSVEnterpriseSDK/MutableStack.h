#pragma once

#include <QtCore/QList>
#include <QtCore/QMutex>

#include <memory>

// A last-in first-out list of objects; every operation holds the stack's lock.
template <class T> class MutableStack
{
public:
    void push(std::shared_ptr<T> object)
    {
        QMutexLocker lock(&m_mutex);
        m_objects.append(std::move(object));
    }
    // Removes and gives the last object; null when empty.
    std::shared_ptr<T> pop()
    {
        QMutexLocker lock(&m_mutex);
        return m_objects.isEmpty() ? nullptr : m_objects.takeLast();
    }
    // The last object without removing it; null when empty.
    std::shared_ptr<T> peek() const
    {
        QMutexLocker lock(&m_mutex);
        return m_objects.isEmpty() ? nullptr : m_objects.last();
    }
    qsizetype count() const
    {
        QMutexLocker lock(&m_mutex);
        return m_objects.size();
    }

private:
    mutable QMutex m_mutex;
    QList<std::shared_ptr<T>> m_objects;
};
