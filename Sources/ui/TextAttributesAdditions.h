#pragma once

#include <QtCore/QVariantMap>
#include <QtGui/QColor>
#include <QtGui/QFont>

#include <optional>

// Font, text colour and shadow colour in the text-attribute dictionaries given to bars, buttons
// and labels, under the keys of the running system version (legacy keys before 7).
namespace TextAttributesAdditions {

// The shadow object stored from 7 on: a map of these keys.
inline const QString ShadowColorKey = QStringLiteral("shadowColor");
inline const QString ShadowOffsetKey = QStringLiteral("shadowOffset");
inline const QString ShadowBlurRadiusKey = QStringLiteral("shadowBlurRadius");

QString fontKey();
QString textColorKey();
QString shadowKey();

// No font (or an invalid colour) means none; setting none removes the entry.
std::optional<QFont> font(const QVariantMap &attributes);
void setFont(QVariantMap &attributes, const std::optional<QFont> &font);
QColor textColor(const QVariantMap &attributes);
void setTextColor(QVariantMap &attributes, const QColor &color);
QColor shadowColor(const QVariantMap &attributes);
// From 7 on this replaces any earlier shadow with a new one of that colour.
void setShadowColor(QVariantMap &attributes, const QColor &color);

} // namespace TextAttributesAdditions
