#pragma once

#include "MPNDXTree.h"

#include <QtCore/QMetaType>
#include <QtCore/QUrl>

#include <any>

class MPNDXRequest;
using MPNDXRequestPtr = std::shared_ptr<MPNDXRequest>;

// What a caller asks the management-data client for: a record found by walking the printer's
// discovery tree, or a resource at a known URL.
class MPNDXRequest
{
public:
    MPNDXRequest(const QUrl &URL, const QString &method);

    static MPNDXRequestPtr requestToResolveURLForObjectOfClass(const MPNDXTreePtr &objectClass);
    static MPNDXRequestPtr requestToRetrieveObjectOfClass(const MPNDXTreePtr &objectClass);
    static MPNDXRequestPtr requestToRetrieveObjectOfClass(const MPNDXTreePtr &objectClass, const QUrl &URL);
    // POST of the record, written under the root element named by name.
    static MPNDXRequestPtr requestToCreateObject(
        const std::shared_ptr<MPXMLCoding> &object, const QString &name, const QUrl &URL);
    // PUT of the record, reading the answer as objectClass.
    static MPNDXRequestPtr requestToUpdateObject(const std::shared_ptr<MPXMLCoding> &object, const QString &name,
        const QUrl &URL, const MPNDXTreePtr &objectClass);

    template <class T> static MPNDXRequestPtr requestToRetrieveObjectOfClass()
    {
        return requestToRetrieveObjectOfClass(MPNDXTree::of<T>());
    }

    const QUrl &URL() const { return m_URL; }
    const QString &method() const { return m_method; }
    const MPNDXTreePtr &responseObjectClass() const { return m_responseObjectClass; }
    void setResponseObjectClass(const MPNDXTreePtr &objectClass) { m_responseObjectClass = objectClass; }
    const std::shared_ptr<MPXMLCoding> &requestObject() const { return m_requestObject; }
    const QString &requestObjectName() const { return m_requestObjectName; }
    void setRequestObject(const std::shared_ptr<MPXMLCoding> &object, const QString &name)
    {
        m_requestObject = object;
        m_requestObjectName = name;
    }
    // Only the resource's URL is wanted, not its content.
    bool shouldResolve() const { return m_shouldResolve; }
    void setShouldResolve(bool shouldResolve) { m_shouldResolve = shouldResolve; }
    // The caller's own; the client never reads it.
    const std::any &context() const { return m_context; }
    void setContext(std::any context) { m_context = std::move(context); }

private:
    QUrl m_URL;
    QString m_method;
    MPNDXTreePtr m_responseObjectClass;
    std::shared_ptr<MPXMLCoding> m_requestObject;
    QString m_requestObjectName;
    bool m_shouldResolve = false;
    std::any m_context;
};

// What the caller receives: the decoded record (or the raw body for a request without a record
// class) and the URL the walk found.
class MPNDXResponse
{
public:
    static std::shared_ptr<MPNDXResponse> responseWithResolvedURL(const QUrl &URL);
    static std::shared_ptr<MPNDXResponse> responseWithObject(const std::shared_ptr<MPXMLCoding> &object);

    const std::shared_ptr<MPXMLCoding> &object() const { return m_object; }
    void setObject(const std::shared_ptr<MPXMLCoding> &object) { m_object = object; }
    template <class T> std::shared_ptr<T> objectAs() const { return std::dynamic_pointer_cast<T>(m_object); }
    // The body of a request without a record class; null when it was empty.
    const QByteArray &data() const { return m_data; }
    void setData(const QByteArray &data) { m_data = data; }
    const QUrl &resolvedURL() const { return m_resolvedURL; }
    void setResolvedURL(const QUrl &URL) { m_resolvedURL = URL; }

private:
    std::shared_ptr<MPXMLCoding> m_object;
    QByteArray m_data;
    QUrl m_resolvedURL;
};

using MPNDXResponsePtr = std::shared_ptr<MPNDXResponse>;

// One queued request and the URL its walk found.
class MPNDXOperation
{
public:
    explicit MPNDXOperation(MPNDXRequestPtr request)
        : m_request(std::move(request))
    { }
    static std::shared_ptr<MPNDXOperation> operationWithNDXRequest(const MPNDXRequestPtr &request)
    {
        return std::make_shared<MPNDXOperation>(request);
    }
    const MPNDXRequestPtr &NDXRequest() const { return m_request; }
    const QUrl &resolvedURL() const { return m_resolvedURL; }
    void setResolvedURL(const QUrl &URL) { m_resolvedURL = URL; }

private:
    MPNDXRequestPtr m_request;
    QUrl m_resolvedURL;
};

using MPNDXOperationPtr = std::shared_ptr<MPNDXOperation>;

Q_DECLARE_METATYPE(MPNDXRequestPtr)
