#pragma once

#include <QtCore/QRegularExpression>
#include <QtCore/QString>

#include <optional>

namespace Additions {

// Finds an HTML element by tag name, case ignored: an opening tag with or without attributes, or a
// self-closing one, followed when present by the shortest content up to its closing tag.
// Nothing for a null name or a pattern that does not compile.
std::optional<QRegularExpression> HTMLTagRegularExpresion(const QString &tagName);

} // namespace Additions
