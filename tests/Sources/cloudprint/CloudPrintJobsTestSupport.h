#pragma once

#include "CloudPrintClientTestSupport.h"
#include "GBCPProcessingPrintJob.h"
#include "GBCPProcessingRenderJob.h"

#include "Spoolcraft/PrintService/core/MPPreviewJobBase.h"

#include <chrono>

namespace cloudprinttest {

// Signed in, with the stand-in's client as every operation's client; the clock moves by hand.
class CloudPrintJobsFixture : public CloudPrintServiceFixture
{
protected:
    void SetUp() override
    {
        CloudPrintServiceFixture::SetUp();
        ASSERT_FALSE(signIn().isEmpty());
        client = std::make_shared<GBCloudPrintServiceManager>(standIn().baseURL());
        GBCloudPrintServiceManager::setDefaultServiceManager(client);
        standIn().setRenderJobStates({ "Processing", "Completed" });
    }
    void TearDown() override
    {
        GBCloudPrintServiceManager::setDefaultServiceManager(nullptr);
        client.reset();
        CloudPrintServiceFixture::TearDown();
    }

    // Runs the turns that are due now, answering the network meanwhile, until the condition
    // holds; no delay passes.
    bool runUntil(const std::function<bool()> &done)
    {
        return testsupport::waitUntil([&] {
            clock.advance(std::chrono::milliseconds(0));
            return done();
        });
    }
    // Lets the network settle while the clock stands: nothing more arrives.
    void settle()
    {
        testsupport::waitUntil(
            [&] {
                clock.advance(std::chrono::milliseconds(0));
                return false;
            },
            150);
    }
    // Runs the network while the clock stands until the condition holds or the code waits on a
    // timer due within the interval: moving the clock before that timer is armed would leave it
    // to wait out the hang guard.
    bool runUntilTheClockIsAwaited(const std::function<bool()> &done, std::chrono::milliseconds within)
    {
        return testsupport::waitUntil([&] {
            clock.advance(std::chrono::milliseconds(0));
            if (done())
                return true;
            const auto next = clock.nextDueIn();
            return next && *next <= within;
        });
    }
    QStringList stepsSince(int count)
    {
        QStringList steps;
        for (const auto &request : requestsSince(count))
            steps << QString::fromLatin1(request.method + " " + request.path());
        return steps;
    }

    std::shared_ptr<GBCloudPrintServiceManager> client;
};

// Everything a processing print job tells, with the status at each notice; also its data source.
class ProcessingJobRecorder : public GBCPProcessingPrintJobDelegate, public GBCPProcessingPrintJobDataSource
{
public:
    QStringList events;
    QList<quint64> statuses;
    QList<quint64> uploadedCounts;
    QList<platform::ErrorPtr> errors;
    QString previewPath;
    QList<QByteArray> documents { QByteArray("first document") };
    QStringList titles;
    QList<quint64> dataAsked;

    QByteArray cloudPrintPrintJobRequiredDataForDocument(
        GBCPProcessingPrintJob *, const std::shared_ptr<GBCloudPrintPrintJobDocument> &, quint64 index) override
    {
        dataAsked << index;
        return documents.value(qsizetype(index));
    }
    std::optional<QString> cloudPrintPrintJobRequiredTitleDocument(
        GBCPProcessingPrintJob *, const std::shared_ptr<GBCloudPrintPrintJobDocument> &, quint64 index) override
    {
        if (titles.isEmpty())
            return std::nullopt;
        return titles.value(qsizetype(index));
    }
    std::optional<quint64> cloudPrintPrintJobNumberOfDocuments(GBCPProcessingPrintJob *) override
    {
        return quint64(documents.size());
    }

    void cloudPrintPrintJobDidStart(GBCPProcessingPrintJob *) override { events << QStringLiteral("start"); }
    void cloudPrintPrintJobStateDidChange(GBCPProcessingPrintJob *job) override
    {
        if (statuses.isEmpty() || statuses.last() != job->processingStatus())
            statuses << job->processingStatus();
        uploadedCounts << job->uploadedBytesCount();
    }
    void cloudPrintPrintJobDidObtainPreviewForDocument(
        GBCPProcessingPrintJob *, const std::shared_ptr<GBCloudPrintPrintJobDocument> &, const QString &path) override
    {
        events << QStringLiteral("preview");
        previewPath = path;
    }
    void cloudPrintPrintJobErrorOccurred(GBCPProcessingPrintJob *, const platform::ErrorPtr &error) override
    {
        events << QStringLiteral("error");
        errors << error;
    }
    void cloudPrintPrintJobDidFinish(GBCPProcessingPrintJob *) override { events << QStringLiteral("finish"); }
};

// What a preview job tells, with its state at each notice; also its data source.
class PreviewJobRecorder : public MPPreviewJobDelegate, public MPPreviewJobDatasource
{
public:
    QByteArray data = "%PDF-1.4 document to preview";
    QStringList events;
    QList<int> states;
    platform::ErrorPtr error;

    QByteArray previewJobRequiresData(MPPreviewJobBase *) override { return data; }
    void previewJobDidStart(MPPreviewJobBase *) override { events << QStringLiteral("start"); }
    void previewJobStateChanged(MPPreviewJobBase *job) override { states << job->state(); }
    void previewJobDidComplete(MPPreviewJobBase *) override { events << QStringLiteral("complete"); }
    void previewJobFailedWithError(MPPreviewJobBase *, const platform::ErrorPtr &failure) override
    {
        events << QStringLiteral("failed");
        error = failure;
    }
};

} // namespace cloudprinttest
