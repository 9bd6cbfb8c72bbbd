#pragma once

#include "OVJob.h"

// Told of a print's steps and outcome and of job fetches, on the main thread. Every method is
// optional.
class OVPrintDelegate
{
public:
    virtual ~OVPrintDelegate() = default;
    virtual void printStatusUpdate(const OVJobPtr &job, qint32 statusEnum)
    {
        Q_UNUSED(job);
        Q_UNUSED(statusEnum);
    }
    virtual void printUploadProgress(const OVJobPtr &job, qint64 totalPercent, qint64 totalBytes)
    {
        Q_UNUSED(job);
        Q_UNUSED(totalPercent);
        Q_UNUSED(totalBytes);
    }
    virtual void printComplete(const OVJobPtr &job) { Q_UNUSED(job); }
    virtual void printDidFail(const OVJobPtr &job, qint32 errorEnum, const QString &errorDescription)
    {
        Q_UNUSED(job);
        Q_UNUSED(errorEnum);
        Q_UNUSED(errorDescription);
    }
    virtual void jobFetchComplete(const OVJobPtr &job) { Q_UNUSED(job); }
    virtual void jobFetchDidFail(const OVJobPtr &job, qint32 errorEnum, const QString &errorDescription)
    {
        Q_UNUSED(job);
        Q_UNUSED(errorEnum);
        Q_UNUSED(errorDescription);
    }
};
using OVPrintDelegatePtr = std::shared_ptr<OVPrintDelegate>;

// The steps a print reports.
enum OVPrintStatus : qint32 {
    PrintJobCreated = 1,
    PrintFilesUploaded = 3,
    PrintJobProcessing = 4,
};

// SDK status codes of printing and job fetches.
enum OVPrintError : qint32 {
    PrintServiceMissing = 201,
    PrintJobNotCreated = 202,
    PrintJobNotProcessing = 203,
    JobFetchNoJob = 204,
    PrintUploadFailed = 205,
    JobFetchNotFound = 206,
    PrintCancelled = 207,
    PrintNothingCancelled = 208,
    JobFetchNoJobId = 209,
    PrintDirectoryMissing = 306,
};
