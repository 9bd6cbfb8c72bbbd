/*
 * Builds the signature from the two secrets alone and registers the class while static objects are
 * initialised, so a lookup by method name finds it.
 */
#include "MPOAuthPlainSignatureProvider.h"

#include "foundation/StringExtension.h"

QString MPOAuthPlainSignatureProvider::signature() const
{
    // A missing consumer or token counts as an empty secret, but the "&" stays: "ab" without a
    // token gives "ab&" before the last escaping.
    const QString consumerSecret = consumer() ? MPExtension::persentEncodedString(consumer()->secret()) : QString();
    const QString tokenSecret = token() ? MPExtension::persentEncodedString(token()->secret()) : QString();
    return MPExtension::persentEncodedString(consumerSecret + QLatin1Char('&') + tokenSecret);
}

namespace {

const bool mpOAuthPlainSignatureRegistered = [] {
    MPOAuthSignatureProvider::registerProvider(
        [](const MPOAuthConsumerPtr &consumer, const GBHTTPRequestPtr &request) -> MPOAuthSignatureProviderPtr {
            return std::make_shared<MPOAuthPlainSignatureProvider>(consumer, request);
        },
        MPOAuthPlainSignatureProvider::SignatureMethod);
    return true;
}();

} // namespace
