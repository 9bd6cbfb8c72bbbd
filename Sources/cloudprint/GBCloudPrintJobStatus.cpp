/*
 * Lists the element names of a job's status, eight texts and two numbers.
 */
#include "GBCloudPrintJobStatus.h"

void GBCloudPrintJobStatus::visitFields(GBCloudPrintFieldVisitor &visitor)
{
    GBCloudPrintObject::visitFields(visitor);
    visitor.string(QStringLiteral("DateTimeAtCompleted"), m_dateTimeAtCompleted);
    visitor.string(QStringLiteral("DateTimeAtCreation"), m_dateTimeAtCreation);
    visitor.string(QStringLiteral("DateTimeAtProcessing"), m_dateTimeAtProcessing);
    visitor.string(QStringLiteral("DetailedStatusMessage"), m_detailedStatusMessage);
    visitor.string(QStringLiteral("DocumentAccessErrors"), m_documentAccessErrors);
    // Both numbers are whole counts: a fraction such as 2.5 is passed over and leaves the earlier
    // value, so reading into a used object can keep an old count.
    visitor.number(QStringLiteral("ErrorCounts"), m_numberOfErrors);
    visitor.number(QStringLiteral("NoOfDocuments"), m_numberOfDocuments);
    visitor.string(QStringLiteral("JobState"), m_state);
    visitor.string(QStringLiteral("JobStateReasons"), m_stateReason);
    visitor.string(QStringLiteral("JobStateMessage"), m_stateMessage);
}
