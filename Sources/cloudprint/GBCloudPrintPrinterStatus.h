#pragma once

#include "GBCloudPrintObject.h"

// What a cloud printer is doing, found under the printer's path.
class GBCloudPrintPrinterStatus : public GBCloudPrintObject
{
public:
    GB_CLOUD_PRINT_DECODABLE(GBCloudPrintPrinterStatus)

    QString resourceName() const override { return QStringLiteral("PrinterStatus"); }
    QString resourceMediaType() const override
    {
        return GBCloudPrint::mediaTypeOfType(QStringLiteral("PrinterStatus"));
    }
    QString pathComponent() const override { return QStringLiteral("status"); }

    QString state() const { return m_state; }
    void setState(const QString &state) { m_state = state; }
    QString stateReason() const { return m_stateReason; }
    void setStateReason(const QString &reason) { m_stateReason = reason; }
    QString stateMessage() const { return m_stateMessage; }
    void setStateMessage(const QString &message) { m_stateMessage = message; }
    QString upTime() const { return m_upTime; }
    void setUpTime(const QString &upTime) { m_upTime = upTime; }
    std::optional<qint64> numberOfQueuedJobs() const { return m_numberOfQueuedJobs; }
    void setNumberOfQueuedJobs(std::optional<qint64> count) { m_numberOfQueuedJobs = count; }
    QString detailedStatusMessages() const { return m_detailedStatusMessages; }
    void setDetailedStatusMessages(const QString &messages) { m_detailedStatusMessages = messages; }

    // "Online" and "Offline"; any other text leaves the state unset.
    std::optional<bool> connectionState() const { return m_connectionState; }
    void setConnectionState(std::optional<bool> online) { m_connectionState = online; }
    QString connectionStateString() const;
    void setConnectionStateString(const QString &text);
    // "true" and "false"; any other text leaves the flag unset.
    std::optional<bool> acceptingJobs() const { return m_acceptingJobs; }
    void setAcceptingJobs(std::optional<bool> accepting) { m_acceptingJobs = accepting; }
    QString acceptingJobsString() const;
    void setAcceptingJobsString(const QString &text);

protected:
    void visitFields(GBCloudPrintFieldVisitor &visitor) override;

private:
    QString m_state;
    QString m_stateReason;
    QString m_stateMessage;
    QString m_upTime;
    std::optional<qint64> m_numberOfQueuedJobs;
    QString m_detailedStatusMessages;
    std::optional<bool> m_connectionState;
    std::optional<bool> m_acceptingJobs;
};

// The text forms of the printer flags, shared by the printer and its status.
namespace GBCloudPrintPrinterFlags {
inline const QString Online = QStringLiteral("Online");
inline const QString Offline = QStringLiteral("Offline");
inline const QString Yes = QStringLiteral("true");
inline const QString No = QStringLiteral("false");
// The text of a set flag, null for an unset one.
QString text(std::optional<bool> flag, const QString &yes, const QString &no);
// True or false for the two texts, unset for any other.
std::optional<bool> flag(const QString &text, const QString &yes, const QString &no);
} // namespace GBCloudPrintPrinterFlags
