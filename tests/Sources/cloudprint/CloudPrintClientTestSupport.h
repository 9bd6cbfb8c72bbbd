#pragma once

#include "GBCloudPrintServiceManager.h"
#include "MPOAuth1Center.h"
#include "OAuthTestSupport.h"

#include "foundation/MPNetworkTasksManager.h"
#include "platform/Scheduler.h"

#include "TestSupport.h"
#include "WatchedManualScheduler.h"

#include <gtest/gtest.h>

namespace cloudprinttest {

// Everything the client tells one sender, in order.
class ClientSenderRecorder : public GBCloudPrintServiceManagerDelegate
{
public:
    QStringList calls;
    // Grows together with failureInfos, so the same index in both belongs to one failure.
    QList<platform::ErrorPtr> errors;
    QList<QVariantMap> failureInfos;
    // Failures add nothing here, so the indexes part from those of calls after one: with created,
    // failed, updated, the updated object is at index 1, not 2.
    QList<std::shared_ptr<GBCloudPrintObject>> objects;
    QList<quint64> sentBytes;
    // The path of the latest download only; a further one overwrites it.
    QString filePath;

    void serviceManagerDidRetriveObject(
        GBCloudPrintServiceManager *, const std::shared_ptr<GBCloudPrintObject> &object) override
    {
        calls << QStringLiteral("retrieved");
        objects << object;
    }
    void serviceManagerDidResolveObject(
        GBCloudPrintServiceManager *, const std::shared_ptr<GBCloudPrintObject> &object) override
    {
        calls << QStringLiteral("resolved");
        objects << object;
    }
    void serviceManagerDidCreateObject(
        GBCloudPrintServiceManager *, const std::shared_ptr<GBCloudPrintObject> &object) override
    {
        calls << QStringLiteral("created");
        objects << object;
    }
    void serviceManagerDidUpdateObject(
        GBCloudPrintServiceManager *, const std::shared_ptr<GBCloudPrintObject> &object) override
    {
        calls << QStringLiteral("updated");
        objects << object;
    }
    void serviceManagerDidPerformAction(
        GBCloudPrintServiceManager *, const std::shared_ptr<GBCloudPrintAction> &action) override
    {
        calls << QStringLiteral("performed");
        objects << action;
    }
    void serviceManagerDidSendBytes(
        GBCloudPrintServiceManager *, quint64 count, const std::shared_ptr<GBCloudPrintObject> &) override
    {
        // Progress stays out of calls, so a test can compare that list exactly, however many
        // pieces the upload was sent in.
        sentBytes << count;
    }
    void serviceManagerDidUploadDataForAction(
        GBCloudPrintServiceManager *, const std::shared_ptr<GBCloudPrintAction> &action) override
    {
        calls << QStringLiteral("uploaded");
        objects << action;
    }
    void serviceManagerDidDownloadDataForAction(
        GBCloudPrintServiceManager *, const std::shared_ptr<GBCloudPrintAction> &action, const QString &path) override
    {
        calls << QStringLiteral("downloaded");
        objects << action;
        filePath = path;
    }
    void serviceManagerDidFailWithError(
        GBCloudPrintServiceManager *, const platform::ErrorPtr &error, const QVariantMap &info) override
    {
        calls << QStringLiteral("failed");
        errors << error;
        failureInfos << info;
    }
};

// Signs the shared center in and out against the stand-in, and sets the device's connectivity.
class CloudPrintServiceFixture : public ::testing::Test, public MPOAuthCenterDelegate
{
protected:
    void SetUp() override
    {
        oauthtest::prepare();
        standIn().setTokensExpired(false);
        standIn().setPrintJobStates({ "Pending", "Processing", "Completed" });
        standIn().setPreviewStates({ "Processing", "Completed" });
        center().addDelegate(this);
        center().invalidate();
        setOnline(true);
    }
    void TearDown() override
    {
        center().cancel();
        center().invalidate();
        // The center outlives the fixture and must not be left with a pointer to it.
        center().removeDelegate(this);
        // Holding is switched off before the release, so that responses coming after it are not
        // held again.
        standIn().server().setHoldResponses(false);
        standIn().server().releaseAll();
        setOnline(true);
    }

    static MPOAuth1Center &center() { return MPOAuthCenter::defaultCenter(); }
    static testsupport::CloudServiceStandIn &standIn() { return oauthtest::standIn(); }

    // Address in, mailed code back, signed in; the access token the stand-in issued.
    QString signIn(const QString &address = QStringLiteral("ann@example.com"))
    {
        m_finished = false;
        m_codeRequired = false;
        center().initiateAuthorizationWithEmail(address);
        // A wait that runs out gives an empty token, which callers can test for.
        if (!testsupport::waitUntil([&] { return m_codeRequired; }))
            return {};
        center().continueAuthorizationWithVerificationCode(standIn().lastCodeFor(address));
        if (!testsupport::waitUntil([&] { return m_finished; }))
            return {};
        // The newest token is the last in the list. With none issued the index is -1, for which
        // value() gives an empty one.
        return standIn().issuedAccessTokens().value(standIn().issuedAccessTokens().size() - 1);
    }

    static void setOnline(bool online)
    {
        MPNetworkTasksManager &tracker = MPNetworkTasksManager::sharedInternetTasksManager();
        auto &source = oauthtest::reachability();
        // With the tracker already in the wanted state no change would be told, so there is
        // nothing to set or wait for.
        if (tracker.isValid() && tracker.isConnected() == online)
            return;
        // A bit that plays no part flips every time, so that the word always changes and is told.
        static bool flip = false;
        // Example: the word is Reachable with IsDirect, but the tracker is not valid yet. Going
        // online again now gives Reachable alone, a different word, so the tracker hears of it;
        // the same word again could leave the wait below to run out.
        flip = !flip;
        source.setFlags(
            (online ? platform::ReachabilityFlag::Reachable : 0u) | (flip ? platform::ReachabilityFlag::IsDirect : 0u));
        ASSERT_TRUE(testsupport::waitUntil([&] { return tracker.isValid() && tracker.isConnected() == online; }));
    }

    int requestCount() { return standIn().server().requestCount(); }
    // With a count of 3 and five requests logged, the last two come back; with nothing new the
    // list is empty.
    QList<testsupport::HttpRequest> requestsSince(int count) { return standIn().server().requests().mid(count); }
    static QString tokenOf(const testsupport::HttpRequest &request)
    {
        return testsupport::CloudServiceStandIn::parseAuthorization(request.header("Authorization"))
            .parameters.value(QStringLiteral("oauth_token"));
    }

    void OAuthCenterRequiredVerificationCode(MPOAuthCenter *) override { m_codeRequired = true; }
    void OAuthCenterDidFinishAuthorization(MPOAuthCenter *) override { m_finished = true; }

    testsupport::WatchedManualScheduler clock;
    // The callbacks only raise these flags, so a helper that waits on one has to clear it before
    // it starts the request.
    bool m_codeRequired = false;
    bool m_finished = false;
};

} // namespace cloudprinttest
