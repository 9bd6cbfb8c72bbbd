#pragma once

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <memory>

namespace platform {

// The platform's error: a string domain, an integer code and a dictionary of user info.
class Error
{
public:
    // User-info keys the platform itself reads.
    static inline const QString LocalizedDescriptionKey = QStringLiteral("NSLocalizedDescription");
    static inline const QString UnderlyingErrorKey = QStringLiteral("NSUnderlyingError");
    static inline const QString FilePathKey = QStringLiteral("NSFilePath");

    // Domains the platform's own operations report in.
    static inline const QString POSIXDomain = QStringLiteral("NSPOSIXErrorDomain");
    static inline const QString CocoaDomain = QStringLiteral("NSCocoaErrorDomain");
    static inline const QString URLDomain = QStringLiteral("NSURLErrorDomain");

    Error(QString domain, qint64 code, QVariantMap userInfo = {});
    virtual ~Error();

    const QString &domain() const { return m_domain; }
    qint64 code() const { return m_code; }
    virtual QVariantMap userInfo() const;

    // The text stored under LocalizedDescriptionKey, else a default naming the domain and code.
    QString localizedDescription() const;

private:
    QString m_domain;
    qint64 m_code;
    QVariantMap m_userInfo;
};

using ErrorPtr = std::shared_ptr<Error>;

// Sets *out when the caller asked for the error; returns the error either way.
inline ErrorPtr setError(ErrorPtr *out, ErrorPtr error)
{
    if (out)
        *out = error;
    return error;
}

ErrorPtr makeError(const QString &domain, qint64 code, const QString &description = {});

} // namespace platform

Q_DECLARE_METATYPE(platform::ErrorPtr)
