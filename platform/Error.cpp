/*
 * Builds error values and gives them a readable text, taken from the user info when it has one and
 * otherwise made from domain and code.
 */
#include "Error.h"

namespace platform {

Error::Error(QString domain, qint64 code, QVariantMap userInfo)
    : m_domain(std::move(domain)), m_code(code), m_userInfo(std::move(userInfo))
{
}

Error::~Error() = default;

QVariantMap Error::userInfo() const
{
    return m_userInfo;
}

QString Error::localizedDescription() const
{
    // Asks the virtual userInfo(), so a subclass that overrides it also supplies this text.
    const QString text = userInfo().value(LocalizedDescriptionKey).toString();
    if (!text.isEmpty())
        return text;
    return QStringLiteral("The operation couldn\u2019t be completed. (%1 error %2.)").arg(m_domain).arg(m_code);
}

ErrorPtr makeError(const QString &domain, qint64 code, const QString &description)
{
    QVariantMap info;
    // An empty description leaves the key out; domain "D" with code 5 then reads "(D error 5.)" at
    // the end of the default text.
    if (!description.isEmpty())
        info.insert(Error::LocalizedDescriptionKey, description);
    return std::make_shared<Error>(domain, code, info);
}

} // namespace platform
