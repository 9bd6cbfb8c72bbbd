#pragma once

#include "platform/RunLoop.h"

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <memory>

class GBNotificationPort;

class GBNotificationPortDelegate
{
public:
    virtual ~GBNotificationPortDelegate() = default;
    virtual void notificationPortHandleMessage(GBNotificationPort *port, int message, const QVariant &data) = 0;
};

// A small wake-up channel into one run loop: a message posted from any thread is delivered on
// that loop's thread, in posting order, with the object it carries.
class GBNotificationPort
{
public:
    // Null run loop: the calling thread's; empty mode: the default mode.
    GBNotificationPort(platform::RunLoop *runLoop = nullptr, const QString &mode = {});
    ~GBNotificationPort();
    GBNotificationPort(const GBNotificationPort &) = delete;
    GBNotificationPort &operator=(const GBNotificationPort &) = delete;

    void setDelegate(GBNotificationPortDelegate *delegate);
    platform::RunLoop *runLoop() const { return m_runLoop; }
    QString runLoopMode() const { return m_runLoopMode; }

    // Posts the message and returns without waiting for its delivery.
    void notyfy(int message, const QVariant &data = {});

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
    platform::RunLoop *m_runLoop;
    QString m_runLoopMode;
};
