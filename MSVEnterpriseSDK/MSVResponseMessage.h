#pragma once

#include "MSVResponseHeader.h"

// The result of one request: its parsed header, absent when the answer had none.
class MSVResponseMessage
{
public:
    const MSVResponseHeaderPtr &msvHeaders() const { return m_msvHeaders; }
    void setMsvHeaders(MSVResponseHeaderPtr header) { m_msvHeaders = std::move(header); }

    // A message without a header reads as success.
    qint32 responseStatus() const { return m_msvHeaders ? m_msvHeaders->statusCode() : MSVResponseHeader::Ok; }

private:
    MSVResponseHeaderPtr m_msvHeaders;
};

using MSVResponseMessagePtr = std::shared_ptr<MSVResponseMessage>;
