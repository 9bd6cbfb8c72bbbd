#pragma once

#include "documents/DocumentInfos/KRDocumentInfo.h"
#include "documents/Loaders/KRDocumentLoader.h"
#include "documents/Spooling/KRDocumentSpoolGenerator.h"

#include <QtCore/QList>

class GBPrintInfo;
class KRDocumentManager;

// What the document manager tells its user (the print job processor); every call is optional.
class KRDocumentManagerDelegate
{
public:
    virtual ~KRDocumentManagerDelegate() = default;
    virtual void documentManagerDidChangeState(KRDocumentManager *, const QString &) { }
    // The spool of one document: the output document info and the document info it was made from.
    virtual void documentManagerDidLoadDocument(
        KRDocumentManager *, const KRDocumentInfoPtr &, const KRDocumentInfoPtr &)
    { }
    virtual void documentManagerDidFailWithError(KRDocumentManager *, const platform::ErrorPtr &) { }
};

// Makes each document of a print request ready for the printer, one document per load: fetches
// it when remote, then makes its print spool. Main thread only.
class KRDocumentManager : private KRDocumentSpoolGeneratorDelegate, private KRDocumentLoaderDelegate
{
public:
    static inline const QString ErrorDomain = QStringLiteral("KRDocumentManagerErrorDomain");
    enum ErrorCode { LoadingFailed = 0, SpoolingFailed = -1 };

    explicit KRDocumentManager(const std::shared_ptr<GBPrintInfo> &printInfo);
    KRDocumentManager(const QList<KRDocumentInfoPtr> &documentInfos, const std::shared_ptr<GBPrintInfo> &printInfo);
    ~KRDocumentManager() override;
    KRDocumentManager(const KRDocumentManager &) = delete;
    KRDocumentManager &operator=(const KRDocumentManager &) = delete;

    // The preview job made while previewing the request's only document, when it belongs to the
    // current print service of the printer; null otherwise.
    GBPrintService::PreviewJobPtr previewJob() const;

    const std::shared_ptr<GBPrintInfo> &printInfo() const { return m_printInfo; }
    const QList<KRDocumentInfoPtr> &documentInfos() const { return m_documentInfos; }
    quint64 numberOfDocumentInfos() const { return quint64(m_documentInfos.size()); }
    KRDocumentInfoPtr documentInfoAtIndex(quint64 index) const;
    KRDocumentInfoPtr currentDocumentInfo() const { return m_currentDocumentInfo.lock(); }
    void setCurrentDocumentInfo(const KRDocumentInfoPtr &documentInfo) { m_currentDocumentInfo = documentInfo; }
    quint64 numberOfNeighbourDocuments() const { return m_numberOfNeighbourDocuments; }
    void setNumberOfNeighbourDocuments(quint64 count) { m_numberOfNeighbourDocuments = count; }
    KRDocumentManagerDelegate *delegate() const { return m_delegate; }
    void setDelegate(KRDocumentManagerDelegate *delegate) { m_delegate = delegate; }
    bool isCanceled() const { return m_canceled; }

    // Processes the current document info: fetch when needed, then spool. Each load ends with one
    // report: the spool, or a failure.
    void load();
    // Stops the work of this load; nothing more is reported for it.
    void cancel();

    const QList<KRDocumentInfoPtr> &documentsToLoad() const { return m_documentsToLoad; }
    const KRDocumentInfoPtr &loadedDocumentInfo() const { return m_loadedDocumentInfo; }
    const std::shared_ptr<KRDocumentLoader> &documentLoader() const { return m_documentLoader; }
    const std::shared_ptr<KRDocumentSpoolGenerator> &transformSpoolGenerator() const
    {
        return m_transformSpoolGenerator;
    }

    // The copy of the request's print info handed to the spool generator, with the document's
    // placement, crop and (for an edited image) content mode 2.
    std::shared_ptr<GBPrintInfo> printInfoForLoadedDocumentInfo() const;

private:
    void processDocumentsToLoad();
    void processDocument();
    void spool();
    void fail(qint64 code, const platform::ErrorPtr &underlying);
    void setTransformSpoolGenerator(const std::shared_ptr<KRDocumentSpoolGenerator> &generator);
    void dropLoader();

    void spoolGenerationStateDidChange(KRDocumentSpoolGenerator *generator) override;
    void spoolGeneratorDidCompleteWithError(
        KRDocumentSpoolGenerator *generator, const platform::ErrorPtr &error) override;
    void documentLoaderDidFinishLoadingDocument(
        KRDocumentLoader *loader, const KRDocumentInfoPtr &document, const platform::ErrorPtr &error) override;

    std::shared_ptr<GBPrintInfo> m_printInfo;
    QList<KRDocumentInfoPtr> m_documentInfos;
    std::weak_ptr<KRDocumentInfo> m_currentDocumentInfo;
    quint64 m_numberOfNeighbourDocuments = 0;
    QList<KRDocumentInfoPtr> m_documentsToLoad;
    KRDocumentInfoPtr m_loadedDocumentInfo;
    std::shared_ptr<KRDocumentLoader> m_documentLoader;
    std::shared_ptr<KRDocumentSpoolGenerator> m_transformSpoolGenerator;
    bool m_canceled = false;
    KRDocumentManagerDelegate *m_delegate = nullptr;
    // Raised by every load and cancel, so that a report scheduled for an earlier load is dropped.
    quint64 m_load = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
