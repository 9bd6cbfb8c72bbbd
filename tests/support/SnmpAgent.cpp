/*
 * Runs snmpd as a child process on loopback, with a configuration written from the values a test
 * has added. addValue() and addPassValue() only collect; start() turns the lists into files in a
 * fresh folder, so values must be added before it. It then tries ports until the agent's banner
 * shows in the output, which it takes as the sign that the agent is up. Output gathers in m_log
 * through start(), log() and stop(), and stays readable once the process is gone.
 */
#include "SnmpAgent.h"

#include "platform/StandardPaths.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QSet>
#include <QtCore/QUuid>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

namespace {

const QString snmpdPath = QStringLiteral("/usr/sbin/snmpd");

// A UDP port on loopback that is free right now.
quint16 freeUdpPort()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return 0;
    // The port stays zero, so bind() lets the system choose one and getsockname() reads it back.
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    quint16 port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    // The socket is closed by now, so another process can still take the port before the agent
    // does; start() makes several attempts. Zero means no port was found.
    return port;
}

QString quoted(const QString &value)
{
    QString text = value;
    // Backslashes go first; the other way round, those just added before the quotes would be
    // doubled. The text a"b becomes "a\"b".
    text.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    return u'"' + text + u'"';
}

QProcessEnvironment toolEnvironment(const QString &directory)
{
    // Keep the agent and the tools away from system MIB folders, configuration and state.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MIBS"), QString());
    environment.insert(QStringLiteral("MIBDIRS"), directory);
    environment.insert(QStringLiteral("SNMPCONFPATH"), directory);
    environment.insert(QStringLiteral("SNMP_PERSISTENT_DIR"), directory);
    return environment;
}

} // namespace

SnmpAgent::SnmpAgent() = default;

SnmpAgent::~SnmpAgent()
{
    // The agent works inside the folder, so it is ended before the folder is removed.
    stop();
    if (!m_directory.isEmpty())
        QDir(m_directory).removeRecursively();
}

bool SnmpAgent::isAvailable()
{
    return QFileInfo(snmpdPath).isExecutable();
}

void SnmpAgent::addValue(const QString &oid, const QString &type, const QString &value, bool writable)
{
    m_values.append({ oid, type, value, writable });
}

void SnmpAgent::addPassValue(const QString &subtreeRoot, const QString &oid, const QString &type, const QString &value)
{
    // The OID must come without a leading dot: the script strips the dots around the one it is
    // asked for and then compares the text.
    m_passValues.append({ subtreeRoot, oid, type, value });
}

bool SnmpAgent::start()
{
    if (!isAvailable() || m_process)
        return false;
    m_directory = platform::StandardPaths::temporaryDirectory() + QStringLiteral("/snmpd-")
        + QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (!QDir().mkpath(m_directory))
        return false;

    QString config = QStringLiteral("rwcommunity public 127.0.0.1\n");
    for (const Value &value : m_values) {
        const QString text = value.type == QLatin1String("octet_str") && !value.value.startsWith(QLatin1String("0x"))
            ? quoted(value.value)
            : value.value;
        // A writable value gives, for example, override -rw .1.3.6.1.2.1.1.6.0 octet_str "Lab".
        // The dot is added here, so OIDs are passed without one.
        config += QStringLiteral("override %1.%2 %3 %4\n")
                      .arg(value.writable ? QStringLiteral("-rw ") : QString(), value.oid, value.type, text);
    }
    QSet<QString> roots;
    for (const PassValue &value : m_passValues)
        roots.insert(value.root);
    for (const QString &root : roots) {
        QString table;
        for (const PassValue &value : m_passValues) {
            if (value.root == root)
                table += QStringLiteral("    %1: (%2, %3),\n")
                             .arg(quoted(value.oid), quoted(value.type), quoted(value.value));
        }
        const QString script = m_directory + QStringLiteral("/pass-%1.py").arg(QString(root).replace(u'.', u'_'));
        QFile file(script);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        // The script gets the operation and an OID. For -g it needs an exact match; for -n it
        // takes the nearest greater OID, comparing numbers rather than text, so 1.10 follows 1.9.
        // It prints OID, type and value on three lines, or nothing when none fits.
        file.write(QStringLiteral("import sys\n"
                                  "values = {\n%1}\n"
                                  "def key(oid): return [int(x) for x in oid.strip('.').split('.')]\n"
                                  "op, oid = sys.argv[1], sys.argv[2].strip('.')\n"
                                  "found = None\n"
                                  "if op == '-g' and oid in values: found = oid\n"
                                  "if op == '-n':\n"
                                  "    later = sorted((o for o in values if key(o) > key(oid)), key=key)\n"
                                  "    found = later[0] if later else None\n"
                                  "if found:\n"
                                  "    print('.' + found); print(values[found][0]); print(values[found][1])\n")
                       .arg(table)
                       .toUtf8());
        file.close();
        config += QStringLiteral("pass .%1 /usr/bin/python3 %2\n").arg(root, script);
    }
    QFile configFile(m_directory + QStringLiteral("/snmpd.conf"));
    if (!configFile.open(QIODevice::WriteOnly))
        return false;
    configFile.write(config.toUtf8());
    configFile.close();

    // An agent that ends or stays silent may have lost its port to another process, so each round
    // picks a port anew and starts a new process.
    for (int attempt = 0; attempt < 5; ++attempt) {
        m_port = freeUdpPort();
        if (!m_port)
            continue;
        m_log.clear();
        m_process = std::make_unique<QProcess>();
        m_process->setProcessChannelMode(QProcess::MergedChannels);
        m_process->setWorkingDirectory(m_directory);
        endWithTestProcess(*m_process);
        m_process->setProcessEnvironment(toolEnvironment(m_directory));
        // The Host Resources device modules are left out so that tests can serve those objects.
        m_process->start(snmpdPath,
            { QStringLiteral("-f"), QStringLiteral("-Lo"), QStringLiteral("-C"), QStringLiteral("-c"),
                configFile.fileName(), QStringLiteral("-I"), QStringLiteral("-hr_device,hr_system"),
                QStringLiteral("udp:127.0.0.1:%1").arg(m_port) });
        // A program that cannot be started at all will not start on another port either, so no
        // further round is tried.
        if (!m_process->waitForStarted(10000)) {
            m_process.reset();
            return false;
        }
        QDeadlineTimer deadline(10000);
        // Output is appended and the whole log searched, so a banner split over two reads is still
        // found. The state check ends the wait early when the agent exits.
        while (!deadline.hasExpired() && m_process->state() == QProcess::Running) {
            m_process->waitForReadyRead(100);
            m_log += m_process->readAll();
            if (m_log.contains("NET-SNMP version"))
                return true;
        }
        m_log += m_process->readAll();
        stop();
    }
    return false;
}

void SnmpAgent::stop()
{
    if (!m_process)
        return;
    stopProcess(*m_process);
    // The last output is taken before the QProcess is destroyed, as it would be lost with it.
    m_log += m_process->readAll();
    m_process.reset();
}

QString SnmpAgent::log() const
{
    if (m_process)
        m_log += m_process->readAll();
    return QString::fromUtf8(m_log);
}

ProcessResult SnmpAgent::runTool(const QString &tool, const QStringList &arguments) const
{
    ProcessResult result;
    QProcess process;
    process.setProcessEnvironment(toolEnvironment(m_directory));
    process.start(tool,
        QStringList { QStringLiteral("-v1"), QStringLiteral("-c"), QStringLiteral("public"), QStringLiteral("-On"),
            QStringLiteral("-m"), QString(), QStringLiteral("-t"), QStringLiteral("2"), QStringLiteral("-r"),
            QStringLiteral("2"), peer() }
            + arguments);
    if (!process.waitForStarted(10000))
        return result;
    process.closeWriteChannel();
    process.waitForFinished(30000);
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    result.exitCode = process.exitCode();
    // An exit code has a meaning only after a normal exit, so both are checked.
    result.ok = process.exitStatus() == QProcess::NormalExit && result.exitCode == 0;
    return result;
}

} // namespace testsupport
