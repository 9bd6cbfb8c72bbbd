#pragma once

#include "GBStatusLoaderBase.h"
#include "MPNDXProvider.h"

#include <QtCore/QMap>

#include <functional>

// Base of the loaders that read the printer's XML management data: each key maps to a request
// for a record and a handler that turns the answer into the key's value.
class GBStatusLoaderNDX : public GBStatusLoaderBase, public MPNDXProviderDelegate
{
public:
    // Takes the response (null after a failure) and answers the key.
    using Handler = std::function<void(const MPNDXResponsePtr &)>;

    static constexpr double RequestTimeoutInterval = 10.0;

    using GBStatusLoaderBase::GBStatusLoaderBase;
    ~GBStatusLoaderNDX() override;

    // Made on first use for the first IPv4 address; null when there is none.
    MPNDXProvider *NDXProvider();
    // The text of the first IPv4 address, without port; empty when there is none.
    QString IPv4Address() const;

    // Built anew on every call; empty in the base.
    virtual QMap<QString, MPNDXRequestPtr> requestsMap() const { return {}; }
    virtual QMap<QString, Handler> handlersMap() { return {}; }

    void cancelObtainingValues() override;

    void NDXProviderDidReceiveResponse(
        MPNDXProvider *provider, const MPNDXResponsePtr &response, const MPNDXRequestPtr &request) override;
    void NDXProviderDidFailWithError(
        MPNDXProvider *provider, const platform::ErrorPtr &error, const MPNDXRequestPtr &request) override;

protected:
    void scheduleRequestForKey(const QString &key) override;

private:
    std::shared_ptr<MPNDXProvider> m_NDXProvider;
};
