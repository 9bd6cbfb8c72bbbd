#pragma once

#include "platform/HTTPURLResponse.h"

#include <QtCore/QString>
#include <QtCore/QVariantMap>

// The side that receives the answer to an authentication challenge.
class GBHTTPAuthenticationChallengeSender
{
public:
    virtual ~GBHTTPAuthenticationChallengeSender() = default;
};

// A value object describing one authentication challenge. The protection space (host, port,
// realm, method) and the proposed credential are dictionaries of their attributes.
class GBHTTPAuthenticationChallenge
{
public:
    GBHTTPAuthenticationChallenge(QVariantMap protectionSpace, QVariantMap proposedCredential,
        qint64 previousFailureCount, platform::HTTPURLResponsePtr failureResponse,
        GBHTTPAuthenticationChallengeSender *sender)
        : m_protectionSpace(std::move(protectionSpace))
        , m_proposedCredential(std::move(proposedCredential))
        , m_previousFailureCount(previousFailureCount)
        , m_failureResponse(std::move(failureResponse))
        , m_sender(sender)
    { }

    const QVariantMap &protectionSpace() const { return m_protectionSpace; }
    const QVariantMap &proposedCredential() const { return m_proposedCredential; }
    qint64 previousFailureCount() const { return m_previousFailureCount; }
    const platform::HTTPURLResponsePtr &failureResponse() const { return m_failureResponse; }
    GBHTTPAuthenticationChallengeSender *sender() const { return m_sender; }

private:
    QVariantMap m_protectionSpace;
    QVariantMap m_proposedCredential;
    qint64 m_previousFailureCount;
    platform::HTTPURLResponsePtr m_failureResponse;
    GBHTTPAuthenticationChallengeSender *m_sender;
};
