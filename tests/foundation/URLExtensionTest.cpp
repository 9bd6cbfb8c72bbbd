/*
 * Checks the URL helpers by their results alone: scheme recognition, resource comparison, query
 * reading and replacement, the identifying header and reachability. Each test builds its own URLs
 * and shares no state, so they can run in any order. The loops stream the URL into the assertion,
 * so a failure names the entry that caused it.
 */
#include "foundation/URLExtension.h"

#include <gtest/gtest.h>

using namespace MPExtension;

TEST(URLExtension, BuiltInApplicationSchemes)
{
    for (const char *url :
        { "mailto:a@b.example", "tel:+100", "sms:+100", "itms://x", "itms-apps://x", "itms-appss://x" })
        EXPECT_TRUE(isBuildInApplicationURL(QUrl(url))) << url;
    // Near misses such as "itmss" and "mail" make sure the whole scheme is compared, not a prefix.
    for (const char *url : { "http://x", "https://x", "itmss://x", "mail:a", "", "file:///x" })
        EXPECT_FALSE(isBuildInApplicationURL(QUrl(url))) << url;
}

TEST(URLExtension, SameResourceIgnoresOnlyTheFragment)
{
    const QUrl base("http://user:pw@host.example:8080/Path/file;p?q=1#top");
    EXPECT_TRUE(isPointingToSameResourceAsURL(base, base));
    EXPECT_TRUE(isPointingToSameResourceAsURL(base, QUrl("http://user:pw@host.example:8080/Path/file;p?q=1#other")));
    EXPECT_FALSE(isPointingToSameResourceAsURL(base, QUrl()));
    // Each entry changes one component of base and has no fragment, so a failure points at the
    // component being ignored.
    for (const char *other : { "http://user:pw@host.example:8080/path/file;p?q=1", // path letter case
             "https://user:pw@host.example:8080/Path/file;p?q=1", "http://user:pw@host.example:8081/Path/file;p?q=1",
             "http://other:pw@host.example:8080/Path/file;p?q=1", "http://user:xx@host.example:8080/Path/file;p?q=1",
             "http://user:pw@host.example:8080/Path/file;x?q=1", "http://user:pw@host.example:8080/Path/file;p?q=2",
             "http://user:pw@host.example:8080/Path/file;p" })
        EXPECT_FALSE(isPointingToSameResourceAsURL(base, QUrl(other))) << other;

    const QUrl noQuery("http://h/p#a");
    EXPECT_TRUE(isPointingToSameResourceAsURL(noQuery, QUrl("http://h/p#b")));
    // A query on one side only is a difference; the last entry above covers the opposite
    // direction.
    EXPECT_FALSE(isPointingToSameResourceAsURL(noQuery, QUrl("http://h/p?x")));
}

TEST(URLExtension, QueryParametersAsWritten)
{
    const QUrl url("http://h/p?a=1&b=2=3&c=&e=%20x&a=again");
    // The name occurs twice, and the first value wins over "again".
    EXPECT_EQ(valueOfQueryParameter(url, "a"), "1");
    // A second equals sign makes the pair unreadable: the result is null, not "2=3".
    EXPECT_TRUE(valueOfQueryParameter(url, "b").isNull());
    EXPECT_TRUE(valueOfQueryParameter(url, "c").isEmpty());
    // A null QString is also empty, so only this check tells a present, valueless parameter from
    // an absent one.
    EXPECT_FALSE(valueOfQueryParameter(url, "c").isNull());
    EXPECT_EQ(valueOfQueryParameter(url, "e"), "%20x");
    EXPECT_TRUE(valueOfQueryParameter(url, "d").isNull());
    EXPECT_TRUE(valueOfQueryParameter(QUrl("http://h/p"), "a").isNull());

    const QUrl base("https://h.example/auth/path?old=1#frag");
    // Without parameters the old query stays, but the fragment goes.
    EXPECT_EQ(URLByAppendingQueryWithParameters(base, {}), QUrl("https://h.example/auth/path?old=1"));
    // New parameters replace "old=1", and "%20" must not be escaped again to "%2520".
    EXPECT_EQ(URLByAppendingQueryWithParameters(base, { { "client", "id%201" }, { "scope", "print" } }),
        QUrl("https://h.example/auth/path?client=id%201&scope=print"));
}

TEST(URLExtension, IdentifiesTheApplicationOverHTTP)
{
    EXPECT_EQ(applicationHTTPHeaderFields(), (QVariantMap { { "User-Agent", "NQToolwright/0.1.0" } }));
}

TEST(URLExtension, ReachabilityOfLoopbackAndOfNoHost)
{
    // Only addresses that need no name lookup, so no query leaves the machine.
    EXPECT_TRUE(isReachable(QUrl("http://127.0.0.1:9/")));
    // No listener is started here, so the result must not depend on a connection being accepted.
    EXPECT_TRUE(isReachable(QUrl("http://[::1]/")));
    EXPECT_FALSE(isReachable(QUrl("file:///etc/hosts")));
    EXPECT_FALSE(isReachable(QUrl()));
}
