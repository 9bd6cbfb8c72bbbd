/*
 * Splits device IDs into fields and recognizes the maker's printers by searching the raw string,
 * without using the split.
 */
#include "NSStringDeviceIDExtension.h"

#include <QtCore/QStringList>

namespace NSStringDeviceIDExtension {

QVariantMap deviceIDFields(const QString &deviceID)
{
    QVariantMap fields;
    for (const QString &piece : deviceID.split(QLatin1Char(';'))) {
        const QStringList parts = piece.split(QLatin1Char(':'));
        // "CLS:PRINTER;MDL:X1;" gives two fields; the empty piece after the last semicolon has one
        // part and is skipped. Spaces are not trimmed from keys or values.
        if (parts.size() == 2)
            fields.insert(parts[0], parts[1]);
    }
    return fields;
}

bool isValidPrinterDeviceIDString(const QString &deviceID)
{
    const bool maker = deviceID.contains(QLatin1String("MFG:NQ"), Qt::CaseInsensitive)
        || deviceID.contains(QLatin1String("MFG:Norvel-Quade"), Qt::CaseInsensitive)
        || deviceID.contains(QLatin1String("MFG:Norvel Quade"), Qt::CaseInsensitive);
    return maker && deviceID.contains(QLatin1String("CLS:PRINTER"), Qt::CaseInsensitive);
}

} // namespace NSStringDeviceIDExtension
