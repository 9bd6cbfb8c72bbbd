/*
 * Addresses the deletion by the job's ID and parses the answer into that job if the IDs match.
 */
#include "MSVCancelPrintJobTask.h"

std::optional<QString> MSVCancelPrintJobTask::getUrl()
{
    return getDirectoryNetworkAddress() + QStringLiteral("/job/") + (m_job ? m_job->jobId() : QString());
}

QList<std::shared_ptr<Parser>> MSVCancelPrintJobTask::getParsers()
{
    m_jobParser = std::make_shared<JobXmlParser>();
    m_jobParser->setJob(m_job);
    return { m_jobParser };
}
