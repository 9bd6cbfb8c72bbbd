#pragma once

#include "PrivateMessageBus.h"

#include <QtCore/QByteArray>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QString>

#include <memory>

namespace testsupport {

// A system-style message bus of its own and an avahi daemon in network and mount namespaces of
// their own: only loopback there (multicast on), so no mDNS packet leaves the machine, and a private
// folder for the pid file, so no other daemon is disturbed. Needs root for the namespaces.
class PrivateAvahiDaemon
{
public:
    PrivateAvahiDaemon() = default;
    ~PrivateAvahiDaemon();
    PrivateAvahiDaemon(const PrivateAvahiDaemon &) = delete;
    PrivateAvahiDaemon &operator=(const PrivateAvahiDaemon &) = delete;

    // Starts the bus and the daemon with their socket and configurations in the (private) folder;
    // without publishing the daemon announces nothing. False with the reason when a piece did not start.
    bool start(const QString &folder, bool publishing, QString *why);
    void stop();

    // "unix:path=<folder>/bus".
    QByteArray busAddress() const { return m_busAddress; }
    // The address of the bus a daemon started in that folder listens on.
    static QByteArray busAddressInFolder(const QString &folder);
    // The system environment with the private bus as the system bus, for the daemon's clients.
    QProcessEnvironment environment() const;

private:
    bool startDaemon(const QString &folder, bool publishing, QString *why);

    std::unique_ptr<PrivateMessageBus> m_bus;
    QProcess m_daemon;
    QByteArray m_busAddress;
};

} // namespace testsupport
