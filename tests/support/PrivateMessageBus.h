#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QProcess>
#include <QtCore/QString>

namespace testsupport {

// A message bus of the test's own (dbus-daemon on a socket in a private folder), on which any
// client may own any name and send anything: it stands for the session or the system bus of a
// desktop. Runs as whoever runs the test; stopped when the object goes. With a service folder,
// the bus starts the services of the folder's ".service" files when their names are called.
class PrivateMessageBus
{
public:
    enum class Type { Session, System };

    // A session bus in a fresh private folder.
    PrivateMessageBus();
    // A bus of the type listening at <folder>/bus; a fresh private folder when none is given.
    explicit PrivateMessageBus(Type type, const QString &folder = QString(), const QString &serviceFolder = QString());
    ~PrivateMessageBus();
    PrivateMessageBus(const PrivateMessageBus &) = delete;
    PrivateMessageBus &operator=(const PrivateMessageBus &) = delete;

    bool isRunning() const { return !m_address.isEmpty(); }
    QString skipReason() const { return m_skipReason; }
    // "unix:path=<folder>/bus".
    QByteArray address() const { return m_address; }
    // The address of the bus started in that folder. Without the bus's guid: the message-bus
    // library keeps the first address it read, and a later bus at the same path has another guid.
    static QByteArray addressInFolder(const QString &folder);

private:
    QProcess m_bus;
    QByteArray m_address;
    QString m_skipReason;
};

} // namespace testsupport
