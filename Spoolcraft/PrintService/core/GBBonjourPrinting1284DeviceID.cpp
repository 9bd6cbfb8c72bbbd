/*
 * Builds an IEEE 1284 device ID from the "usb_" entries of a printer's discovery information,
 * reading each entry through one helper that treats a value of another type as absent.
 */
#include "GBBonjourPrinting1284DeviceID.h"

namespace GBBonjourPrinting1284DeviceID {
namespace {

const QString Prefix = QStringLiteral("usb_");

QString deviceIDStringValue(const QVariantMap &discoveryInfo, const QString &key)
{
    const QVariant value = discoveryInfo.value(key);
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

} // namespace

QString printerManufacturer(const QVariantMap &discoveryInfo)
{
    return deviceIDStringValue(discoveryInfo, QStringLiteral("usb_MFG"));
}

QString printerModel(const QVariantMap &discoveryInfo)
{
    return deviceIDStringValue(discoveryInfo, QStringLiteral("usb_MDL"));
}

QString printer1284DeviceID(const QVariantMap &discoveryInfo)
{
    static const char *const keys[]
        = { "usb_MFG", "usb_MDL", "usb_CMD", "usb_CLS", "usb_DES", "usb_SN", "usb_S", "usb_J", "usb_Z" };
    QString deviceID;
    for (const char *key : keys) {
        const QString value = deviceIDStringValue(discoveryInfo, QLatin1String(key));
        // Null means absent. A key with an empty text is kept and gives, for instance, "SN:;".
        if (value.isNull())
            continue;
        deviceID += QLatin1String(key).mid(Prefix.size()) + QLatin1Char(':') + value + QLatin1Char(';');
    }
    // Each entry ends in ";", so the last one goes: "MFG:A;MDL:B;" becomes "MFG:A;MDL:B".
    if (deviceID.size() >= 2)
        deviceID.chop(1);
    if (deviceID.isEmpty())
        return {};
    return deviceID;
}

} // namespace GBBonjourPrinting1284DeviceID
