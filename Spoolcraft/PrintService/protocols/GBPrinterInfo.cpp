/*
 * Files loader answers under fields chosen by status key and prints them as one line of text. An
 * invalid value for a known key is stored too, which sets that field back to unknown.
 */
#include "GBPrinterInfo.h"

#include "GBStatusProvider.h"

namespace {

QString describe(const QVariant &value)
{
    if (!value.isValid())
        return QStringLiteral("(null)");
    // Tested before toString(), which would give "true" or "false" for a boolean.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return value.toString();
}

} // namespace

bool GBPrinterInfo::setValueForKey(const QVariant &value, const QString &key)
{
    if (key == GBStatusProviderKey::SerialNumber)
        m_serialNumber = value;
    else if (key == GBStatusProviderKey::MakeAndModel)
        m_makeAndModel = value;
    else if (key == GBStatusProviderKey::ProductNumber)
        m_productNumber = value;
    else if (key == GBStatusProviderKey::DeviceID)
        m_deviceID = value;
    else if (key == GBStatusProviderKey::DuplexAvailability)
        m_duplexAvailable = value;
    else if (key == GBStatusProviderKey::PrinterStatus)
        m_printerStatus = value;
    else
        return false;
    return true;
}

QString GBPrinterInfo::description() const
{
    // The first arg() fills %1 alone; the second fills %2 to %7 in one pass, so a percent sign
    // inside a device ID is not taken for a place marker.
    return QStringLiteral(
        "<GBPrinterInfo: %1>: {S/N: %2, makeAndModel: %3, productNumber: %4, deviceID: %5, duplexAvailable: %6, "
        "printerStatus: %7}")
        .arg(quintptr(this), 0, 16)
        .arg(describe(m_serialNumber), describe(m_makeAndModel), describe(m_productNumber), describe(m_deviceID),
            describe(m_duplexAvailable), describe(m_printerStatus));
}
