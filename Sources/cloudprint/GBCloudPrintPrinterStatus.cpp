/*
 * Converts the printer's two-valued flags between optional booleans and the service's texts, and
 * lists the status fields for a visitor. The string accessors of the status, and those of the
 * printer description, go through the same two helper functions and differ in the pair of texts
 * they pass.
 */
#include "GBCloudPrintPrinterStatus.h"

QString GBCloudPrintPrinterFlags::text(std::optional<bool> flag, const QString &yes, const QString &no)
{
    // This test must come first, because dereferencing an empty optional is undefined behaviour.
    if (!flag)
        return {};
    return *flag ? yes : no;
}

// Undoes text(): with "true" and "false", true becomes "true" and then true again, and an unset
// flag goes through null back to unset. "True" or "1" matches neither text.
std::optional<bool> GBCloudPrintPrinterFlags::flag(const QString &text, const QString &yes, const QString &no)
{
    if (text == yes)
        return true;
    if (text == no)
        return false;
    return std::nullopt;
}

QString GBCloudPrintPrinterStatus::connectionStateString() const
{
    return GBCloudPrintPrinterFlags::text(
        m_connectionState, GBCloudPrintPrinterFlags::Online, GBCloudPrintPrinterFlags::Offline);
}

void GBCloudPrintPrinterStatus::setConnectionStateString(const QString &text)
{
    m_connectionState
        = GBCloudPrintPrinterFlags::flag(text, GBCloudPrintPrinterFlags::Online, GBCloudPrintPrinterFlags::Offline);
}

QString GBCloudPrintPrinterStatus::acceptingJobsString() const
{
    return GBCloudPrintPrinterFlags::text(m_acceptingJobs, GBCloudPrintPrinterFlags::Yes, GBCloudPrintPrinterFlags::No);
}

// Text that is not recognised, an empty one included, clears an earlier value.
void GBCloudPrintPrinterStatus::setAcceptingJobsString(const QString &text)
{
    m_acceptingJobs = GBCloudPrintPrinterFlags::flag(text, GBCloudPrintPrinterFlags::Yes, GBCloudPrintPrinterFlags::No);
}

void GBCloudPrintPrinterStatus::visitFields(GBCloudPrintFieldVisitor &visitor)
{
    GBCloudPrintObject::visitFields(visitor);
    visitor.string(QStringLiteral("PrinterState"), m_state);
    visitor.string(QStringLiteral("PrinterStateReasons"), m_stateReason);
    visitor.string(QStringLiteral("PrinterStateMessage"), m_stateMessage);
    visitor.string(QStringLiteral("PrinterUpTime"), m_upTime);
    // The count is optional, so an unknown queue length stays distinct from a queue of 0 jobs.
    visitor.number(QStringLiteral("QueuedJobCount"), m_numberOfQueuedJobs);
    visitor.string(QStringLiteral("PrinterDetailedStatusMessages"), m_detailedStatusMessages);
    visitor.flag(QStringLiteral("ConnectionState"), m_connectionState, GBCloudPrintPrinterFlags::Online,
        GBCloudPrintPrinterFlags::Offline);
    visitor.flag(QStringLiteral("PrinterIsAcceptingJobs"), m_acceptingJobs, GBCloudPrintPrinterFlags::Yes,
        GBCloudPrintPrinterFlags::No);
}
