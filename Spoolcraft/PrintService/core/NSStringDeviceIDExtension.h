#pragma once

#include <QtCore/QString>
#include <QtCore/QVariantMap>

// IEEE 1284 device ID strings ("KEY:value;KEY:value").
namespace NSStringDeviceIDExtension {

// Field key to value, both as they stand. Pieces without a ":" or with more than one are left out;
// a later field replaces an earlier one of the same key.
QVariantMap deviceIDFields(const QString &deviceID);
// Whether the device ID names a printer of the maker: a manufacturer of NQ or Norvel-Quade and
// the class PRINTER anywhere in it, case ignored.
bool isValidPrinterDeviceIDString(const QString &deviceID);

} // namespace NSStringDeviceIDExtension
