/*
 * Builds fonts of one family from a size and two style flags, which the named variants set
 * directly and fontWithName reads from the face name.
 */
#include "Font.h"

#include <QtGui/QFontMetricsF>

namespace platform::ui {

namespace {

QFont make(qreal size, bool bold, bool italic)
{
    QFont font(Font::family());
    // Pixel sizes must be positive whole numbers: 13.5 becomes 14, and 0.3 rounds to 0 and is
    // raised to 1.
    font.setPixelSize(std::max(1, qRound(size)));
    font.setBold(bold);
    font.setItalic(italic);
    font.setKerning(true);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

} // namespace

QString Font::family()
{
    return QStringLiteral("DejaVu Sans");
}

QFont Font::systemFont(qreal size)
{
    return make(size, false, false);
}
QFont Font::boldSystemFont(qreal size)
{
    return make(size, true, false);
}
QFont Font::italicSystemFont(qreal size)
{
    return make(size, false, true);
}

QFont Font::fontWithName(const QString &name, qreal size)
{
    // Takes what follows the first hyphen: "HelveticaNeue-BoldItalic" yields "bolditalic",
    // matching both tests. Without a hyphen the result is empty and the font regular.
    const QString face = name.section(QLatin1Char('-'), 1).toLower();
    const bool bold = face.contains(QLatin1String("bold")) || face.contains(QLatin1String("heavy"))
        || face.contains(QLatin1String("black"));
    const bool italic = face.contains(QLatin1String("italic")) || face.contains(QLatin1String("oblique"));
    return make(size, bold, italic);
}

qreal Font::pointSize(const QFont &font)
{
    // pixelSize() is -1 for a font sized in points.
    return font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF();
}

qreal Font::lineHeight(const QFont &font)
{
    return std::ceil(QFontMetricsF(font).height());
}

} // namespace platform::ui
