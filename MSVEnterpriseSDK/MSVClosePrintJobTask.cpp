/*
 * Builds the closing URL from the service in the print arguments and the job's ID. An answer with
 * that ID is parsed into the job handed in.
 */
#include "MSVClosePrintJobTask.h"

#include "HttpConnection.h"

std::optional<QString> MSVClosePrintJobTask::getUrl()
{
    const auto *args = dynamic_cast<PrintArguments *>(arguments().get());
    return HttpConnection::getNetworkAddressFromService(args ? args->service() : nullptr, user())
        + QStringLiteral("/job/process/") + (m_job ? m_job->jobId() : QString());
}

QList<std::shared_ptr<Parser>> MSVClosePrintJobTask::getParsers()
{
    m_jobParser = std::make_shared<JobXmlParser>();
    m_jobParser->setJob(m_job);
    return { m_jobParser };
}
