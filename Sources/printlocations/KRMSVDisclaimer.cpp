/*
 * Reads the wrapped disclaimer on each call and gives empty values when there is none, so callers
 * need no null check.
 */
#include "KRMSVDisclaimer.h"

KRMSVDisclaimer::KRMSVDisclaimer(std::shared_ptr<OVDisclaimer> disclaimer)
    : m_disclaimer(std::move(disclaimer))
{ }

QString KRMSVDisclaimer::text() const
{
    return m_disclaimer ? m_disclaimer->text() : QString();
}

QString KRMSVDisclaimer::title() const
{
    return m_disclaimer ? m_disclaimer->title() : QString();
}

QString KRMSVDisclaimer::linkText() const
{
    return m_disclaimer ? m_disclaimer->LinkText() : QString();
}

QUrl KRMSVDisclaimer::linkURL() const
{
    const QString link = m_disclaimer ? m_disclaimer->linkUrl().trimmed() : QString();
    if (link.isEmpty())
        return QUrl();
    const QUrl url(link);
    // A bare host name parses as a path, with neither scheme nor host, and so falls through to the
    // prefixed form below.
    if (url.isValid() && !url.scheme().isEmpty() && !url.host().isEmpty())
        return url;
    return QUrl(QStringLiteral("http://%1").arg(link));
}
