#pragma once

#include <QtCore/QMutex>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <functional>
#include <memory>
#include <vector>

namespace platform {

// A named broadcast: who posted it (an object's identity, may be null) and what it tells.
struct Notification
{
    QString name;
    const void *object = nullptr;
    QVariantMap userInfo;
};

// Named notifications posted to every observer registered for the name (and the sender, when the
// observer asked for one). A post calls the observers synchronously on the posting thread, in the
// order they registered. Observers are known by identity and are not owned: an observer removes
// itself before it is destroyed. Safe to use from any thread; an observer removed while a post
// runs (from inside a callback, say) is not called by it afterwards, and one added is called from
// the next post on.
class NotificationCenter
{
public:
    using Callback = std::function<void(const Notification &)>;

    static NotificationCenter &defaultCenter();

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter &) = delete;
    NotificationCenter &operator=(const NotificationCenter &) = delete;

    // An empty name observes every notification; a null sender observes every sender. A null
    // observer or callback is ignored.
    void addObserver(const void *observer, const QString &name, Callback callback, const void *sender = nullptr);
    // Every registration of the observer.
    void removeObserver(const void *observer);
    // The observer's registrations for that name (every name when empty) and that sender (every
    // sender when null).
    void removeObserver(const void *observer, const QString &name, const void *sender = nullptr);

    void postNotification(const Notification &notification);
    void postNotificationName(const QString &name, const void *object = nullptr, const QVariantMap &userInfo = {});

private:
    struct Registration;
    void removeMatching(const std::function<bool(const Registration &)> &matches);

    mutable QMutex m_mutex;
    std::vector<std::shared_ptr<Registration>> m_registrations;
};

} // namespace platform
