#include "IppPrinterLauncher.h"

#include "TestSupport.h"

#include "platform/StandardPaths.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <unistd.h>

namespace testsupport {

namespace {

quint16 freeLoopbackPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

} // namespace

QByteArray IppPrinterLauncher::tinyPNG()
{
    // An 8 by 8 red picture.
    static const char bytes[]
        = "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x08\x00\x00"
          "\x00\x08\x08\x02\x00\x00\x00\x4b\x6d\x29\xdc\x00\x00\x00\x12\x49\x44\x41\x54\x78\x9c\x63"
          "\xf8\xcf\xc0\x80\x15\x61\x17\x1d\xb4\x12\x00\x28\xff\x3f\xc1\x6e\xec\xdf\x61\x00\x00\x00"
          "\x00\x49\x45\x4e\x44\xae\x42\x60\x82";
    return QByteArray(bytes, sizeof bytes - 1);
}

IppPrinterLauncher::IppPrinterLauncher() = default;

IppPrinterLauncher::~IppPrinterLauncher()
{
    stop();
}

bool IppPrinterLauncher::available()
{
    return haveProgram(QStringLiteral("ippeveprinter")) && haveProgram(QStringLiteral("dbus-daemon"))
        && haveProgram(QStringLiteral("unshare")) && haveProgram(QStringLiteral("ip"))
        && QFile::exists(QStringLiteral("/usr/sbin/avahi-daemon")) && ::geteuid() == 0;
}

QUrl IppPrinterLauncher::printerURI() const
{
    return QUrl(QStringLiteral("ipp://localhost:%1/ipp/print").arg(m_port));
}

bool IppPrinterLauncher::start(const QString &name, QString *why)
{
    m_dir = std::make_unique<QTemporaryDir>(
        platform::StandardPaths::temporaryDirectory() + QStringLiteral("/ippeve-XXXXXX"));
    if (!m_dir->isValid()) {
        if (why)
            *why = QStringLiteral("no state folder");
        return false;
    }
    return startBus(why) && startAvahi(why) && startPrinter(name, why);
}

bool IppPrinterLauncher::startBus(QString *why)
{
    const QString socket = m_dir->filePath(QStringLiteral("bus"));
    const QString config = m_dir->filePath(QStringLiteral("bus.conf"));
    writeFile(config,
        QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                       "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                       "<busconfig><type>system</type><listen>unix:path=%1</listen><auth>EXTERNAL</auth>"
                       "<policy context=\"default\"><allow user=\"*\"/><allow own=\"*\"/>"
                       "<allow send_destination=\"*\"/><allow receive_sender=\"*\"/></policy></busconfig>\n")
            .arg(socket)
            .toUtf8());
    m_bus.start(
        QStringLiteral("dbus-daemon"), { QStringLiteral("--config-file=") + config, QStringLiteral("--nofork") });
    if (!m_bus.waitForStarted(10000) || !waitUntil([&socket] { return QFile::exists(socket); })) {
        if (why)
            *why = QStringLiteral("private D-Bus did not start");
        return false;
    }
    m_busAddress = QStringLiteral("unix:path=") + socket;
    return true;
}

bool IppPrinterLauncher::startAvahi(QString *why)
{
    const QString config = m_dir->filePath(QStringLiteral("avahi.conf"));
    writeFile(config,
        "[server]\nuse-ipv4=yes\nuse-ipv6=no\nallow-interfaces=lo\nenable-dbus=yes\n"
        "[wide-area]\nenable-wide-area=no\n[publish]\ndisable-publishing=yes\n[reflector]\n[rlimits]\n");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), m_busAddress);
    m_avahi.setProcessEnvironment(env);
    m_avahi.setProcessChannelMode(QProcess::MergedChannels);
    // The daemon runs in network and mount namespaces of its own: only its loopback there, so no
    // mDNS packet leaves it, and a private folder for its pid file, so it meets no other daemon.
    // The printer reaches it over the private bus, a socket in the file system.
    const QString script
        = QStringLiteral("set -e; ip link set lo up; ip link set lo multicast on; "
                         "mkdir -p /run/avahi-daemon; mount -t tmpfs tmpfs /run/avahi-daemon; "
                         "exec /usr/sbin/avahi-daemon -f \"$1\" --no-drop-root --no-chroot --no-rlimits");
    m_avahi.start(QStringLiteral("unshare"),
        { QStringLiteral("--net"), QStringLiteral("--mount"), QStringLiteral("sh"), QStringLiteral("-c"), script,
            QStringLiteral("sh"), config });
    QByteArray log;
    const bool ready = m_avahi.waitForStarted(10000) && waitUntil([this, &log] {
        log += m_avahi.readAll();
        return log.contains("Server startup complete") || m_avahi.state() == QProcess::NotRunning;
    });
    if (!ready || m_avahi.state() != QProcess::Running) {
        if (why)
            *why = QStringLiteral("avahi-daemon did not start: ") + QString::fromUtf8(log.right(300));
        return false;
    }
    return true;
}

bool IppPrinterLauncher::startPrinter(const QString &name, QString *why)
{
    m_iconPath = m_dir->filePath(QStringLiteral("icon.png"));
    writeFile(m_iconPath, tinyPNG());
    QDir(m_dir->path()).mkpath(QStringLiteral("spool"));
    QDir(m_dir->path()).mkpath(QStringLiteral("keys"));

    m_port = freeLoopbackPort();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), m_busAddress);
    env.insert(QStringLiteral("HOME"), m_dir->path());
    m_printer.setProcessEnvironment(env);
    m_printer.setProcessChannelMode(QProcess::MergedChannels);
    m_printer.start(QStringLiteral("ippeveprinter"),
        { QStringLiteral("-r"), QStringLiteral("off"), QStringLiteral("-n"), QStringLiteral("localhost"),
            QStringLiteral("-p"), QString::number(m_port), QStringLiteral("-d"),
            m_dir->filePath(QStringLiteral("spool")), QStringLiteral("-K"), m_dir->filePath(QStringLiteral("keys")),
            QStringLiteral("-i"), m_iconPath, QStringLiteral("-M"), QStringLiteral("Orvio"), QStringLiteral("-m"),
            QStringLiteral("Loopback Printer"), name });
    if (!m_printer.waitForStarted(10000)) {
        if (why)
            *why = QStringLiteral("ippeveprinter did not start");
        return false;
    }
    const bool listening = waitUntil([this] {
        if (m_printer.state() != QProcess::Running)
            return true;
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_port);
        return socket.waitForConnected(200);
    });
    if (!listening || m_printer.state() != QProcess::Running) {
        if (why)
            *why = QStringLiteral("ippeveprinter is not listening: ")
                + QString::fromUtf8(m_printer.readAll().right(300));
        return false;
    }
    return true;
}

void IppPrinterLauncher::stop()
{
    stopProcess(m_printer);
    stopProcess(m_avahi);
    stopProcess(m_bus);
}

} // namespace testsupport
