/*
 * Brings up a message bus and an avahi daemon for one process and gives its environment back
 * afterwards. The constructor checks tools and rights, makes the folder, starts the daemon and
 * only then repoints DBUS_SYSTEM_BUS_ADDRESS; the destructor undoes this. Each published service
 * is an avahi-publish child that the caller owns and the launcher does not track.
 */
#include "AvahiLauncher.h"

#include "TestSupport.h"

#include "platform/StandardPaths.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <unistd.h>

namespace testsupport {

// A failed step returns early with m_running still false, so the object exists either way and
// callers check isRunning() first.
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
    m_folder = processFolder();
    if (!QDir().mkpath(m_folder)
        || !QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        m_skipReason = QStringLiteral("cannot make the private folder %1").arg(m_folder);
        return;
    }
    m_running = m_avahi.start(m_folder, true, &m_skipReason);
    if (!m_running)
        return;
    // qgetenv gives an empty value for an unset variable as well as for an empty one; the flag
    // lets the destructor tell whether to restore or unset.
    m_hadBusAddress = qEnvironmentVariableIsSet("DBUS_SYSTEM_BUS_ADDRESS");
    m_savedBusAddress = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_avahi.busAddress());
}

// One path per process: the message-bus library reads the system bus address only once, so a
// later launcher in the same process must listen where the first one did.
QString AvahiLauncher::processFolder()
{
    return QDir(platform::StandardPaths::temporaryDirectory()).filePath(QStringLiteral("avahi-%1").arg(getpid()));
}

void AvahiLauncher::reserveSystemBusAddress()
{
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", PrivateAvahiDaemon::busAddressInFolder(processFolder()));
}

AvahiLauncher::~AvahiLauncher()
{
    if (m_running) {
        if (m_hadBusAddress)
            qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_savedBusAddress);
        else
            qunsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    }
    m_avahi.stop();
    // m_folder stays empty when the program or root check failed, so there is nothing to remove
    // then.
    if (!m_folder.isEmpty())
        QDir(m_folder).removeRecursively();
}

std::unique_ptr<QProcess> AvahiLauncher::publish(
    const QString &name, const QString &type, int port, const QStringList &txtEntries)
{
    if (!m_running)
        return nullptr;
    auto publisher = std::make_unique<QProcess>();
    publisher->setProcessEnvironment(m_avahi.environment());
    publisher->setProcessChannelMode(QProcess::MergedChannels);
    endWithTestProcess(*publisher);
    QStringList arguments = { QStringLiteral("-s"), name, type, QString::number(port) };
    arguments += txtEntries;
    publisher->start(QStringLiteral("avahi-publish"), arguments);
    // A started process is not yet an announced service, so success also waits for avahi-publish
    // to print this text; the merged channels let it arrive on either stream.
    if (!publisher->waitForStarted(5000) || !waitForOutput(*publisher, "Established under name")) {
        withdraw(publisher);
        return nullptr;
    }
    return publisher;
}

void AvahiLauncher::withdraw(std::unique_ptr<QProcess> &publisher)
{
    // Null is accepted, so the result of a failed publish can be passed here too.
    if (!publisher)
        return;
    stopProcess(*publisher);
    publisher.reset();
}

} // namespace testsupport
