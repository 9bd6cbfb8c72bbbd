/*
 * Asks the user's service to activate the user's tag and turns the answer into a result status.
 * The task subscribes itself to four status combinations before the request; the executor then
 * calls handleHttpMsvStatus() during the parse, and the outcome is kept in m_status. Other
 * combinations go to the executor's default handling.
 */
#include "UserTagActivationRequestTask.h"

#include "StringHelper.h"

void UserTagActivationRequestTask::onStartingTask()
{
    // Without a tag there is nothing to activate; the executor's check after this hook ends the
    // run before a request is made.
    if (!user() || user()->userTag().isEmpty()) {
        if (executor())
            executor()->cancelTaskWithError(true);
        return;
    }
    // These answers are this task's to judge, never the default handling's.
    executor()->subscribe(this, 200, MSVResponseHeader::Ok);
    executor()->subscribe(this, 403, MSVResponseHeader::OperationNotAllowed);
    executor()->subscribe(this, 403, MSVResponseHeader::AuthenticationReset);
    executor()->subscribe(this, 403, MSVResponseHeader::Unauthorized);
}

std::optional<QString> UserTagActivationRequestTask::getUrl()
{
    return getDirectoryNetworkAddress() + QStringLiteral("/auth/activate/")
        + StringHelper::stringUrlEncoded(user() ? user()->emailAddress() : QString());
}

std::optional<QString> UserTagActivationRequestTask::getQueryString()
{
    const QString link = m_verificationLink.toString();
    if (link.isEmpty())
        return std::nullopt;
    return QStringLiteral("verificationTemplate=%1").arg(link);
}

std::optional<bool> UserTagActivationRequestTask::handleHttpMsvStatus(const MSVResponseMessagePtr &message)
{
    const qint64 http = message->httpResponse() ? message->httpResponse()->statusCode() : 0;
    const qint32 status = message->responseStatus();
    if (http == 200 && status == MSVResponseHeader::Ok)
        m_status = UserTagActivationRequested;
    else if (http == 403 && status == MSVResponseHeader::OperationNotAllowed)
        m_status = UserTagServiceNotAvailable;
    else if (http == 403 && status == MSVResponseHeader::AuthenticationReset)
        m_status = UserTagActivationReset;
    else if (http == 403 && status == MSVResponseHeader::Unauthorized)
        m_status = UserTagActivationUnauthorized;
    else
        m_status = ErrorRequestingUserTag;
    // Nothing is cancelled here, so a refusal with 403 still reaches the later hooks with m_status
    // set.
    return false;
}
