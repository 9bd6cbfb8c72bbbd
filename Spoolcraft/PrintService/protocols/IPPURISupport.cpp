/*
 * Builds print-server addresses and takes them apart again. Each builder picks a server and a path
 * and ends in namedServer, which puts the text together and lets only a valid IPP address through,
 * so a builder gives either a usable URL or nothing. The readers work the other way: they first
 * test scheme, length and path, then take the job number or queue name from the last path
 * component. No state is kept between calls.
 */
#include "IPPURISupport.h"

#include <QtCore/QStringList>
#include <QtNetwork/QHostAddress>

namespace {
// Carries the port as text; defaultIPPPort() gives the same number, so the two have to change
// together.
const QString LocalServer = QStringLiteral("localhost:631");

QStringList pathComponents(const QUrl &url)
{
    // Empty parts are skipped, so leading, doubled and trailing slashes make no difference:
    // "/printers/laser/" gives "printers" and "laser". The path is read decoded, so "%20" in a
    // name comes back as a blank.
    return url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
}
} // namespace

int IPPURI_Support::defaultIPPPort()
{
    return 631;
}

QString IPPURI_Support::hostForURL(const QString &host)
{
    // Brackets keep the colons of an IPv6 literal apart from the one before a port. Names, IPv4
    // literals and "name:port" do not parse as IPv6 and pass unchanged, as does a host that
    // already starts with a bracket.
    QHostAddress address;
    if (!host.startsWith(QLatin1Char('[')) && address.setAddress(host)
        && address.protocol() == QAbstractSocket::IPv6Protocol)
        return QStringLiteral("[%1]").arg(host);
    return host;
}

std::optional<QUrl> IPPURI_Support::namedServer(const QString &server, const QString &resource)
{
    // Only a null resource is refused; an empty one is allowed and gives the server's root.
    if (server.isEmpty() || resource.isNull())
        return std::nullopt;
    // Both values are filled in by one arg() call, so a "%20" inside the server or resource is not
    // mistaken for a place marker. Strict parsing refuses a raw blank, so names must arrive
    // percent-encoded.
    const QUrl url(QStringLiteral("ipp://%1/%2").arg(hostForURL(server), resource), QUrl::StrictMode);
    if (!url.isValid() || !isIPPURL(url))
        return std::nullopt;
    return url;
}

std::optional<QUrl> IPPURI_Support::localServerURI()
{
    return namedServer(LocalServer, QLatin1String(""));
}
std::optional<QUrl> IPPURI_Support::namedServerURI(const QString &s)
{
    return namedServer(s, QLatin1String(""));
}
std::optional<QUrl> IPPURI_Support::localServerAdminURI()
{
    return namedServer(LocalServer, QStringLiteral("admin"));
}
std::optional<QUrl> IPPURI_Support::namedServerAdminURI(const QString &s)
{
    return namedServer(s, QStringLiteral("admin"));
}
std::optional<QUrl> IPPURI_Support::localServerAdminConfURI()
{
    return namedServer(LocalServer, QStringLiteral("admin/conf"));
}
std::optional<QUrl> IPPURI_Support::namedServerAdminConfURI(const QString &s)
{
    return namedServer(s, QStringLiteral("admin/conf"));
}
std::optional<QUrl> IPPURI_Support::localServerAdminLogURI()
{
    return namedServer(LocalServer, QStringLiteral("admin/log"));
}
std::optional<QUrl> IPPURI_Support::namedServerAdminLogURI(const QString &s)
{
    return namedServer(s, QStringLiteral("admin/log"));
}
std::optional<QUrl> IPPURI_Support::localServerClassesURI()
{
    return namedServer(LocalServer, QStringLiteral("classes"));
}
std::optional<QUrl> IPPURI_Support::namedServerClassesURI(const QString &s)
{
    return namedServer(s, QStringLiteral("classes"));
}
std::optional<QUrl> IPPURI_Support::localServerNamedClassURI(const QString &c)
{
    return namedServer(LocalServer, c);
}
std::optional<QUrl> IPPURI_Support::namedServerNamedClassURI(const QString &s, const QString &c)
{
    return namedServer(s, c);
}
std::optional<QUrl> IPPURI_Support::localServerJobsURI()
{
    return namedServer(LocalServer, QStringLiteral("jobs"));
}
std::optional<QUrl> IPPURI_Support::namedServerJobsURI(const QString &s)
{
    return namedServer(s, QStringLiteral("jobs"));
}
std::optional<QUrl> IPPURI_Support::localServerJobURI(qint64 id)
{
    // The number stands directly under the root, a form that _isValidJobURI() accepts through its
    // numeric test because the path has no "jobs" component.
    return namedServer(LocalServer, QString::number(id));
}
std::optional<QUrl> IPPURI_Support::namedServerJobURI(const QString &s, qint64 id)
{
    return namedServer(s, QString::number(id));
}
std::optional<QUrl> IPPURI_Support::localServerPrintersURI()
{
    return namedServer(LocalServer, QStringLiteral("printers"));
}
std::optional<QUrl> IPPURI_Support::namedServerPrintersURI(const QString &s)
{
    return namedServer(s, QStringLiteral("printers"));
}
std::optional<QUrl> IPPURI_Support::localServerNamedPrinterURI(const QString &p)
{
    return namedServer(LocalServer, QStringLiteral("printers/%1").arg(p));
}
std::optional<QUrl> IPPURI_Support::namedCUPSServerNamedPrinterURI(const QString &s, const QString &p)
{
    return namedServer(s, QStringLiteral("printers/%1").arg(p));
}
std::optional<QUrl> IPPURI_Support::namedIPPServerNamedPrinterURI(const QString &s, const QString &p)
{
    return namedServer(s, p);
}
std::optional<QUrl> IPPURI_Support::localServerNamedPrinterPPDURI(const QString &p)
{
    // Names the host without a port, unlike the other local addresses, so url.port() is -1 for
    // this one.
    return namedServer(QStringLiteral("localhost"), QStringLiteral("printers/%1.ppd").arg(p));
}
std::optional<QUrl> IPPURI_Support::namedServerNamedPrinterPPDURI(const QString &s, const QString &p)
{
    return namedServer(s, QStringLiteral("printers/%1.ppd").arg(p));
}

bool IPPURI_Support::isIPPURL(const QUrl &url)
{
    const QString scheme = url.scheme();
    // The secure variants of both schemes are refused. The whole address may have at most 1023
    // characters, the same limit that IPPUri applies to its values.
    return (scheme == QLatin1String("ipp") || scheme == QLatin1String("http")) && url.toString().size() < 1024;
}

bool IPPURI_Support::_isValidJobURI(const QUrl &url)
{
    if (!isIPPURL(url))
        return false;
    const QStringList parts = pathComponents(url);
    // Passing does not promise a job number: "/jobs" is accepted here, yet jobId() gives nothing
    // for it.
    return parts.contains(QLatin1String("jobs")) || (!parts.isEmpty() && parts.last().toLongLong() != 0);
}

bool IPPURI_Support::_isValidPrinterURI(const QUrl &url)
{
    return isIPPURL(url) && pathComponents(url).contains(QLatin1String("printers"));
}

std::optional<qint64> IPPURI_Support::jobId(const QUrl &url)
{
    if (!_isValidJobURI(url))
        return std::nullopt;
    bool ok = false;
    // "/jobs/42" gives 42. Zero is refused below because it is also what a failed conversion
    // returns.
    const qint64 id = pathComponents(url).value(0 + pathComponents(url).size() - 1).toLongLong(&ok);
    if (!ok || id == 0)
        return std::nullopt;
    return id;
}

std::optional<QString> IPPURI_Support::printQueueName(const QUrl &url)
{
    if (!_isValidPrinterURI(url))
        return std::nullopt;
    // last() has something to return because the check above found "printers" among the
    // components.
    return pathComponents(url).last();
}

QUrl IPPURI_Support::hostURL(const QUrl &url)
{
    QUrl host;
    host.setScheme(url.scheme());
    host.setHost(url.host());
    // port() is -1 when the address names none; copying only a real port keeps the result free of
    // one as well.
    if (url.port() >= 0)
        host.setPort(url.port());
    host.setPath(QStringLiteral("/"));
    return host;
}
