/*
 * Turns geometry, lists, maps and other variants into readable text. value() picks the form by the
 * variant's type and calls itself for the contents of lists and maps, while size() and rect()
 * build on number().
 */
#include "GBValueText.h"

#include <QtCore/QStringList>

namespace GBValueText {

QString number(double value)
{
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 gives 0.3, and 612.0 gives 612.
    return QString::number(value, 'g', 15);
}

QString size(const QSizeF &size)
{
    return QStringLiteral("{%1, %2}").arg(number(size.width()), number(size.height()));
}

QString rect(const QRectF &rect)
{
    return QStringLiteral("{{%1, %2}, {%3, %4}}")
        .arg(number(rect.x()), number(rect.y()), number(rect.width()), number(rect.height()));
}

QString value(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::UnknownType:
        return QStringLiteral("(null)");
    case QMetaType::QSizeF:
        return size(value.toSizeF());
    case QMetaType::QRectF:
        return rect(value.toRectF());
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        QStringList items;
        // The name is qualified because the parameter hides the function. Only an item's first
        // line is indented, so the inner lines of a nested list keep their own indent.
        for (const QVariant &item : value.toList())
            items.append(QStringLiteral("    ") + GBValueText::value(item));
        return items.isEmpty() ? QStringLiteral("()")
                               : QStringLiteral("(\n%1\n)").arg(items.join(QStringLiteral(",\n")));
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        QStringList items;
        // QVariantMap iterates in key order, so equal maps give equal text.
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            items.append(QStringLiteral("    %1 = %2;").arg(it.key(), GBValueText::value(it.value())));
        return items.isEmpty() ? QStringLiteral("{}") : QStringLiteral("{\n%1\n}").arg(items.join(QLatin1Char('\n')));
    }
    default:
        if (value.canConvert<QString>())
            return value.toString();
        return QString::fromLatin1(value.typeName());
    }
}

QString object(const char *className, const void *address)
{
    // The address is unpadded hexadecimal: 255 gives 0xff.
    return QStringLiteral("<%1: 0x%2>")
        .arg(QString::fromLatin1(className))
        .arg(reinterpret_cast<quintptr>(address), 0, 16);
}

} // namespace GBValueText
