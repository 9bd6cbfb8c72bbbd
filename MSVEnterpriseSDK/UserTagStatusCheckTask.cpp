/*
 * Asks the directory service about the user's activation and passes the answer to the delegate.
 * Both "activated" and "not activated" count as successful checks and end in verifyComplete(),
 * with the difference carried by the user's activated flag. onBeforeSavingData() sets that flag
 * and m_status, which onAfterDataParsing() relies on.
 */
#include "UserTagStatusCheckTask.h"

#include "OVAuthentication.h"
#include "OVConstants.h"
#include "UserStorageService.h"

void UserTagStatusCheckTask::onStartingTask()
{
    // A tag waiting for activation is an answer here, not a failure.
    if (executor())
        executor()->subscribe(nullptr, 401, MSVResponseHeader::UserTagNeedsActivation);
}

std::optional<QString> UserTagStatusCheckTask::getUrl()
{
    return getDirectoryNetworkAddress() + QStringLiteral("/auth/check/");
}

void UserTagStatusCheckTask::onBeforeSavingData(XmlParserHelper *, const MSVResponseMessagePtr &message)
{
    const qint64 http = message->httpResponse() ? message->httpResponse()->statusCode() : 0;
    const qint32 status = message->responseStatus();
    if (http == 200 && status == MSVResponseHeader::Ok) {
        m_status = UserTagActivated;
        // Updated before onAfterDataParsing(), which may save this user and hands it to the
        // delegate.
        user()->setIsActivated(true);
    } else if ((http == 401 && status == MSVResponseHeader::UserTagNeedsActivation) || http == 403) {
        // A 403 counts whatever the service status is, while a 401 needs UserTagNeedsActivation. A
        // 401 with another status is an error and leaves the user's flag as it was.
        m_status = UserTagNotActivated;
        user()->setIsActivated(false);
    } else {
        m_status = ErrorRequestingUserTag;
    }
}

void UserTagStatusCheckTask::onAfterDataParsing(XmlParserHelper *, const MSVResponseMessagePtr &)
{
    // When saving is on, it happens for failed checks too. A failed save is reported in place of
    // the check's own result.
    if (m_saveUserAfterDataParsing && !UserStorageService::storeUser(user())) {
        OVAuthentication::reportFailure(m_delegate, user(), UserSaveFailed);
        return;
    }
    if (m_status == UserTagActivated || m_status == UserTagNotActivated) {
        if (m_delegate) {
            const OVUserPtr reported = delegateUser(user());
            callTaskDelegate([this, reported] { m_delegate->verifyComplete(reported); });
        }
        return;
    }
    OVAuthentication::reportFailure(
        m_delegate, user(), StatusCheckFailed, OVConstants::getOVErrorDescription(errorStatus()));
}

void UserTagStatusCheckTask::onCancelingTask()
{
    OVAuthentication::reportFailure(m_delegate, user(), errorStatus());
}
