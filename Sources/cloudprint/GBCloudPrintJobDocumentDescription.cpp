/*
 * Maps a job document's description to XML: four texts, then three actions as child objects. An
 * action that is not set is left out when writing.
 */
#include "GBCloudPrintJobDocumentDescription.h"

void GBCloudPrintJobDocumentDescription::visitFields(GBCloudPrintFieldVisitor &visitor)
{
    GBCloudPrintObject::visitFields(visitor);
    visitor.string(QStringLiteral("Name"), m_name);
    visitor.string(QStringLiteral("DocumentCharset"), m_charset);
    visitor.string(QStringLiteral("DocumentFormat"), m_format);
    visitor.string(QStringLiteral("DocumentURI"), m_URI);
    visitor.object(QStringLiteral("DataSinkURI"), m_upload);
    visitor.object(QStringLiteral("OutputURI"), m_download);
    visitor.object(QStringLiteral("PreviewURI"), m_preview);
}
