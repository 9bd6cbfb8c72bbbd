#include "GBNotificationPort.h"

#include <mutex>

// What an undelivered message needs after the port is gone: whether there is still someone to
// tell.
struct GBNotificationPort::Shared
{
    std::mutex mutex;
    GBNotificationPort *port = nullptr;
    GBNotificationPortDelegate *delegate = nullptr;
};

GBNotificationPort::GBNotificationPort(platform::RunLoop *runLoop, const QString &mode)
    : m_shared(std::make_shared<Shared>())
    , m_runLoop(runLoop ? runLoop : platform::RunLoop::current())
    , m_runLoopMode(mode.isEmpty() ? QStringLiteral("kCFRunLoopDefaultMode") : mode)
{
    m_shared->port = this;
}

GBNotificationPort::~GBNotificationPort()
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->port = nullptr;
    m_shared->delegate = nullptr;
}

void GBNotificationPort::setDelegate(GBNotificationPortDelegate *delegate)
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->delegate = delegate;
}

void GBNotificationPort::notyfy(int message, const QVariant &data)
{
    m_runLoop->perform([shared = m_shared, message, data] {
        GBNotificationPort *port = nullptr;
        GBNotificationPortDelegate *delegate = nullptr;
        {
            std::lock_guard lock(shared->mutex);
            port = shared->port;
            delegate = shared->delegate;
        }
        // Delivered on the port's own thread, where it is also destroyed: it cannot go meanwhile.
        if (port && delegate)
            delegate->notificationPortHandleMessage(port, message, data);
    });
}
