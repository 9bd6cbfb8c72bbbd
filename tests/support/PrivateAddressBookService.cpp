#include "PrivateAddressBookService.h"

#include "TestSupport.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>

#include <csignal>

namespace testsupport {

namespace {

const QString kSystemServices = QStringLiteral("/usr/share/dbus-1/services/");
const QString kNamePrefix = QStringLiteral("org.gnome.evolution.dataserver.");
// The sources and the address books; each is started from its own program.
const QStringList kServiceNames = { QStringLiteral("org.gnome.evolution.dataserver.Sources5"),
    QStringLiteral("org.gnome.evolution.dataserver.AddressBook10") };

} // namespace

PrivateAddressBookService::PrivateAddressBookService()
{
    if (!haveProgram(QStringLiteral("gdbus")) || !QFile::exists(kSystemServices + kServiceNames.last() + ".service")) {
        m_skipReason = QStringLiteral("gdbus or evolution-data-server is not installed");
        return;
    }
    // The service keeps its settings in memory, not in the desktop's.
    qputenv("GSETTINGS_BACKEND", "memory");
    m_serviceFolder = freshFolder(QStringLiteral("bus-services"));
    if (!start()) {
        m_skipReason = QStringLiteral("the service files cannot be written");
        return;
    }
    m_bus = std::make_unique<PrivateMessageBus>(PrivateMessageBus::Type::Session, QString(), m_serviceFolder);
    if (!m_bus->isRunning())
        m_skipReason = m_bus->skipReason();
}

PrivateAddressBookService::~PrivateAddressBookService()
{
    for (const qint64 pid : std::as_const(m_paused))
        ::kill(pid_t(pid), SIGCONT);
}

QByteArray PrivateAddressBookService::call(const QString &method, const QStringList &arguments) const
{
    const auto result = runProcess(QStringLiteral("gdbus"),
        QStringList { QStringLiteral("call"), QStringLiteral("--address"), QString::fromUtf8(address()),
            QStringLiteral("--dest"), QStringLiteral("org.freedesktop.DBus"), QStringLiteral("--object-path"),
            QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("--method"),
            QStringLiteral("org.freedesktop.DBus.") + method }
            + arguments);
    return result.ok ? result.out : QByteArray();
}

bool PrivateAddressBookService::reload() const
{
    return !isRunning() || !call(QStringLiteral("ReloadConfig")).isEmpty();
}

bool PrivateAddressBookService::start()
{
    // The system's service files without their systemd unit: this bus starts the programs itself.
    for (const QString &name : kServiceNames) {
        const QByteArray file = readFile(kSystemServices + name + ".service");
        QList<QByteArray> lines = file.split('\n');
        lines.removeIf([](const QByteArray &line) { return line.startsWith("SystemdService="); });
        if (file.isEmpty() || !writeFile(m_serviceFolder + '/' + name + ".service", lines.join('\n')))
            return false;
    }
    return reload();
}

bool PrivateAddressBookService::stop()
{
    for (const QString &name : kServiceNames)
        QFile::remove(m_serviceFolder + '/' + name + ".service");
    if (!reload())
        return false;
    for (const qint64 pid : processIDs())
        ::kill(pid_t(pid), SIGTERM);
    // Gone once the bus has seen them go.
    return waitUntil([&] {
        const QString owned = QString::fromUtf8(call(QStringLiteral("ListNames")));
        return !owned.isEmpty() && !owned.contains(kNamePrefix);
    });
}

QList<qint64> PrivateAddressBookService::processIDs() const
{
    static const QRegularExpression quoted(QStringLiteral("'([^']+)'"));
    static const QRegularExpression number(QStringLiteral("uint32 (\\d+)"));
    QList<qint64> pids;
    for (auto it = quoted.globalMatch(QString::fromUtf8(call(QStringLiteral("ListNames")))); it.hasNext();) {
        const QString name = it.next().captured(1);
        if (!name.startsWith(kNamePrefix))
            continue;
        const auto match
            = number.match(QString::fromUtf8(call(QStringLiteral("GetConnectionUnixProcessID"), { name })));
        if (match.hasMatch() && !pids.contains(match.captured(1).toLongLong()))
            pids << match.captured(1).toLongLong();
    }
    return pids;
}

bool PrivateAddressBookService::pause()
{
    const QList<qint64> pids = processIDs();
    for (const qint64 pid : pids)
        ::kill(pid_t(pid), SIGSTOP);
    m_paused << pids;
    return !pids.isEmpty();
}

bool PrivateAddressBookService::resume()
{
    for (const qint64 pid : std::as_const(m_paused))
        ::kill(pid_t(pid), SIGCONT);
    const bool any = !m_paused.isEmpty();
    m_paused.clear();
    return any;
}

} // namespace testsupport
