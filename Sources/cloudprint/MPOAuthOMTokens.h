#pragma once

#include "foundation/MPXMLCoding.h"

#include <QtCore/QMap>
#include <QtCore/QString>

#include <memory>

// How the account service e-mails the verification code.
class MPOAuthOMEmailVerificationConfig : public MPXMLCoding
{
public:
    static inline const QString VerificationCodeLocation = QStringLiteral("InLink");

    QString emailAddress;
    QString linkTemplate;
    QString language;

    bool encodeWithXMLCoder(MPXMLCoder &coder) const override;
};

// The permissions asked for; kept with the body but not written into it.
class MPOAuthOMRequestedPermissions : public MPXMLCoding
{
public:
    QMap<QString, int> permissions;
};

class MPOAuthOMTemp : public MPXMLCoding
{
public:
    MPOAuthOMEmailVerificationConfig &emailVerificationConfig();
    MPOAuthOMRequestedPermissions &requestedPermissions();

    bool encodeWithXMLCoder(MPXMLCoder &coder) const override;

private:
    std::unique_ptr<MPOAuthOMEmailVerificationConfig> m_emailVerificationConfig;
    std::unique_ptr<MPOAuthOMRequestedPermissions> m_requestedPermissions;
};

// The body of the request-token exchange; the root element is written by the caller.
class MPOAuthOMTokens : public MPXMLCoding
{
public:
    MPOAuthOMTemp &temp();

    bool encodeWithXMLCoder(MPXMLCoder &coder) const override;

private:
    std::unique_ptr<MPOAuthOMTemp> m_temp;
};
