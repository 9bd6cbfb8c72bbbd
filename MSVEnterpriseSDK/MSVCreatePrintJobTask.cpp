/*
 * Sends the print parameters as a form body and reads the created job from the answer. The
 * arguments get their timestamp as the task starts, before the body is built from them. After
 * parsing, the job's file list is checked against the files to print and completed.
 */
#include "MSVCreatePrintJobTask.h"

#include "HttpConnection.h"

#include "platform/Scheduler.h"

void MSVCreatePrintJobTask::onStartingTask()
{
    if (PrintArguments *arguments = args())
        arguments->setTimestamp(platform::Scheduler::current().now());
}

std::optional<QString> MSVCreatePrintJobTask::getUrl()
{
    const PrintArguments *arguments = args();
    const OVServicePtr service = arguments ? arguments->service() : nullptr;
    QString address = HttpConnection::getNetworkAddressFromService(service, user()) + QStringLiteral("/job/");
    // With directory "d" and service "s" the address ends in "/job/d/s/"; without a directory ID
    // it ends in "/job/".
    if (service && !service->directoryId().isEmpty())
        address += service->directoryId() + QLatin1Char('/') + service->serviceId() + QLatin1Char('/');
    return address;
}

std::optional<QByteArray> MSVCreatePrintJobTask::getHttpBody()
{
    const PrintArguments *arguments = args();
    m_body = arguments ? arguments->getFullQueryString(user() ? user()->accountType() : 0).toUtf8() : QByteArray();
    return m_body;
}

std::optional<QMap<QString, QString>> MSVCreatePrintJobTask::getHttpHeaders()
{
    // The body is made first (the executor asks for the headers before the body).
    getHttpBody();
    // The length is taken from the UTF-8 bytes, not from the characters of the query string, which
    // may be fewer.
    return QMap<QString, QString> {
        { QStringLiteral("Content-Type"), QStringLiteral("application/x-www-form-urlencoded; charset=utf-8") },
        { QStringLiteral("Content-Length"), QString::number(m_body.size()) },
    };
}

QList<std::shared_ptr<Parser>> MSVCreatePrintJobTask::getParsers()
{
    m_jobParser = std::make_shared<JobXmlParser>();
    return { m_jobParser };
}

void MSVCreatePrintJobTask::onAfterDataParsing(XmlParserHelper *, const MSVResponseMessagePtr &message)
{
    const qint64 http = message->httpResponse() ? message->httpResponse()->statusCode() : 0;
    const OVJobPtr created = job();
    PrintArguments *arguments = args();
    // Only status 201 together with a job that has an ID counts as created; anything else cancels
    // the task as an error.
    if (http != 201 || !created || created->jobId().isEmpty() || !arguments) {
        if (executor())
            executor()->cancelTaskWithError(true);
        return;
    }
    // Taken before records are added, so each content is compared with the answered files and not
    // with one added in this loop.
    const QList<OVFileInfoPtr> known = created->files();
    for (const OVPrintableContentPtr &content : arguments->files()) {
        bool found = false;
        for (const OVFileInfoPtr &file : known) {
            // IDs decide when both sides have one, even if the names differ; otherwise names are
            // compared without regard to case.
            if (content->fileId() && file->fileId())
                found = qint64(*content->fileId()) == qint64(*file->fileId());
            else
                found = file->name().compare(content->fileName(), Qt::CaseInsensitive) == 0;
            if (found)
                break;
        }
        if (found)
            continue;
        auto missing = std::make_shared<OVFileInfo>();
        missing->setName(content->fileName());
        missing->setFileId(content->fileId());
        missing->setFileSize(QString::number(content->getFileSize().value_or(0)));
        missing->setStatus(QStringLiteral("PARTIAL"));
        created->addFile(missing);
    }
    // Runs after the additions to cover both kinds of file. The local size replaces the answered
    // one; an unknown size becomes "0".
    for (const OVFileInfoPtr &file : created->files()) {
        if (const auto content = arguments->matchingContent(file->fileId(), file->name()))
            file->setFileSize(QString::number(content->getFileSize().value_or(0)));
    }
}
