/*
 * Keeps the list of loader classes and runs the queue that a loader works through. A load call
 * appends to the queue and calls processNextDocument, which starts one document; a subclass does
 * the transfer and ends it through onFinishLoadingDocumentWithError, which arms a timer that calls
 * processNextDocument again. The in-progress flag and the timer id together keep two documents
 * from overlapping.
 */
#include "documents/Loaders/KRDocumentLoaderBase.h"

#include <chrono>

namespace {
QList<const KRDocumentLoaderClass *> &registry()
{
    // Built on first use, so static initializers in other source files can register whatever order
    // they run in.
    static QList<const KRDocumentLoaderClass *> classes;
    return classes;
}
} // namespace

void KRDocumentLoader::registerLoaderClass(const KRDocumentLoaderClass *loaderClass)
{
    if (loaderClass && !registry().contains(loaderClass))
        registry().append(loaderClass);
}

std::shared_ptr<KRDocumentLoader> KRDocumentLoader::documentLoaderForDocument(const KRDocumentInfoPtr &documentInfo)
{
    if (!documentInfo)
        return nullptr;
    // The first class that accepts the document wins, so registration order is the priority.
    for (const KRDocumentLoaderClass *loaderClass : registry()) {
        if (loaderClass->canLoadDocument(documentInfo))
            return loaderClass->makeLoader();
    }
    return nullptr;
}

KRDocumentLoaderBase::~KRDocumentLoaderBase()
{
    if (m_nextTimer)
        platform::Scheduler::current().cancel(m_nextTimer);
}

void KRDocumentLoaderBase::loadDocument(const KRDocumentInfoPtr &documentInfo)
{
    if (documentInfo)
        m_documents.append(documentInfo);
    processNextDocument();
}

void KRDocumentLoaderBase::loadDocuments(const QList<KRDocumentInfoPtr> &documentInfos)
{
    for (const KRDocumentInfoPtr &documentInfo : documentInfos) {
        if (documentInfo)
            m_documents.append(documentInfo);
    }
    processNextDocument();
}

void KRDocumentLoaderBase::processNextDocument()
{
    // The running document, or the pause after one, ends before the next is taken.
    if (m_documentInProgress || m_nextTimer)
        return;
    if (!m_documents.isEmpty()) {
        // m_loading stays true across the pauses, so the start is told once for a run of
        // documents.
        if (!m_loading)
            onStart();
        m_currentDocument = m_documents.takeFirst();
        // Set before the hook: if a subclass ended the document inside it, setting the flag
        // afterwards would block the queue for good.
        m_documentInProgress = true;
        onStartLoadingDocument();
    } else if (m_loading) {
        onFinish();
    }
}

void KRDocumentLoaderBase::onStart()
{
    m_loading = true;
    notifyDidStart();
}

void KRDocumentLoaderBase::onStartLoadingDocument()
{
    notifyDidStartLoadingDocument();
}

void KRDocumentLoaderBase::onFinishLoadingDocumentWithError(const platform::ErrorPtr &error)
{
    // Keeps the loader alive while the delegate, which may drop it, is told.
    const auto self = shared_from_this();
    m_documentInProgress = false;
    const std::weak_ptr<KRDocumentLoader> weak = self;
    // Armed before the delegate is told, so a document it adds from the callback only joins the
    // queue.
    m_nextTimer = platform::Scheduler::current().schedule(std::chrono::milliseconds(100), nullptr, [weak] {
        if (const auto loader = std::static_pointer_cast<KRDocumentLoaderBase>(weak.lock())) {
            // Cleared first, because processNextDocument returns early while the id is set.
            loader->m_nextTimer = 0;
            loader->processNextDocument();
        }
    });
    notifyDidFinishLoadingDocumentWithError(error);
}

void KRDocumentLoaderBase::onFinish()
{
    m_loading = false;
    notifyDidFinish();
}

void KRDocumentLoaderBase::notifyDidStart()
{
    if (delegate())
        delegate()->documentLoaderDidStart(this);
}

void KRDocumentLoaderBase::notifyDidStartLoadingDocument()
{
    if (delegate())
        delegate()->documentLoaderDidStartLoadingDocument(this, m_currentDocument);
}

void KRDocumentLoaderBase::notifyDidChangeProgress(float progress, qint64 size)
{
    if (delegate())
        delegate()->documentLoaderDidChangeProgress(this, progress, size, m_currentDocument);
}

void KRDocumentLoaderBase::notifyDidFinishLoadingDocumentWithError(const platform::ErrorPtr &error)
{
    if (delegate())
        delegate()->documentLoaderDidFinishLoadingDocument(this, m_currentDocument, error);
}

void KRDocumentLoaderBase::notifyDidFinish()
{
    if (delegate())
        delegate()->documentLoaderDidFinish(this);
}
