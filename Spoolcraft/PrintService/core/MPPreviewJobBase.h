#pragma once

#include "GBPrintService.h"

#include "platform/Error.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <memory>

class GBPrintInfo;
class MPPreviewJobBase;

// What a preview job tells, on the main thread; every call is optional.
class MPPreviewJobDelegate
{
public:
    virtual ~MPPreviewJobDelegate() = default;
    virtual void previewJobDidStart(MPPreviewJobBase *) { }
    virtual void previewJobStateChanged(MPPreviewJobBase *) { }
    virtual void previewJobDidComplete(MPPreviewJobBase *) { }
    virtual void previewJobFailedWithError(MPPreviewJobBase *, const platform::ErrorPtr &) { }
};

// Where a preview job gets the document's bytes.
class MPPreviewJobDatasource
{
public:
    virtual ~MPPreviewJobDatasource() = default;
    virtual QByteArray previewJobRequiresData(MPPreviewJobBase *job) = 0;
};

// A preview of one document rendered by a print service (the cloud print service makes them):
// started with the print settings, it asks its data source for the document, reports its state
// changes and ends with a PDF preview file or an error. Main thread. The delegate and data source
// are not retained.
class MPPreviewJobBase
{
public:
    virtual ~MPPreviewJobBase() = default;

    // The service the job was made for.
    virtual GBPrintService::Ptr printService() const = 0;
    MPPreviewJobDelegate *delegate() const { return m_delegate; }
    void setDelegate(MPPreviewJobDelegate *delegate) { m_delegate = delegate; }
    MPPreviewJobDatasource *dataSource() const { return m_dataSource; }
    void setDataSource(MPPreviewJobDatasource *dataSource) { m_dataSource = dataSource; }

    // Keeps the settings, tells the delegate it started, enters state 1, clears the preview file
    // and starts the generation.
    virtual void startWithPrintInfo(const std::shared_ptr<GBPrintInfo> &printInfo) = 0;
    virtual void cancel() = 0;
    // The service's processing states are 3 to 7.
    virtual int state() const = 0;
    // The PDF preview once complete.
    virtual QString previewFilePath() const = 0;
    // Whether the finished preview can be printed as it is, without a new upload.
    virtual bool isCanBePrinted() const { return false; }

private:
    MPPreviewJobDelegate *m_delegate = nullptr;
    MPPreviewJobDatasource *m_dataSource = nullptr;
};
