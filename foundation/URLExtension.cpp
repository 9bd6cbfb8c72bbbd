/*
 * Tests URLs and derives new ones or header fields with free functions that hand no results on to
 * each other. Reachability is judged from a host lookup and the local network interfaces; no
 * connection to the host is opened. Comparison and query reading work on the percent-encoded form.
 */
#include "URLExtension.h"

#include "GBInfoDictionaryExtension.h"

#include <QtNetwork/QHostInfo>
#include <QtNetwork/QNetworkInterface>

namespace MPExtension {

bool isReachable(const QUrl &url)
{
    const QString host = url.host();
    // A URL such as "mailto:a" has no host and is answered here, before the blocking lookup.
    if (!url.isValid() || host.isEmpty())
        return false;
    const QHostInfo info = QHostInfo::fromName(host);
    if (info.error() != QHostInfo::NoError)
        return false;
    const QList<QHostAddress> addresses = info.addresses();
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QHostAddress &address : addresses) {
        if (address.isLoopback())
            return true;
        for (const QNetworkInterface &interface : interfaces) {
            const auto flags = interface.flags();
            if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning)
                || (flags & QNetworkInterface::IsLoopBack))
                continue;
            for (const QNetworkAddressEntry &entry : interface.addressEntries()) {
                // The families (IPv4 or IPv6) must agree, and both addresses must be link-local or
                // neither: an interface with only a link-local address does not count for a global
                // one.
                if (entry.ip().protocol() == address.protocol() && entry.ip().isLinkLocal() == address.isLinkLocal())
                    return true;
            }
        }
    }
    return false;
}

bool isPointingToSameResourceAsURL(const QUrl &url, const QUrl &other)
{
    // Without this test two empty URLs would compare equal below.
    if (other.isEmpty())
        return false;
    if (url == other)
        return true;
    constexpr auto encoded = QUrl::FullyEncoded;
    if (url.scheme() != other.scheme() || url.host(encoded) != other.host(encoded) || url.port() != other.port()
        || url.userName(encoded) != other.userName(encoded) || url.password(encoded) != other.password(encoded)
        || url.path(encoded) != other.path(encoded))
        return false;
    if (!url.hasQuery() && !other.hasQuery())
        return true;
    return other.hasQuery() && url.hasQuery() && other.query(encoded) == url.query(encoded);
}

bool isBuildInApplicationURL(const QUrl &url)
{
    static const QStringList schemes { QStringLiteral("mailto"), QStringLiteral("tel"), QStringLiteral("sms"),
        QStringLiteral("itms"), QStringLiteral("itms-apps"), QStringLiteral("itms-appss") };
    // QUrl keeps schemes in lower case, so "MAILTO:" matches too.
    return schemes.contains(url.scheme(), Qt::CaseSensitive);
}

QVariantMap applicationHTTPHeaderFields()
{
    return { { QStringLiteral("User-Agent"),
        QStringLiteral("%1/%2").arg(QStringLiteral("NQToolwright"), GBInfoDictionaryExtension::gb_version()) } };
}

QUrl URLByAppendingQueryWithParameters(const QUrl &url, const QList<std::pair<QString, QString>> &parameters)
{
    QString relative;
    if (!parameters.isEmpty()) {
        QStringList pairs;
        for (const auto &[name, value] : parameters)
            pairs.append(name + QLatin1Char('=') + value);
        relative = QLatin1Char('?') + pairs.join(QLatin1Char('&'));
    }
    QUrl result = url.resolved(QUrl(relative.isNull() ? QString(QLatin1String("")) : relative));
    result.setFragment(QString());
    return result;
}

QString valueOfQueryParameter(const QUrl &url, const QString &name)
{
    if (!url.hasQuery())
        return {};
    // The name is compared in its escaped form: a parameter written "a%20b" is found by "a%20b",
    // not by "a b".
    const QStringList pairs = url.query(QUrl::FullyEncoded).split(QLatin1Char('&'));
    for (const QString &pair : pairs) {
        const QStringList parts = pair.split(QLatin1Char('='));
        if (parts.size() == 2 && parts.at(0) == name)
            return parts.at(1);
    }
    return {};
}

} // namespace MPExtension
