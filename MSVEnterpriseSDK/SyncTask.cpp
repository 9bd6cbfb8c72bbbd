/*
 * Sends the directory and service IDs of its services to the server and passes on what comes back.
 * Three parsers read one answer, for directories, services and jobs, and stay in members until
 * onAfterDataParsing collects their lists. Secure services come from the response header instead.
 * The outcome goes to the sync delegate through callTaskDelegate, with lists on success and a code
 * on failure.
 */
#include "SyncTask.h"

#include "OVConstants.h"
#include "StringHelper.h"

std::optional<QString> SyncTask::getUrl()
{
    return getDirectoryNetworkAddress() + QStringLiteral("/sync/");
}

std::optional<QString> SyncTask::getQueryString()
{
    // Without services there is no query at all rather than an empty one.
    if (m_services.isEmpty())
        return std::nullopt;
    QString query = QStringLiteral("services=");
    QString separator;
    for (const OVServicePtr &service : std::as_const(m_services)) {
        if (!service)
            continue;
        // The separator is encoded with its item.
        query += StringHelper::stringUrlEncoded(
            QStringLiteral("%1%2-%3").arg(separator, service->directoryId(), service->serviceId()));
        // Set only after an item was written, so skipped null entries leave no stray comma.
        // Services s1 and s2 in directory d1 give "services=d1-s1%2Cd1-s2".
        separator = QStringLiteral(",");
    }
    return query;
}

QList<std::shared_ptr<Parser>> SyncTask::getParsers()
{
    // Must have run before onAfterDataParsing, which dereferences the three pointers.
    m_directoryParser = std::make_shared<DirectoryXmlParser>();
    m_serviceParser = std::make_shared<ServicesXmlParser>();
    m_jobParser = std::make_shared<JobXmlParser>();
    return { m_directoryParser, m_serviceParser, m_jobParser };
}

void SyncTask::onAfterDataParsing(XmlParserHelper *, const MSVResponseMessagePtr &message)
{
    const qint64 http = message->httpResponse() ? message->httpResponse()->statusCode() : 0;
    const OVUserPtr reported = delegateUser(user());
    if (http != 200 || message->responseStatus() != MSVResponseHeader::Ok) {
        if (m_syncDelegate)
            callTaskDelegate([this, reported] { m_syncDelegate->syncDidFail(reported, SyncFailed, QString("")); });
        return;
    }
    const QList<OVDirectoryPtr> directories = m_directoryParser->directories();
    const QList<OVServicePtr> services = m_serviceParser->services();
    const QList<OVJobPtr> jobs = m_jobParser->jobs();
    const QList<OVServicePtr> secure = message->msvHeaders() ? message->msvHeaders()->secure() : QList<OVServicePtr>();
    for (const OVServicePtr &service : services)
        service->setUser(user());
    const bool enterprise = user() && user()->accountType() == OVUser::EnterpriseAccount;
    for (const OVServicePtr &service : secure) {
        service->setUser(user());
        // The last directory in the answer supplies the ID for each secure service; with none, the
        // ID stays as it was.
        if (enterprise && !directories.isEmpty())
            service->setDirectoryId(directories.last()->directoryId());
    }
    for (const OVJobPtr &job : jobs)
        job->setUser(user());
    m_succeeded = true;
    if (m_syncDelegate)
        callTaskDelegate([this, reported, jobs, directories, services, secure] {
            m_syncDelegate->syncComplete(reported, jobs, directories, services, secure);
        });
}

void SyncTask::onCancelingTask()
{
    // A failure is never reported with the success value.
    if (errorStatus() == 0)
        setErrorStatus(SyncFailed);
    // Copied so that the callback reports the code of this moment, whatever the status is when it
    // runs.
    const qint32 code = errorStatus();
    const OVUserPtr reported = delegateUser(user());
    if (m_syncDelegate)
        callTaskDelegate([this, reported, code] {
            m_syncDelegate->syncDidFail(reported, code, OVConstants::getOVErrorDescription(code));
        });
}
