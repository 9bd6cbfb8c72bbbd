/*
 * Implements the description's text form of the connection state and its list of fields. The text
 * conversions and the flag field use the same pair of texts from GBCloudPrintPrinterFlags, which
 * the status header declares, so both agree on what counts as online.
 */
#include "GBCloudPrintPrinterDescription.h"

#include "GBCloudPrintPrinterStatus.h"

QString GBCloudPrintPrinterDescription::connectionStateString() const
{
    return GBCloudPrintPrinterFlags::text(
        m_connectionState, GBCloudPrintPrinterFlags::Online, GBCloudPrintPrinterFlags::Offline);
}

// Replaces the old state even when the text is not known: after "Online", setting "online" leaves
// the state unset, because case matters.
void GBCloudPrintPrinterDescription::setConnectionStateString(const QString &text)
{
    m_connectionState
        = GBCloudPrintPrinterFlags::flag(text, GBCloudPrintPrinterFlags::Online, GBCloudPrintPrinterFlags::Offline);
}

void GBCloudPrintPrinterDescription::visitFields(GBCloudPrintFieldVisitor &visitor)
{
    // Visits the inherited fields ahead of the printer's own.
    GBCloudPrintObject::visitFields(visitor);
    visitor.object(QStringLiteral("PrinterEmailAddress"), m_printerEmail);
    visitor.string(QStringLiteral("PrinterInfo"), m_info);
    visitor.object(QStringLiteral("PrinterLocation"), m_location);
    visitor.object(QStringLiteral("PrinterGeoLocation"), m_geoLocation);
    visitor.string(QStringLiteral("PrinterMakeAndModel"), m_makeAndModel);
    visitor.string(QStringLiteral("PrinterName"), m_name);
    visitor.string(QStringLiteral("PrinterMoreInfo"), m_moreInfo);
    visitor.string(QStringLiteral("PrinterModelNumber"), m_modelNumber);
    visitor.string(QStringLiteral("PrinterSerialNumber"), m_serialNumber);
    // The field name is spelled "PrinterId", unlike the accessor printerID().
    visitor.string(QStringLiteral("PrinterId"), m_printerID);
    visitor.string(QStringLiteral("UILanguage"), m_UILanguage);
    visitor.flag(QStringLiteral("ConnectionState"), m_connectionState, GBCloudPrintPrinterFlags::Online,
        GBCloudPrintPrinterFlags::Offline);
}
