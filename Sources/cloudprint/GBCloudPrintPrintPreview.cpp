/*
 * Lists the XML fields of the preview and of its two parts in writing order, each after the fields
 * of the base. The URI of a preview resource is not among them, so reading an answer leaves it as
 * it was and a comparison of fields does not see it.
 */
#include "GBCloudPrintPrintPreview.h"

void GBCloudPrintPrintPreviewProcessingElements::visitFields(GBCloudPrintFieldVisitor &visitor)
{
    GBCloudPrintPreviewResource::visitFields(visitor);
    visitor.string(QStringLiteral("PreviewImageShortEdgeWidth"), m_previewImageShortEdgeWidth);
    visitor.string(QStringLiteral("Type"), m_previewType);
}

void GBCloudPrintPrintPreviewStatus::visitFields(GBCloudPrintFieldVisitor &visitor)
{
    GBCloudPrintPreviewResource::visitFields(visitor);
    visitor.string(QStringLiteral("DateTimeAtCompleted"), m_dateTimeAtCompleted);
    // The page count is visited as a string, not as a number, so its text is kept unparsed.
    visitor.string(QStringLiteral("NoOfPages"), m_numberOfPages);
    visitor.string(QStringLiteral("PreviewState"), m_state);
    visitor.string(QStringLiteral("PreviewStateReason"), m_stateReason);
}

void GBCloudPrintPrintPreview::visitFields(GBCloudPrintFieldVisitor &visitor)
{
    GBCloudPrintPreviewResource::visitFields(visitor);
    visitor.object(QStringLiteral("PreviewProcessingElements"), m_processingElements);
    visitor.object(QStringLiteral("PreviewStatus"), m_status);
    // The two URI elements hold actions, separate from the status and settings above, so either
    // may be present without the other.
    visitor.object(QStringLiteral("PreviewStatusURI"), m_statusURI);
    visitor.object(QStringLiteral("PreviewProcessingElementsURI"), m_processingElementsURI);
}
