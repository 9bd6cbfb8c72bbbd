/*
 * Takes one document of a print request from its source to a print spool. load fills the queue and
 * hands its front entry to processDocument, which spools it at once or first fetches it through a
 * loader whose finish callback calls spool. The spool generator reports back here, and its output
 * or a failure goes on to the delegate. Finish callbacks are checked against the document or
 * generator in work, and a queued failure against the load number, so that leftovers of earlier
 * work are ignored.
 */
#include "documents/Manager/KRDocumentManager.h"

#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "Spoolcraft/PrintService/core/GBPrinter.h"
#include "Spoolcraft/PrintService/core/MPPreviewJobBase.h"
#include "platform/RunLoop.h"

#include <algorithm>

KRDocumentManager::KRDocumentManager(const std::shared_ptr<GBPrintInfo> &printInfo)
    : m_printInfo(printInfo)
{ }

KRDocumentManager::KRDocumentManager(
    const QList<KRDocumentInfoPtr> &documentInfos, const std::shared_ptr<GBPrintInfo> &printInfo)
    : m_printInfo(printInfo)
    , m_documentInfos(documentInfos)
{
    if (!m_documentInfos.isEmpty()) {
        m_currentDocumentInfo = m_documentInfos.first();
        if (m_printInfo && m_documentInfos.first())
            m_printInfo->setJobName(m_documentInfos.first()->title());
    }
}

KRDocumentManager::~KRDocumentManager()
{
    // The generator and the loader were given a plain pointer to this manager and may be shared by
    // others, so both must be detached before it goes.
    cancel();
    setTransformSpoolGenerator(nullptr);
    dropLoader();
}

GBPrintService::PreviewJobPtr KRDocumentManager::previewJob() const
{
    if (m_documentInfos.size() != 1 || !m_printInfo)
        return nullptr;
    const GBPrintService::PreviewJobPtr job
        = KRDocumentSpoolGenerator::previewJobForDocumentInfo(m_documentInfos.first());
    if (!job)
        return nullptr;
    const auto printer = std::dynamic_pointer_cast<GBPrinter>(m_printInfo->printer());
    const GBPrintService::Ptr current = printer ? printer->currentPrintService() : nullptr;
    const GBPrintService::Ptr service = job->printService();
    // A job previewed for one print service is refused once the printer's current service is a
    // different one.
    return current && service && service->isEqual(*current) ? job : nullptr;
}

KRDocumentInfoPtr KRDocumentManager::documentInfoAtIndex(quint64 index) const
{
    // Compared as unsigned before the cast, so a huge index gives null instead of turning
    // negative.
    return index < quint64(m_documentInfos.size()) ? m_documentInfos.at(qsizetype(index)) : nullptr;
}

void KRDocumentManager::load()
{
    // Lets a cancelled manager load again.
    m_canceled = false;
    ++m_load;
    if (m_documentInfos.isEmpty())
        return;
    const KRDocumentInfoPtr current = currentDocumentInfo();
    // The current document is held weakly; when it is gone or not in the list, i is -1 and nothing
    // is queued.
    const qsizetype i = current ? m_documentInfos.indexOf(current) : -1;
    m_documentsToLoad.clear();
    if (i < 0)
        return;
    const qsizetype count = m_documentInfos.size();
    // Clamped to the list size while still unsigned, so a very large neighbour count cannot
    // overflow i + n below.
    const qsizetype n = qsizetype(std::min<quint64>(m_numberOfNeighbourDocuments, quint64(count)));
    // The current document goes first because a load takes only the front entry. Neighbours
    // follow, the earlier ones in list order and the later ones from the far end inwards: with 5
    // documents, i = 1 and n = 2, the queue is 1, 0, 3, 2.
    m_documentsToLoad.append(current);
    for (qsizetype k = std::max<qsizetype>(0, i - n); k < i; ++k)
        m_documentsToLoad.append(m_documentInfos.at(k));
    for (qsizetype k = std::min(i + n, count - 1); k > i; --k)
        m_documentsToLoad.append(m_documentInfos.at(k));
    processDocumentsToLoad();
}

void KRDocumentManager::processDocumentsToLoad()
{
    if (m_canceled)
        return;
    if (m_documentsToLoad.isEmpty()) {
        m_loadedDocumentInfo.reset();
        return;
    }
    m_loadedDocumentInfo = m_documentsToLoad.takeFirst();
    processDocument();
}

void KRDocumentManager::processDocument()
{
    const KRDocumentInfoPtr document = m_loadedDocumentInfo;
    if (m_printInfo && m_printInfo->jobName().isEmpty())
        m_printInfo->setJobName(document->title());
    // Local documents need no fetch, and a remote one skips it only if it is loaded and its
    // content is still valid.
    if (!document->isRemoteDocumentInfo() || (document->isLoaded() && document->isValid())) {
        spool();
        return;
    }
    // The previous loader is detached first, so its late finish cannot be taken for this one's.
    dropLoader();
    m_documentLoader = KRDocumentLoader::documentLoaderForDocument(document);
    if (!m_documentLoader) {
        // Nothing can fetch it: a loading failure, reported after this call returns.
        const std::weak_ptr<bool> alive = m_alive;
        const quint64 load = m_load;
        platform::RunLoop::current()->perform([this, alive, load] {
            // The token expires with the manager, so it has to be tested before any member is read
            // through this.
            if (alive.lock() && !m_canceled && m_load == load)
                fail(LoadingFailed, nullptr);
        });
        return;
    }
    // Set before the start, because loadDocument may notify the delegate before it returns.
    m_documentLoader->setDelegate(this);
    m_documentLoader->loadDocument(document);
}

void KRDocumentManager::dropLoader()
{
    if (!m_documentLoader)
        return;
    // The local pointer keeps the loader alive through these steps. Its delegate is cleared before
    // the cancel, so the cancel cannot report back here.
    const auto loader = m_documentLoader;
    loader->setDelegate(nullptr);
    loader->cancel();
    m_documentLoader.reset();
}

std::shared_ptr<GBPrintInfo> KRDocumentManager::printInfoForLoadedDocumentInfo() const
{
    if (!m_printInfo)
        return nullptr;
    // Works on a copy, so that one document's crop and placement do not end up in the request's
    // shared print info.
    std::shared_ptr<GBPrintInfo> copy = m_printInfo->copyPrintInfo();
    if (m_loadedDocumentInfo) {
        copy->setSelectedPhotoArea(m_loadedDocumentInfo->imageSelectedArea());
        copy->setTransform(m_loadedDocumentInfo->imageTransform());
        if (m_loadedDocumentInfo->isEdited())
            copy->setInteger(2, GBPrintInfo::ContentModeKey);
    }
    return copy;
}

void KRDocumentManager::spool()
{
    // This manager becomes the generator's delegate before generation starts, so early state
    // changes are not missed.
    setTransformSpoolGenerator(KRDocumentSpoolGenerator::spoolGeneratorWithDocumentInfo(m_loadedDocumentInfo));
    if (m_transformSpoolGenerator)
        m_transformSpoolGenerator->startPrintSpoolGeneration(printInfoForLoadedDocumentInfo());
}

void KRDocumentManager::setTransformSpoolGenerator(const std::shared_ptr<KRDocumentSpoolGenerator> &generator)
{
    // Every change of generator passes through here, which keeps this manager registered with the
    // held generator only. Setting the same one again must not remove and add the delegate.
    if (m_transformSpoolGenerator == generator)
        return;
    if (m_transformSpoolGenerator)
        m_transformSpoolGenerator->removeDelegate(this);
    m_transformSpoolGenerator = generator;
    if (m_transformSpoolGenerator)
        m_transformSpoolGenerator->addDelegate(this);
}

void KRDocumentManager::fail(qint64 code, const platform::ErrorPtr &underlying)
{
    QVariantMap userInfo;
    if (underlying)
        userInfo.insert(platform::Error::UnderlyingErrorKey, QVariant::fromValue(underlying));
    if (m_delegate)
        m_delegate->documentManagerDidFailWithError(
            this, std::make_shared<platform::Error>(ErrorDomain, code, userInfo));
}

void KRDocumentManager::cancel()
{
    ++m_load;
    if (m_transformSpoolGenerator)
        m_transformSpoolGenerator->cancelSpoolGeneration();
    setTransformSpoolGenerator(nullptr);
    // A transfer of this load would have nothing to report to.
    dropLoader();
    m_canceled = true;
    m_documentsToLoad.clear();
    m_loadedDocumentInfo.reset();
}

void KRDocumentManager::spoolGenerationStateDidChange(KRDocumentSpoolGenerator *generator)
{
    if (m_delegate && !m_canceled)
        m_delegate->documentManagerDidChangeState(this, generator->state());
}

void KRDocumentManager::spoolGeneratorDidCompleteWithError(
    KRDocumentSpoolGenerator *generator, const platform::ErrorPtr &error)
{
    // A generator that has been replaced may still complete; its result belongs to earlier work
    // and is dropped.
    if (m_canceled || generator != m_transformSpoolGenerator.get())
        return;
    if (error) {
        fail(SpoolingFailed, error);
        setTransformSpoolGenerator(nullptr);
        return;
    }
    const KRDocumentInfoPtr output = generator->outputDocumentInfo();
    // Completion without an error is not enough: a missing or invalid output ends as
    // SpoolingFailed with no underlying error. After a success the generator stays held until
    // another spool or a cancel replaces it.
    if (output && output->isValid()) {
        if (m_delegate)
            m_delegate->documentManagerDidLoadDocument(this, output, m_loadedDocumentInfo);
        return;
    }
    fail(SpoolingFailed, nullptr);
    setTransformSpoolGenerator(nullptr);
}

void KRDocumentManager::documentLoaderDidFinishLoadingDocument(
    KRDocumentLoader *, const KRDocumentInfoPtr &document, const platform::ErrorPtr &error)
{
    // Compared by pointer, so an equal but separate document info does not count as the one in
    // work.
    if (m_canceled || !m_loadedDocumentInfo || document != m_loadedDocumentInfo)
        return;
    if (error) {
        fail(LoadingFailed, error);
        return;
    }
    // The loader may report no error and still leave a document that cannot be used, so validity
    // decides.
    if (m_loadedDocumentInfo->isValid())
        spool();
    else
        fail(LoadingFailed, nullptr);
}
