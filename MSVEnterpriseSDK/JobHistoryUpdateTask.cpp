/*
 * Fetches one job by its id and hands it to the print delegate. The id is checked before the
 * request, the parser's result is judged after parsing, and failures set a code before cancelling
 * so that onCancelingTask can report it.
 */
#include "JobHistoryUpdateTask.h"

#include "OVConstants.h"

void JobHistoryUpdateTask::onStartingTask()
{
    if (!m_job || m_job->jobId().isEmpty()) {
        setErrorStatus(JobFetchNoJobId);
        if (executor())
            executor()->cancelTaskWithError(true);
    }
}

std::optional<QString> JobHistoryUpdateTask::getUrl()
{
    return getDirectoryNetworkAddress() + QStringLiteral("/job/") + (m_job ? m_job->jobId() : QString());
}

QList<std::shared_ptr<Parser>> JobHistoryUpdateTask::getParsers()
{
    // Kept in a member so that onAfterDataParsing can take the job from it.
    m_jobParser = std::make_shared<JobXmlParser>();
    return { m_jobParser };
}

void JobHistoryUpdateTask::onAfterDataParsing(XmlParserHelper *, const MSVResponseMessagePtr &message)
{
    const qint64 http = message->httpResponse() ? message->httpResponse()->statusCode() : 0;
    const OVJobPtr fetched = m_jobParser ? m_jobParser->job() : nullptr;
    // A 200 answer alone is not enough: the parsed job must also have an id, otherwise the result
    // is JobFetchNoJob.
    if (http == 200 && fetched && !fetched->jobId().isEmpty()) {
        if (m_delegate) {
            // The lambda holds its own copy of the delegate pointer and does not depend on this
            // task's member.
            const OVPrintDelegatePtr delegate = m_delegate;
            callTaskDelegate([delegate, fetched] { delegate->jobFetchComplete(fetched); });
        }
        return;
    }
    if (http == 200)
        setErrorStatus(JobFetchNoJob);
    else if (http == 404)
        setErrorStatus(JobFetchNotFound);
    if (executor())
        executor()->cancelTaskWithError(true);
}

void JobHistoryUpdateTask::onCancelingTask()
{
    // Other failures (an HTTP status other than 200 and 404, the transport) report the status the
    // executor left, 0 when none.
    const qint32 code = errorStatus();
    if (m_delegate) {
        const OVPrintDelegatePtr delegate = m_delegate;
        const OVJobPtr asked = m_job;
        callTaskDelegate([delegate, asked, code] {
            delegate->jobFetchDidFail(asked, code, OVConstants::getOVErrorDescription(code));
        });
    }
}
