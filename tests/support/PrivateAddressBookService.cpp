#include "PrivateAddressBookService.h"

#include "TestSupport.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>

#include <algorithm>
#include <csignal>

namespace testsupport {

namespace {

const QString kSystemServices = QStringLiteral("/usr/share/dbus-1/services/");
const QString kNamePrefix = QStringLiteral("org.gnome.evolution.dataserver.");
// The sources and the address books; each is started from its own program.
const QStringList kServiceNames = { QStringLiteral("org.gnome.evolution.dataserver.Sources5"),
    QStringLiteral("org.gnome.evolution.dataserver.AddressBook10") };
// Started in a program's place while the service is paused: it writes its process ID to the list
// and stops itself before the program runs.
const QString kStoppedStart = QStringLiteral("stopped-start.sh");
const QString kStoppedStarts = QStringLiteral("stopped-starts");

// The process is stopped (or gone), not merely sent the signal.
bool isStopped(qint64 pid)
{
    const QByteArray stat = readFile(QStringLiteral("/proc/%1/stat").arg(pid));
    // "pid (name) state ...": the name may hold spaces and parentheses.
    const qsizetype nameEnd = stat.lastIndexOf(')');
    if (nameEnd < 0 || nameEnd + 2 >= stat.size())
        return true;
    const char state = stat.at(nameEnd + 2);
    return state == 'T' || state == 'Z' || state == 'X';
}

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
    continueAll();
}

void PrivateAddressBookService::continueAll()
{
    // And the programs the bus started while paused, which stopped themselves.
    const QString starts = m_serviceFolder + '/' + kStoppedStarts;
    for (const QByteArray &line : readFile(starts).split('\n')) {
        if (line.toLongLong() > 0)
            m_paused << line.toLongLong();
    }
    QFile::remove(starts);
    for (const qint64 pid : std::as_const(m_paused))
        ::kill(pid_t(pid), SIGCONT);
    m_paused.clear();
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

bool PrivateAddressBookService::writeServiceFiles(bool stoppedAtStart) const
{
    const QString wrapper = m_serviceFolder + '/' + kStoppedStart;
    if (stoppedAtStart && !QFile::exists(wrapper)) {
        const QByteArray script = "#!/bin/sh\necho $$ >> '" + QFile::encodeName(m_serviceFolder + '/' + kStoppedStarts)
            + "'\nkill -STOP $$\nexec \"$@\"\n";
        if (!writeFile(wrapper, script)
            || !QFile::setPermissions(wrapper, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            return false;
    }
    // The system's service files without their systemd unit: this bus starts the programs itself.
    for (const QString &name : kServiceNames) {
        const QByteArray file = readFile(kSystemServices + name + ".service");
        QList<QByteArray> lines = file.split('\n');
        lines.removeIf([](const QByteArray &line) { return line.startsWith("SystemdService="); });
        if (stoppedAtStart) {
            for (QByteArray &line : lines) {
                if (line.startsWith("Exec="))
                    line = "Exec=" + QFile::encodeName(wrapper) + ' ' + line.mid(5);
            }
        }
        if (file.isEmpty() || !writeFile(m_serviceFolder + '/' + name + ".service", lines.join('\n')))
            return false;
    }
    return true;
}

bool PrivateAddressBookService::start()
{
    return writeServiceFiles(false) && reload();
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
    // A program the bus starts from now on (in place of one that ended) stops before it can
    // answer, as a hung one would: the stop covers more than the processes running now.
    if (!writeServiceFiles(true) || !reload())
        return false;
    const QList<qint64> pids = processIDs();
    for (const qint64 pid : pids)
        ::kill(pid_t(pid), SIGSTOP);
    m_paused << pids;
    // A signal sent is not yet a process stopped: on a loaded machine it may still answer a call
    // or two. Paused once each one is, and every name is held by one of them.
    if (pids.isEmpty() || !waitUntil([&] { return std::all_of(pids.begin(), pids.end(), isStopped); }))
        return false;
    const QByteArray owned = call(QStringLiteral("ListNames"));
    return processIDs() == pids && std::all_of(kServiceNames.begin(), kServiceNames.end(), [&](const QString &name) {
        return owned.contains('\'' + name.toUtf8() + '\'');
    });
}

bool PrivateAddressBookService::resume()
{
    const bool any = !m_paused.isEmpty();
    const bool restored = writeServiceFiles(false) && reload();
    continueAll();
    return any && restored;
}

} // namespace testsupport
