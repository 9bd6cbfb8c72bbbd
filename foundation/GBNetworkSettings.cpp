/*
 * Answers questions about proxies, addresses and reachability by asking Qt's network classes and
 * MPReachability at the time of the call. The three functions keep no state and do not depend on
 * one another, so a result describes only that moment.
 */
#include "GBNetworkSettings.h"

#include "MPReachability.h"

#include <QtNetwork/QNetworkInterface>
#include <QtNetwork/QNetworkProxyFactory>

QVariantMap GBNetworkSettings::systemProxySettings()
{
    QVariantMap settings;
    const struct
    {
        const char *scheme;
        QString prefix;
    } kinds[] = { { "http", QStringLiteral("HTTP") }, { "https", QStringLiteral("HTTPS") } };
    for (const auto &kind : kinds) {
        QNetworkProxyQuery query(QUrl(QStringLiteral("%1://example.invalid/").arg(QLatin1String(kind.scheme))));
        const QList<QNetworkProxy> proxies = QNetworkProxyFactory::systemProxyForQuery(query);
        // On an empty list value(0) gives a default QNetworkProxy, whose type is neither of the
        // two below, so the scheme counts as disabled.
        const QNetworkProxy proxy = proxies.value(0);
        const bool enabled = proxy.type() == QNetworkProxy::HttpProxy || proxy.type() == QNetworkProxy::Socks5Proxy;
        settings.insert(kind.prefix + QStringLiteral("Enable"), enabled ? 1 : 0);
        // Host and port are left out when disabled, so a caller must look at the enable flag or
        // allow for missing keys.
        if (enabled) {
            settings.insert(kind.prefix + QStringLiteral("Proxy"), proxy.hostName());
            settings.insert(kind.prefix + QStringLiteral("Port"), proxy.port());
        }
    }
    return settings;
}

QString GBNetworkSettings::systemIPAddress()
{
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
        for (const QNetworkAddressEntry &entry : interface.addressEntries()) {
            const QHostAddress ip = entry.ip();
            if (ip.protocol() == QAbstractSocket::IPv4Protocol && ip != QHostAddress(QHostAddress::LocalHost))
                return ip.toString();
        }
    }
    return {};
}

bool GBNetworkSettings::isConnectedToTheNetwork()
{
    auto internet = MPReachability::reachabilityForInternetConnection();
    if (!internet)
        return false;
    const quint32 flags = internet->reachabilityFlags();
    // Reachable alone is not enough: with ConnectionRequired also set the answer is false.
    return (flags & platform::ReachabilityFlag::Reachable) && !(flags & platform::ReachabilityFlag::ConnectionRequired);
}
