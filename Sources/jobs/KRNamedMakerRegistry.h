#pragma once

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <mutex>

// Classes registered by name with a maker, in registration order; a name registered again
// replaces its maker. Makers run outside the lock, so one may register another.
template <typename T>
class KRNamedMakerRegistry
{
public:
    using Maker = std::function<std::shared_ptr<T>()>;

    void add(const QString &className, Maker maker)
    {
        if (className.isEmpty() || !maker)
            return;
        std::lock_guard lock(m_mutex);
        for (auto &known : m_classes) {
            if (known.first == className) {
                known.second = std::move(maker);
                return;
            }
        }
        m_classes.append({ className, std::move(maker) });
    }

    // One new instance of every class; a maker that answers nothing is passed over.
    QList<std::shared_ptr<T>> makeAll() const
    {
        QList<Maker> makers;
        {
            std::lock_guard lock(m_mutex);
            for (const auto &known : m_classes)
                makers.append(known.second);
        }
        QList<std::shared_ptr<T>> made;
        for (const auto &make : makers) {
            if (auto object = make())
                made.append(std::move(object));
        }
        return made;
    }

    QStringList names() const
    {
        std::lock_guard lock(m_mutex);
        QStringList names;
        for (const auto &known : m_classes)
            names.append(known.first);
        return names;
    }

private:
    mutable std::mutex m_mutex;
    QList<QPair<QString, Maker>> m_classes;
};
