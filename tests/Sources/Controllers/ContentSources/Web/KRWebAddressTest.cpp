#include "Sources/Controllers/ContentSources/Web/KRWebToolbarControllerBase.h"

#include <gtest/gtest.h>

namespace {

QString loaded(const char *typed)
{
    return KRWebToolbarControllerBase::URLForAddress(QString::fromUtf8(typed)).toString(QUrl::FullyEncoded);
}

} // namespace

TEST(KRWebAddressTest, TypedTextBecomesTheAddressToLoad)
{
    const struct
    {
        const char *typed;
        const char *address;
    } cases[] = {
        { "example.test", "http://example.test" },
        { "example.test/a/b?x=1#top", "http://example.test/a/b?x=1#top" },
        { "localhost:8080/p", "http://localhost:8080/p" },
        { "https://example.test/", "https://example.test/" },
        { "/p", "file:///p" },
        { "//p", "file:///p" },
        { "/home/user/My File.pdf", "file:///home/user/My%20File.pdf" },
        { "mailto:someone@example.test", "http://mailto:someone@example.test" },
        { "example.test/a%20b", "http://example.test/a%20b" },
        { "example.test/a b", "http://example.test/a%20b" },
        { "example.test/caf%C3%A9", "http://example.test/caf%C3%A9" },
        { "bücher.example/x", "http://xn--bcher-kva.example/x" },
        { "http://bücher.example/", "http://xn--bcher-kva.example/" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(loaded(c.typed), QString::fromUtf8(c.address)) << c.typed;
    EXPECT_TRUE(KRWebToolbarControllerBase::URLForAddress(QString()).isEmpty());
}

TEST(KRWebAddressTest, AddressesReadBackInTheirReadableForms)
{
    const struct
    {
        const char *address;
        const char *full;
        const char *shortForm;
    } cases[] = {
        { "http://example.test/a/b", "http://example.test/a/b", "example.test/a/b" },
        { "https://example.test/", "https://example.test/", "example.test/" },
        { "http://xn--bcher-kva.example/x", "http://bücher.example/x", "bücher.example/x" },
        { "http://example.test/caf%C3%A9", "http://example.test/café", "example.test/café" },
        // A blank stays escaped, so that the text still reads as one address.
        { "http://example.test/a%20b", "http://example.test/a%20b", "example.test/a%20b" },
        { "file:///home/user/a.pdf", "file:///home/user/a.pdf", "///home/user/a.pdf" },
        { "mailto:someone@example.test", "mailto:someone@example.test", "mailto:someone@example.test" },
        // Escapes that are no UTF-8 are left as they are.
        { "http://example.test/%FF", "http://example.test/%FF", "example.test/%FF" },
    };
    for (const auto &c : cases) {
        const QUrl URL = QUrl::fromEncoded(c.address);
        EXPECT_EQ(KRWebToolbarControllerBase::absoluteStringForURL(URL), QString::fromUtf8(c.full)) << c.address;
        EXPECT_EQ(KRWebToolbarControllerBase::absoluteStringWithoutSchemeForURL(URL), QString::fromUtf8(c.shortForm))
            << c.address;
    }
}
