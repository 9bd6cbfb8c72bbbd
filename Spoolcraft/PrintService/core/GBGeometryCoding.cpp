/*
 * Stores sizes and rectangles as plain number lists and reads them back through one strict check.
 * Both decoders rely on numbersFromValue for the length and the finiteness of what they index.
 */
#include "GBGeometryCoding.h"

#include <cmath>

namespace GBGeometryCoding {

std::optional<QList<double>> numbersFromValue(const QVariant &value, qsizetype count)
{
    if (value.metaType().id() != QMetaType::QVariantList)
        return std::nullopt;
    const QVariantList list = value.toList();
    if (list.size() != count)
        return std::nullopt;
    QList<double> numbers;
    for (const QVariant &item : list) {
        const int type = item.metaType().id();
        if (type != QMetaType::Double && type != QMetaType::LongLong && type != QMetaType::ULongLong
            && type != QMetaType::Int && type != QMetaType::UInt && type != QMetaType::Float)
            return std::nullopt;
        const double number = item.toDouble();
        if (!std::isfinite(number))
            return std::nullopt;
        numbers.append(number);
    }
    return numbers;
}

void encodeSize(platform::KeyedArchiver &coder, const QSizeF &size, const QString &key)
{
    coder.encodeValue(QVariantList { size.width(), size.height() }, key);
}

void encodeRect(platform::KeyedArchiver &coder, const QRectF &rect, const QString &key)
{
    // The order x, y, width, height must match the indexes used in decodeRect.
    coder.encodeValue(QVariantList { rect.x(), rect.y(), rect.width(), rect.height() }, key);
}

QSizeF decodeSize(const platform::KeyedUnarchiver &coder, const QString &key)
{
    const auto n = numbersFromValue(coder.decodeValue(key), 2);
    return n ? QSizeF((*n)[0], (*n)[1]) : QSizeF(0, 0);
}

QRectF decodeRect(const platform::KeyedUnarchiver &coder, const QString &key)
{
    // Asking for exactly four numbers is what makes the indexes 0 to 3 below valid.
    const auto n = numbersFromValue(coder.decodeValue(key), 4);
    return n ? QRectF((*n)[0], (*n)[1], (*n)[2], (*n)[3]) : QRectF(0, 0, 0, 0);
}

} // namespace GBGeometryCoding
