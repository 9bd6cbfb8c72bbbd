#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QUrl>

namespace platform {

// The proxy one request goes through, asked with the request's own address: the application's
// proxy when it set one, else the environment's as curl reads it (http_proxy, https_proxy or
// HTTPS_PROXY, all_proxy or ALL_PROXY, no_proxy or NO_PROXY), else the desktop's settings (and their
// PAC script). It is chosen here and handed to curl, so that a failure on the way can name it.
struct HTTPProxyChoice
{
    // Empty for a direct connection; else the proxy as curl takes it ("http://proxy:3128", a
    // credential in it included).
    QByteArray address;
    // A log-in for the proxy given apart from its address (the application's proxy settings).
    QString user;
    QString password;
    // "host:port" of the proxy, as errors name it.
    QString name;
    // Whether it speaks HTTP (and so may answer 407); a SOCKS proxy does not.
    bool speaksHTTP = false;
    // Where it was set: the environment's variable ("http_proxy", ...), or the application's or the
    // desktop's proxy settings.
    QString source;
    // An address curl cannot use (an unknown scheme): the request fails at once, naming the proxy.
    bool unusable = false;

    bool isDirect() const { return address.isEmpty(); }

    static HTTPProxyChoice forURL(const QUrl &url);

    // Whether no_proxy's patterns exempt the host from a proxy, as curl matches them: "*" alone,
    // else names (a whole-label suffix match, one leading and one trailing dot ignored; an IPv6
    // address is matched as a name) or IPv4 addresses with an optional prefix length, separated by
    // commas or blanks.
    static bool noProxyExempts(const QString &host, const QString &patterns);

    // The text with every credential of an address in it ("scheme://user:password@") left out: what
    // curl says of a proxy may quote its address whole.
    static QString withoutCredentials(const QString &text);
};

} // namespace platform
