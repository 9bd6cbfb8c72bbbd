/*
 * Describes one document of a render job and the list that holds such documents. The document has
 * no link of its own: the link accessors go through its description, while processing elements and
 * status are separate children. The list takes its storage from the composite base and adds only
 * the names, media type and path part that set it apart.
 */
#pragma once

#include "GBCloudPrintCompositeObject.h"
#include "GBCloudPrintJobDocumentDescription.h"
#include "GBCloudPrintJobDocumentProcessingElements.h"
#include "GBCloudPrintJobDocumentStatus.h"

// One document of a render job; like a print job document, its link lives in its description.
class GBCloudPrintRenderJobDocument : public GBCloudPrintObject
{
public:
    GB_CLOUD_PRINT_DECODABLE(GBCloudPrintRenderJobDocument)

    QString resourceName() const override { return QStringLiteral("RenderJobDocument"); }
    QString resourceMediaType() const override
    {
        return GBCloudPrint::mediaTypeOfType(QStringLiteral("RenderJobDocument"));
    }

    // Null when there is no description, and also when the description has no link.
    std::shared_ptr<GBCloudPrintLink> link() const override;
    void setLink(std::shared_ptr<GBCloudPrintLink> link) override;

    std::shared_ptr<GBCloudPrintRenderJobDocumentProcessingElements> processingElements() const
    {
        return m_processingElements.get();
    }
    void setProcessingElements(std::shared_ptr<GBCloudPrintRenderJobDocumentProcessingElements> elements)
    {
        m_processingElements.set(std::move(elements));
    }
    std::shared_ptr<GBCloudPrintRenderJobDocumentStatus> status() const { return m_status.get(); }
    void setStatus(std::shared_ptr<GBCloudPrintRenderJobDocumentStatus> status) { m_status.set(std::move(status)); }
    std::shared_ptr<GBCloudPrintRenderJobDocumentDescription> documentDescription() const
    {
        return m_documentDescription.get();
    }
    // Replaces the link along with the description: from here on link() answers from the new one,
    // so set the description first and the link after it.
    void setDocumentDescription(std::shared_ptr<GBCloudPrintRenderJobDocumentDescription> description)
    {
        m_documentDescription.set(std::move(description));
    }

protected:
    void visitFields(GBCloudPrintFieldVisitor &visitor) override;

private:
    GBCloudPrintChild<GBCloudPrintRenderJobDocumentProcessingElements> m_processingElements { this };
    GBCloudPrintChild<GBCloudPrintRenderJobDocumentStatus> m_status { this };
    GBCloudPrintChild<GBCloudPrintRenderJobDocumentDescription> m_documentDescription { this };
};

class GBCloudPrintRenderJobDocuments : public GBCloudPrintCompositeOf<GBCloudPrintRenderJobDocument>
{
public:
    GB_CLOUD_PRINT_DECODABLE(GBCloudPrintRenderJobDocuments)

    QString resourceName() const override { return QStringLiteral("RenderJobDocuments"); }
    QString resourceMediaType() const override
    {
        return GBCloudPrint::mediaTypeOfType(QStringLiteral("RenderJobDocuments"));
    }
    QString pathComponent() const override { return QStringLiteral("documents"); }
    // The same name that GBCloudPrintRenderJobDocument gives as its resourceName.
    QString elementName() const override { return QStringLiteral("RenderJobDocument"); }
};
