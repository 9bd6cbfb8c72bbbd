/*
 * Keeps one default credential per protection space in the shared storage and probes which fields
 * of the space decide a match. The storage outlives the test, so the closing removal also keeps
 * the entry from reaching later tests.
 */
#include "platform/URLCredentialStorage.h"

#include <gtest/gtest.h>

namespace {

TEST(URLCredentialStorage, OneDefaultPerProtectionSpace)
{
    auto &storage = platform::URLCredentialStorage::sharedCredentialStorage();
    const platform::URLProtectionSpace space { QStringLiteral("print.example"), 8631, QStringLiteral("https"),
        QStringLiteral("Jobs") };
    storage.setDefaultCredential({ QStringLiteral("ann"), QStringLiteral("first") }, space);
    storage.setDefaultCredential({ QStringLiteral("ann"), QStringLiteral("second") }, space);

    struct Case
    {
        const char *name;
        platform::URLProtectionSpace asked;
        bool found;
    };
    // Each miss differs from the stored space in a single field, so a failing row names the field
    // that was ignored. Host and scheme match in any case, but the realm does not: "jobs" misses
    // "Jobs".
    const Case cases[] = {
        { "same space", space, true },
        { "host and scheme in capitals", { "PRINT.Example", 8631, "HTTPS", "Jobs" }, true },
        { "other realm", { "print.example", 8631, "https", "jobs" }, false },
        { "other port", { "print.example", 443, "https", "Jobs" }, false },
        { "other scheme", { "print.example", 8631, "http", "Jobs" }, false },
        { "other host", { "print.example.org", 8631, "https", "Jobs" }, false },
    };
    for (const auto &c : cases) {
        const auto credential = storage.defaultCredential(c.asked);
        EXPECT_EQ(credential.has_value(), c.found) << c.name;
        if (credential) {
            EXPECT_EQ(credential->password, "second") << "the later one replaces the earlier";
        }
    }

    // The host is spelled in another case, so removal has to match by the same rule as lookup.
    storage.removeDefaultCredential(
        { QStringLiteral("Print.Example"), 8631, QStringLiteral("https"), QStringLiteral("Jobs") });
    EXPECT_FALSE(storage.defaultCredential(space));
}

} // namespace
