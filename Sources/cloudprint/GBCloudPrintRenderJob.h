/*
 * Models a render job as a set of child objects: what to render, how, on which documents, its
 * current status, and the actions for rendering and cancelling. The accessors share ownership of
 * the children through the wrapper members, and visitFields walks those same wrappers. The service
 * manager takes the name, media type and path given here to build its requests, while isCompleted
 * looks only at the status child.
 */
#pragma once

#include "GBCloudPrintAction.h"
#include "GBCloudPrintJobDescription.h"
#include "GBCloudPrintJobProcessingElements.h"
#include "GBCloudPrintJobStatus.h"
#include "GBCloudPrintRenderJobDocument.h"

#include <QtCore/QSet>

// A job that has the service render documents for the preview.
class GBCloudPrintRenderJob : public GBCloudPrintObject
{
public:
    GB_CLOUD_PRINT_DECODABLE(GBCloudPrintRenderJob)

    QString resourceName() const override { return QStringLiteral("RenderJob"); }
    // The service manager passes this along with the request when it fetches, creates or updates a
    // job.
    QString resourceMediaType() const override { return GBCloudPrint::mediaTypeOfType(QStringLiteral("RenderJob")); }
    // Being non-null, this path wins over the job's own entry point when the manager sends a POST
    // or PUT; resolving a job uses its own entry point instead.
    QString classEntryPoint() const override { return QStringLiteral("/jobs/renderjobs/"); }

    // The final states of a print job, and "Error".
    static const QSet<QString> &completedStates();
    bool isCompleted() const;

    std::shared_ptr<GBCloudPrintRenderJobDescription> jobDescription() const { return m_jobDescription.get(); }
    void setJobDescription(std::shared_ptr<GBCloudPrintRenderJobDescription> description)
    {
        m_jobDescription.set(std::move(description));
    }
    std::shared_ptr<GBCloudPrintRenderJobProcessingElements> processingElements() const
    {
        return m_processingElements.get();
    }
    void setProcessingElements(std::shared_ptr<GBCloudPrintRenderJobProcessingElements> elements)
    {
        m_processingElements.set(std::move(elements));
    }
    std::shared_ptr<GBCloudPrintRenderJobDocuments> documents() const { return m_documents.get(); }
    void setDocuments(std::shared_ptr<GBCloudPrintRenderJobDocuments> documents)
    {
        m_documents.set(std::move(documents));
    }
    std::shared_ptr<GBCloudPrintRenderJobStatus> status() const { return m_status.get(); }
    void setStatus(std::shared_ptr<GBCloudPrintRenderJobStatus> status) { m_status.set(std::move(status)); }
    std::shared_ptr<GBCloudPrintPOSTAction> render() const { return m_render.get(); }
    void setRender(std::shared_ptr<GBCloudPrintPOSTAction> action) { m_render.set(std::move(action)); }
    std::shared_ptr<GBCloudPrintPUTAction> cancel() const { return m_cancel.get(); }
    void setCancel(std::shared_ptr<GBCloudPrintPUTAction> action) { m_cancel.set(std::move(action)); }

protected:
    // A new child needs an entry here as well as a wrapper member, or the visitor never reaches
    // it.
    void visitFields(GBCloudPrintFieldVisitor &visitor) override;

private:
    GBCloudPrintChild<GBCloudPrintRenderJobDescription> m_jobDescription { this };
    GBCloudPrintChild<GBCloudPrintRenderJobProcessingElements> m_processingElements { this };
    GBCloudPrintChild<GBCloudPrintRenderJobDocuments> m_documents { this };
    GBCloudPrintChild<GBCloudPrintRenderJobStatus> m_status { this };
    GBCloudPrintChild<GBCloudPrintPOSTAction> m_render { this };
    GBCloudPrintChild<GBCloudPrintPUTAction> m_cancel { this };
};
