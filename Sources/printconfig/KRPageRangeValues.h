#pragma once

#include "Spoolcraft/PrintService/core/GBRange.h"

#include <QtCore/QString>

// The arithmetic of the page-range screen: page indexes count from 0 in the print info, page numbers from 1 on
// screen.
namespace KRPageRangeValues {

enum class Choice { AllPages, SinglePage, MultiplePages };

// The choice the screen opens with for a stored range.
Choice initialChoice(const GBRange &initialRange, const GBRange &maxRange);

// Whether a keystroke into a page-number field is accepted: digits only, an empty result is fine, else the number
// must lie in [maxRange.location, maxRange.location + maxRange.length).
bool shouldChangeCharacters(const QString &text, qsizetype position, qsizetype removedLength,
    const QString &replacement, const GBRange &maxRange);

// Page numbers typed into the two fields as a range of page numbers; (0, 0) when it is not valid.
GBRange rangeFromFields(const QString &firstText, const QString &lastText, const GBRange &maxRange);
bool isRangeValid(const GBRange &range, const GBRange &maxRange);
// The field texts for a range of page numbers; both empty for an invalid range.
QPair<QString, QString> fieldsForRange(const GBRange &range, const GBRange &maxRange);

// The value text of the page-range row.
QString rowValueText(const GBRange &selected, quint64 documentPageCount);

} // namespace KRPageRangeValues
