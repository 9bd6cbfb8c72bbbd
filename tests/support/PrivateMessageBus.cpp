/*
 * Runs a dbus-daemon from a configuration generated into a folder, with its socket beside it. All
 * the work is done in the constructor: write the configuration, start the program, wait for its
 * address line. A step that fails sets the skip reason and returns with m_address still empty,
 * which is how isRunning() tells a usable bus from a failed one. The destructor ends the process.
 */
#include "PrivateMessageBus.h"

#include "TestSupport.h"

#include <QtCore/QFile>

namespace testsupport {

PrivateMessageBus::PrivateMessageBus()
    : PrivateMessageBus(Type::Session)
{ }

PrivateMessageBus::PrivateMessageBus(Type type, const QString &folder, const QString &serviceFolder)
{
    if (!haveProgram(QStringLiteral("dbus-daemon"))) {
        m_skipReason = QStringLiteral("dbus-daemon is not installed");
        return;
    }
    const QString home = folder.isEmpty() ? freshFolder(QStringLiteral("bus")) : folder;
    const QString socket = home + QStringLiteral("/bus");
    // A system bus lets root in by name, as the machine's does.
    const QByteArray config
        = QByteArrayLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN\" "
                            "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n<busconfig><type>")
        + (type == Type::System ? QByteArrayLiteral("system") : QByteArrayLiteral("session"))
        + QByteArrayLiteral("</type><listen>unix:path=") + QFile::encodeName(socket) + QByteArrayLiteral("</listen>")
        + (serviceFolder.isEmpty() ? QByteArray()
                                   : QByteArrayLiteral("<servicedir>") + QFile::encodeName(serviceFolder)
                    + QByteArrayLiteral("</servicedir>"))
        + QByteArrayLiteral("<auth>EXTERNAL</auth><policy context=\"default\">")
        + (type == Type::System ? QByteArrayLiteral("<allow user=\"root\"/>") : QByteArray())
        + QByteArrayLiteral("<allow own=\"*\"/><allow send_destination=\"*\"/><allow receive_sender=\"*\"/>"
                            "</policy></busconfig>\n");
    const QString configPath = home + QStringLiteral("/bus.conf");
    if (!writeFile(configPath, config)) {
        m_skipReason = QStringLiteral("cannot write the bus configuration");
        return;
    }
    endWithTestProcess(m_bus);
    // Without forking, the daemon stays the direct child, so state() and stopProcess() refer to
    // it. The printed address serves as the sign that it is listening.
    m_bus.start(QStringLiteral("dbus-daemon"),
        { QStringLiteral("--config-file=") + configPath, QStringLiteral("--nofork"),
            QStringLiteral("--print-address") });
    QByteArray output;
    if (!m_bus.waitForStarted(5000)
        || !waitUntil(
            [&] {
                // Output may come in pieces, so it is gathered until a newline shows the line is
                // whole. A daemon that exits early, say on a bad configuration, ends the wait at
                // once instead of using up the 15 seconds.
                output += m_bus.readAllStandardOutput();
                return output.contains('\n') || m_bus.state() == QProcess::NotRunning;
            },
            15000)
        || !output.startsWith("unix:")) {
        m_skipReason
            = QStringLiteral("the message bus did not start: %1").arg(QString::fromUtf8(m_bus.readAllStandardError()));
        return;
    }
    // Built from the folder and not taken from the printed line, which also carries the guid. For
    // the folder /tmp/a it is "unix:path=/tmp/a/bus". Being set last, it marks success.
    m_address = addressInFolder(home);
}

PrivateMessageBus::~PrivateMessageBus()
{
    // After an early return in the constructor no process was ever started, and there is nothing
    // to stop.
    if (m_bus.state() != QProcess::NotRunning)
        stopProcess(m_bus);
}

QByteArray PrivateMessageBus::addressInFolder(const QString &folder)
{
    return QByteArrayLiteral("unix:path=") + QFile::encodeName(folder + QStringLiteral("/bus"));
}

} // namespace testsupport
