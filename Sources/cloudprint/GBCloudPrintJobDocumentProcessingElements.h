/*
 * Holds the settings of one document, nearly all of them as plain text. The base class keeps what
 * print and render jobs share and fixes the path segment; the print subclass adds its own
 * settings, the render subclass no more than its names. The setters store what they are given
 * without checking it, and the values reach the XML through visitFields(). A null text or an unset
 * number means that no element is written.
 */
#pragma once

#include "GBCloudPrintObject.h"

// The settings of one document of a print or render job, as the service names them.
class GBCloudPrintJobDocumentProcessingElements : public GBCloudPrintObject
{
public:
    GB_CLOUD_PRINT_DECODABLE(GBCloudPrintJobDocumentProcessingElements)

    QString pathComponent() const override { return QStringLiteral("processingelements"); }

    QString orientation() const { return m_orientation; }
    void setOrientation(const QString &orientation) { m_orientation = orientation; }
    QString mediaSize() const { return m_mediaSize; }
    void setMediaSize(const QString &mediaSize) { m_mediaSize = mediaSize; }

protected:
    void visitFields(GBCloudPrintFieldVisitor &visitor) override;

private:
    QString m_orientation;
    QString m_mediaSize;
};

class GBCloudPrintPrintJobDocumentProcessingElements : public GBCloudPrintJobDocumentProcessingElements
{
public:
    GB_CLOUD_PRINT_DECODABLE(GBCloudPrintPrintJobDocumentProcessingElements)

    QString resourceName() const override { return QStringLiteral("PrintJobDocumentProcessingElements"); }
    // The MIME type of the resource as a whole, not to be mixed up with mediaType(), which is one
    // of the settings inside it.
    QString resourceMediaType() const override
    {
        return GBCloudPrint::mediaTypeOfType(QStringLiteral("PrintJobDocumentProcessingElements"));
    }

    // Unset and 0 differ: an unset count leaves the Copies element out, while 0 is written as a
    // number.
    std::optional<qint64> numberOfCopies() const { return m_numberOfCopies; }
    void setNumberOfCopies(std::optional<qint64> copies) { m_numberOfCopies = copies; }
    QString printQuality() const { return m_printQuality; }
    void setPrintQuality(const QString &quality) { m_printQuality = quality; }
    // The paper type.
    QString mediaType() const { return m_mediaType; }
    void setMediaType(const QString &mediaType) { m_mediaType = mediaType; }
    QString plex() const { return m_plex; }
    void setPlex(const QString &plex) { m_plex = plex; }
    QString inputBin() const { return m_inputBin; }
    void setInputBin(const QString &inputBin) { m_inputBin = inputBin; }
    QString marginsType() const { return m_marginsType; }
    void setMarginsType(const QString &marginsType) { m_marginsType = marginsType; }
    QString color() const { return m_color; }
    void setColor(const QString &color) { m_color = color; }

protected:
    void visitFields(GBCloudPrintFieldVisitor &visitor) override;

private:
    std::optional<qint64> m_numberOfCopies;
    QString m_printQuality;
    QString m_mediaType;
    QString m_plex;
    QString m_inputBin;
    QString m_marginsType;
    QString m_color;
};

// Adds no fields, so orientation and media size are the only settings a render job's document has
// here.
class GBCloudPrintRenderJobDocumentProcessingElements : public GBCloudPrintJobDocumentProcessingElements
{
public:
    GB_CLOUD_PRINT_DECODABLE(GBCloudPrintRenderJobDocumentProcessingElements)
    QString resourceName() const override { return QStringLiteral("RenderJobDocumentProcessingElements"); }
    QString resourceMediaType() const override
    {
        return GBCloudPrint::mediaTypeOfType(QStringLiteral("RenderJobDocumentProcessingElements"));
    }
};
