#pragma once

#include <QtGui/QFont>

// The application's fonts by size: the system face, and the brand face for simplified text.
namespace FontAdditions {

QFont defaultFontOfSize(qreal size);
QFont boldDefaultFontOfSize(qreal size);
QFont italicDefaultFontOfSize(qreal size);
QFont simplifiedFontOfSize(qreal size);
QFont boldSimplifiedFontOfSize(qreal size);

} // namespace FontAdditions
