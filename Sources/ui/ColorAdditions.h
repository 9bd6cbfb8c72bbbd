#pragma once

#include <QtGui/QColor>

// Text colours shared by screens that do not ask a builder.
namespace ColorAdditions {

// Grey 77, always opaque: every caller wants it so, whatever alpha it passes.
QColor textColorWithAlpha(qreal alpha);
QColor highlightedTextColorWithAlpha(qreal alpha);

} // namespace ColorAdditions
