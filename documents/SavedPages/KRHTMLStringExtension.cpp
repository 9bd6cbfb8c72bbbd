/*
 * Finds where style text names outside files, giving positions in the text rather than the
 * addresses themselves. The public functions check and clamp the range, then a scanner goes
 * through it once for each name, adding to a shared result list. A declaration without url yields
 * nothing, and neither does one holding a data URI.
 */
#include "documents/SavedPages/KRHTMLStringExtension.h"

namespace KRHTMLStringExtension {

namespace {

// Stretches shorter than this are not searched.
constexpr qsizetype MinimumStyleLength = 10;

bool isSpace(QChar c)
{
    return c == u'\t' || c == u'\n' || c == u'\r' || c == u' ';
}

bool isQuoteOrParenthesis(QChar c)
{
    return c == u'"' || c == u'\'' || c == u'(';
}

void scan(const QString &text, qsizetype from, qsizetype end, const QString &name, QList<KRRange> &result)
{
    // Iterative form of "search again after the last match".
    while (end - from >= MinimumStyleLength) {
        const qsizetype found = text.indexOf(name, from, Qt::CaseInsensitive);
        if (found < 0 || found + name.size() > end)
            return;
        qsizetype p = found + name.size();
        // For "background" this test turns down "background-image", since a hyphen follows; that
        // name has its own pass.
        if (p < end && (isSpace(text.at(p)) || text.at(p) == u':')) {
            while (p < end && (isSpace(text.at(p)) || text.at(p) == u':'))
                ++p;
            qsizetype stop = p;
            while (stop < end && text.at(stop) != u';' && text.at(stop) != u'}')
                ++stop;
            // In "background: url(a.png)" the value starts at 12 and url is found there. Skipping
            // four characters gives 16, and the closing parenthesis is at 21, so the range is
            // location 16, length 5.
            const qsizetype url = text.indexOf(QLatin1String("url"), p, Qt::CaseInsensitive);
            if (url >= 0 && url + 3 <= stop) {
                p = url + 4;
                if (p < stop) {
                    while (p < stop && (isSpace(text.at(p)) || isQuoteOrParenthesis(text.at(p))))
                        ++p;
                    const bool isData = stop - p >= 5 && text.mid(p, 5).compare(QLatin1String("data:"), Qt::CaseInsensitive) == 0;
                    if (p < stop && !isData) {
                        qsizetype q = p;
                        // Runs to the range's end rather than to stop, so a semicolon inside an
                        // address does not cut it short.
                        while (q < end && text.at(q) != u'"' && text.at(q) != u'\'' && text.at(q) != u')')
                            ++q;
                        if (q > p) {
                            result.append(KRRange::rangeWithLocation(quint64(p), quint64(q - p)));
                            p = q;
                        }
                    }
                }
            }
        }
        if (end - p <= MinimumStyleLength)
            return;
        from = p;
    }
}

} // namespace

QList<KRRange> referenceURLRangesInStyle(const QString &text, KRRange range, const QString &attribute)
{
    QList<KRRange> result;
    if (range.location > quint64(text.size()))
        return result;
    const qsizetype from = qsizetype(range.location);
    const qsizetype end = qsizetype(std::min<quint64>(range.location + range.length, quint64(text.size())));
    if (range.length < quint64(MinimumStyleLength))
        return result;
    scan(text, from, end, attribute, result);
    return result;
}

QList<KRRange> referenceURLRangesInStyle(const QString &text, KRRange range)
{
    QList<KRRange> result;
    // Results are grouped by name, so the joined list need not be in text order.
    for (const char *name : { "@import", "background", "background-image" })
        result += referenceURLRangesInStyle(text, range, QString::fromLatin1(name));
    return result;
}

} // namespace KRHTMLStringExtension
