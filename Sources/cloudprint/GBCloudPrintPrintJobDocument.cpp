/*
 * Passes a document's link on to its description and lists the document's XML fields; the document
 * stores no link itself, so replacing the description also replaces the link.
 */
#include "GBCloudPrintPrintJobDocument.h"

#include "GBCloudPrintLink.h"

std::shared_ptr<GBCloudPrintLink> GBCloudPrintPrintJobDocument::link() const
{
    const auto description = documentDescription();
    return description ? description->link() : nullptr;
}

void GBCloudPrintPrintJobDocument::setLink(std::shared_ptr<GBCloudPrintLink> link)
{
    // Passing a null link to a document without a description still creates an empty description,
    // which is a field of the document from then on.
    if (!documentDescription())
        setDocumentDescription(std::make_shared<GBCloudPrintPrintJobDocumentDescription>());
    documentDescription()->setLink(std::move(link));
}

void GBCloudPrintPrintJobDocument::visitFields(GBCloudPrintFieldVisitor &visitor)
{
    // The preview is not listed, so two documents that differ only in it have equal fields.
    GBCloudPrintObject::visitFields(visitor);
    visitor.object(QStringLiteral("PrintJobDocumentDescription"), m_documentDescription);
    visitor.object(QStringLiteral("PrintJobDocumentProcessingElements"), m_processingElements);
    visitor.object(QStringLiteral("PrintJobDocumentStatus"), m_status);
}
