#include "HTTPProxyChoice.h"

#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QRegularExpression>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QNetworkProxyFactory>

#include <curl/curl.h>

#include <chrono>

namespace platform {
namespace {

bool isConcreteProxy(const QNetworkProxy &proxy)
{
    switch (proxy.type()) {
    case QNetworkProxy::HttpProxy:
    case QNetworkProxy::HttpCachingProxy:
    case QNetworkProxy::Socks5Proxy:
        return true;
    default:
        return false;
    }
}

// A variable set to nothing counts as unset, as curl reads it.
QByteArray environment(const char *name)
{
    return qgetenv(name);
}

// Whether the environment names a proxy; it then decides alone, as for every other program of the
// system. HTTP_PROXY is among them though it is never read (a web server's CGI programs get it from
// a request's field): named, it must not reach the desktop's proxy library either.
bool environmentNamesProxy()
{
    for (const char *name : { "http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY" }) {
        if (!environment(name).isEmpty())
            return true;
    }
    return false;
}

// The environment's proxy for a scheme: its own variable (for http the lower-case one only), else
// all_proxy; *source names the variable.
QByteArray environmentProxy(const QString &scheme, QString *source)
{
    const QByteArray own = scheme.toLower().toLatin1() + "_proxy";
    QList<QByteArray> names { own };
    if (own != "http_proxy")
        names << own.toUpper();
    names << "all_proxy" << "ALL_PROXY";
    for (const QByteArray &name : std::as_const(names)) {
        const QByteArray proxy = environment(name.constData());
        if (!proxy.isEmpty()) {
            *source = QString::fromLatin1(name);
            return proxy;
        }
    }
    return {};
}

// The name of a proxy given as curl takes it (a scheme-less "host:port" is http; the port defaults
// to curl's), never with its credential; empty when curl could not read the address. *usable: a
// scheme curl speaks to a proxy.
QString proxyName(const QByteArray &address, bool *speaksHTTP, bool *usable)
{
    *speaksHTTP = false;
    *usable = false;
    CURLU *url = curl_url();
    if (!url)
        return {};
    QString name;
    if (curl_url_set(url, CURLUPART_URL, address.constData(), CURLU_NON_SUPPORT_SCHEME | CURLU_GUESS_SCHEME)
        == CURLUE_OK) {
        char *scheme = nullptr;
        char *host = nullptr;
        char *port = nullptr;
        curl_url_get(url, CURLUPART_SCHEME, &scheme, 0);
        curl_url_get(url, CURLUPART_HOST, &host, 0);
        curl_url_get(url, CURLUPART_PORT, &port, 0);
        const QByteArray kind = QByteArray(scheme ? scheme : "http").toLower();
        *speaksHTTP = kind == "http" || kind == "https";
        *usable = *speaksHTTP || kind == "socks" || kind == "socks4" || kind == "socks4a" || kind == "socks5"
            || kind == "socks5h";
        if (host)
            name = QString::fromUtf8(host) + QLatin1Char(':')
                + (port ? QString::fromLatin1(port) : QLatin1String(kind == "https" ? "443" : "1080"));
        curl_free(scheme);
        curl_free(host);
        curl_free(port);
    }
    curl_url_cleanup(url);
    return name;
}

HTTPProxyChoice chosen(const QNetworkProxy &proxy)
{
    HTTPProxyChoice choice;
    if (!isConcreteProxy(proxy))
        return choice;
    QUrl address;
    choice.speaksHTTP = proxy.type() != QNetworkProxy::Socks5Proxy;
    address.setScheme(choice.speaksHTTP ? QStringLiteral("http") : QStringLiteral("socks5h"));
    address.setHost(proxy.hostName());
    address.setPort(proxy.port());
    choice.address = address.toEncoded();
    choice.user = proxy.user();
    choice.password = proxy.password();
    choice.unusable = false;
    const QString host = proxy.hostName().contains(QLatin1Char(':'))
        ? QLatin1Char('[') + proxy.hostName() + QLatin1Char(']')
        : proxy.hostName();
    choice.name = host + QLatin1Char(':') + QString::number(proxy.port());
    return choice;
}

// The desktop's proxy for an origin. Asking the system's proxy library costs a good part of a
// millisecond (a PAC script far more): an answer serves the origin's requests for half a minute.
QNetworkProxy desktopProxyForQuery(const QNetworkProxyQuery &query)
{
    using Clock = std::chrono::steady_clock;
    struct Answer
    {
        QNetworkProxy proxy;
        Clock::time_point asked;
    };
    static QMutex mutex;
    static QHash<QString, Answer> answers;
    const QUrl url = query.url();
    const QString origin = url.scheme().toLower() + QLatin1String("://") + url.host().toLower() + QLatin1Char(':')
        + QString::number(url.port(-1));
    const Clock::time_point now = Clock::now();
    {
        QMutexLocker lock(&mutex);
        const auto known = answers.constFind(origin);
        if (known != answers.cend() && now - known->asked < std::chrono::seconds(30))
            return known->proxy;
    }
    const QNetworkProxy proxy = QNetworkProxyFactory::systemProxyForQuery(query).value(0);
    QMutexLocker lock(&mutex);
    if (answers.size() > 256)
        answers.clear();
    answers.insert(origin, { proxy, now });
    return proxy;
}

} // namespace

HTTPProxyChoice HTTPProxyChoice::forURL(const QUrl &url)
{
    const QNetworkProxyQuery query(url);
    if (!QNetworkProxyFactory::usesSystemConfiguration() && isConcreteProxy(QNetworkProxy::applicationProxy())) {
        HTTPProxyChoice choice = chosen(QNetworkProxyFactory::proxyForQuery(query).value(0));
        choice.source = QStringLiteral("the application's proxy settings");
        return choice;
    }
    if (!environmentNamesProxy()) {
        HTTPProxyChoice choice = chosen(desktopProxyForQuery(query));
        choice.source = QStringLiteral("the desktop's proxy settings");
        return choice;
    }

    HTTPProxyChoice choice;
    QByteArray exempt = environment("no_proxy");
    if (exempt.isEmpty())
        exempt = environment("NO_PROXY");
    if (noProxyExempts(url.host(), QString::fromLatin1(exempt)))
        return choice;
    const QByteArray address = environmentProxy(url.scheme(), &choice.source);
    if (address.isEmpty())
        return choice;
    bool usable = false;
    choice.name = proxyName(address, &choice.speaksHTTP, &usable);
    choice.address = address;
    choice.unusable = !usable;
    if (choice.name.isEmpty())
        choice.name = withoutCredentials(QString::fromLocal8Bit(address));
    return choice;
}

bool HTTPProxyChoice::noProxyExempts(const QString &rawHost, const QString &patterns)
{
    if (rawHost.isEmpty() || patterns.isEmpty())
        return false;
    if (patterns == QLatin1String("*"))
        return true;
    QString host = rawHost;
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    // curl takes only an IPv4 address for one; an IPv6 address is compared as a name.
    QHostAddress address;
    const bool numeric = address.setAddress(host) && address.protocol() == QAbstractSocket::IPv4Protocol;
    if (!numeric && host.endsWith(QLatin1Char('.')))
        host.chop(1);

    static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
    for (QString token : patterns.split(separators, Qt::SkipEmptyParts)) {
        if (numeric) {
            const qsizetype slash = token.indexOf(QLatin1Char('/'));
            int bits = -1;
            if (slash >= 0) {
                bool ok = false;
                bits = token.mid(slash + 1).toInt(&ok);
                if (!ok)
                    bits = 0;
                token.truncate(slash);
            }
            QHostAddress network;
            if (!network.setAddress(token) || network.protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            if (bits <= 0)
                bits = 32;
            if (bits <= 32 && address.isInSubnet(network, bits))
                return true;
            continue;
        }
        if (token.endsWith(QLatin1Char('.')))
            token.chop(1);
        if (token.startsWith(QLatin1Char('.')))
            token.remove(0, 1);
        if (token.isEmpty())
            continue;
        if (host.compare(token, Qt::CaseInsensitive) == 0)
            return true;
        if (host.size() > token.size() && host.at(host.size() - token.size() - 1) == QLatin1Char('.')
            && host.endsWith(token, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString HTTPProxyChoice::withoutCredentials(const QString &text)
{
    static const QRegularExpression credential(QStringLiteral("([A-Za-z][A-Za-z0-9+.-]*://)[^/@\\s'\"]*@"));
    return QString(text).replace(credential, QStringLiteral("\\1"));
}

} // namespace platform
