/*
 * Turns an e-mail client error into an alert for the user. The error's code is tried first; if it
 * has no text of its own, the name of the failed operation, stored in the error's user info, picks
 * a more general alert. An error that matches neither gives null, so callers have to check the
 * result before showing it.
 */
#include "KRErrorEmailClientErrorUIAdditions.h"

#include "KREmailClientOperation.h"
#include "KRErrorEmailClientError.h"

#include "KRAlertController.h"
#include "platform/Bundle.h"

namespace EmailClientErrorUIAdditions {

namespace {

// The service name of the error's account, else its host name.
QString emailErrorAccountName(const platform::Error &error)
{
    const KREmailAccountPtr account = EmailClientError::emailAccount(error);
    if (!account)
        return {};
    const QString name = account->emailName();
    return name.isEmpty() ? account->hostname() : name;
}

} // namespace

KRDismissableAlertView *alertViewForEmailClientError(const platform::Error &error)
{
    // Codes have meaning only within their domain, and alertViewForKnownError does not check it,
    // so this test has to come first.
    if (!EmailClientError::isEmailClientError(&error))
        return nullptr;
    // The code wins over the operation: a wrong password (-1001) during account verification gives
    // the check-your-password alert, not the one with Retry.
    if (KRDismissableAlertView *alert = alertViewForKnownError(error))
        return alert;
    return alertForUnknownError(error);
}

KRDismissableAlertView *alertViewForKnownError(const platform::Error &error)
{
    using platform::localizedString;
    QString title;
    QString messageFormat;
    switch (error.code()) {
    case EmailClientError::WrongUserNameOrPasswordError:
        title = localizedString(QStringLiteral("cCheckEmailOrPassword"));
        messageFormat = localizedString(QStringLiteral("cIncorrectEmailOrPassword"));
        break;
    case EmailClientError::ApplicationSpecificPasswordRequiredError:
        title = localizedString(QStringLiteral("cOops"));
        messageFormat = localizedString(QStringLiteral("cEmailRequiresAdditionalSecurityStep"));
        break;
    case EmailClientError::ServerCertificateNotTrustedError:
        title = localizedString(QStringLiteral("cServerCertificateNotTrusted"));
        messageFormat = localizedString(QStringLiteral("cServerCertificateNotTrustedMessage"));
        break;
    case EmailClientError::SecureConnectionNotStartedError:
        title = localizedString(QStringLiteral("cSecureConnectionNotStarted"));
        messageFormat = localizedString(QStringLiteral("cSecureConnectionNotStartedMessage"));
        break;
    // Null sends alertViewForEmailClientError on to the operation's name. HostUnreachableError
    // (-998), for example, lands here and gets the load-failure alert if it came from fetching
    // messages.
    default:
        return nullptr;
    }
    // The account name fills the lowest-numbered place marker of the translated text, such as %1;
    // without an account it is filled with nothing.
    const QString message = messageFormat.arg(emailErrorAccountName(error));
    return new KRDismissableAlertView(title, message, nullptr, localizedString(QStringLiteral("cDismiss")));
}

KRDismissableAlertView *alertForUnknownError(const platform::Error &error)
{
    using platform::localizedString;
    const QString name = EmailClientError::emailClientOperationName(error);
    // Only this alert offers a second button, Retry, next to Cancel; the others can just be
    // dismissed.
    if (name == KREmailClientOperation::VerifyAccountName) {
        return new KRDismissableAlertView(localizedString(QStringLiteral("cVerificationError")),
            localizedString(QStringLiteral("cWeFoundAnError")), nullptr, localizedString(QStringLiteral("cCancel")),
            { localizedString(QStringLiteral("cRetry")) });
    }
    if (name == KREmailClientOperation::FetchEmailBoxesName
        || name == KREmailClientOperation::FetchMessagesFromRangeName
        || name == KREmailClientOperation::SearchForMessagesName) {
        return new KRDismissableAlertView(localizedString(QStringLiteral("cYouHaveError")),
            localizedString(QStringLiteral("cFailedToLoadMessages")), nullptr, localizedString(QStringLiteral("cOK")));
    }
    return nullptr;
}

} // namespace EmailClientErrorUIAdditions
