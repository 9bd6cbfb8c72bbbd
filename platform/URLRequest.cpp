/*
 * Keeps header fields as an ordered list of name and value pairs, where setting replaces a field
 * and adding extends it.
 */
#include "URLRequest.h"

namespace platform {

URLRequest::URLRequest(QUrl url, CachePolicy cachePolicy, double timeoutInterval)
    : m_url(std::move(url))
    , m_cachePolicy(cachePolicy)
    , m_timeoutInterval(timeoutInterval)
{ }

URLRequest::~URLRequest() = default;

QString URLRequest::valueForHTTPHeaderField(const QString &field) const
{
    for (const auto &header : m_headers) {
        if (header.first.compare(field, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return {};
}

void URLRequest::setValue(const QString &value, const QString &field)
{
    // Removing first means a replaced field moves to the end and takes the new spelling of its
    // name.
    m_headers.removeIf([&](const auto &header) { return header.first.compare(field, Qt::CaseInsensitive) == 0; });
    if (!value.isEmpty())
        m_headers.append({ field, value });
}

void URLRequest::addValue(const QString &value, const QString &field)
{
    for (auto &header : m_headers) {
        if (header.first.compare(field, Qt::CaseInsensitive) == 0) {
            // Adding "b" to a field holding "a" gives "a,b"; the name keeps its earlier spelling.
            header.second += QStringLiteral(",") + value;
            return;
        }
    }
    m_headers.append({ field, value });
}

} // namespace platform
