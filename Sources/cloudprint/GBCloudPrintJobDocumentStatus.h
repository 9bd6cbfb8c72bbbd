/*
 * Holds what is reported about one document of a job: three times, a message, and the state with
 * its reason and access error. The base class does the storing and the mapping to XML, while the
 * print and render subclasses differ in resource name and media type. The fixed path segment lets
 * a status take its path from its parent, so a parent at /jobs/7/ gives /jobs/7/status/.
 */
#pragma once

#include "GBCloudPrintObject.h"

// The status of one document of a print or render job; the service writes it, the client keeps
// its dates and states as text.
class GBCloudPrintJobDocumentStatus : public GBCloudPrintObject
{
public:
    GB_CLOUD_PRINT_DECODABLE(GBCloudPrintJobDocumentStatus)

    QString pathComponent() const override { return QStringLiteral("status"); }

    // Dates stay as received, so sorting or subtracting them needs parsing first. Null means that
    // none was read or set.
    QString dateTimeAtCompleted() const { return m_dateTimeAtCompleted; }
    void setDateTimeAtCompleted(const QString &text) { m_dateTimeAtCompleted = text; }
    QString dateTimeAtCreation() const { return m_dateTimeAtCreation; }
    void setDateTimeAtCreation(const QString &text) { m_dateTimeAtCreation = text; }
    QString dateTimeAtDeviceNotified() const { return m_dateTimeAtDeviceNotified; }
    void setDateTimeAtDeviceNotified(const QString &text) { m_dateTimeAtDeviceNotified = text; }
    QString detailedStatusMessage() const { return m_detailedStatusMessage; }
    void setDetailedStatusMessage(const QString &text) { m_detailedStatusMessage = text; }
    QString stateReason() const { return m_stateReason; }
    void setStateReason(const QString &reason) { m_stateReason = reason; }
    QString accessError() const { return m_accessError; }
    void setAccessError(const QString &error) { m_accessError = error; }
    // Plain text, not an enumeration: a state the client does not know is kept rather than
    // rejected.
    QString state() const { return m_state; }
    void setState(const QString &state) { m_state = state; }

protected:
    void visitFields(GBCloudPrintFieldVisitor &visitor) override;

private:
    QString m_dateTimeAtCompleted;
    QString m_dateTimeAtCreation;
    QString m_dateTimeAtDeviceNotified;
    QString m_detailedStatusMessage;
    QString m_stateReason;
    QString m_accessError;
    QString m_state;
};

class GBCloudPrintPrintJobDocumentStatus : public GBCloudPrintJobDocumentStatus
{
public:
    GB_CLOUD_PRINT_DECODABLE(GBCloudPrintPrintJobDocumentStatus)
    QString resourceName() const override { return QStringLiteral("PrintJobDocumentStatus"); }
    QString resourceMediaType() const override
    {
        return GBCloudPrint::mediaTypeOfType(QStringLiteral("PrintJobDocumentStatus"));
    }
};

// Has the same fields as the print status, but isEqual() compares exact types, so a print and a
// render status are never equal.
class GBCloudPrintRenderJobDocumentStatus : public GBCloudPrintJobDocumentStatus
{
public:
    GB_CLOUD_PRINT_DECODABLE(GBCloudPrintRenderJobDocumentStatus)
    QString resourceName() const override { return QStringLiteral("RenderJobDocumentStatus"); }
    QString resourceMediaType() const override
    {
        return GBCloudPrint::mediaTypeOfType(QStringLiteral("RenderJobDocumentStatus"));
    }
};
