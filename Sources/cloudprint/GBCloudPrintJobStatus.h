/*
 * Holds what is reported about a job as a whole: its times, state, messages and two counts. The
 * base class stores the values and maps them to XML; the print and render subclasses give them a
 * resource name and a media type. The path segment is the same as that of a document's status, so
 * it is the parent that tells the two apart. Reading goes through visitFields() and updates the
 * object in place, which suits asking for the status again and again.
 */
#pragma once

#include "GBCloudPrintObject.h"

// The status of a print or render job, found under the job's path.
class GBCloudPrintJobStatus : public GBCloudPrintObject
{
public:
    GB_CLOUD_PRINT_DECODABLE(GBCloudPrintJobStatus)

    QString pathComponent() const override { return QStringLiteral("status"); }

    // Kept as text and not parsed; null when the job's answers have held no such element and none
    // was set.
    QString dateTimeAtCompleted() const { return m_dateTimeAtCompleted; }
    void setDateTimeAtCompleted(const QString &text) { m_dateTimeAtCompleted = text; }
    QString dateTimeAtCreation() const { return m_dateTimeAtCreation; }
    void setDateTimeAtCreation(const QString &text) { m_dateTimeAtCreation = text; }
    QString dateTimeAtProcessing() const { return m_dateTimeAtProcessing; }
    void setDateTimeAtProcessing(const QString &text) { m_dateTimeAtProcessing = text; }
    QString detailedStatusMessage() const { return m_detailedStatusMessage; }
    void setDetailedStatusMessage(const QString &text) { m_detailedStatusMessage = text; }
    // One text for the whole job, whatever the number of documents it speaks of.
    QString documentAccessErrors() const { return m_documentAccessErrors; }
    void setDocumentAccessErrors(const QString &text) { m_documentAccessErrors = text; }
    // Unset means that no count is known, which callers should keep apart from a reported 0.
    std::optional<qint64> numberOfErrors() const { return m_numberOfErrors; }
    void setNumberOfErrors(std::optional<qint64> count) { m_numberOfErrors = count; }
    std::optional<qint64> numberOfDocuments() const { return m_numberOfDocuments; }
    void setNumberOfDocuments(std::optional<qint64> count) { m_numberOfDocuments = count; }
    QString state() const { return m_state; }
    void setState(const QString &state) { m_state = state; }
    QString stateReason() const { return m_stateReason; }
    void setStateReason(const QString &reason) { m_stateReason = reason; }
    QString stateMessage() const { return m_stateMessage; }
    void setStateMessage(const QString &message) { m_stateMessage = message; }

protected:
    void visitFields(GBCloudPrintFieldVisitor &visitor) override;

private:
    QString m_dateTimeAtCompleted;
    QString m_dateTimeAtCreation;
    QString m_dateTimeAtProcessing;
    QString m_detailedStatusMessage;
    QString m_documentAccessErrors;
    std::optional<qint64> m_numberOfErrors;
    std::optional<qint64> m_numberOfDocuments;
    QString m_state;
    QString m_stateReason;
    QString m_stateMessage;
};

class GBCloudPrintPrintJobStatus : public GBCloudPrintJobStatus
{
public:
    GB_CLOUD_PRINT_DECODABLE(GBCloudPrintPrintJobStatus)
    QString resourceName() const override { return QStringLiteral("PrintJobStatus"); }
    QString resourceMediaType() const override
    {
        return GBCloudPrint::mediaTypeOfType(QStringLiteral("PrintJobStatus"));
    }
};

// Shares its fields with the print status but not its type, so isEqual() between the two is false
// even when the values agree.
class GBCloudPrintRenderJobStatus : public GBCloudPrintJobStatus
{
public:
    GB_CLOUD_PRINT_DECODABLE(GBCloudPrintRenderJobStatus)
    QString resourceName() const override { return QStringLiteral("RenderJobStatus"); }
    QString resourceMediaType() const override
    {
        return GBCloudPrint::mediaTypeOfType(QStringLiteral("RenderJobStatus"));
    }
};
