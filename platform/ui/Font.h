#pragma once

#include <QtCore/QString>
#include <QtGui/QFont>

namespace platform::ui {

// Fonts by point size. Every family name the screens ask for maps onto one installed family so
// that text metrics are the same on every machine; a "-Bold", "-Italic" or "-BoldItalic" suffix
// of a face name picks the weight and slant. One point is one device-independent pixel.
class Font
{
public:
    static QFont systemFont(qreal size);
    static QFont boldSystemFont(qreal size);
    static QFont italicSystemFont(qreal size);
    // A font by face name ("HelveticaNeue-Bold"); an empty name gives the system font.
    static QFont fontWithName(const QString &name, qreal size);
    // The family every face name maps to.
    static QString family();
    // The size in points of the font (its pixel size).
    static qreal pointSize(const QFont &font);
    // The height of one line of text in the font.
    static qreal lineHeight(const QFont &font);
};

} // namespace platform::ui
