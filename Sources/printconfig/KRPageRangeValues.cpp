/*
 * Converts between stored ranges, the texts of the number fields and the text of the page-range
 * row, and checks what is typed. The functions keep no state. The field functions work with page
 * numbers, so no offset is applied there, while rowValueText() takes page indexes and adds 1.
 */
#include "KRPageRangeValues.h"

#include "platform/Bundle.h"

#include <QtCore/QPair>

namespace KRPageRangeValues {

Choice initialChoice(const GBRange &initialRange, const GBRange &maxRange)
{
    // Tested before the length, so a one-page document opens with all pages rather than a single
    // page.
    if (initialRange == maxRange)
        return Choice::AllPages;
    if (initialRange.length == 1)
        return Choice::SinglePage;
    return Choice::MultiplePages;
}

bool shouldChangeCharacters(const QString &text, qsizetype position, qsizetype removedLength,
    const QString &replacement, const GBRange &maxRange)
{
    for (const QChar c : replacement) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    if (position < 0 || removedLength < 0 || position > text.size())
        return false;
    QString result = text;
    // The removed length is cut to what follows the position: in "12", removing 5 characters from
    // position 1 removes just the "2".
    result.replace(position, qMin(removedLength, text.size() - position), replacement);
    // An empty text would fail the conversion below, so it is accepted first; otherwise the last
    // digit could not be deleted.
    if (result.isEmpty())
        return true;
    bool ok = false;
    const quint64 number = result.toULongLong(&ok);
    // A number too long to read is out of any page range.
    if (!ok)
        return false;
    // The upper end is exclusive: a range of location 1 and length 10 accepts 1 to 10 and refuses
    // 11.
    return number >= maxRange.location && number < maxRange.location + maxRange.length;
}

bool isRangeValid(const GBRange &range, const GBRange &maxRange)
{
    return range.length != 0 && range.location >= maxRange.location
        && range.location + range.length <= maxRange.location + maxRange.length;
}

GBRange rangeFromFields(const QString &firstText, const QString &lastText, const GBRange &maxRange)
{
    const quint64 first = firstText.toULongLong();
    const quint64 last = lastText.toULongLong();
    // Both ends count, so "3" and "7" give location 3 and length 5. A last page before the first
    // gives length 0, which isRangeValid() rejects. Unreadable text converts to 0.
    const GBRange range { first, last >= first ? last - first + 1 : 0 };
    return isRangeValid(range, maxRange) ? range : GBRange {};
}

QPair<QString, QString> fieldsForRange(const GBRange &range, const GBRange &maxRange)
{
    if (!isRangeValid(range, maxRange))
        return {};
    // The last page is included, hence the -1: location 3 and length 5 give "3" and "7".
    return { QString::number(range.location), QString::number(range.location + range.length - 1) };
}

QString rowValueText(const GBRange &selected, quint64 documentPageCount)
{
    // Comes before the single-page case, so a one-page document reads as all pages.
    if (selected.length == documentPageCount)
        return platform::localizedString(QStringLiteral("cAllPages"));
    if (selected.length == 1)
        return QString::number(selected.location + 1);
    // The last index is location + length - 1, and adding 1 for the page number cancels the -1:
    // location 2 and length 3 show "3 - 5".
    return QStringLiteral("%1 - %2").arg(selected.location + 1).arg(selected.location + selected.length);
}

} // namespace KRPageRangeValues
