/*
 * Lists the element names of a document's settings, two shared ones in the base class and seven
 * more for print jobs.
 */
#include "GBCloudPrintJobDocumentProcessingElements.h"

void GBCloudPrintJobDocumentProcessingElements::visitFields(GBCloudPrintFieldVisitor &visitor)
{
    GBCloudPrintObject::visitFields(visitor);
    visitor.string(QStringLiteral("OrientationRequested"), m_orientation);
    visitor.string(QStringLiteral("MediaSizeName"), m_mediaSize);
}

void GBCloudPrintPrintJobDocumentProcessingElements::visitFields(GBCloudPrintFieldVisitor &visitor)
{
    // Puts the shared settings ahead of the print ones in the XML; dropping this call would lose
    // both of them without any error.
    GBCloudPrintJobDocumentProcessingElements::visitFields(visitor);
    visitor.number(QStringLiteral("Copies"), m_numberOfCopies);
    visitor.string(QStringLiteral("PrintQuality"), m_printQuality);
    visitor.string(QStringLiteral("MediaType"), m_mediaType);
    visitor.string(QStringLiteral("Plex"), m_plex);
    visitor.string(QStringLiteral("InputBin"), m_inputBin);
    visitor.string(QStringLiteral("MarginsType"), m_marginsType);
    visitor.string(QStringLiteral("Color"), m_color);
}
