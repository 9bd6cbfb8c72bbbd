/*
 * Lists the fields of one input bin and of the whole set of offered settings, so that a visitor
 * can go down from the settings through the bins to their media lists.
 */
#include "GBCloudPrintPrinterSupportedProcessingElements.h"

void GBCloudPrintPrinterInputBin::visitFields(GBCloudPrintFieldVisitor &visitor)
{
    GBCloudPrintObject::visitFields(visitor);
    visitor.string(QStringLiteral("InputBinType"), m_type);
    visitor.string(QStringLiteral("Plex"), m_plex);
    visitor.string(QStringLiteral("Name"), m_name);
    // This name and those of the other child objects here repeat the child's resourceName();
    // change them together.
    visitor.object(QStringLiteral("MediaSizeNamesSupported"), m_mediaSizesSupported);
    visitor.object(QStringLiteral("MediaTypesSupported"), m_mediaTypesSupported);
}

void GBCloudPrintPrinterSupportedProcessingElements::visitFields(GBCloudPrintFieldVisitor &visitor)
{
    GBCloudPrintObject::visitFields(visitor);
    visitor.object(QStringLiteral("InputBins"), m_inputBinsSupported);
    visitor.object(QStringLiteral("Margins"), m_marginTypesSupported);
    visitor.object(QStringLiteral("PrintQualities"), m_qualitySupported);
    visitor.object(QStringLiteral("Colors"), m_colorSupported);
}
