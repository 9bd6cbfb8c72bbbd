#pragma once

#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

#include <QtCore/QRectF>
#include <QtCore/QSizeF>

// Sizes and rectangles in keyed archives: a list of two or four numbers. A missing, malformed or
// non-finite entry reads as the zero value.
namespace GBGeometryCoding {

void encodeSize(platform::KeyedArchiver &coder, const QSizeF &size, const QString &key);
void encodeRect(platform::KeyedArchiver &coder, const QRectF &rect, const QString &key);
QSizeF decodeSize(const platform::KeyedUnarchiver &coder, const QString &key);
QRectF decodeRect(const platform::KeyedUnarchiver &coder, const QString &key);

// The numbers of a list value when it holds exactly `count` finite numbers.
std::optional<QList<double>> numbersFromValue(const QVariant &value, qsizetype count);

} // namespace GBGeometryCoding
