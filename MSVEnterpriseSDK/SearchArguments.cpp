/*
 * Joins the search settings into one query string, leaving out optional pieces that are unset;
 * with nothing set the result is "&maxresults=50&profile=full".
 */
#include "SearchArguments.h"

#include "StringHelper.h"

QString SearchArguments::getQueryString() const
{
    QString query;
    // A lone coordinate is dropped, and the accuracy with it; with both set, accuracy 12.9 is cut
    // to 12.
    if (m_latitude && m_longitude) {
        // The service reads single-precision positions.
        query += QString::asprintf("latitude=%f&longitude=%f", double(float(*m_latitude)), double(float(*m_longitude)));
        if (m_accuracy)
            query += QString::asprintf("&accuracy=%d", qint32(*m_accuracy));
    }
    // Only the keywords are percent-encoded here; segments, profile and content are appended as
    // they stand.
    if (!m_keywords.isEmpty())
        query += QStringLiteral("&keywords=") + StringHelper::stringUrlEncoded(m_keywords);
    query += QString::asprintf("&maxresults=%d", m_maxResults);
    if (!m_segments.isEmpty())
        query += QStringLiteral("&segments=") + m_segments;
    query += QStringLiteral("&profile=") + m_profile;
    switch (m_distanceRange) {
    case 1:
        query += QStringLiteral("&range=near");
        break;
    case 2:
        query += QStringLiteral("&range=avg");
        break;
    case 3:
        query += QStringLiteral("&range=far");
        break;
    default:
        break;
    }
    if (!m_content.isEmpty())
        query += QStringLiteral("&content=") + m_content;
    return query;
}
