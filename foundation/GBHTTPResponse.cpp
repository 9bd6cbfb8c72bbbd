/*
 * Wraps a delivered response and gathers its body piece by piece, passing questions about headers
 * and status on to the wrapped object.
 */
#include "GBHTTPResponse.h"

// The original must not be null: the base class is copied from it before the pointer is moved into
// the member.
GBHTTPResponse::GBHTTPResponse(platform::HTTPURLResponsePtr originalResponse)
    : platform::HTTPURLResponse(*originalResponse)
    , m_originalResponse(std::move(originalResponse))
{ }

GBHTTPResponse::~GBHTTPResponse() = default;

void GBHTTPResponse::appendData(const QByteArray &data)
{
    // The flag is set even by an empty first piece, which then counts as an arrived body.
    if (!m_hasBody) {
        m_hasBody = true;
        m_body.reserve(data.size());
    }
    m_body.append(data);
}

QVariantMap GBHTTPResponse::allHeaderFields() const
{
    return m_originalResponse->allHeaderFields();
}

int GBHTTPResponse::statusCode() const
{
    return m_originalResponse->statusCode();
}
