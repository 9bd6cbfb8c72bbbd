/*
 * Sorts a response by document type into shown or caught, and wraps a caught one in a marker error
 * with what the receiver needs to go on.
 */
#include "KRWebURLProtocol.h"

#include "KRWebContent.h"
#include "KRWebURLProtocolManager.h"

#include "foundation/MIMETypeStringExtension.h"

bool KRWebURLProtocol::shouldCatchResponse(const platform::HTTPURLResponse &response, bool isNavigation)
{
    unsigned int type = MPMIMETypeStringExtension::documentTypeFromMIMEType(response.MIMEType());
    // An unrecognised MIME type is not final: the suggested file name gets a second try, and the
    // response passes as unknown when that fails too.
    if (type == MPDocumentTypeUnknown)
        type = MPMIMETypeStringExtension::documentTypeFromPathExtension(
            KRWebContent::suggestedFileNameForResponse(response));
    switch (type) {
    case MPDocumentTypeUnknown:
    case MPDocumentTypeWebPage:
        return false;
    case MPDocumentTypeImage:
    case MPDocumentTypeText:
        // An image inside a page has to reach the page, while one opened by itself is a document.
        return isNavigation;
    default:
        return true;
    }
}

platform::ErrorPtr KRWebURLProtocol::catchDocument(
    const platform::HTTPURLResponsePtr &response, const platform::URLRequest &request)
{
    // This drops every pooled navigation, not just the one that led to this response.
    KRWebURLProtocolManager::webURLProtocolManager().removeAllRequests();
    QVariantMap info;
    info.insert(KRWebURLProtocolURLErrorKey, response->URL());
    info.insert(KRWebURLProtocolErrorResponse, QVariant::fromValue(response));
    info.insert(KRWebURLProtocolErrorRequest, QVariant::fromValue(request));
    return std::make_shared<platform::Error>(KRWebURLProtocolErrorDomain, KRWebURLProtocolCaughtDocumentError, info);
}
