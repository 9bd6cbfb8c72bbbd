/*
 * Writes the request-token body as nested XML elements and makes its parts on demand. The
 * non-const accessors create a part the first time it is asked for and return the same one
 * afterwards. Encoding is const and creates nothing, so a part nobody asked for is written from a
 * shared empty instance.
 */
#include "MPOAuthOMTokens.h"

#include "foundation/MPXMLCoder.h"

bool MPOAuthOMEmailVerificationConfig::encodeWithXMLCoder(MPXMLCoder &coder) const
{
    // A null string leaves its element out, while an empty string that is not null still goes to
    // the coder.
    const auto write = [&coder](const QString &value, const char *key) {
        if (!value.isNull())
            coder.encodeString(value, QString::fromLatin1(key), {});
    };
    write(emailAddress, "ns1:EmailAddress");
    write(linkTemplate, "ns1:LinkTemplate");
    write(VerificationCodeLocation, "ns1:VerificationCodeLocation");
    write(language, "ns1:Language");
    return true;
}

MPOAuthOMEmailVerificationConfig &MPOAuthOMTemp::emailVerificationConfig()
{
    if (!m_emailVerificationConfig)
        m_emailVerificationConfig = std::make_unique<MPOAuthOMEmailVerificationConfig>();
    return *m_emailVerificationConfig;
}

MPOAuthOMRequestedPermissions &MPOAuthOMTemp::requestedPermissions()
{
    if (!m_requestedPermissions)
        m_requestedPermissions = std::make_unique<MPOAuthOMRequestedPermissions>();
    return *m_requestedPermissions;
}

bool MPOAuthOMTemp::encodeWithXMLCoder(MPXMLCoder &coder) const
{
    // With every string null, the empty config still writes its fixed VerificationCodeLocation.
    static const MPOAuthOMEmailVerificationConfig emptyConfig;
    coder.encodeObject(m_emailVerificationConfig ? m_emailVerificationConfig.get() : &emptyConfig,
        QStringLiteral("ns1:EmailVerificationConfig"), {});
    return true;
}

MPOAuthOMTemp &MPOAuthOMTokens::temp()
{
    if (!m_temp)
        m_temp = std::make_unique<MPOAuthOMTemp>();
    return *m_temp;
}

bool MPOAuthOMTokens::encodeWithXMLCoder(MPXMLCoder &coder) const
{
    static const MPOAuthOMTemp emptyTemp;
    coder.encodeObject(m_temp ? m_temp.get() : &emptyTemp, QStringLiteral("ns1:Temp"), {});
    return true;
}
