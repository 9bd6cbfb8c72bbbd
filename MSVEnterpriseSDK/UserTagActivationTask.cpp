/*
 * Sends the user's tag and activation key to the directory service and turns the answer into a
 * user update and a delegate call. onBeforeSavingData() condenses the HTTP code and service status
 * into m_status, which onAfterDataParsing() then uses to choose between saving the user and
 * reporting a failure. Failures go through OVAuthentication::reportFailure().
 */
#include "UserTagActivationTask.h"

#include "OVAuthentication.h"
#include "StringHelper.h"
#include "UserStorageService.h"

void UserTagActivationTask::onStartingTask()
{
    if (!user() || user()->userTag().isEmpty()) {
        // Set before the cancel, because onCancelingTask() reports whatever errorStatus() holds at
        // that moment.
        setErrorStatus(UserTagMissing);
        if (executor())
            executor()->cancelTaskWithError(true);
    }
}

std::optional<QString> UserTagActivationTask::getUrl()
{
    return getDirectoryNetworkAddress() + QStringLiteral("/auth/activate/");
}

std::optional<QMap<QString, QString>> UserTagActivationTask::getHttpHeaders()
{
    // Tag and key as a bare Base64 credential; a user with an authentication header sends that
    // one instead (the standard fields go on after this one).
    const QString credential = QStringLiteral("%1:%2").arg(user() ? user()->userTag() : QString(), m_activationTag);
    // Both values go into one arg() call, so a "%2" inside the tag stays literal text. Tag "T1"
    // with key "K" gives "T1:K" before encoding.
    return QMap<QString, QString> { { QStringLiteral("Authorization"),
        StringHelper::base64StringFromData(credential.toUtf8()) } };
}

void UserTagActivationTask::onBeforeSavingData(XmlParserHelper *, const MSVResponseMessagePtr &message)
{
    // Without an HTTP response the code is 0, which matches neither branch below and ends as
    // ErrorRequestingUserTag.
    const qint64 http = message->httpResponse() ? message->httpResponse()->statusCode() : 0;
    const qint32 status = message->responseStatus();
    if (http == 200 && status == MSVResponseHeader::Ok) {
        m_status = UserTagActivated;
        user()->setIsActivated(true);
    } else if (http == 403 && status == MSVResponseHeader::OperationNotAllowed) {
        m_status = UserTagServiceNotAvailable;
    } else {
        m_status = ErrorRequestingUserTag;
    }
}

void UserTagActivationTask::onAfterDataParsing(XmlParserHelper *, const MSVResponseMessagePtr &)
{
    if (m_status == UserTagActivated) {
        // The activated flag is already set on the user here. If saving fails, the delegate hears
        // UserSaveFailed and activateComplete() is not called.
        if (!UserStorageService::storeUser(user())) {
            OVAuthentication::reportFailure(m_delegate, user(), UserSaveFailed);
            return;
        }
        if (m_delegate) {
            const OVUserPtr reported = delegateUser(user());
            callTaskDelegate([this, reported] { m_delegate->activateComplete(reported); });
        }
        return;
    }
    // A 403 with OperationNotAllowed becomes AuthenticationServiceNotAvailable, and other failures
    // become ActivationFailed. It is stored first because the next line reads it back.
    setErrorStatus(m_status == UserTagServiceNotAvailable ? AuthenticationServiceNotAvailable : ActivationFailed);
    OVAuthentication::reportFailure(m_delegate, user(), errorStatus());
}

void UserTagActivationTask::onCancelingTask()
{
    OVAuthentication::reportFailure(m_delegate, user(), errorStatus());
}
