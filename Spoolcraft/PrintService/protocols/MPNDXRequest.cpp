/*
 * Builds the requests MPNDXProvider works through and the responses it hands back. Each request
 * factory fixes the HTTP method and sets the fields its kind needs, and the provider steers by
 * those fields: a valid URL skips the discovery lookup, and a response class has the body decoded.
 */
#include "MPNDXRequest.h"

MPNDXRequest::MPNDXRequest(const QUrl &URL, const QString &method)
    : m_URL(URL)
    , m_method(method)
{ }

MPNDXRequestPtr MPNDXRequest::requestToResolveURLForObjectOfClass(const MPNDXTreePtr &objectClass)
{
    auto request = requestToRetrieveObjectOfClass(objectClass);
    // Read after the lookup, where it makes the provider answer with the URL instead of fetching
    // the record.
    request->setShouldResolve(true);
    return request;
}

MPNDXRequestPtr MPNDXRequest::requestToRetrieveObjectOfClass(const MPNDXTreePtr &objectClass)
{
    // An empty URL is invalid, which sends the provider to the discovery tree.
    return requestToRetrieveObjectOfClass(objectClass, QUrl());
}

MPNDXRequestPtr MPNDXRequest::requestToRetrieveObjectOfClass(const MPNDXTreePtr &objectClass, const QUrl &URL)
{
    auto request = std::make_shared<MPNDXRequest>(URL, QStringLiteral("GET"));
    request->setResponseObjectClass(objectClass);
    return request;
}

MPNDXRequestPtr MPNDXRequest::requestToCreateObject(
    const std::shared_ptr<MPXMLCoding> &object, const QString &name, const QUrl &URL)
{
    // No response class is set, so the answer to the POST is not decoded into a record.
    auto request = std::make_shared<MPNDXRequest>(URL, QStringLiteral("POST"));
    request->setRequestObject(object, name);
    return request;
}

MPNDXRequestPtr MPNDXRequest::requestToUpdateObject(
    const std::shared_ptr<MPXMLCoding> &object, const QString &name, const QUrl &URL, const MPNDXTreePtr &objectClass)
{
    auto request = std::make_shared<MPNDXRequest>(URL, QStringLiteral("PUT"));
    request->setRequestObject(object, name);
    request->setResponseObjectClass(objectClass);
    return request;
}

std::shared_ptr<MPNDXResponse> MPNDXResponse::responseWithResolvedURL(const QUrl &URL)
{
    auto response = std::make_shared<MPNDXResponse>();
    response->setResolvedURL(URL);
    return response;
}

std::shared_ptr<MPNDXResponse> MPNDXResponse::responseWithObject(const std::shared_ptr<MPXMLCoding> &object)
{
    auto response = std::make_shared<MPNDXResponse>();
    response->setObject(object);
    return response;
}
