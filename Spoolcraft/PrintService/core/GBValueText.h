#pragma once

#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtCore/QVariant>

// Text forms used by the descriptions of the print-settings values: geometry in braces
// ({612, 792}, {{18, 9}, {576, 747}}), lists in parentheses and dictionaries in braces.
namespace GBValueText {

QString number(double value);
QString size(const QSizeF &size);
QString rect(const QRectF &rect);
QString value(const QVariant &value);
// "<ClassName: 0x...>" for an object at the address.
QString object(const char *className, const void *address);

} // namespace GBValueText
