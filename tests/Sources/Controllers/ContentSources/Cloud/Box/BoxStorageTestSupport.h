#pragma once

#include "BoxServiceStandIn.h"
#include "MainQueue.h"
#include "TestSupport.h"

#include "Sources/Controllers/ContentSources/Cloud/Box/MPBoxCloudStorage.h"
#include "foundation/KRCredentialsStoreManager.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

namespace boxtest {

// A Box storage of its own (not the shared one) pointed at a Box stand-in on loopback.
class BoxStorageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::UserDefaults &defaults = platform::UserDefaults::standard();
        const QVariantMap values = standIn.defaults();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            defaults.setObject(it.value(), it.key());
        defaults.removeObjectForKey(MPBoxCloudStorage::UserNameKey);
        MPBoxCloudStorage::load();
        KRCredentialsStoreManager::sharedCredentialsStoreManager().setObject({}, MPBoxCloudStorage::RefreshTokenKey);
    }
    void TearDown() override
    {
        storage.reset();
        testsupport::flushMainQueue();
        platform::UserDefaults &defaults = platform::UserDefaults::standard();
        for (const QString &key : standIn.defaults().keys())
            defaults.removeObjectForKey(key);
        defaults.removeObjectForKey(MPBoxCloudStorage::UserNameKey);
        KRCredentialsStoreManager::sharedCredentialsStoreManager().setObject({}, MPBoxCloudStorage::RefreshTokenKey);
    }

    // A storage signed in earlier: a refresh token the stand-in knows and a user name. Its first
    // call (the root's information, after a token refresh) has been answered.
    MPBoxCloudStorage &signedInStorage()
    {
        KRCredentialsStoreManager::sharedCredentialsStoreManager().setString(
            standIn.issueRefreshToken(), MPBoxCloudStorage::RefreshTokenKey);
        platform::UserDefaults::standard().setObject(QStringLiteral("Jane Doe"), MPBoxCloudStorage::UserNameKey);
        storage = std::make_unique<MPBoxCloudStorage>();
        EXPECT_TRUE(storage->isConfigured());
        EXPECT_TRUE(testsupport::waitUntil([&] {
            return !storage->client().rest().accessToken().isEmpty() && storage->client().rest().runningRequestCount() == 0;
        }));
        testsupport::flushMainQueue();
        return *storage;
    }

    // The API calls since the given count, without their query.
    QStringList apiPathsSince(qsizetype count) const
    {
        QStringList paths;
        const QStringList log = standIn.apiLog();
        for (qsizetype i = count; i < log.size(); ++i)
            paths << log[i].section(QLatin1Char('?'), 0, 0);
        return paths;
    }
    // Waits until the item's download has ended one way or the other.
    bool waitForDownload(const MPCloudStorageItemPtr &item)
    {
        return testsupport::waitUntil([&] {
            return !item->isDownloading() && !storage->currentlyDownloadedItem() && storage->operations().isEmpty();
        });
    }

    testsupport::BoxServiceStandIn standIn;
    std::unique_ptr<MPBoxCloudStorage> storage;
};

} // namespace boxtest
