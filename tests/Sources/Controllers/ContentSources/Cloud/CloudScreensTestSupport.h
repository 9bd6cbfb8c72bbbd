#pragma once

#include "tests/Sources/ui/UIFixture.h"

#include "CloudStorageTestRecorders.h"
#include "RecordingAnalytics.h"
#include "ui/InputSynthesis.h"
#include "ui/RecordingInterface.h"

#include "Sources/Controllers/ContentSources/Cloud/KRCloudContentSource.h"
#include "Sources/Controllers/ContentSources/Cloud/KRStorageContentPreviewDocumentInfo.h"
#include "Sources/Controllers/ContentSources/Cloud/MPAccountProvidersRegistry.h"
#include "Sources/preview/KRContentPreviewController.h"

#include "platform/Bundle.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

#include <QtCore/QHash>

#include <list>

namespace cloudtest {

// A fake storage whose sign-in waits for the test: finishSignIn() or cancelSignIn().
class SigningInCloudStorage : public scriptedcloud::FakeCloudStorage
{
public:
    explicit SigningInCloudStorage(const QString &name)
        : FakeCloudStorage(name)
    {
        configured = false;
    }
    // Only counts the request and keeps the issuer, then returns with the sign-in still open, so a
    // test can look at the screens in between.
    void configureWithIssuer(MPModalOperationIssuer *issuer) override
    {
        ++signInsStarted;
        setConfigureIssuer(issuer);
    }
    // Starts from the base class's account and overwrites two fields. A null displayName falls
    // back to the storage name, while an empty but non-null one is used as it is. The identifier
    // is built from the storage name, so storages with different names get different identifiers.
    std::shared_ptr<MPAccount> account() override
    {
        auto made = FakeCloudStorage::account();
        made->setDisplayName(displayName.isNull() ? storageName() : displayName);
        made->setAccountIdentifier(storageName() + QStringLiteral("@example.org"));
        return made;
    }
    void finishSignIn()
    {
        // Set before the success call, so that code reached from it already finds the storage
        // configured.
        configured = true;
        onConfigurationSuccess();
    }
    // Leaves configured untouched: a storage that was signed out stays so.
    void cancelSignIn() { onConfigurationCancel(); }
    MPModalOperationIssuer *issuer() const { return configureIssuer(); }

    int signInsStarted = 0;
    QString displayName;
};

// The preview the factory makes in these tests: it keeps the documents it was given.
class CloudStandInPreview : public KRContentPreviewController
{
public:
    explicit CloudStandInPreview(QList<KRDocumentInfoPtr> documents)
        : m_documents(std::move(documents))
    { }
    KRContentPreviewControllerDelegate *delegate() const override { return m_delegate; }
    void setDelegate(KRContentPreviewControllerDelegate *delegate) override { m_delegate = delegate; }
    bool disableUIRotation() const override { return false; }
    void setDisableUIRotation(bool) override { }
    QList<KRDocumentInfoPtr> documentInfos() const override { return m_documents; }

private:
    QList<KRDocumentInfoPtr> m_documents;
    KRContentPreviewControllerDelegate *m_delegate = nullptr;
};

// A window, recorded analytics and alerts, stand-in previews, and fake storages registered as
// account providers for the length of a test.
class CloudScreensTest : public KRUITest
{
protected:
    void SetUp() override
    {
        KRUITest::SetUp();
        for (const QString &name : previewNames()) {
            makersBefore.insert(name, KRContentPreviewController::previewClassMaker(name));
            KRContentPreviewController::registerPreviewClass(
                name, [this](const QList<KRDocumentInfoPtr> &documents, int, const GBPrintInfo::Ptr &) {
                    // The maker captures the fixture, so it must not stay registered once the test
                    // is over.
                    ++previewsMade;
                    return std::make_shared<CloudStandInPreview>(documents);
                });
        }
    }
    void TearDown() override
    {
        // The window goes first, while the storages its screens may show still exist.
        window.reset();
        settle();
        for (const QString &name : previewNames()) {
            KRContentPreviewController::unregisterPreviewClass(name);
            KRContentPreviewController::registerPreviewClass(name, makersBefore.value(name));
        }
        removeStorages();
        KRUITest::TearDown();
    }
    static QStringList previewNames()
    {
        return { KRContentPreviewController::iPadComplexClassName, KRContentPreviewController::iPhoneComplexClassName,
            KRContentPreviewController::iPadClassName, KRContentPreviewController::iPhoneClassName };
    }
    // Call it before keeping any pointer to the window: the old one is destroyed, and the new one
    // is created only after the idiom and screen size are set, so it starts out under the tablet's
    // values.
    void useTablet()
    {
        window.reset();
        platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Pad);
        platform::Device::current().setMainScreen(QSizeF(1024, 768), 2);
        window = std::make_unique<platform::ui::Window>();
        window->makeKeyAndVisible();
    }
    // The storages leave the registry, and the account remembered as the last one configured
    // (which points at its storage) is forgotten, before the storages go.
    void removeStorages()
    {
        // Taken by reference, since the registry knows each storage by its address in the list; a
        // copy would have another address.
        for (auto &storage : storages)
            MPAccountProvidersRegistry::unregisterAccountProvider(&storage);
        KRCloudContentSource::defaultCloudAccountsManager()->setLastConfiguredAccount(nullptr);
        storages.clear();
    }
    // The reference returned stays valid until removeStorages(), however many storages follow. The
    // signed-in state is set before registering, so the registry is never given a storage still in
    // the constructor's signed-out state.
    SigningInCloudStorage &addStorage(const QString &name, bool signedIn)
    {
        SigningInCloudStorage &storage = storages.emplace_back(name);
        storage.configured = signedIn;
        MPAccountProvidersRegistry::registerAccountProvider(&storage);
        return storage;
    }
    // Taps the middle of a row as a finger would.
    void tapRow(platform::ui::TableView *table, int row)
    {
        // Brings the layout up to date first, so the row's rectangle is not a stale one. Rows are
        // looked up in section 0 only.
        window->layoutIfNeeded();
        const QRectF frame = table->rectForRowAtIndexPath(platform::ui::IndexPath { 0, row });
        const QRectF inWindow = table->convertRectToView(frame.translated(0, 0), nullptr);
        testsupport::tap(*window, inWindow.center());
    }
    QStringList screens() const
    {
        QStringList found;
        for (const QString &line : analytics.lines()) {
            // The prefix with its space is 7 characters long, so "screen Accounts" gives
            // "Accounts"; other analytics lines are skipped and the order is kept.
            if (line.startsWith(QStringLiteral("screen ")))
                found << line.mid(7);
        }
        return found;
    }

    // A std::list because its elements never move as it grows; the registry and the tests hold on
    // to their addresses.
    std::list<SigningInCloudStorage> storages;
    testsupport::ScopedRecordingAnalytics analytics;
    testsupport::RecordingInterface interface;
    QHash<QString, KRContentPreviewController::Maker> makersBefore;
    int previewsMade = 0;
};

} // namespace cloudtest
