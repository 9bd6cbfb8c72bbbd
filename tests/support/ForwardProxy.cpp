/*
 * Runs a private tinyproxy for a test. start() checks the program and the log-in, then lets
 * startOnce() pick a port, write the configuration, launch the process and wait until it listens,
 * at most three times. m_folder holds the configuration and the log, and log() and requestLines()
 * read that file afresh on each call. Each attempt picks its own port, so hostAndPort() and url()
 * give a usable address only after start() has returned true.
 */
#include "ForwardProxy.h"

#include "ListeningSockets.h"
#include "MailTestPeers.h"
#include "TestSupport.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>

namespace testsupport {

namespace {

const QString TinyproxyProgram = QStringLiteral("/usr/bin/tinyproxy");

} // namespace

ForwardProxy::ForwardProxy() = default;

ForwardProxy::~ForwardProxy()
{
    stop();
}

bool ForwardProxy::available()
{
    return QFile::exists(TinyproxyProgram);
}

QString ForwardProxy::hostAndPort() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

QString ForwardProxy::url(const QString &user, const QString &password) const
{
    // The credentials come from the caller, not from start(), so a test can also build an address
    // with a wrong log-in or with none.
    if (user.isEmpty())
        return QStringLiteral("http://") + hostAndPort();
    // Encoding keeps "@" and ":" in a log-in from being read as separators: "a@b" becomes "a%40b".
    // The three-argument arg() fills all markers in one pass; chained calls would take the "%40"
    // just inserted for another place marker.
    return QStringLiteral("http://%1:%2@%3")
        .arg(QString::fromLatin1(QUrl::toPercentEncoding(user)), QString::fromLatin1(QUrl::toPercentEncoding(password)),
            hostAndPort());
}

bool ForwardProxy::start(const QList<quint16> &connectPorts, const QString &user, const QString &password, QString *why)
{
    if (!available()) {
        if (why)
            *why = QStringLiteral("tinyproxy is not installed");
        return false;
    }
    // tinyproxy reads the user and password as bare words.
    static const QRegularExpression word(QStringLiteral("^[A-Za-z0-9._-]*$"));
    // A space in either word would split the BasicAuth line into more parts. Empty strings pass,
    // as the defaults for no log-in need.
    if (!word.match(user).hasMatch() || !word.match(password).hasMatch()) {
        if (why)
            *why = QStringLiteral("the proxy's user and password must be plain words");
        return false;
    }
    m_folder = freshFolder(QStringLiteral("tinyproxy"));
    // A port chosen free can be taken by another server before the proxy binds it: try again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        bool portTaken = false;
        if (startOnce(connectPorts, user, password, why, &portTaken))
            return true;
        // m_process is used again by the next attempt, so the old process has to end first.
        stopProcess(m_process);
        m_port = 0;
        // Only a lost port leads to another attempt; any other failure ends here, with the reason
        // that startOnce() left in why.
        if (!portTaken)
            return false;
    }
    return false;
}

bool ForwardProxy::startOnce(
    const QList<quint16> &connectPorts, const QString &user, const QString &password, QString *why, bool *portTaken)
{
    m_port = freeMailLoopbackPort();
    const QString d = m_folder;
    // The attempts share one folder, so an earlier attempt's log is removed before this one writes
    // its own.
    QFile::remove(d + QStringLiteral("/tinyproxy.log"));
    QString c;
    c += QStringLiteral("Port %1\nListen 127.0.0.1\nTimeout 60\nMaxClients 64\n").arg(m_port);
    c += QStringLiteral("LogFile \"%1/tinyproxy.log\"\nLogLevel Info\nPidFile \"%1/tinyproxy.pid\"\n").arg(d);
    c += QStringLiteral("Allow 127.0.0.1\n");
    // Without a ConnectPort line every port could be tunnelled to.
    c += QStringLiteral("ConnectPort 443\n");
    for (const quint16 port : connectPorts)
        c += QStringLiteral("ConnectPort %1\n").arg(port);
    if (!user.isEmpty())
        c += QStringLiteral("BasicAuth %1 %2\n").arg(user, password);
    const QString configPath = d + QStringLiteral("/tinyproxy.conf");
    writeFile(configPath, c.toUtf8());
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    endWithTestProcess(m_process);
    // With "-d" tinyproxy stays in the foreground, so m_process is the proxy itself and can be
    // watched and stopped through it.
    m_process.start(TinyproxyProgram, { QStringLiteral("-d"), QStringLiteral("-c"), configPath });
    if (!m_process.waitForStarted(10000)) {
        if (why)
            *why = QStringLiteral("tinyproxy did not start");
        return false;
    }
    return waitUntilProgramListens(
        m_process, QStringLiteral("tinyproxy"), m_port, 15000, [this] { return log(); }, why, portTaken);
}

void ForwardProxy::stop()
{
    stopProcess(m_process);
}

QString ForwardProxy::log() const
{
    return QString::fromUtf8(readFile(m_folder + QStringLiteral("/tinyproxy.log")));
}

QStringList ForwardProxy::requestLines() const
{
    // "CONNECT   Dec 18 08:38:01.583 [20328]: Request (file descriptor 5): GET http://... HTTP/1.1"
    static const QRegularExpression request(
        QStringLiteral("\\]: Request \\(file descriptor \\d+\\): (.*)$"), QRegularExpression::MultilineOption);
    QStringList lines;
    const QString text = log();
    for (auto it = request.globalMatch(text); it.hasNext();)
        lines.append(it.next().captured(1).trimmed());
    return lines;
}

} // namespace testsupport
