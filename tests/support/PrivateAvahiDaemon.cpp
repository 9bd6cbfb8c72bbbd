#include "PrivateAvahiDaemon.h"

#include "TestSupport.h"

#include <QtCore/QFile>
#include <QtCore/QStandardPaths>

namespace testsupport {
namespace {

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
    return startBus(folder, why) && startDaemon(folder, publishing, why);
}

void PrivateAvahiDaemon::stop()
{
    stopProcess(m_daemon);
    stopProcess(m_bus);
}

QProcessEnvironment PrivateAvahiDaemon::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), QString::fromUtf8(m_busAddress));
    return environment;
}

// Without the bus's guid: the message-bus library keeps the first address it read, and a later
// private bus at the same path has another guid.
QByteArray PrivateAvahiDaemon::busAddressInFolder(const QString &folder)
{
    return QByteArrayLiteral("unix:path=") + QFile::encodeName(folder + QStringLiteral("/bus"));
}

bool PrivateAvahiDaemon::startBus(const QString &folder, QString *why)
{
    const QString socket = folder + QStringLiteral("/bus");
    const QByteArray config
        = QByteArrayLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN\" "
                            "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                            "<busconfig><type>system</type><listen>unix:path=")
        + socket.toUtf8()
        + QByteArrayLiteral("</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow user=\"root\"/>"
                            "<allow own=\"*\"/><allow send_destination=\"*\"/><allow receive_sender=\"*\"/>"
                            "</policy></busconfig>\n");
    const QString configPath = folder + QStringLiteral("/bus.conf");
    if (!writeFile(configPath, config)) {
        fail(why, QStringLiteral("cannot write the bus configuration"));
        return false;
    }
    m_bus.setProcessChannelMode(QProcess::SeparateChannels);
    m_bus.start(QStringLiteral("dbus-daemon"),
        { QStringLiteral("--config-file=") + configPath, QStringLiteral("--nofork"),
            QStringLiteral("--print-address") });
    QByteArray output;
    if (!m_bus.waitForStarted(5000)
        || !waitUntil(
            [&] {
                output += m_bus.readAllStandardOutput();
                return output.contains('\n') || m_bus.state() == QProcess::NotRunning;
            },
            15000)
        || !output.startsWith("unix:")) {
        fail(why,
            QStringLiteral("the private message bus did not start: %1")
                .arg(QString::fromUtf8(m_bus.readAllStandardError())));
        return false;
    }
    m_busAddress = busAddressInFolder(folder);
    return true;
}

bool PrivateAvahiDaemon::startDaemon(const QString &folder, bool publishing, QString *why)
{
    const QString configPath = folder + QStringLiteral("/avahi.conf");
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
    m_daemon.setProcessChannelMode(QProcess::MergedChannels);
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
