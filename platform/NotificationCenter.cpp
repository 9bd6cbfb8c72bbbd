/*
 * Keeps a mutex-guarded list of registrations and delivers each post from a snapshot of it.
 * Posting copies the matching shared pointers under the lock, then takes the lock again briefly
 * before each call to see whether that registration was removed meanwhile. Both removal functions
 * go through removeMatching, which flags and erases entries in one locked step.
 */
#include "NotificationCenter.h"

#include <algorithm>

namespace platform {

struct NotificationCenter::Registration
{
    const void *observer;
    QString name;
    const void *sender;
    Callback callback;
    bool removed = false; // guarded by the center's mutex
};

NotificationCenter &NotificationCenter::defaultCenter()
{
    // Never destroyed: objects that outlive main() (statics) still remove themselves at exit.
    static auto *center = new NotificationCenter;
    return *center;
}

NotificationCenter::NotificationCenter() = default;
NotificationCenter::~NotificationCenter() = default;

void NotificationCenter::addObserver(const void *observer, const QString &name, Callback callback, const void *sender)
{
    if (!observer || !callback)
        return;
    // Shared ownership lets a post under way keep the registration and its callback alive after a
    // removal has erased it from the list.
    auto registration = std::make_shared<Registration>(Registration { observer, name, sender, std::move(callback) });
    QMutexLocker lock(&m_mutex);
    m_registrations.push_back(std::move(registration));
}

void NotificationCenter::removeObserver(const void *observer)
{
    if (!observer)
        return;
    removeMatching([observer](const Registration &registration) { return registration.observer == observer; });
}

void NotificationCenter::removeObserver(const void *observer, const QString &name, const void *sender)
{
    if (!observer)
        return;
    // A given sender matches only registrations made for that sender; one made with a null sender
    // stays.
    removeMatching([&](const Registration &registration) {
        return registration.observer == observer && (name.isEmpty() || registration.name == name)
            && (!sender || registration.sender == sender);
    });
}

void NotificationCenter::removeMatching(const std::function<bool(const Registration &)> &matches)
{
    QMutexLocker lock(&m_mutex);
    // The kept entries stay in delivery order: removing B from A, B, C leaves A, C. Unlike
    // remove_if, the partition keeps the tail's pointers valid, so they can still be flagged
    // below.
    auto gone = std::stable_partition(m_registrations.begin(), m_registrations.end(),
        [&](const std::shared_ptr<Registration> &registration) { return !matches(*registration); });
    for (auto it = gone; it != m_registrations.end(); ++it)
        (*it)->removed = true;
    m_registrations.erase(gone, m_registrations.end());
}

void NotificationCenter::postNotification(const Notification &notification)
{
    std::vector<std::shared_ptr<Registration>> receivers;
    {
        QMutexLocker lock(&m_mutex);
        for (const auto &registration : m_registrations) {
            if ((registration->name.isEmpty() || registration->name == notification.name)
                && (!registration->sender || registration->sender == notification.object))
                receivers.push_back(registration);
        }
    }
    // Callbacks run outside the lock so that they may post, add and remove themselves.
    for (const auto &registration : receivers) {
        {
            // The lock ends with this scope. QMutex is not recursive, so a callback that posted or
            // removed while it was held would block on itself.
            QMutexLocker lock(&m_mutex);
            if (registration->removed)
                continue;
        }
        registration->callback(notification);
    }
}

void NotificationCenter::postNotificationName(const QString &name, const void *object, const QVariantMap &userInfo)
{
    postNotification(Notification { name, object, userInfo });
}

} // namespace platform
