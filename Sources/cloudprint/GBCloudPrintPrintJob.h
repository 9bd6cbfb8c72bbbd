#pragma once

#include "GBCloudPrintAction.h"
#include "GBCloudPrintJobDescription.h"
#include "GBCloudPrintJobProcessingElements.h"
#include "GBCloudPrintJobStatus.h"
#include "GBCloudPrintPrintJobDocument.h"

#include <QtCore/QSet>

class GBCloudPrintJobReference;

// A print job on the service: its description, job-wide settings, documents and status, and the
// actions that start and cancel printing. Made empty and filled on the device, sent whole, then
// filled in place by the service's answers.
class GBCloudPrintPrintJob : public GBCloudPrintObject
{
public:
    GB_CLOUD_PRINT_DECODABLE(GBCloudPrintPrintJob)

    GBCloudPrintPrintJob() = default;
    // A job standing for an entry of the account's job list: its name, originating user, state,
    // creation date and link; null without a reference.
    static std::shared_ptr<GBCloudPrintPrintJob> createWithReference(
        const std::shared_ptr<GBCloudPrintJobReference> &reference);

    QString resourceName() const override { return QStringLiteral("PrintJob"); }
    QString resourceMediaType() const override { return GBCloudPrint::mediaTypeOfType(QStringLiteral("PrintJob")); }
    QString classEntryPoint() const override { return QStringLiteral("/jobs/printjobs/"); }

    // The states after which the job changes no more.
    static const QSet<QString> &completedStates();
    bool isCompleted() const;
    // The last path segment of the link's href (a final "/" ignored); null without a link.
    QString jobID() const;

    std::shared_ptr<GBCloudPrintPrintJobDescription> jobDescription() const { return m_jobDescription.get(); }
    void setJobDescription(std::shared_ptr<GBCloudPrintPrintJobDescription> description)
    {
        m_jobDescription.set(std::move(description));
    }
    std::shared_ptr<GBCloudPrintPrintJobProcessingElements> processingElements() const
    {
        return m_processingElements.get();
    }
    void setProcessingElements(std::shared_ptr<GBCloudPrintPrintJobProcessingElements> elements)
    {
        m_processingElements.set(std::move(elements));
    }
    std::shared_ptr<GBCloudPrintPrintJobDocuments> documents() const { return m_documents.get(); }
    void setDocuments(std::shared_ptr<GBCloudPrintPrintJobDocuments> documents)
    {
        m_documents.set(std::move(documents));
    }
    std::shared_ptr<GBCloudPrintPrintJobStatus> status() const { return m_status.get(); }
    void setStatus(std::shared_ptr<GBCloudPrintPrintJobStatus> status) { m_status.set(std::move(status)); }
    // Starts printing.
    std::shared_ptr<GBCloudPrintPOSTAction> print() const { return m_print.get(); }
    void setPrint(std::shared_ptr<GBCloudPrintPOSTAction> action) { m_print.set(std::move(action)); }
    std::shared_ptr<GBCloudPrintPUTAction> cancel() const { return m_cancel.get(); }
    void setCancel(std::shared_ptr<GBCloudPrintPUTAction> action) { m_cancel.set(std::move(action)); }

protected:
    void visitFields(GBCloudPrintFieldVisitor &visitor) override;
    bool comparesLink() const override { return true; }

private:
    GBCloudPrintChild<GBCloudPrintPrintJobDescription> m_jobDescription { this };
    GBCloudPrintChild<GBCloudPrintPrintJobProcessingElements> m_processingElements { this };
    GBCloudPrintChild<GBCloudPrintPrintJobDocuments> m_documents { this };
    GBCloudPrintChild<GBCloudPrintPrintJobStatus> m_status { this };
    GBCloudPrintChild<GBCloudPrintPOSTAction> m_print { this };
    GBCloudPrintChild<GBCloudPrintPUTAction> m_cancel { this };
};
