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
//
// States: 0 idle, 1 started, 2 the work on the service started, 3 the service renders, 4 the
// preview is fetched, 5 the preview file is here, 6 cancelled, 7 failed.
class MPPreviewJobBase
{
public:
    MPPreviewJobBase() = default;
    MPPreviewJobBase(const QString &MIMEType, GBPrintService::Ptr printService)
        : m_MIMEType(MIMEType)
        , m_printService(std::move(printService))
    { }
    virtual ~MPPreviewJobBase() = default;
    MPPreviewJobBase(const MPPreviewJobBase &) = delete;
    MPPreviewJobBase &operator=(const MPPreviewJobBase &) = delete;

    const QString &MIMEType() const { return m_MIMEType; }
    // The service the job was made for.
    virtual GBPrintService::Ptr printService() const { return m_printService; }
    const std::shared_ptr<GBPrintInfo> &printInfo() const { return m_printInfo; }
    MPPreviewJobDelegate *delegate() const { return m_delegate; }
    void setDelegate(MPPreviewJobDelegate *delegate) { m_delegate = delegate; }
    MPPreviewJobDatasource *dataSource() const { return m_dataSource; }
    void setDataSource(MPPreviewJobDatasource *dataSource) { m_dataSource = dataSource; }

    // Keeps the settings, tells the delegate it started, enters state 1, clears the preview file
    // and starts the generation.
    virtual void startWithPrintInfo(const std::shared_ptr<GBPrintInfo> &printInfo);
    virtual void cancel() { }
    virtual void abort() { }
    // Back to state 0, without a state notice.
    virtual void reset() { m_state = 0; }
    virtual int state() const { return m_state; }
    // Stores the state and tells the delegate when it changed.
    void setState(int state);
    // The PDF preview once complete.
    virtual QString previewFilePath() const { return m_previewFilePath; }
    void setPreviewFilePath(const QString &path) { m_previewFilePath = path; }
    // Whether the finished preview can be printed as it is, without a new upload.
    virtual bool isCanBePrinted() const { return false; }

    // The document's bytes from the data source; null without one.
    QByteArray obtainData();

    void notifyDelegateDidStart();
    void notifyDelegateStateChanged();
    void notifyDelegateDidComplete();
    void notifyDelegateDidFailedWithError(const platform::ErrorPtr &error);

protected:
    virtual void performPreviewGeneration() { }

private:
    QString m_MIMEType;
    GBPrintService::Ptr m_printService;
    std::shared_ptr<GBPrintInfo> m_printInfo;
    QString m_previewFilePath;
    int m_state = 0;
    MPPreviewJobDelegate *m_delegate = nullptr;
    MPPreviewJobDatasource *m_dataSource = nullptr;
};
