/*
 * Fetches one service by its two IDs and reports it, or an error code, to the delegate. A missing
 * ID cancels the task at the start; otherwise the parser made in getParsers collects the answer
 * and onAfterDataParsing takes the service from it. Failures found in the answer carry an empty
 * description, while those reported from onCancelingTask carry the text for their code.
 */
#include "ServiceFetchTask.h"

#include "OVConstants.h"

void ServiceFetchTask::onStartingTask()
{
    if (m_serviceId.isEmpty() || m_directoryId.isEmpty()) {
        setErrorStatus(ServiceIdsMissing);
        if (executor())
            executor()->cancelTaskWithError(true);
    }
}

std::optional<QString> ServiceFetchTask::getUrl()
{
    // arg() with several texts fills the places in one pass, so a percent sign inside an ID is not
    // taken for a place marker. IDs "d1" and "s7" end the URL in "/service/search/d1/s7".
    return QStringLiteral("%1%2%3/%4")
        .arg(getDirectoryNetworkAddress(), QStringLiteral("/service/search/"), m_directoryId, m_serviceId);
}

QList<std::shared_ptr<Parser>> ServiceFetchTask::getParsers()
{
    m_servicesXmlParser = std::make_shared<ServicesXmlParser>();
    return { m_servicesXmlParser };
}

void ServiceFetchTask::onAfterDataParsing(XmlParserHelper *, const MSVResponseMessagePtr &message)
{
    const qint64 http = message->httpResponse() ? message->httpResponse()->statusCode() : 0;
    const OVUserPtr reported = delegateUser(user());
    if (http == 200 && message->responseStatus() == MSVResponseHeader::Ok) {
        OVServicePtr service;
        // An accepted answer without a service still counts as complete; the delegate then gets a
        // null service.
        if (m_servicesXmlParser && !m_servicesXmlParser->services().isEmpty())
            service = m_servicesXmlParser->services().last();
        if (service)
            service->setUser(user());
        if (m_serviceFetchDelegate)
            callTaskDelegate(
                [this, reported, service] { m_serviceFetchDelegate->serviceFetchComplete(reported, service); });
        return;
    }
    // Reached also with HTTP 200 when the header status is not Ok, which gives
    // ServiceFetchRefused.
    const qint32 code = http == 404 ? ServiceNotFound : ServiceFetchRefused;
    if (m_serviceFetchDelegate)
        callTaskDelegate(
            [this, reported, code] { m_serviceFetchDelegate->serviceFetchDidFail(reported, code, QString("")); });
}

void ServiceFetchTask::onCancelingTask()
{
    if (errorStatus() == 0)
        setErrorStatus(ServiceFetchFailed);
    const qint32 code = errorStatus();
    const OVUserPtr reported = delegateUser(user());
    if (m_serviceFetchDelegate)
        callTaskDelegate([this, reported, code] {
            m_serviceFetchDelegate->serviceFetchDidFail(reported, code, OVConstants::getOVErrorDescription(code));
        });
}
