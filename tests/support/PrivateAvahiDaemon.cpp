/*
 * Runs an avahi daemon against a message bus of its own, both living in one folder given by the
 * caller. start() brings the bus up first and keeps its address, then startDaemon() writes the
 * configuration and launches the daemon with that address in its environment. stop(), which the
 * destructor also calls, ends the two in the reverse order. When a step fails, what already runs
 * stays until stop() or destruction.
 */
#include "PrivateAvahiDaemon.h"

#include "TestSupport.h"

#include <QtCore/QFile>
#include <QtCore/QStandardPaths>

namespace testsupport {
namespace {

// A null pointer is accepted for callers that do not want the reason.
void fail(QString *why, const QString &reason)
{
    if (why)
        *why = reason;
}

} // namespace

PrivateAvahiDaemon::~PrivateAvahiDaemon()
{
    stop();
}

bool PrivateAvahiDaemon::start(const QString &folder, bool publishing, QString *why)
{
    m_bus = std::make_unique<PrivateMessageBus>(PrivateMessageBus::Type::System, folder);
    if (!m_bus->isRunning()) {
        fail(why, QStringLiteral("the private message bus did not start: %1").arg(m_bus->skipReason()));
        return false;
    }
    // Must be set before startDaemon(), which reads it through environment(). It is a copy, so
    // busAddress() and environment() still answer with it after stop() has dropped the bus.
    m_busAddress = m_bus->address();
    return startDaemon(folder, publishing, why);
}

void PrivateAvahiDaemon::stop()
{
    // The daemon is a client of the bus, so it is ended while the bus is still there.
    stopProcess(m_daemon);
    m_bus.reset();
}

QProcessEnvironment PrivateAvahiDaemon::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), QString::fromUtf8(m_busAddress));
    return environment;
}

QByteArray PrivateAvahiDaemon::busAddressInFolder(const QString &folder)
{
    return PrivateMessageBus::addressInFolder(folder);
}

bool PrivateAvahiDaemon::startDaemon(const QString &folder, bool publishing, QString *why)
{
    const QString configPath = folder + QStringLiteral("/avahi.conf");
    // The "[publish]" header comes last so that whichever lines are appended below fall into that
    // section.
    const QByteArray config = QByteArrayLiteral("[server]\nuse-ipv4=yes\nuse-ipv6=no\nallow-interfaces=lo\n"
                                                "ratelimit-interval-usec=0\n[wide-area]\nenable-wide-area=no\n"
                                                "[publish]\n")
        + (publishing ? QByteArrayLiteral("publish-hinfo=no\npublish-workstation=no\n")
                      : QByteArrayLiteral("disable-publishing=yes\n"));
    if (!writeFile(configPath, config)) {
        fail(why, QStringLiteral("cannot write the avahi configuration"));
        return false;
    }
    // Outside root's search path the daemon is found where the packages put it.
    QString program = QStandardPaths::findExecutable(QStringLiteral("avahi-daemon"));
    // When this second search finds nothing either, the empty name makes the shell's exec fail
    // further down.
    if (program.isEmpty())
        program = QStandardPaths::findExecutable(QStringLiteral("avahi-daemon"), { QStringLiteral("/usr/sbin") });
    // A network namespace with only loopback (multicast switched on) keeps every mDNS packet on
    // this machine; a mount namespace gives the daemon a private folder for its pid file. Its
    // clients reach it over the private bus, a socket in the file system.
    const QString script
        = QStringLiteral("set -e; ip link set lo up; ip link set lo multicast on; "
                         "mkdir -p /run/avahi-daemon; mount -t tmpfs tmpfs /run/avahi-daemon; "
                         "exec \"$2\" -f \"$1\" --no-drop-root --no-chroot --no-rlimits --no-proc-title");
    m_daemon.setProcessEnvironment(environment());
    // With one merged stream, the startup line and any complaint of unshare, the shell or the
    // daemon reach the same buffer, whose tail goes into the failure reason.
    m_daemon.setProcessChannelMode(QProcess::MergedChannels);
    endWithTestProcess(m_daemon);
    // After the script, "sh" fills $0, the configuration $1 and the program $2, so paths with
    // spaces need no quoting. Both unshare (without its fork option) and the shell's exec replace
    // themselves, so m_daemon is in the end the daemon's own process and stopProcess() reaches it.
    m_daemon.start(QStringLiteral("unshare"),
        { QStringLiteral("--net"), QStringLiteral("--mount"), QStringLiteral("sh"), QStringLiteral("-c"), script,
            QStringLiteral("sh"), configPath, program });
    QByteArray output;
    if (!m_daemon.waitForStarted(5000) || !waitForOutput(m_daemon, "Server startup complete", &output)) {
        fail(why,
            QStringLiteral("the avahi daemon did not start in a network namespace: %1")
                .arg(QString::fromUtf8(output.right(300)).trimmed()));
        return false;
    }
    return true;
}

} // namespace testsupport
