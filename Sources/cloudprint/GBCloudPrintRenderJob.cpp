/*
 * Decides from the status child whether a render job is over, and gives the element names under
 * which the job's children are visited.
 */
#include "GBCloudPrintRenderJob.h"

const QSet<QString> &GBCloudPrintRenderJob::completedStates()
{
    static const QSet<QString> states { QStringLiteral("Completed"), QStringLiteral("Cancelled"),
        QStringLiteral("Aborted"), QStringLiteral("CompletedWithError"), QStringLiteral("Error") };
    return states;
}

// A job with no status, or with a null state, counts as not completed. "Cancelled" and "Error" do
// count, so true does not mean that the rendering succeeded.
bool GBCloudPrintRenderJob::isCompleted() const
{
    const auto held = status();
    return held && !held->state().isNull() && completedStates().contains(held->state());
}

void GBCloudPrintRenderJob::visitFields(GBCloudPrintFieldVisitor &visitor)
{
    GBCloudPrintObject::visitFields(visitor);
    visitor.object(QStringLiteral("RenderJobDescription"), m_jobDescription);
    visitor.object(QStringLiteral("RenderJobProcessingElements"), m_processingElements);
    visitor.object(QStringLiteral("RenderJobDocuments"), m_documents);
    visitor.object(QStringLiteral("RenderJobStatus"), m_status);
    visitor.object(QStringLiteral("RenderURI"), m_render);
    visitor.object(QStringLiteral("CancelURI"), m_cancel);
}
