#pragma once

#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "Spoolcraft/PrintService/core/MPPreviewJobBase.h"

#include "../../Spoolcraft/PrintService/core/PrintServiceFakes.h"

// A preview job the test drives: it records its starts and the data it was given, and reports
// state changes, completion and failure when told to.
class FakePreviewJob : public MPPreviewJobBase
{
public:
    explicit FakePreviewJob(GBPrintService::Ptr service)
        : service(std::move(service))
    { }

    GBPrintService::Ptr service;
    bool canBePrinted = false;
    int starts = 0;
    int cancels = 0;
    int currentState = 0;
    QString path;
    QByteArray data;
    std::shared_ptr<GBPrintInfo> printInfo;

    GBPrintService::Ptr printService() const override { return service; }
    void startWithPrintInfo(const std::shared_ptr<GBPrintInfo> &info) override
    {
        ++starts;
        printInfo = info;
        path.clear();
        if (delegate())
            delegate()->previewJobDidStart(this);
        changeState(1);
        data = dataSource() ? dataSource()->previewJobRequiresData(this) : QByteArray();
    }
    void cancel() override { ++cancels; }
    int state() const override { return currentState; }
    QString previewFilePath() const override { return path; }
    bool isCanBePrinted() const override { return canBePrinted; }

    void changeState(int state)
    {
        currentState = state;
        if (delegate())
            delegate()->previewJobStateChanged(this);
    }
    void complete(const QString &file)
    {
        path = file;
        if (delegate())
            delegate()->previewJobDidComplete(this);
    }
    void fail(const platform::ErrorPtr &error)
    {
        if (delegate())
            delegate()->previewJobFailedWithError(this, error);
    }
};

// A cloud print service that offers preview jobs of its own.
class FakeCloudPrintService : public FakePrintService
{
public:
    explicit FakeCloudPrintService(const QString &serial)
        : FakePrintService(GBPrintService::GBCPPrintServiceType, serial)
    { }

    static std::shared_ptr<FakeCloudPrintService> create(const QString &serial)
    {
        auto service = std::make_shared<FakeCloudPrintService>(serial);
        service->self = service;
        return service;
    }

    std::weak_ptr<GBPrintService> self;
    int offers = 0;
    // Not owned: the job holds the service, and through its print info the printer that holds it.
    std::weak_ptr<FakePreviewJob> lastJob;
    PreviewJobPtr previewJobWithMIMEType(const QString &) override
    {
        ++offers;
        auto job = std::make_shared<FakePreviewJob>(self.lock());
        lastJob = job;
        return job;
    }
};
