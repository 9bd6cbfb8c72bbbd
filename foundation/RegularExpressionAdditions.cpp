/*
 * Builds a pattern that finds an HTML element by name; a space, ">" or "/>" must follow the name,
 * so "b" does not match "<body>".
 */
#include "RegularExpressionAdditions.h"

namespace Additions {

std::optional<QRegularExpression> HTMLTagRegularExpresion(const QString &tagName)
{
    if (tagName.isNull())
        return std::nullopt;
    const QString pattern = QStringLiteral("<%1(( [^>]*>)|>|/>)(.*?</%1>)?").arg(tagName);
    QRegularExpression expression(pattern, QRegularExpression::CaseInsensitiveOption);
    if (!expression.isValid())
        return std::nullopt;
    return expression;
}

} // namespace Additions
