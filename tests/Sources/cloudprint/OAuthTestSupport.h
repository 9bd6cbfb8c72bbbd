#pragma once

#include "CloudServiceStandIn.h"

#include "platform/Keychain.h"
#include "platform/Reachability.h"
#include "platform/UserDefaults.h"

#include <QtCore/QVariantMap>

namespace oauthtest {

inline const QString ConsumerKey = QStringLiteral("5491kq8a3c05719b4e6f80672ctwzm3h");
inline const QString ConsumerSecret = QStringLiteral("7105wkc4-3a19-485e-a6f1-90784vtmnq2b");
inline const QByteArray SealingKey = QByteArray::fromHex("5a3c910eb742d86f");

// One keychain in memory for the whole test process: the center's keychain items are
// registered once per process and keep writing to the backend installed then.
inline platform::MemoryKeychainBackend &keychain()
{
    static platform::MemoryKeychainBackend *backend = [] {
        auto *made = new platform::MemoryKeychainBackend;
        platform::KeychainBackend::install(made);
        return made;
    }();
    return *backend;
}

// One stand-in for the process: the endpoints are read once, when first used.
inline testsupport::CloudServiceStandIn &standIn()
{
    static testsupport::CloudServiceStandIn *service = [] {
        auto *made = new testsupport::CloudServiceStandIn(ConsumerKey, ConsumerSecret);
        QVariantMap defaults = made->defaults();
        defaults.insert(QStringLiteral("OAuthTokenSealingKey"), SealingKey);
        platform::UserDefaults::standard().registerDefaults(defaults);
        return made;
    }();
    return *service;
}

// The connectivity every target of the test process follows; installed before the connectivity
// tracker is first made, so that it listens to it.
inline platform::ManualReachabilitySource &reachability()
{
    static platform::ManualReachabilitySource *source = [] {
        auto *made = new platform::ManualReachabilitySource(platform::ReachabilityFlag::Reachable);
        platform::ReachabilitySource::install(made);
        return made;
    }();
    return *source;
}

// Keychain, connectivity and settings ready for sign-in code.
inline void prepare()
{
    reachability();
    keychain();
    standIn();
}

} // namespace oauthtest
