#include "AvahiLauncher.h"

#include "TestSupport.h"

#include "platform/StandardPaths.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <unistd.h>

namespace testsupport {
namespace {

// Waits until the process has printed the marker on its merged output, or has ended.
bool waitForOutput(QProcess &process, const QByteArray &marker, QByteArray *seen = nullptr)
{
    QByteArray output;
    const bool found = waitUntil(
        [&] {
            output += process.readAll();
            return output.contains(marker) || process.state() == QProcess::NotRunning;
        },
        15000);
    output += process.readAll();
    if (seen)
        *seen = output;
    return found && output.contains(marker);
}

} // namespace

AvahiLauncher::AvahiLauncher()
{
    for (const char *program : { "dbus-daemon", "avahi-daemon", "avahi-publish", "unshare", "ip" }) {
        if (!haveProgram(QString::fromLatin1(program))) {
            m_skipReason = QStringLiteral("%1 is not installed").arg(QString::fromLatin1(program));
            return;
        }
    }
    if (geteuid() != 0) {
        m_skipReason = QStringLiteral("the avahi daemon runs in a network namespace of its own, which needs root");
        return;
    }
    QDir base(platform::StandardPaths::temporaryDirectory());
    // One path per process: the message-bus library reads the system bus address only once, so a
    // later launcher in the same process must listen where the first one did.
    m_folder = base.filePath(QStringLiteral("avahi-%1").arg(getpid()));
    if (!QDir().mkpath(m_folder)
        || !QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        m_skipReason = QStringLiteral("cannot make the private folder %1").arg(m_folder);
        return;
    }
    m_running = startBus() && startDaemon();
    if (!m_running)
        return;
    m_hadBusAddress = qEnvironmentVariableIsSet("DBUS_SYSTEM_BUS_ADDRESS");
    m_savedBusAddress = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_busAddress);
}

AvahiLauncher::~AvahiLauncher()
{
    if (m_running) {
        if (m_hadBusAddress)
            qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_savedBusAddress);
        else
            qunsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    }
    stopProcess(m_daemon);
    stopProcess(m_bus);
    if (!m_folder.isEmpty())
        QDir(m_folder).removeRecursively();
}

bool AvahiLauncher::startBus()
{
    const QString socket = m_folder + QStringLiteral("/bus");
    const QByteArray config
        = QByteArrayLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN\" "
                            "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                            "<busconfig><type>system</type><listen>unix:path=")
        + socket.toUtf8()
        + QByteArrayLiteral("</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow user=\"root\"/>"
                            "<allow own=\"*\"/><allow send_destination=\"*\"/><allow receive_sender=\"*\"/>"
                            "</policy></busconfig>\n");
    const QString configPath = m_folder + QStringLiteral("/bus.conf");
    if (!writeFile(configPath, config)) {
        m_skipReason = QStringLiteral("cannot write the bus configuration");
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
        m_skipReason = QStringLiteral("the private message bus did not start: %1")
                           .arg(QString::fromUtf8(m_bus.readAllStandardError()));
        return false;
    }
    // Without the bus's guid: the message-bus library keeps the first address it read, and a
    // later private bus at the same path has another guid.
    m_busAddress = QByteArrayLiteral("unix:path=") + socket.toUtf8();
    return true;
}

bool AvahiLauncher::startDaemon()
{
    const QString configPath = m_folder + QStringLiteral("/avahi.conf");
    const QByteArray config = QByteArrayLiteral("[server]\nuse-ipv4=yes\nuse-ipv6=no\nallow-interfaces=lo\n"
                                                "ratelimit-interval-usec=0\n[wide-area]\nenable-wide-area=no\n"
                                                "[publish]\npublish-hinfo=no\npublish-workstation=no\n");
    if (!writeFile(configPath, config)) {
        m_skipReason = QStringLiteral("cannot write the avahi configuration");
        return false;
    }
    // A network namespace with only loopback (multicast switched on) keeps every mDNS packet on
    // this machine; a mount namespace gives the daemon a private folder for its pid file.
    const QString script
        = QStringLiteral("set -e; ip link set lo up; ip link set lo multicast on; "
                         "mkdir -p /run/avahi-daemon; mount -t tmpfs tmpfs /run/avahi-daemon; "
                         "exec avahi-daemon -f \"$1\" --no-drop-root --no-chroot --no-rlimits --no-proc-title");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), QString::fromUtf8(m_busAddress));
    m_daemon.setProcessEnvironment(environment);
    m_daemon.setProcessChannelMode(QProcess::MergedChannels);
    m_daemon.start(QStringLiteral("unshare"),
        { QStringLiteral("--net"), QStringLiteral("--mount"), QStringLiteral("sh"), QStringLiteral("-c"), script,
            QStringLiteral("sh"), configPath });
    QByteArray output;
    if (!m_daemon.waitForStarted(5000) || !waitForOutput(m_daemon, "Server startup complete", &output)) {
        m_skipReason = QStringLiteral("the avahi daemon did not start in a network namespace: %1")
                           .arg(QString::fromUtf8(output).trimmed());
        return false;
    }
    return true;
}

std::unique_ptr<QProcess> AvahiLauncher::publish(
    const QString &name, const QString &type, int port, const QStringList &txtEntries)
{
    if (!m_running)
        return nullptr;
    auto publisher = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), QString::fromUtf8(m_busAddress));
    publisher->setProcessEnvironment(environment);
    publisher->setProcessChannelMode(QProcess::MergedChannels);
    QStringList arguments = { QStringLiteral("-s"), name, type, QString::number(port) };
    arguments += txtEntries;
    publisher->start(QStringLiteral("avahi-publish"), arguments);
    if (!publisher->waitForStarted(5000) || !waitForOutput(*publisher, "Established under name")) {
        withdraw(publisher);
        return nullptr;
    }
    return publisher;
}

void AvahiLauncher::withdraw(std::unique_ptr<QProcess> &publisher)
{
    if (!publisher)
        return;
    stopProcess(*publisher);
    publisher.reset();
}

} // namespace testsupport
