#pragma once

#include <QtCore/QString>
#include <QtCore/QVariantMap>

// The IEEE 1284 device ID a printer announces in its TXT record as "usb_" keys.
namespace GBBonjourPrinting1284DeviceID {

// "usb_MFG", or null.
QString printerManufacturer(const QVariantMap &discoveryInfo);
// "usb_MDL", or null.
QString printerModel(const QVariantMap &discoveryInfo);
// "MFG:..;MDL:..;.." from the keys usb_MFG, usb_MDL, usb_CMD, usb_CLS, usb_DES, usb_SN, usb_S,
// usb_J and usb_Z in that order, values as they are, without a ";" at the end; null when none
// of them is present.
QString printer1284DeviceID(const QVariantMap &discoveryInfo);

} // namespace GBBonjourPrinting1284DeviceID
