#include "SquidProxy.h"

#include "ListeningSockets.h"
#include "MailTestPeers.h"
#include "TestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>

#include <unistd.h>

namespace testsupport {

namespace {

const QString SquidProgram = QStringLiteral("/usr/sbin/squid");
const QString DigestHelper = QStringLiteral("/usr/lib/squid/digest_file_auth");
// The user squid runs as inside its own user namespace when this process is root.
const QString UnprivilegedId = QStringLiteral("65534");

bool runsAsRoot()
{
    return ::geteuid() == 0;
}

} // namespace

SquidProxy::SquidProxy() = default;

SquidProxy::~SquidProxy()
{
    stop();
}

bool SquidProxy::available()
{
    return QFile::exists(SquidProgram) && QFile::exists(DigestHelper)
        && (!runsAsRoot() || haveProgram(QStringLiteral("unshare")));
}

QString SquidProxy::hostAndPort() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

bool SquidProxy::start(const QList<quint16> &connectPorts, const QString &user, const QString &password, QString *why)
{
    if (!available()) {
        if (why)
            *why = QStringLiteral("squid or its digest_file_auth helper is not installed");
        return false;
    }
    // The helper reads "user:password" lines; squid's configuration takes words.
    static const QRegularExpression word(QStringLiteral("^[A-Za-z0-9._-]+$"));
    if (!word.match(user).hasMatch() || !word.match(password).hasMatch()) {
        if (why)
            *why = QStringLiteral("the proxy's user and password must be plain words");
        return false;
    }
    m_folder = freshFolder(QStringLiteral("squid"));
    // squid's configuration takes a path up to the first space.
    if (m_folder.contains(QLatin1Char(' '))) {
        if (why)
            *why = QStringLiteral("squid cannot take the folder %1").arg(m_folder);
        return false;
    }
    writeFile(m_folder + QStringLiteral("/passwords"), QStringLiteral("%1:%2\n").arg(user, password).toUtf8());
    // A port chosen free can be taken by another server before squid binds it: try again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        bool portTaken = false;
        if (startOnce(connectPorts, why, &portTaken))
            return true;
        stop();
        m_port = 0;
        if (!portTaken)
            return false;
    }
    return false;
}

bool SquidProxy::startOnce(const QList<quint16> &connectPorts, QString *why, bool *portTaken)
{
    m_port = freeMailLoopbackPort();
    const QString d = m_folder;
    QFile::remove(d + QStringLiteral("/access.log"));
    QFile::remove(d + QStringLiteral("/cache.log"));
    QString c;
    c += QStringLiteral("http_port 127.0.0.1:%1\n").arg(m_port);
    c += QStringLiteral("visible_hostname orvio-squid\n");
    c += QStringLiteral("pid_filename %1/squid.pid\ncoredump_dir %1\n").arg(d);
    c += QStringLiteral("cache_log %1/cache.log\naccess_log stdio:%1/access.log\ncache_store_log none\n").arg(d);
    c += QStringLiteral("logfile_rotate 0\nbuffered_logs off\nlog_mime_hdrs on\nstrip_query_terms off\n");
    // No disk cache, nothing kept in memory either, no files outside the folder.
    c += QStringLiteral("cache deny all\ncache_mem 0 MB\nnetdb_filename none\npinger_enable off\n");
    c += QStringLiteral("hosts_file /etc/hosts\nshutdown_lifetime 0 seconds\n");
    c += QStringLiteral("auth_param digest program %1 %2/passwords\n").arg(DigestHelper, d);
    c += QStringLiteral("auth_param digest realm %1\nauth_param digest children 2 startup=1\n").arg(realm());
    c += QStringLiteral("acl login proxy_auth REQUIRED\nacl CONNECT method CONNECT\n");
    c += QStringLiteral("acl tunnelled port");
    for (const quint16 port : connectPorts)
        c += QStringLiteral(" %1").arg(port);
    c += connectPorts.isEmpty() ? QStringLiteral(" 0\n") : QStringLiteral("\n");
    c += QStringLiteral("acl loopback src 127.0.0.1/32 ::1\n");
    c += QStringLiteral("http_access deny CONNECT !tunnelled\n");
    // A refusal whose last check was the log-in asks for one (407): so are a missing and a wrong one.
    c += QStringLiteral("http_access deny !login\nhttp_access allow loopback\nhttp_access deny all\n");
    const QString configPath = d + QStringLiteral("/squid.conf");
    writeFile(configPath, c.toUtf8());

    // squid names its shared memory segments (in /dev/shm, shared by the whole machine) after the
    // service: a name of its own keeps two test programs' squids apart.
    m_service = QStringLiteral("orviosquid%1x%2").arg(QCoreApplication::applicationPid()).arg(m_port);
    QString program = SquidProgram;
    QStringList arguments { QStringLiteral("-N"), QStringLiteral("-n"), m_service, QStringLiteral("-f"), configPath };
    if (runsAsRoot()) {
        arguments.prepend(SquidProgram);
        arguments.prepend(QStringLiteral("--"));
        arguments.prepend(QStringLiteral("--map-group=") + UnprivilegedId);
        arguments.prepend(QStringLiteral("--map-user=") + UnprivilegedId);
        program = QStringLiteral("unshare");
    }
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    endWithTestProcess(m_process);
    // unshare becomes squid itself: the process started is the one that listens.
    m_process.start(program, arguments);
    if (!m_process.waitForStarted(10000)) {
        if (why)
            *why = QStringLiteral("squid did not start: %1").arg(m_process.errorString());
        return false;
    }
    return waitUntilProgramListens(
        m_process, QStringLiteral("squid"), m_port, 30000, [this] { return cacheLog(); }, why, portTaken);
}

void SquidProxy::stop()
{
    stopProcess(m_process);
    // squid removes its segments when it ends, but not when it was killed.
    if (!m_service.isEmpty()) {
        QDir shared(QStringLiteral("/dev/shm"));
        for (const QString &name : shared.entryList({ m_service + QStringLiteral("-*") }, QDir::Files))
            shared.remove(name);
    }
}

QString SquidProxy::accessLog() const
{
    return QString::fromUtf8(readFile(m_folder + QStringLiteral("/access.log")));
}

QString SquidProxy::cacheLog() const
{
    return QString::fromUtf8(readFile(m_folder + QStringLiteral("/cache.log")));
}

QList<SquidRequest> SquidProxy::requests() const
{
    // "1797599485.738  5 127.0.0.1 TCP_MISS/200 3425 GET http://origin.test:8080/page.txt porter
    //  HIER_DIRECT/127.0.0.1 text/plain [Request-Field: value\r\n...] [HTTP/1.1 200 OK\r\n...]"
    static const QRegularExpression entry(
        QStringLiteral("^\\S+\\s+\\d+\\s+\\S+\\s+\\S+/"
                       "(\\d+)\\s+\\d+\\s+(\\S+)\\s+(\\S+)\\s+(\\S+)\\s+\\S+\\s+\\S+\\s+\\[(.*)\\] \\[.*\\]$"));
    QList<SquidRequest> requests;
    const QStringList lines = accessLog().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        const QRegularExpressionMatch match = entry.match(line);
        if (!match.hasMatch())
            continue;
        SquidRequest request;
        request.status = match.captured(1).toInt();
        request.method = match.captured(2);
        request.target = match.captured(3);
        request.user = match.captured(4) == QLatin1String("-") ? QString() : match.captured(4);
        request.fields = match.captured(5).replace(QStringLiteral("\\r\\n"), QStringLiteral("\n")).trimmed();
        requests.append(request);
    }
    return requests;
}

} // namespace testsupport
