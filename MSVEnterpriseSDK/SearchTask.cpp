/*
 * Runs a search request from position check to delegate call. The start hook cancels on a position
 * out of range; the getters supply the URL, the query and the parser, and the parsed services are
 * handed on once the answer is in. The parser made in getParsers is kept in a member because
 * onAfterDataParsing reads its results from there. Either outcome reaches the search delegate
 * through callTaskDelegate.
 */
#include "SearchTask.h"

#include "OVConstants.h"

void SearchTask::onStartingTask()
{
    const SearchArguments *args = searchArguments();
    // A missing coordinate or missing arguments count as 0, which passes the range test, so a
    // search by words alone can start.
    const double latitude = args && args->latitude() ? *args->latitude() : 0;
    const double longitude = args && args->longitude() ? *args->longitude() : 0;
    // A position the platform could not represent (not a number) is out of range too.
    if (!(latitude >= -90 && latitude <= 90) || !(longitude >= -180 && longitude <= 180)) {
        // Set before the cancel, since onCancelingTask puts in SearchFailed only while the status
        // is still 0.
        setErrorStatus(SearchPositionInvalid);
        if (executor())
            executor()->cancelTaskWithError(true);
    }
}

std::optional<QString> SearchTask::getUrl()
{
    // With directory ID "d1" the path ends in "/service/search/d1/"; without one it stops at
    // "/service/search/".
    QString address = getDirectoryNetworkAddress() + QStringLiteral("/service/search/");
    if (!m_directoryId.isEmpty())
        address += m_directoryId + QLatin1Char('/');
    return address;
}

std::optional<QString> SearchTask::getQueryString()
{
    const SearchArguments *args = searchArguments();
    return args ? args->getQueryString() : QString();
}

QList<std::shared_ptr<Parser>> SearchTask::getParsers()
{
    m_servicesXmlParser = std::make_shared<ServicesXmlParser>();
    return { m_servicesXmlParser };
}

void SearchTask::onAfterDataParsing(XmlParserHelper *, const MSVResponseMessagePtr &message)
{
    const qint64 http = message->httpResponse() ? message->httpResponse()->statusCode() : 0;
    const OVUserPtr reported = delegateUser(user());
    if (http != 200) {
        m_succeeded = false;
        if (m_searchDelegate)
            callTaskDelegate(
                [this, reported] { m_searchDelegate->searchDidFail(reported, SearchFailed, QString("")); });
        return;
    }
    // Whatever the header status says, the services found count.
    const QList<OVServicePtr> services = m_servicesXmlParser ? m_servicesXmlParser->services() : QList<OVServicePtr>();
    const QList<OVServicePtr> secure = message->msvHeaders() ? message->msvHeaders()->secure() : QList<OVServicePtr>();
    for (const OVServicePtr &service : services)
        service->setUser(user());
    // The secure services come from the header, whose parser sets no directory ID, so for an
    // enterprise account they take over that of the last service found.
    if (user() && user()->accountType() == OVUser::EnterpriseAccount && !services.isEmpty()) {
        for (const OVServicePtr &service : secure)
            service->setDirectoryId(services.last()->directoryId());
    }
    m_succeeded = true;
    if (m_searchDelegate)
        callTaskDelegate(
            [this, reported, services, secure] { m_searchDelegate->searchComplete(reported, services, secure); });
}

void SearchTask::onCancelingTask()
{
    if (errorStatus() == 0)
        setErrorStatus(SearchFailed);
    const qint32 code = errorStatus();
    const OVUserPtr reported = delegateUser(user());
    if (m_searchDelegate)
        callTaskDelegate([this, reported, code] {
            m_searchDelegate->searchDidFail(reported, code, OVConstants::getOVErrorDescription(code));
        });
}
