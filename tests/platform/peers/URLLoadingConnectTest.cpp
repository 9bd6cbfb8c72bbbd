// What a connection attempt that gets nowhere costs and reports. The request's time-out bounds the
// connection too, shared among the name's addresses: while another address of the same family
// remains, an attempt gets half of what is left, so a first address that never answers leaves time
// for the second. A host behind an unreachable route fails at once, with the system's reason.
#include "URLLoadingPeers.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <iostream>

namespace {

using urlloadingpeers::load;
using urlloadingpeers::Loaded;
using urlloadingpeers::requestFor;
using urlloadingpeers::UnsetProxyEnvironment;

class URLLoadingConnectTest : public urlloadingpeers::URLLoadingPeersTest
{
protected:
    // nginx through v4pair.test (198.51.100.7, which never answers, then 127.0.0.1).
    void expectReachedThroughTheSecondAddress(double timeout)
    {
        UnsetProxyEnvironment direct;
        const QUrl address = peers->nginx.url(QStringLiteral("v4pair.test"), QStringLiteral("/whoami"));
        const Loaded loaded = load(requestFor(address, QStringLiteral("GET"), timeout));
        std::cout << "  " << address.toString().toStdString() << " with a " << timeout
                  << " s time-out: " << (loaded.finished ? "answered" : "failed") << " after " << loaded.elapsedMs
                  << " ms" << (loaded.error ? ": " + loaded.error->localizedDescription().toStdString() : std::string())
                  << '\n';
        ASSERT_TRUE(loaded.finished) << "code " << loaded.errorCode();
        EXPECT_EQ(loaded.status(), 200);
        EXPECT_EQ(loaded.body, QByteArray("origin.test\n"));
    }
};

// The dead address is given about 5 s of the 10.
TEST_F(URLLoadingConnectTest, ASecondIPv4AddressIsReachedWithinATenSecondTimeOut)
{
    expectReachedThroughTheSecondAddress(10);
}

// Slow on purpose: the dead address is given half of the 60 s, so 127.0.0.1 is tried only after
// about 30 s. A connection time-out of its own, longer than the request's, would leave no time.
TEST_F(URLLoadingConnectTest, ASecondIPv4AddressIsReachedWithinASixtySecondTimeOutAfterAboutThirtySeconds)
{
    expectReachedThroughTheSecondAddress(60);
}

// 203.0.113.0/24 has an unreachable route in the private network: the system refuses the connection
// with EHOSTUNREACH, which the failure carries.
TEST_F(URLLoadingConnectTest, AnUnreachableHostFailsWithTheSystemsReason)
{
    UnsetProxyEnvironment direct;
    const Loaded loaded = load(requestFor(QUrl(QStringLiteral("http://203.0.113.5:631/")), QStringLiteral("GET"), 10));
    ASSERT_TRUE(loaded.error) << "status " << loaded.status();
    const QVariantMap info = loaded.error->userInfo();
    const auto cause = info.value(platform::Error::UnderlyingErrorKey).value<platform::ErrorPtr>();
    std::cout << "  http://203.0.113.5:631/: code " << loaded.error->code() << " after " << loaded.elapsedMs
              << " ms, underlying "
              << (cause ? QStringLiteral("%1 %2").arg(cause->domain()).arg(cause->code()).toStdString() : "(none)")
              << ": " << loaded.error->localizedDescription().toStdString() << '\n';
    ASSERT_TRUE(cause) << qPrintable(loaded.error->localizedDescription());
    EXPECT_EQ(cause->domain(), platform::Error::POSIXDomain);
    EXPECT_EQ(cause->code(), EHOSTUNREACH);
    // No proxy was involved.
    EXPECT_FALSE(info.contains(platform::ErrorFailingProxyKey));
}

} // namespace
