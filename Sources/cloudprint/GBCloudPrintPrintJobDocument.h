/*
 * Models a document of a print job and the collection that holds such documents. A document keeps
 * its description, settings, status and preview in child slots, which make the document their
 * parent. The first three travel as XML through visitFields, while the preview is only held in
 * memory. The link is taken from the description, so a document without a description has no link
 * either.
 */
#pragma once

#include "GBCloudPrintCompositeObject.h"
#include "GBCloudPrintJobDocumentDescription.h"
#include "GBCloudPrintJobDocumentProcessingElements.h"
#include "GBCloudPrintJobDocumentStatus.h"
#include "GBCloudPrintPrintPreview.h"

// One document of a print job. Its link lives in its description: the document's path is the
// description link's href.
class GBCloudPrintPrintJobDocument : public GBCloudPrintObject
{
public:
    GB_CLOUD_PRINT_DECODABLE(GBCloudPrintPrintJobDocument)

    QString resourceName() const override { return QStringLiteral("PrintJobDocument"); }
    QString resourceMediaType() const override
    {
        return GBCloudPrint::mediaTypeOfType(QStringLiteral("PrintJobDocument"));
    }

    // The description's link; setting one gives the document a description first if it has none.
    std::shared_ptr<GBCloudPrintLink> link() const override;
    void setLink(std::shared_ptr<GBCloudPrintLink> link) override;

    // The returned pointer shares the child with the document, so a change made through it changes
    // the document. Null until a description is set or read, or setLink makes one.
    std::shared_ptr<GBCloudPrintPrintJobDocumentDescription> documentDescription() const
    {
        return m_documentDescription.get();
    }
    void setDocumentDescription(std::shared_ptr<GBCloudPrintPrintJobDocumentDescription> description)
    {
        // The slot makes this document the parent of the new description and clears the parent of
        // the one it held, unless another resource has adopted that one. The old link goes with
        // the old description.
        m_documentDescription.set(std::move(description));
    }
    std::shared_ptr<GBCloudPrintPrintJobDocumentProcessingElements> processingElements() const
    {
        return m_processingElements.get();
    }
    void setProcessingElements(std::shared_ptr<GBCloudPrintPrintJobDocumentProcessingElements> elements)
    {
        m_processingElements.set(std::move(elements));
    }
    std::shared_ptr<GBCloudPrintPrintJobDocumentStatus> status() const { return m_status.get(); }
    void setStatus(std::shared_ptr<GBCloudPrintPrintJobDocumentStatus> status) { m_status.set(std::move(status)); }
    // The preview the service made for the document; never written nor read.
    std::shared_ptr<GBCloudPrintPrintPreview> documentPreview() const { return m_documentPreview.get(); }
    void setDocumentPreview(std::shared_ptr<GBCloudPrintPrintPreview> preview)
    {
        m_documentPreview.set(std::move(preview));
    }

protected:
    void visitFields(GBCloudPrintFieldVisitor &visitor) override;

private:
    // Each slot gets this document as its owner and keeps that plain pointer, which stays valid
    // because a resource can be neither copied nor moved.
    GBCloudPrintChild<GBCloudPrintPrintJobDocumentDescription> m_documentDescription { this };
    GBCloudPrintChild<GBCloudPrintPrintJobDocumentProcessingElements> m_processingElements { this };
    GBCloudPrintChild<GBCloudPrintPrintJobDocumentStatus> m_status { this };
    // Held as a child although visitFields leaves it out, so the preview has this document as its
    // parent and ancestorOfClass can find the document from it.
    GBCloudPrintChild<GBCloudPrintPrintPreview> m_documentPreview { this };
};

// The documents of a print job.
class GBCloudPrintPrintJobDocuments : public GBCloudPrintCompositeOf<GBCloudPrintPrintJobDocument>
{
public:
    GB_CLOUD_PRINT_DECODABLE(GBCloudPrintPrintJobDocuments)

    QString resourceName() const override { return QStringLiteral("PrintJobDocuments"); }
    QString resourceMediaType() const override
    {
        return GBCloudPrint::mediaTypeOfType(QStringLiteral("PrintJobDocuments"));
    }
    // The segment added to the parent's path when the collection has neither a link nor a class
    // path of its own; the collection therefore needs its job as parent to be reached that way.
    QString pathComponent() const override { return QStringLiteral("documents"); }
    // The same text that the entry class returns as its resourceName.
    QString elementName() const override { return QStringLiteral("PrintJobDocument"); }
};
