#pragma once

#include "documents/DocumentInfos/KRDocumentInfo.h"

#include <QtCore/QList>

class KRDocumentLoader;

// What a loader tells; every call is optional.
class KRDocumentLoaderDelegate
{
public:
    virtual ~KRDocumentLoaderDelegate() = default;
    virtual void documentLoaderDidStart(KRDocumentLoader *) { }
    virtual void documentLoaderDidStartLoadingDocument(KRDocumentLoader *, const KRDocumentInfoPtr &) { }
    virtual void documentLoaderDidChangeProgress(KRDocumentLoader *, float, qint64, const KRDocumentInfoPtr &) { }
    virtual void documentLoaderDidFinishLoadingDocument(
        KRDocumentLoader *, const KRDocumentInfoPtr &, const platform::ErrorPtr &)
    { }
    virtual void documentLoaderDidFinish(KRDocumentLoader *) { }
};

// A loader class: which documents it accepts and how to make a loader.
class KRDocumentLoaderClass
{
public:
    virtual ~KRDocumentLoaderClass() = default;
    virtual bool canLoadDocument(const KRDocumentInfoPtr &documentInfo) const = 0;
    virtual std::shared_ptr<KRDocumentLoader> makeLoader() const = 0;
};

// Fetches remote documents into local files and reports start, progress and end. Loader classes
// register at start-up; whoever needs a document loaded asks the registry. Main thread only.
class KRDocumentLoader : public std::enable_shared_from_this<KRDocumentLoader>
{
public:
    virtual ~KRDocumentLoader() = default;

    static void registerLoaderClass(const KRDocumentLoaderClass *loaderClass);
    // A new loader of the first registered class that accepts the document; null when none does.
    static std::shared_ptr<KRDocumentLoader> documentLoaderForDocument(const KRDocumentInfoPtr &documentInfo);

    KRDocumentLoaderDelegate *delegate() const { return m_delegate; }
    void setDelegate(KRDocumentLoaderDelegate *delegate) { m_delegate = delegate; }
    virtual bool isLoading() const = 0;

    virtual void loadDocument(const KRDocumentInfoPtr &documentInfo) = 0;
    virtual void loadDocuments(const QList<KRDocumentInfoPtr> &documentInfos) = 0;
    virtual void cancel() = 0;

private:
    KRDocumentLoaderDelegate *m_delegate = nullptr;
};
