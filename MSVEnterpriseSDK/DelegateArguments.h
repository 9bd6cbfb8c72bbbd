/*
 * Bundles the values that go with one delegate call: the response message in the base record, and
 * a directory and a status on top of it for authorization.
 */
#pragma once

#include "MSVResponseMessage.h"
#include "OVDirectory.h"

// Argument records for delegate calls that carry a response.
class DelegateArguments
{
public:
    // Virtual so that a derived record can be deleted through a base pointer.
    virtual ~DelegateArguments() = default;
    const MSVResponseMessagePtr &responseMessage() const { return m_responseMessage; }
    void setResponseMessage(MSVResponseMessagePtr message) { m_responseMessage = std::move(message); }

private:
    MSVResponseMessagePtr m_responseMessage;
};

class AuthorizationDelegateArguments : public DelegateArguments
{
public:
    const OVDirectoryPtr &directory() const { return m_directory; }
    void setDirectory(OVDirectoryPtr directory) { m_directory = std::move(directory); }
    qint32 status() const { return m_status; }
    void setStatus(qint32 status) { m_status = status; }

private:
    OVDirectoryPtr m_directory;
    qint32 m_status = 0;
};
