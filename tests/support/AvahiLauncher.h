#pragma once

#include "PrivateAvahiDaemon.h"

#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>

namespace testsupport {

// A private DNS-SD responder for a test: a system-style message bus of its own and an avahi
// daemon in a network namespace of its own (loopback only, multicast on), so nothing leaves the
// machine. The process's DBUS_SYSTEM_BUS_ADDRESS points at the private bus while the launcher
// lives. One launcher at a time per process. Needs root (for the namespace); otherwise it does not start and says why.
class AvahiLauncher
{
public:
    AvahiLauncher();
    ~AvahiLauncher();
    AvahiLauncher(const AvahiLauncher &) = delete;
    AvahiLauncher &operator=(const AvahiLauncher &) = delete;

    bool isRunning() const { return m_running; }
    // Why the responder could not start.
    QString skipReason() const { return m_skipReason; }
    // The private bus its clients reach the responder on.
    QByteArray busAddress() const { return m_avahi.busAddress(); }

    // Announces a service with avahi-publish until the returned process is stopped; null when
    // the announcement was not established.
    std::unique_ptr<QProcess> publish(
        const QString &name, const QString &type, int port, const QStringList &txtEntries);
    // Stops a publisher and waits for it to end.
    static void withdraw(std::unique_ptr<QProcess> &publisher);

    // Points the process's system bus at where its launchers listen, before anything reads it:
    // the message-bus library keeps the first address it sees, and no test may reach the
    // machine's own bus.
    static void reserveSystemBusAddress();

private:
    static QString processFolder();

    QString m_folder;
    PrivateAvahiDaemon m_avahi;
    QByteArray m_savedBusAddress;
    bool m_hadBusAddress = false;
    bool m_running = false;
    QString m_skipReason;
};

} // namespace testsupport
