/*
 * Puts a KRDocumentManager behind the printing core's binding interface. The adapter owns the
 * manager by value and is its delegate; plain calls are forwarded inline, while document infos and
 * reports are converted on the way through. Apart from the core's delegate pointer, the state is
 * the manager's.
 */
#pragma once

#include "documents/Manager/KRDocumentManager.h"

#include "Spoolcraft/PrintService/core/KRDocumentManagerBinding.h"
#include "Spoolcraft/PrintService/core/MPPreviewJobBase.h"

// The document manager as the printing core's job processor sees it. Installed as the core's
// document-manager factory when this library loads.
class KRDocumentManagerAdapter : public KRDocumentManagerBinding, private KRDocumentManagerDelegate
{
public:
    KRDocumentManagerAdapter(const QList<KRDocumentInfoPtr> &documentInfos, const std::shared_ptr<GBPrintInfo> &printInfo);

    // Not owned, so it must outlive its use here or be reset; null silences the reports.
    void setDelegate(KRDocumentManagerBindingDelegate *delegate) override { m_delegate = delegate; }
    void cancel() override { m_manager.cancel(); }
    void load() override { m_manager.load(); }
    quint64 numberOfDocumentInfos() const override { return m_manager.numberOfDocumentInfos(); }
    QList<KRDocumentInfoBindingPtr> documentInfos() const override;
    KRDocumentInfoBindingPtr documentInfoAtIndex(quint64 index) const override
    {
        return m_manager.documentInfoAtIndex(index);
    }
    void setCurrentDocumentInfo(const KRDocumentInfoBindingPtr &info) override;
    GBPrintService::PreviewJobPtr previewJob() const override { return m_manager.previewJob(); }
    // Whether the job says its finished preview can be printed as it is.
    bool isPreviewJobCanBePrinted() const override
    {
        // Looked up anew on each call, so the answer follows the printer's current print service;
        // no job means false.
        const GBPrintService::PreviewJobPtr job = m_manager.previewJob();
        return job && job->isCanBePrinted();
    }

    // Replacing the delegate on this object would cut the adapter off from the reports.
    KRDocumentManager &manager() { return m_manager; }

private:
    void documentManagerDidChangeState(KRDocumentManager *, const QString &state) override;
    void documentManagerDidLoadDocument(
        KRDocumentManager *, const KRDocumentInfoPtr &spool, const KRDocumentInfoPtr &source) override;
    void documentManagerDidFailWithError(KRDocumentManager *, const platform::ErrorPtr &error) override;

    // Cannot be copied, which makes the adapter non-copyable too and keeps the delegate pointer
    // set in the constructor right.
    KRDocumentManager m_manager;
    KRDocumentManagerBindingDelegate *m_delegate = nullptr;
};
