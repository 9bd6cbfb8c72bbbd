/*
 * Lists the element names of a document's status, seven texts in the order in which they are
 * written.
 */
#include "GBCloudPrintJobDocumentStatus.h"

void GBCloudPrintJobDocumentStatus::visitFields(GBCloudPrintFieldVisitor &visitor)
{
    GBCloudPrintObject::visitFields(visitor);
    visitor.string(QStringLiteral("DateTimeAtCompleted"), m_dateTimeAtCompleted);
    visitor.string(QStringLiteral("DateTimeAtCreation"), m_dateTimeAtCreation);
    visitor.string(QStringLiteral("DateTimeAtDeviceNotified"), m_dateTimeAtDeviceNotified);
    visitor.string(QStringLiteral("DetailedStatusMessage"), m_detailedStatusMessage);
    // The element name is plural, yet the content is held as one text; nothing here splits it.
    visitor.string(QStringLiteral("DocumentStateReasons"), m_stateReason);
    visitor.string(QStringLiteral("DocumentAccessError"), m_accessError);
    visitor.string(QStringLiteral("DocumentState"), m_state);
}
