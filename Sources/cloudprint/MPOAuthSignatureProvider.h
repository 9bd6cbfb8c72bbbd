#pragma once

#include "MPOAuthConsumer.h"
#include "MPOAuthToken.h"

#include "foundation/GBHTTPRequest.h"

#include <QtCore/QMap>

#include <functional>
#include <memory>

class MPOAuthSignatureProvider;
using MPOAuthSignatureProviderPtr = std::shared_ptr<MPOAuthSignatureProvider>;

// Makes the "oauth_signature" of one request. One subclass per signature method, registered by
// method name from its own source file.
class MPOAuthSignatureProvider
{
public:
    using Factory = std::function<MPOAuthSignatureProviderPtr(const MPOAuthConsumerPtr &, const GBHTTPRequestPtr &)>;

    MPOAuthSignatureProvider(MPOAuthConsumerPtr consumer, GBHTTPRequestPtr request);
    virtual ~MPOAuthSignatureProvider();

    // A null factory or an empty name is ignored; a later registration replaces an earlier one.
    static void registerProvider(Factory factory, const QString &signatureMethod);
    // A provider of the class registered for the method; null when none is.
    static MPOAuthSignatureProviderPtr signatureProviderForConsumer(
        const MPOAuthConsumerPtr &consumer, const GBHTTPRequestPtr &request, const QString &signatureMethod);
    // The same for the configured method of the service provider.
    static MPOAuthSignatureProviderPtr signatureProviderForConsumer(
        const MPOAuthConsumerPtr &consumer, const GBHTTPRequestPtr &request);

    const QMap<QString, QString> &OAuthParameters() const { return m_parameters; }
    void setOAuthParameters(const QMap<QString, QString> &parameters) { m_parameters = parameters; }
    const MPOAuthTokenPtr &token() const { return m_token; }
    void setToken(const MPOAuthTokenPtr &token) { m_token = token; }
    const MPOAuthConsumerPtr &consumer() const { return m_consumer; }
    const GBHTTPRequestPtr &request() const { return m_request; }

    virtual QString signature() const = 0;

private:
    QMap<QString, QString> m_parameters;
    MPOAuthTokenPtr m_token;
    MPOAuthConsumerPtr m_consumer;
    GBHTTPRequestPtr m_request;
};
