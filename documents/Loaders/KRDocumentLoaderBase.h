#pragma once

#include "documents/Loaders/KRDocumentLoader.h"
#include "platform/Scheduler.h"

// Loads queued documents one after another, with a pause of 0.1 s between two. Documents added
// while one is being loaded wait their turn.
class KRDocumentLoaderBase : public KRDocumentLoader
{
public:
    ~KRDocumentLoaderBase() override;

    bool isLoading() const override { return m_loading; }
    void loadDocument(const KRDocumentInfoPtr &documentInfo) override;
    void loadDocuments(const QList<KRDocumentInfoPtr> &documentInfos) override;
    void cancel() override { }

    const KRDocumentInfoPtr &currentDocument() const { return m_currentDocument; }
    const QList<KRDocumentInfoPtr> &mutableDocuments() const { return m_documents; }

protected:
    void processNextDocument();
    virtual void onStart();
    virtual void onStartLoadingDocument();
    virtual void onFinishLoadingDocumentWithError(const platform::ErrorPtr &error);
    virtual void onFinish();

    void notifyDidStart();
    void notifyDidStartLoadingDocument();
    void notifyDidChangeProgress(float progress, qint64 size);
    void notifyDidFinishLoadingDocumentWithError(const platform::ErrorPtr &error);
    void notifyDidFinish();

private:
    QList<KRDocumentInfoPtr> m_documents;
    KRDocumentInfoPtr m_currentDocument;
    bool m_loading = false;
    // A document is between its start and its end.
    bool m_documentInProgress = false;
    platform::Scheduler::TimerId m_nextTimer = 0;
};
