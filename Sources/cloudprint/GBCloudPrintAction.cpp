/*
 * Compares, writes and reads an action whose own content is just the text of its URI.
 */
#include "GBCloudPrintAction.h"

bool GBCloudPrintAction::isEqual(const GBCloudPrintObject &other) const
{
    // The cast is reached only when the base comparison has succeeded.
    return GBCloudPrintObject::isEqual(other) && static_cast<const GBCloudPrintAction &>(other).m_URI == m_URI;
}

bool GBCloudPrintAction::encodeWithXMLCoder(MPXMLCoder &coder) const
{
    coder.encodeString(m_URI);
    return true;
}

bool GBCloudPrintAction::setupWithXMLCoder(MPXMLCoder &coder)
{
    m_URI = coder.text();
    // An empty element still yields a non-null URI, unlike an action that was never given one.
    if (m_URI.isNull())
        m_URI = QStringLiteral("");
    return true;
}
