/*
 * Forwards each size to the platform's Font: the default faces come from its system font calls,
 * while the simplified ones are looked up by name and so depend on those exact names.
 */
#include "FontAdditions.h"

#include "platform/ui/Font.h"

using platform::ui::Font;

namespace FontAdditions {

QFont defaultFontOfSize(qreal size)
{
    return Font::systemFont(size);
}

QFont boldDefaultFontOfSize(qreal size)
{
    return Font::boldSystemFont(size);
}

QFont italicDefaultFontOfSize(qreal size)
{
    return Font::italicSystemFont(size);
}

QFont simplifiedFontOfSize(qreal size)
{
    return Font::fontWithName(QStringLiteral("REDaruraveza-Regular"), size);
}

QFont boldSimplifiedFontOfSize(qreal size)
{
    return Font::fontWithName(QStringLiteral("REDaruraveza-Bold"), size);
}

} // namespace FontAdditions
