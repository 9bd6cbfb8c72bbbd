#pragma once

#include "KRMSVRequest.h"
#include "KRMSVServiceManager.h"
#include "platform/UserDefaults.h"

#include "ExecutionService.h"
#include "OVService.h"
#include "OVUser.h"
#include "UserStorageService.h"

#include "LoopThread.h"
#include "PrintLocationsStandIn.h"
#include "TestSupport.h"

#include "platform/Keychain.h"
#include "platform/Reachability.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMutex>
#include <QtCore/QStringList>
#include <QtCore/QThread>

#include <gtest/gtest.h>

namespace msvclienttest {

// What a requester heard, as short lines ("start", "finish", "fail MSVSDKErrorDomain 0"), with the
// thread of each call and the responses.
class RequestRecorder : public KRMSVRequestDelegate
{
public:
    void MSVRequestDidStart(KRMSVRequest *) override { append(QStringLiteral("start"), nullptr); }
    void MSVRequestDidFinishWithResponse(KRMSVRequest *, const std::shared_ptr<KRMSVResponse> &response) override
    {
        // A finish with a null response still records its line, but adds nothing to the responses.
        append(QStringLiteral("finish"), response);
    }
    void MSVRequestDidFailWithError(KRMSVRequest *, const platform::ErrorPtr &error) override
    {
        // The error must not be null, since its domain and code are read here.
        append(QStringLiteral("fail %1 %2").arg(error->domain()).arg(error->code()), nullptr);
    }

    // The getters return copies taken under the lock, so a test can walk them while other threads
    // go on recording.
    QStringList lines() const
    {
        QMutexLocker lock(&mutex);
        return recorded;
    }
    QList<QThread *> threads() const
    {
        QMutexLocker lock(&mutex);
        return seenThreads;
    }
    QList<std::shared_ptr<KRMSVResponse>> responses() const
    {
        QMutexLocker lock(&mutex);
        return answers;
    }
    // Waits for an answer (finish or fail), serving the main thread meanwhile.
    bool waitForOutcome() const
    {
        return testsupport::waitUntil(
            [this] {
                const auto seen = lines();
                return std::any_of(seen.cbegin(), seen.cend(),
                    [](const QString &line) { return line == QLatin1String("finish") || line.startsWith("fail"); });
            },
            60000);
    }

private:
    // Line and thread are added under one lock and share an index. Responses are added only when
    // present, so their index does not match that of the lines.
    void append(const QString &line, const std::shared_ptr<KRMSVResponse> &response)
    {
        QMutexLocker lock(&mutex);
        recorded.append(line);
        seenThreads.append(QThread::currentThread());
        if (response)
            answers.append(response);
    }
    // Mutable so that the const getters can lock it.
    mutable QMutex mutex;
    QStringList recorded;
    QList<QThread *> seenThreads;
    QList<std::shared_ptr<KRMSVResponse>> answers;
};

// A configured SDK whose public service is the stand-in, a reachable network and a stored public
// user of the stand-in. Every manager is dropped after each test.
class MSVClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The memory keychain is installed by a member before SetUp runs, so the reset and the
        // user stored below work on it.
        UserStorageService::resetKeychain();
        ExecutionService &sdk = ExecutionService::sharedExecutionService();
        sdk.setAppKey(QStringLiteral("2e7a16c4"));
        sdk.setAppVersion(QStringLiteral("1.0"));
        sdk.setCurrentLocation(nullptr);
        platform::UserDefaults::standard().setObject(
            standIn.hostAndPort(), ExecutionService::TestServiceHostDefaultsKey);
        sdk.setMSVDebugMode(true);
        ASSERT_TRUE(standIn.isListening());
        user = std::make_shared<OVUser>();
        user->setEmailAddress(QStringLiteral("reader@example.org"));
        user->setHostname(standIn.url(QStringLiteral("/msv")));
        user->setUserTag(QStringLiteral("TAG-1"));
        user->setIsActivated(true);
        ASSERT_TRUE(UserStorageService::storeUser(user));
    }

    void TearDown() override
    {
        KRMSVServiceManager::resetAllMSVServiceManagers();
        standIn.releaseAll();
        ExecutionService &sdk = ExecutionService::sharedExecutionService();
        // The SDK's answers wait for the main thread: serve it while its queues empty.
        EXPECT_TRUE(testsupport::waitUntil(
            [&sdk] {
                return sdk.searchQueue()->operationCount() == 0 && sdk.syncQueue()->operationCount() == 0
                    && sdk.printQueue()->operationCount() == 0;
            },
            60000));
        // Delivers what the last operations posted to the main thread while the test settings
        // still stand.
        QCoreApplication::processEvents();
        sdk.setMSVDebugMode(false);
        platform::UserDefaults::standard().removeObjectForKey(ExecutionService::TestServiceHostDefaultsKey);
        UserStorageService::resetKeychain();
    }

    // The owner is a parameter, so a test can make services of a user other than the stored one,
    // or of none.
    std::shared_ptr<OVService> serviceOf(
        const QString &id, const QString &directory, const std::shared_ptr<OVUser> &owner)
    {
        auto service = std::make_shared<OVService>();
        service->setServiceId(id);
        service->setDirectoryId(directory);
        service->setUser(owner);
        return service;
    }

    // Compares the whole path, so a request to a longer path below it is not counted.
    int requestsTo(const QString &path) const
    {
        int count = 0;
        for (const auto &request : standIn.requests())
            count += request.path == path ? 1 : 0;
        return count;
    }

    // Declared before the scope that points to it: members are destroyed in reverse order, so the
    // scope ends while the backend still exists.
    platform::MemoryKeychainBackend keychain;
    platform::ScopedKeychainBackend keychainScope { &keychain };
    platform::ScopedReachabilitySource reachability { platform::ReachabilityFlag::Reachable };
    testsupport::PrintLocationsStandIn standIn;
    std::shared_ptr<OVUser> user;
};

} // namespace msvclienttest
