#include "platform/HTTPProxyChoice.h"

#include "ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// no_proxy's patterns as curl matches them: whole labels from the right, one leading and one
// trailing dot ignored, addresses with an optional prefix length, "*" alone for every host.
TEST(HTTPProxyChoice, NoProxyPatternsMatchAsCurlMatchesThem)
{
    const struct
    {
        const char *host;
        const char *patterns;
        bool exempt;
    } cases[] = {
        { "printer.example", "printer.example", true },
        { "PRINTER.example", "printer.EXAMPLE", true },
        { "printer.example.", "printer.example", true },
        { "printer.example", ".example", true },
        { "printer.example", "example.", true },
        { "printer.example", "ter.example", false },
        { "example", ".example", true },
        { "other.test", "localhost, other.test", true },
        { "other.test", "localhost other.test", true },
        { "other.test", ",,localhost,,", false },
        { "other.test", "*", true },
        { "other.test", "*.test", false },
        { "other.test", "", false },
        { "10.1.2.3", "10.0.0.0/8", true },
        { "10.1.2.3", "10.1.2.3", true },
        { "10.1.2.3", "10.1.2.4", false },
        { "11.1.2.3", "10.0.0.0/8", false },
        { "10.1.2.3", "10.0.0.0/33", false },
        { "10.1.2.3", "10.1.2", false },
        // An IPv6 address is matched as a name, as curl matches it.
        { "::1", "::1", true },
        { "[::1]", "::1", true },
        { "fd00::5", "fd00::/8", false },
        { "10.1.2.3", "::1", false },
    };
    for (const auto &c : cases)
        EXPECT_EQ(platform::HTTPProxyChoice::noProxyExempts(QString::fromLatin1(c.host), QString::fromLatin1(c.patterns)),
            c.exempt)
            << c.host << " / " << c.patterns;
}

// The environment's proxy for an address: the scheme's own variable (http_proxy in lower case
// only), else all_proxy; no_proxy first. The name never carries the proxy's credential.
TEST(HTTPProxyChoice, TheEnvironmentsProxyIsNamedWithoutItsCredential)
{
    const char *const variables[] = { "http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy",
        "ALL_PROXY", "no_proxy", "NO_PROXY" };
    const struct
    {
        const char *what;
        QList<QPair<const char *, QByteArray>> environment;
        const char *url;
        QByteArray address;
        const char *name;
        bool speaksHTTP;
    } cases[] = {
        { "http_proxy", { { "http_proxy", "http://u:secret@proxy.test:3128" } }, "http://printer.test/ipp",
            "http://u:secret@proxy.test:3128", "proxy.test:3128", true },
        { "HTTP_PROXY is never read", { { "HTTP_PROXY", "http://proxy.test:3128" } }, "http://printer.test/", "", "",
            false },
        { "HTTPS_PROXY", { { "HTTPS_PROXY", "proxy.test:8080" } }, "https://printer.test/", "proxy.test:8080",
            "proxy.test:8080", true },
        { "a scheme's own before all_proxy",
            { { "all_proxy", "socks5h://socks.test" }, { "https_proxy", "http://proxy.test:1" } },
            "https://printer.test/", "http://proxy.test:1", "proxy.test:1", true },
        { "all_proxy, a SOCKS proxy on curl's default port", { { "all_proxy", "socks5h://socks.test" } },
            "http://printer.test/", "socks5h://socks.test", "socks.test:1080", false },
        { "an https proxy on its default port", { { "ALL_PROXY", "https://proxy.test" } }, "http://printer.test/",
            "https://proxy.test", "proxy.test:443", true },
        { "no_proxy", { { "all_proxy", "http://proxy.test:3128" }, { "no_proxy", ".test" } }, "http://printer.test/",
            "", "", false },
        { "NO_PROXY", { { "all_proxy", "http://proxy.test:3128" }, { "NO_PROXY", "192.0.2.0/24" } },
            "http://192.0.2.10:631/", "", "", false },
        { "an address no_proxy leaves out", { { "all_proxy", "http://[::1]:3128" }, { "no_proxy", "192.0.2.0/24" } },
            "http://198.51.100.1/", "http://[::1]:3128", "[::1]:3128", true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::unique_ptr<testsupport::ScopedEnvironment>> scope;
        for (const char *name : variables)
            scope.push_back(std::make_unique<testsupport::ScopedEnvironment>(name, QByteArray()));
        for (const auto &[name, value] : c.environment)
            scope.push_back(std::make_unique<testsupport::ScopedEnvironment>(name, value));
        const platform::HTTPProxyChoice choice = platform::HTTPProxyChoice::forURL(QUrl(QString::fromLatin1(c.url)));
        EXPECT_EQ(choice.address, c.address);
        EXPECT_EQ(choice.name, QString::fromLatin1(c.name));
        EXPECT_EQ(choice.speaksHTTP, c.speaksHTTP);
        EXPECT_FALSE(choice.name.contains(QLatin1String("secret")));
    }
}

// A proxy whose scheme curl cannot use is refused here, named without its credential; whatever curl
// says of a proxy goes without the credentials of the addresses it quotes.
TEST(HTTPProxyChoice, AnUnusableProxyIsNamedAndNoCredentialIsQuoted)
{
    const char *const variables[] = { "http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy",
        "ALL_PROXY", "no_proxy", "NO_PROXY" };
    std::vector<std::unique_ptr<testsupport::ScopedEnvironment>> scope;
    for (const char *name : variables)
        scope.push_back(std::make_unique<testsupport::ScopedEnvironment>(name, QByteArray()));
    scope.push_back(std::make_unique<testsupport::ScopedEnvironment>("http_proxy", "htp://ann:TopSecret99@proxy.test:3128"));
    const platform::HTTPProxyChoice choice = platform::HTTPProxyChoice::forURL(QUrl(QStringLiteral("http://printer.test/")));
    EXPECT_TRUE(choice.unusable);
    EXPECT_EQ(choice.name, QStringLiteral("proxy.test:3128"));
    EXPECT_EQ(choice.source, QStringLiteral("http_proxy"));

    EXPECT_EQ(platform::HTTPProxyChoice::withoutCredentials(
                  QStringLiteral("Unsupported proxy scheme for 'htp://ann:TopSecret99@proxy.test:3128' and "
                                 "socks5h://u:p@[::1]:1080/")),
        QStringLiteral("Unsupported proxy scheme for 'htp://proxy.test:3128' and socks5h://[::1]:1080/"));
}

} // namespace
