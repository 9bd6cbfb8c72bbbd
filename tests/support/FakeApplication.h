#pragma once

#include "platform/Application.h"

#include <QtCore/QList>
#include <QtCore/QStringList>

#include <functional>
#include <map>
#include <mutex>

namespace testsupport {

// An application that records what it is asked to do and lets the test set its state and run
// out its background time. Installed as the shared application for its lifetime.
class FakeApplication : public platform::Application
{
public:
    FakeApplication() { install(this); }
    ~FakeApplication() override { install(nullptr); }

    using platform::Application::setApplicationState;

    void setApplicationIconBadgeNumber(qint64 number) override
    {
        std::lock_guard lock(m_mutex);
        m_badges << number;
    }
    qint64 applicationIconBadgeNumber() const override
    {
        std::lock_guard lock(m_mutex);
        return m_badges.isEmpty() ? 0 : m_badges.last();
    }
    // Every badge value set, in order.
    QList<qint64> badges() const
    {
        std::lock_guard lock(m_mutex);
        return m_badges;
    }

    BackgroundTaskIdentifier beginBackgroundTask(std::function<void()> expirationHandler) override
    {
        std::lock_guard lock(m_mutex);
        const BackgroundTaskIdentifier identifier = ++m_next;
        m_open[identifier] = std::move(expirationHandler);
        ++m_begun;
        return identifier;
    }
    void endBackgroundTask(BackgroundTaskIdentifier identifier) override
    {
        std::lock_guard lock(m_mutex);
        if (m_open.erase(identifier))
            m_ended << identifier;
    }
    int openBackgroundTasks() const
    {
        std::lock_guard lock(m_mutex);
        return static_cast<int>(m_open.size());
    }
    int begunBackgroundTasks() const
    {
        std::lock_guard lock(m_mutex);
        return m_begun;
    }
    // Runs the expiration handlers of the open background tasks, as the system does when time is up.
    void expireBackgroundTime()
    {
        std::map<BackgroundTaskIdentifier, std::function<void()>> open;
        {
            std::lock_guard lock(m_mutex);
            open = m_open;
        }
        for (auto &[identifier, handler] : open)
            if (handler)
                handler();
    }

    bool supportsLocalNotifications() const override { return m_notificationsOffered; }
    void setLocalNotificationsOffered(bool offered) { m_notificationsOffered = offered; }
    void presentLocalNotificationNow(const QString &alertBody, const QString &alertAction) override
    {
        std::lock_guard lock(m_mutex);
        m_notifications << alertBody + QLatin1Char('|') + alertAction;
    }
    // "body|action" of every notification shown.
    QStringList notifications() const
    {
        std::lock_guard lock(m_mutex);
        return m_notifications;
    }

    std::optional<bool> isMultitaskingSupported() const override { return m_multitasking; }
    void setMultitaskingSupported(std::optional<bool> supported) { m_multitasking = supported; }

private:
    mutable std::mutex m_mutex;
    QList<qint64> m_badges;
    BackgroundTaskIdentifier m_next = 0;
    int m_begun = 0;
    std::map<BackgroundTaskIdentifier, std::function<void()>> m_open;
    QList<BackgroundTaskIdentifier> m_ended;
    QStringList m_notifications;
    std::atomic<bool> m_notificationsOffered{true};
    std::optional<bool> m_multitasking = true;
};

} // namespace testsupport
