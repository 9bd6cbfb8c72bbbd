/*
 * Models a document's preview together with its settings and its status. All three share a base
 * that replaces the usual path lookup with a URI stored by the caller. The preview owns the
 * settings and the status as children, and next to them two actions, a GET for the status and a
 * PUT for the settings. Since the URI is not read from XML, code that receives one of these
 * resources has to call setURI before asking for its path.
 */
#pragma once

#include "GBCloudPrintAction.h"

// The preview resources of a print job document. None carries a version attribute; each is
// addressed by its URI, which is not part of its XML.
class GBCloudPrintPreviewResource : public GBCloudPrintObject
{
public:
    // A null version makes the writer leave the attribute out; without this override the base
    // would supply the API version.
    QString version() const override { return {}; }
    // The link, the class path and the parent play no part here. Until setURI is called the path
    // is null, and isEqualResource is then false even against the same resource.
    QString entryPoint() const override { return m_URI; }

    QString URI() const { return m_URI; }
    void setURI(const QString &URI) { m_URI = URI; }

private:
    // Belongs to one resource alone: setting it on a preview does not pass it on to the preview's
    // status or settings.
    QString m_URI;
};

// The settings a preview is made with, both kept as plain text; neither setter checks its value.
class GBCloudPrintPrintPreviewProcessingElements : public GBCloudPrintPreviewResource
{
public:
    GB_CLOUD_PRINT_DECODABLE(GBCloudPrintPrintPreviewProcessingElements)

    QString resourceName() const override { return QStringLiteral("PreviewProcessingElements"); }

    QString previewImageShortEdgeWidth() const { return m_previewImageShortEdgeWidth; }
    void setPreviewImageShortEdgeWidth(const QString &width) { m_previewImageShortEdgeWidth = width; }
    QString previewType() const { return m_previewType; }
    void setPreviewType(const QString &type) { m_previewType = type; }

protected:
    void visitFields(GBCloudPrintFieldVisitor &visitor) override;

private:
    QString m_previewImageShortEdgeWidth;
    // Stored under the XML key "Type", which differs from the member's name.
    QString m_previewType;
};

// The progress of a preview as the service words it. State, reason, date and page count are all
// strings, so a caller that wants to count or compare dates must convert them and handle null or
// unexpected text itself.
class GBCloudPrintPrintPreviewStatus : public GBCloudPrintPreviewResource
{
public:
    GB_CLOUD_PRINT_DECODABLE(GBCloudPrintPrintPreviewStatus)

    QString resourceName() const override { return QStringLiteral("PreviewStatus"); }

    QString dateTimeAtCompleted() const { return m_dateTimeAtCompleted; }
    void setDateTimeAtCompleted(const QString &text) { m_dateTimeAtCompleted = text; }
    QString numberOfPages() const { return m_numberOfPages; }
    void setNumberOfPages(const QString &text) { m_numberOfPages = text; }
    QString state() const { return m_state; }
    void setState(const QString &state) { m_state = state; }
    QString stateReason() const { return m_stateReason; }
    void setStateReason(const QString &reason) { m_stateReason = reason; }

protected:
    void visitFields(GBCloudPrintFieldVisitor &visitor) override;

private:
    QString m_dateTimeAtCompleted;
    // Text here, unlike the optional integer that GBCloudPrintPageList keeps for its number of
    // pages.
    QString m_numberOfPages;
    QString m_state;
    QString m_stateReason;
};

// The preview itself, which ties the settings and the status to the actions that reach them on the
// service. Any of the four children may be null, so callers check before use.
class GBCloudPrintPrintPreview : public GBCloudPrintPreviewResource
{
public:
    GB_CLOUD_PRINT_DECODABLE(GBCloudPrintPrintPreview)

    QString resourceName() const override { return QStringLiteral("PrintPreview"); }

    std::shared_ptr<GBCloudPrintPrintPreviewProcessingElements> processingElements() const
    {
        return m_processingElements.get();
    }
    void setProcessingElements(std::shared_ptr<GBCloudPrintPrintPreviewProcessingElements> elements)
    {
        m_processingElements.set(std::move(elements));
    }
    std::shared_ptr<GBCloudPrintPrintPreviewStatus> status() const { return m_status.get(); }
    void setStatus(std::shared_ptr<GBCloudPrintPrintPreviewStatus> status) { m_status.set(std::move(status)); }
    // The action is a child with the preview as its parent; it is separate from the URI that the
    // status resource stores for its own path.
    std::shared_ptr<GBCloudPrintGETAction> statusURI() const { return m_statusURI.get(); }
    void setStatusURI(std::shared_ptr<GBCloudPrintGETAction> action) { m_statusURI.set(std::move(action)); }
    std::shared_ptr<GBCloudPrintPUTAction> processingElementsURI() const { return m_processingElementsURI.get(); }
    void setProcessingElementsURI(std::shared_ptr<GBCloudPrintPUTAction> action)
    {
        m_processingElementsURI.set(std::move(action));
    }

protected:
    void visitFields(GBCloudPrintFieldVisitor &visitor) override;

private:
    // Replacing one of these children clears its parent unless it was adopted elsewhere, so a
    // child kept by a caller does not point back to a preview that dropped it.
    GBCloudPrintChild<GBCloudPrintPrintPreviewProcessingElements> m_processingElements { this };
    GBCloudPrintChild<GBCloudPrintPrintPreviewStatus> m_status { this };
    GBCloudPrintChild<GBCloudPrintGETAction> m_statusURI { this };
    GBCloudPrintChild<GBCloudPrintPUTAction> m_processingElementsURI { this };
};
