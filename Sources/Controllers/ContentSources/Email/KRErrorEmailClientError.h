#pragma once

#include "KREmailAccount.h"

#include "foundation/KRError.h"

// Errors of the e-mail clients: the domain, its codes, and the operation and account an error
// belongs to.
namespace EmailClientError {

inline const QString EmailClientErrorDomain = QStringLiteral("EmailClientErrorDomain");
inline const QString OperationNameUserInfoKey = QStringLiteral("EmailClientErrorOperationNameUserInfoKey");
inline const QString EmailAccountUserInfoKey = QStringLiteral("EmailClientErrorEmailAccountUserInfoKey");

enum Code : qint32 {
    UnknownError = -1,
    InterruptedByBackgroundError = -997,
    HostUnreachableError = -998,
    ApplicationSpecificPasswordRequiredError = -999,
    LoginLimitExceededError = -1000,
    WrongUserNameOrPasswordError = -1001,
    // The server's certificate is not trusted: no retry can succeed until that changes.
    ServerCertificateNotTrustedError = -1002,
    // The server offered a secure connection and did not start it; the password was not sent. The
    // server has to change too before a retry can succeed.
    SecureConnectionNotStartedError = -1003,
};

// An error of the domain with empty user info; -998 is described as "Email host is unreachable".
KRErrorPtr emailClientErrorWithCode(qint32 code);
// Code -1; the text, when given, is the localized description.
KRErrorPtr unknownEmailClientError();
KRErrorPtr unknownEmailClientErrorWithDescription(const QString &description);

bool isEmailClientError(const platform::Error *error);

QString emailClientOperationName(const platform::Error &error);
// A null name removes the entry.
void setEmailClientOperationName(KRError &error, const QString &name);
KREmailAccountPtr emailAccount(const platform::Error &error);
// Null removes the entry.
void setEmailAccount(KRError &error, const KREmailAccountPtr &account);

} // namespace EmailClientError
