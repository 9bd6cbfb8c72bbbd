#pragma once

#include "documents/SavedPages/KRRange.h"

#include <QtCore/QList>
#include <QtCore/QString>

// Finding the url() references of style text.
namespace KRHTMLStringExtension {

// The ranges of url(...) values after "@import", "background" and "background-image" (in that
// order) within the range of the text. Data URIs are skipped.
QList<KRRange> referenceURLRangesInStyle(const QString &text, KRRange range);
// The same for one property or rule name, found without regard to case.
QList<KRRange> referenceURLRangesInStyle(const QString &text, KRRange range, const QString &attribute);

} // namespace KRHTMLStringExtension
