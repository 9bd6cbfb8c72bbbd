#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QProcess>
#include <QtCore/QString>

namespace testsupport {

// A message bus of the test's own (dbus-daemon on a socket in a fresh private folder), on which
// any client may own any name and send anything: it stands for the session or the system bus of
// a desktop. Runs as the user; stopped when the object goes. With a service folder, the bus
// starts the services of the folder's ".service" files when their names are called.
class PrivateMessageBus
{
public:
    explicit PrivateMessageBus(const QString &serviceFolder = QString());
    ~PrivateMessageBus();
    PrivateMessageBus(const PrivateMessageBus &) = delete;
    PrivateMessageBus &operator=(const PrivateMessageBus &) = delete;

    bool isRunning() const { return !m_address.isEmpty(); }
    QString skipReason() const { return m_skipReason; }
    // "unix:path=…".
    QByteArray address() const { return m_address; }

private:
    QProcess m_bus;
    QByteArray m_address;
    QString m_skipReason;
};

} // namespace testsupport
