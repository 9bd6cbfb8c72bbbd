/*
 * Reads and writes font, text colour and shadow colour in an attribute map, choosing the keys by
 * system version on each call. Getters and setters go through the same key functions, so a value
 * is found again as long as the version is the same. The shadow differs in shape as well as key: a
 * bare colour in the legacy form, a nested map in the modern one.
 */
#include "TextAttributesAdditions.h"

#include "foundation/GBSystemVersion.h"

#include <QtCore/QSizeF>

namespace TextAttributesAdditions {

namespace {

bool modern()
{
    return GBSystemVersion::version() >= 70000;
}

const QString kLegacyShadowColorKey = QStringLiteral("UITextAttributeTextShadowColor");

} // namespace

QString fontKey()
{
    return modern() ? QStringLiteral("NSFont") : QStringLiteral("UITextAttributeFont");
}

QString textColorKey()
{
    return modern() ? QStringLiteral("NSColor") : QStringLiteral("UITextAttributeTextColor");
}

QString shadowKey()
{
    // Does not vary with the version; the legacy form uses kLegacyShadowColorKey instead.
    return QStringLiteral("NSShadow");
}

std::optional<QFont> font(const QVariantMap &attributes)
{
    const QVariant value = attributes.value(fontKey());
    // A missing entry or one of another type answers no font, where a plain conversion would give
    // a default QFont.
    if (value.metaType() != QMetaType::fromType<QFont>())
        return std::nullopt;
    return value.value<QFont>();
}

void setFont(QVariantMap &attributes, const std::optional<QFont> &font)
{
    if (font)
        attributes.insert(fontKey(), *font);
    else
        attributes.remove(fontKey());
}

QColor textColor(const QVariantMap &attributes)
{
    // A missing entry converts to a default QColor, which is invalid and so means none.
    return attributes.value(textColorKey()).value<QColor>();
}

void setTextColor(QVariantMap &attributes, const QColor &color)
{
    if (!color.isValid())
        attributes.remove(textColorKey());
    else
        attributes.insert(textColorKey(), color);
}

QColor shadowColor(const QVariantMap &attributes)
{
    if (!modern())
        return attributes.value(kLegacyShadowColorKey).value<QColor>();
    // A missing shadow becomes an empty map and then an invalid colour, so no step needs its own
    // check.
    return attributes.value(shadowKey()).toMap().value(ShadowColorKey).value<QColor>();
}

void setShadowColor(QVariantMap &attributes, const QColor &color)
{
    const QString key = modern() ? shadowKey() : kLegacyShadowColorKey;
    if (!color.isValid()) {
        attributes.remove(key);
        return;
    }
    if (!modern()) {
        attributes.insert(key, color);
        return;
    }
    attributes.insert(key,
        QVariantMap { { ShadowColorKey, color }, { ShadowOffsetKey, QSizeF(0, -3) }, { ShadowBlurRadiusKey, 0.0 } });
}

} // namespace TextAttributesAdditions
