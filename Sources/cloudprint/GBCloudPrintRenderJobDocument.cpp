/*
 * Keeps a render document's link inside its description child, which link and setLink pass through
 * to, and names the child elements for the visitor.
 */
#include "GBCloudPrintRenderJobDocument.h"

#include "GBCloudPrintLink.h"

std::shared_ptr<GBCloudPrintLink> GBCloudPrintRenderJobDocument::link() const
{
    const auto description = documentDescription();
    return description ? description->link() : nullptr;
}

void GBCloudPrintRenderJobDocument::setLink(std::shared_ptr<GBCloudPrintLink> link)
{
    // The description is made on demand, so even setting a null link leaves an empty description
    // behind when there was none.
    if (!documentDescription())
        setDocumentDescription(std::make_shared<GBCloudPrintRenderJobDocumentDescription>());
    documentDescription()->setLink(std::move(link));
}

void GBCloudPrintRenderJobDocument::visitFields(GBCloudPrintFieldVisitor &visitor)
{
    GBCloudPrintObject::visitFields(visitor);
    visitor.object(QStringLiteral("RenderJobDocumentProcessingElements"), m_processingElements);
    visitor.object(QStringLiteral("RenderJobDocumentStatus"), m_status);
    visitor.object(QStringLiteral("RenderJobDocumentDescription"), m_documentDescription);
}
