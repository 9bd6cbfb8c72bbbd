#pragma once

#include "GoogleDriveServiceStandIn.h"
#include "MainQueue.h"
#include "TestSupport.h"

#include "Sources/Controllers/ContentSources/Cloud/GoogleDoc/MPGoogleDocsCloudStorage.h"
#include "foundation/KRCredentialsStoreManager.h"
#include "platform/UserDefaults.h"

#include <QtCore/QUrlQuery>

#include <gtest/gtest.h>

namespace googledocstest {

// The stand-in's settings in the user defaults, no address and no authorisation kept; undone at
// the end.
class GoogleDocsSettings
{
public:
    explicit GoogleDocsSettings(const testsupport::GoogleDriveServiceStandIn &standIn)
        : m_keys(standIn.defaults().keys())
    {
        platform::UserDefaults &defaults = platform::UserDefaults::standard();
        // One named copy, because begin and end taken from two separate calls would belong to
        // different maps.
        const QVariantMap values = standIn.defaults();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            defaults.setObject(it.value(), it.key());
        clearAccount();
    }
    ~GoogleDocsSettings()
    {
        platform::UserDefaults &defaults = platform::UserDefaults::standard();
        // The keys are removed, not set back to earlier values.
        for (const QString &key : m_keys)
            defaults.removeObjectForKey(key);
        clearAccount();
    }
    static void clearAccount()
    {
        platform::UserDefaults::standard().removeObjectForKey(MPGoogleDocsCloudStorage::EmailAddressKey);
        GoogleDriveAuthorization::removeFromKeychain(MPGoogleDocsCloudStorage::KeychainItemName);
    }
    static QString keptAuthorization()
    {
        // The item name is registered before the store is asked for it. Tests read an empty string
        // as no authorisation kept.
        GoogleDriveAuthorization::registerKeychainItem(MPGoogleDocsCloudStorage::KeychainItemName);
        return KRCredentialsStoreManager::sharedCredentialsStoreManager().stringForKey(
            MPGoogleDocsCloudStorage::KeychainItemName);
    }

private:
    QStringList m_keys;
};

// A Google Drive storage of its own (not the shared one) pointed at a Drive stand-in on loopback.
class GoogleDocsStorageTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        storage.reset();
        testsupport::flushMainQueue();
    }

    // A storage signed in earlier: an authorisation with a refresh token the stand-in knows, and
    // the address.
    MPGoogleDocsCloudStorage &signedInStorage()
    {
        GoogleDriveAuthorization kept(GoogleDriveSignInViewController::flowSettings({}, {}, {}));
        kept.flow().setRefreshToken(standIn.issueRefreshToken());
        kept.setUserEmail(QStringLiteral("sam.reader@example.org"));
        GoogleDriveAuthorization::saveToKeychain(MPGoogleDocsCloudStorage::KeychainItemName, kept);
        platform::UserDefaults::standard().setObject(
            QStringLiteral("sam.reader@example.org"), MPGoogleDocsCloudStorage::EmailAddressKey);
        // Built last, once the keychain and the defaults are filled, so that it comes up
        // configured. A second call replaces the storage and leaves earlier references dangling.
        storage = std::make_unique<MPGoogleDocsCloudStorage>();
        EXPECT_TRUE(storage->isConfigured());
        return *storage;
    }
    bool waitIdle()
    {
        // All of these must be clear at the same moment, since one request may end while another
        // is still out.
        return testsupport::waitUntil([&] {
            return !storage->currentlyDownloadedItem() && !storage->downloadMetadataTicket()
                && !storage->downloadFetcher() && !storage->userMetadataTicket() && !storage->changesTicket()
                && !storage->isLoadingChanges();
        });
    }
    MPCloudStorageFolderPtr listedRoot()
    {
        const MPCloudStorageFolderPtr root = storage->rootItem();
        root->downloadItem();
        EXPECT_TRUE(testsupport::waitUntil([&] { return root->isDownloaded(); }));
        EXPECT_TRUE(waitIdle());
        return root;
    }
    // Requests of the API whose path starts so, without the query.
    int apiCalls(const QString &pathStart) const
    {
        int count = 0;
        // The query is cut off first: "GET files/g1/export?mimeType=..." becomes "GET
        // files/g1/export", which the start "files/g1" matches. It is a plain prefix, so
        // "files/g10" would match too.
        for (const QString &line : standIn.apiLog())
            count += line.section(QLatin1Char('?'), 0, 0).startsWith(QStringLiteral("GET ") + pathStart) ? 1 : 0;
        return count;
    }

    testsupport::GoogleDriveServiceStandIn standIn;
    GoogleDocsSettings settings { standIn };
    std::unique_ptr<MPGoogleDocsCloudStorage> storage;
};

} // namespace googledocstest
