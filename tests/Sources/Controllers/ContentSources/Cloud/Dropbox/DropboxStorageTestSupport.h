#pragma once

#include "../CloudScreensTestSupport.h"

#include "DropboxServiceStandIn.h"
#include "MainQueue.h"
#include "TestSupport.h"

#include "Sources/Controllers/ContentSources/Cloud/Dropbox/MPDropboxCloudStorage.h"
#include "foundation/KRCredentialsStoreManager.h"
#include "platform/Application.h"
#include "platform/UserDefaults.h"

namespace dropboxtest {

// The screen that starts a sign-in; records what it is told.
class DropboxRecordingIssuer : public MPModalOperationIssuer
{
public:
    platform::ui::ViewController *rootViewControllerForModalOperationInterface() override { return root.get(); }
    void modalOperationDidFinish() override { lines << QStringLiteral("finish"); }
    void modalOperationDidCancel() override { lines << QStringLiteral("cancel"); }

    std::shared_ptr<platform::ui::ViewController> root = std::make_shared<platform::ui::ViewController>();
    QStringList lines;
};

// A Dropbox storage of its own (not the shared one) pointed at a Dropbox stand-in on loopback,
// in a window with recorded alerts, opened addresses and analytics, on the manual clock.
class DropboxStorageTest : public cloudtest::CloudScreensTest
{
protected:
    void SetUp() override
    {
        CloudScreensTest::SetUp();
        platform::UserDefaults &defaults = platform::UserDefaults::standard();
        const QVariantMap values = standIn.defaults();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            defaults.setObject(it.value(), it.key());
        clearAccounts();
        window->setRootViewController(issuer.root);
        window->layoutIfNeeded();
    }
    void TearDown() override
    {
        storage.reset();
        testsupport::flushMainQueue();
        platform::UserDefaults &defaults = platform::UserDefaults::standard();
        for (const QString &key : standIn.defaults().keys())
            defaults.removeObjectForKey(key);
        clearAccounts();
        CloudScreensTest::TearDown();
    }
    static void clearAccounts()
    {
        platform::UserDefaults &defaults = platform::UserDefaults::standard();
        defaults.removeObjectForKey(MPDropboxCloudStorage::SharedAccountUserIdKey);
        defaults.removeObjectForKey(MPDropboxCloudStorage::SavedAccountInfosKey);
        DropboxSession::load();
        KRCredentialsStoreManager::sharedCredentialsStoreManager().setObject({}, DropboxSession::CredentialsKey);
    }

    MPDropboxCloudStorage &makeStorage()
    {
        storage = std::make_unique<MPDropboxCloudStorage>();
        return *storage;
    }
    // The callback the browser is sent to for the last page opened.
    QUrl browserCallback(bool deny = false)
    {
        if (interface.openedUrls.empty()) {
            ADD_FAILURE() << "no page opened";
            return {};
        }
        return standIn.linkCallbackFor(interface.openedUrls.back(), deny);
    }
    // Waits until the sign-in under way has ended.
    bool waitForSignIn()
    {
        return testsupport::waitUntil([&] { return !storage->isConfigurationStarted(); });
    }
    // A storage signed in through the browser's callback.
    MPDropboxCloudStorage &signedInStorage()
    {
        MPDropboxCloudStorage &dropbox = makeStorage();
        dropbox.configureWithIssuer(&issuer);
        dropbox.handleAuthenticationCallbackURL(browserCallback());
        EXPECT_TRUE(waitForSignIn());
        EXPECT_TRUE(dropbox.isConfigured());
        issuer.lines.clear();
        return dropbox;
    }
    // Lists the item and waits until its download has ended one way or the other.
    bool download(const MPCloudStorageItemPtr &item)
    {
        item->downloadItem();
        return testsupport::waitUntil([&] { return !item->isDownloading() && !storage->currentlyDownloadedItem(); });
    }
    QStringList apiPaths() const
    {
        QStringList paths;
        for (const QString &line : standIn.apiLog())
            paths << line.section(QLatin1Char('?'), 0, 0);
        return paths;
    }

    testsupport::DropboxServiceStandIn standIn;
    DropboxRecordingIssuer issuer;
    std::unique_ptr<MPDropboxCloudStorage> storage;
};

} // namespace dropboxtest
