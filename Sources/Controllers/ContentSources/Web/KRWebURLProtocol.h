#pragma once

#include "platform/Error.h"
#include "platform/HTTPURLResponse.h"
#include "platform/URLRequest.h"

#include <QtCore/QMetaType>

// The marker error of a caught document: not a fault. Its user info holds the response's address
// under NSURLErrorKey, the response and the request the load was started for.
inline const QString KRWebURLProtocolErrorDomain = QStringLiteral("kKRWebURLProtocolErrorDomain");
inline const QString KRWebURLProtocolErrorResponse = QStringLiteral("kKRWebURLProtocolErrorResponse");
inline const QString KRWebURLProtocolErrorRequest = QStringLiteral("kKRWebURLProtocolErrorRequest");
inline const QString KRWebURLProtocolURLErrorKey = QStringLiteral("NSURLErrorKey");
constexpr qint64 KRWebURLProtocolCaughtDocumentError = 1;

// Decides what happens to an answer the web engine received for a load of a web view: documents
// the application prints are caught instead of shown. The engine itself sends every request, in
// the page's own session, and hands over what it does not show as a download of that same answer,
// so nothing is ever requested twice.
class KRWebURLProtocol
{
public:
    KRWebURLProtocol() = delete;

    // The response's document type decides: documents the application prints are caught, web
    // pages and unknown types pass, images and text are caught only as navigations.
    static bool shouldCatchResponse(const platform::HTTPURLResponse &response, bool isNavigation);

    // Catches the document: the navigation pool is emptied, and the answer is the marker error
    // that carries the response and the request.
    static platform::ErrorPtr catchDocument(
        const platform::HTTPURLResponsePtr &response, const platform::URLRequest &request);
};

Q_DECLARE_METATYPE(platform::HTTPURLResponsePtr)
Q_DECLARE_METATYPE(platform::URLRequest)
