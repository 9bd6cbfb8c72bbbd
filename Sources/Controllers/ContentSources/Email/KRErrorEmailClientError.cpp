/*
 * Builds errors of the e-mail client domain and carries the failed operation's name and the
 * account in their user info. Each setter and its getter share one key, so callers need not touch
 * the user info themselves; a missing entry reads back as a null string or null pointer.
 */
#include "KRErrorEmailClientError.h"

namespace EmailClientError {

KRErrorPtr emailClientErrorWithCode(qint32 code)
{
    KRErrorPtr error = KRError::errorWithDomain(EmailClientErrorDomain, code);
    if (code == HostUnreachableError)
        error->setLocalizedDescription(QStringLiteral("Email host is unreachable"));
    return error;
}

KRErrorPtr unknownEmailClientError()
{
    return unknownEmailClientErrorWithDescription({});
}

KRErrorPtr unknownEmailClientErrorWithDescription(const QString &description)
{
    KRErrorPtr error = KRError::errorWithDomain(EmailClientErrorDomain, UnknownError);
    // Tests for null, not empty: the {} from unknownEmailClientError leaves the description unset,
    // while an empty but non-null text is still set.
    if (!description.isNull())
        error->setLocalizedDescription(description);
    return error;
}

bool isEmailClientError(const platform::Error *error)
{
    return error && error->domain() == EmailClientErrorDomain;
}

QString emailClientOperationName(const platform::Error &error)
{
    return error.userInfo().value(OperationNameUserInfoKey).toString();
}

void setEmailClientOperationName(KRError &error, const QString &name)
{
    error.setUserInfoProperty(name.isNull() ? QVariant() : QVariant(name), OperationNameUserInfoKey);
}

KREmailAccountPtr emailAccount(const platform::Error &error)
{
    return error.userInfo().value(EmailAccountUserInfoKey).value<KREmailAccountPtr>();
}

void setEmailAccount(KRError &error, const KREmailAccountPtr &account)
{
    error.setUserInfoProperty(account ? QVariant::fromValue(account) : QVariant(), EmailAccountUserInfoKey);
}

} // namespace EmailClientError
