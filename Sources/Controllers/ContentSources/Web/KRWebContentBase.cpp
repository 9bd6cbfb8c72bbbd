/*
 * Takes the type and expected length from the response once, at construction, with an empty type
 * and -1 without a response, and then adds up the sizes of the chunks.
 */
#include "KRWebContentBase.h"

KRWebContentBase::KRWebContentBase(
    const platform::HTTPURLResponsePtr &response, const std::optional<platform::URLRequest> &request)
    : m_response(response)
    , m_request(request)
    , m_MIMEType(response ? response->MIMEType() : QString())
    , m_expectedContentLength(response ? response->expectedContentLength() : -1)
{ }

KRWebContentBase::~KRWebContentBase() = default;

void KRWebContentBase::appendData(const QByteArray &data)
{
    m_receivedDataLength += data.size();
}
