#pragma once

#include "JobXmlParser.h"
#include "OV_HttpConnection.h"
#include "PrintArguments.h"

// Uploads one file of a job as the only part of a form-data request.
class MSVContentUploadTask : public Task, public HttpConnectionProtocol
{
public:
    PrintArguments *args() const { return m_args; }
    const OVFileInfoPtr &file() const { return m_file; }
    void setFile(const OVFileInfoPtr &file) { m_file = file; }
    const OVPrintableContentPtr &content() const { return m_content; }
    void setContent(const OVPrintableContentPtr &content) { m_content = content; }
    const OVJobPtr &job() const { return m_job; }
    void setJob(const OVJobPtr &job) { m_job = job; }
    const QString &filePath() const { return m_filePath; }
    // Not owned; the task itself when none is set.
    HttpConnectionProtocol *progressUpdate() const { return m_progressUpdate; }
    void setProgressUpdate(HttpConnectionProtocol *progress) { m_progressUpdate = progress; }
    // The lock of the print whose job this upload changes; uploads without one share a lock of
    // their own.
    void setUploadLock(std::shared_ptr<QMutex> lock) { m_uploadLock = std::move(lock); }

    void onStartingTask() override;
    std::optional<QString> getUrl() override;
    std::optional<QString> getHttpMethod() override { return QStringLiteral("POST"); }
    std::shared_ptr<TaskFileContent> getPrintableContent() override { return m_content; }
    void onBeforeHttpRequest(OV_HttpConnection *connection, HttpRequestHeaders *headers) override;
    QList<std::shared_ptr<Parser>> getParsers() override;
    void onBeforeSavingData(XmlParserHelper *helper, const MSVResponseMessagePtr &message) override;
    void onAfterDataParsing(XmlParserHelper *helper, const MSVResponseMessagePtr &message) override;
    QString uploadFileId() const override;
    QString uploadFileName() const override { return m_content ? m_content->fileName() : QString(); }

private:
    PrintArguments *m_args = nullptr;
    OVFileInfoPtr m_file;
    OVPrintableContentPtr m_content;
    OVJobPtr m_job;
    QString m_filePath;
    HttpConnectionProtocol *m_progressUpdate = nullptr;
    std::shared_ptr<JobXmlParser> m_jobParser;
    std::shared_ptr<QMutex> m_uploadLock;

    QMutex *uploadLock() const;
};
