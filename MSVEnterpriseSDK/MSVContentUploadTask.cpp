#include "MSVContentUploadTask.h"

#include "HttpConnection.h"

void MSVContentUploadTask::onStartingTask()
{
    m_args = dynamic_cast<PrintArguments *>(arguments().get());
    if (!m_content || (m_content->filePath().isEmpty() && m_content->fileBuffer().isEmpty())) {
        // Nothing to send: the file stays "PARTIAL" and the print task finds it so.
        if (executor())
            executor()->cancelTaskWithError(false);
        return;
    }
    m_filePath = m_content->filePath();
}

std::optional<QString> MSVContentUploadTask::getUrl()
{
    const OVServicePtr service = m_args ? m_args->service() : nullptr;
    return HttpConnection::getNetworkAddressFromService(service, user()) + QStringLiteral("/job/")
        + (m_job ? m_job->jobId() : QString());
}

void MSVContentUploadTask::onBeforeHttpRequest(OV_HttpConnection *connection, HttpRequestHeaders *)
{
    connection->setHttpRequestUploadProgressDelegate(m_progressUpdate ? m_progressUpdate : this);
    connection->setHttpRequestStringEncoding(QStringLiteral("utf-8"));
    connection->setHttpRequestFileTransferEncoding(QStringLiteral("binary"));
    connection->setHttpRequestFileContentId(
        m_file && m_file->fileId() ? QString::number(qint64(*m_file->fileId())) : QString());
}

QList<std::shared_ptr<Parser>> MSVContentUploadTask::getParsers()
{
    // Uploads of one job end side by side: each answer is read into a job of its own and then
    // brought into the shared job under one lock, never parsed into it from two threads at once.
    m_jobParser = std::make_shared<JobXmlParser>();
    return { m_jobParser };
}

void MSVContentUploadTask::onBeforeSavingData(XmlParserHelper *, const MSVResponseMessagePtr &)
{
    const OVJobPtr answered = m_jobParser ? m_jobParser->job() : nullptr;
    if (!answered || !m_job)
        return;
    QMutexLocker lock(uploadLock());
    const QList<OVFileInfoPtr> files = answered->files();
    // Matched file by file: an answer written before another upload ended must not put that
    // file back as partial, nor lose a size or a progress.
    if (!files.isEmpty())
        m_job->mergeFiles(files);
    if (answered->statusCode() != 0)
        m_job->setStatusCode(answered->statusCode());
}

void MSVContentUploadTask::onAfterDataParsing(XmlParserHelper *, const MSVResponseMessagePtr &message)
{
    const qint64 http = message->httpResponse() ? message->httpResponse()->statusCode() : 0;
    if (http == 200 && message->responseStatus() == MSVResponseHeader::Ok && m_file && !m_file->status().isEmpty()) {
        QMutexLocker lock(uploadLock());
        m_file->setProgress(100);
    }
}

QMutex *MSVContentUploadTask::uploadLock() const
{
    static QMutex uploadsWithoutPrint;
    return m_uploadLock ? m_uploadLock.get() : &uploadsWithoutPrint;
}

QString MSVContentUploadTask::uploadFileId() const
{
    return m_content && m_content->fileId() ? QString::number(qint64(*m_content->fileId())) : QString();
}
