/*
 * Runs one simulated printer for a test: a state folder comes first, then the private Avahi
 * daemon, then the printer process, which takes its environment from that daemon. The printer gets
 * a port probed as free a moment earlier, and it counts as up only when the kernel's socket tables
 * show its own process listening there. When the port turns out to be taken, the whole printer
 * start is repeated on another one.
 */
#include "IppPrinterLauncher.h"

#include "ListeningSockets.h"
#include "TestSupport.h"

#include "platform/StandardPaths.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpServer>

#include <unistd.h>

namespace testsupport {

namespace {

quint16 freeLoopbackPort()
{
    // The probe socket closes on return, so the port is only known to have been free, not
    // reserved. startPrinter retries for this reason.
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
    // The length is given because the picture holds zero bytes, where a plain C string would end;
    // the minus one leaves out the literal's own terminator.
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
    // The printer is not tried unless the daemon came up. A failure here leaves what already runs
    // to stop() or the destructor.
    return m_avahi.start(m_dir->path(), false, why) && startPrinter(name, why);
}

bool IppPrinterLauncher::startPrinter(const QString &name, QString *why)
{
    m_iconPath = m_dir->filePath(QStringLiteral("icon.png"));
    writeFile(m_iconPath, tinyPNG());
    QDir(m_dir->path()).mkpath(QStringLiteral("spool"));
    QDir(m_dir->path()).mkpath(QStringLiteral("keys"));

    // A port chosen free can be taken by another test's server before the printer binds it: the
    // printer then stops (or listens beside that server), and it is tried again on a new port.
    for (int attempt = 0; attempt < 3; ++attempt) {
        bool portTaken = false;
        if (startPrinterOnce(name, why, &portTaken))
            return true;
        // The same QProcess object serves every attempt, and it cannot be started again while it
        // still runs.
        stopProcess(m_printer);
        m_port = 0;
        // Only a taken port is worth another try; other failures would repeat. *why then holds the
        // reason of the last attempt.
        if (!portTaken)
            return false;
    }
    return false;
}

bool IppPrinterLauncher::startPrinterOnce(const QString &name, QString *why, bool *portTaken)
{
    m_port = freeLoopbackPort();
    QProcessEnvironment env = m_avahi.environment();
    env.insert(QStringLiteral("HOME"), m_dir->path());
    m_printer.setProcessEnvironment(env);
    // Error output joins standard output, so the readAll() below also sees what the printer
    // complains about.
    m_printer.setProcessChannelMode(QProcess::MergedChannels);
    endWithTestProcess(m_printer);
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
    // Up only once the printer's own process holds the listening socket on the port: an answer
    // there may come from another test's server.
    LoopbackPortOwner owner = LoopbackPortOwner::Nobody;
    waitUntil([&] {
        // An ended printer stops the wait at once instead of using up the time limit.
        if (m_printer.state() != QProcess::Running)
            return true;
        owner = loopbackPortOwner(m_printer.processId(), m_port);
        return owner != LoopbackPortOwner::Nobody;
    });
    // The state is looked at again because the wait also ends on an exit or a timeout, and the
    // printer may have ended since the last look at the port.
    if (m_printer.state() == QProcess::Running && owner == LoopbackPortOwner::Process)
        return true;
    const QByteArray output = m_printer.readAll();
    // It stops with "Unable to create IPv4 (or IPv6) listener" when the port is taken.
    *portTaken = owner == LoopbackPortOwner::Other || output.contains("listener");
    if (why)
        *why = QStringLiteral("ippeveprinter is not listening on port %1: ").arg(m_port)
            + (owner == LoopbackPortOwner::Other ? QStringLiteral("another process listens there ") : QString())
            + QString::fromUtf8(output.right(300));
    return false;
}

void IppPrinterLauncher::stop()
{
    // The printer goes before the daemon it depends on. The state folder stays until the next
    // start() or destruction.
    stopProcess(m_printer);
    m_avahi.stop();
}

} // namespace testsupport
