/*
 * Matches search keywords against the groups a delegate supplies for each printer. An entry pairs
 * the keywords with one group and works out which of them it contains and how closely. The filter
 * pools the matches of all groups, rejects the printer if a keyword is left over, and otherwise
 * ranks the entries and reports the best group to the delegate.
 */
#include "KRPrintersListSearchFilter.h"

#include <algorithm>

const QStringList &KRPrintersListSearchFilterEntry::matchedSearchKeywords()
{
    if (m_matchedSearchKeywords)
        return *m_matchedSearchKeywords;
    QStringList matched;
    QStringList unmatched = m_searchKeywords;
    // Keywords already matched are not tried again. Matches are collected in found first, because
    // removing from unmatched while looping over it would invalidate the loop.
    for (const QString &keyword : m_criteriaGroup ? m_criteriaGroup->keywords() : QStringList()) {
        QStringList found;
        for (const QString &search : std::as_const(unmatched))
            if (keyword.contains(search, Qt::CaseInsensitive))
                found << search;
        matched << found;
        for (const QString &search : std::as_const(found))
            unmatched.removeAll(search);
    }
    m_matchedSearchKeywords = matched;
    return *m_matchedSearchKeywords;
}

float KRPrintersListSearchFilterEntry::correlationForSearchKeyword(
    const QString &searchKeyword, const QString &criteriaKeyword)
{
    // Nothing to find, or nothing to find it in.
    if (searchKeyword.isEmpty() || criteriaKeyword.isEmpty())
        return 0;
    // Occurrences are counted without overlap: "aa" in "aaa" covers 2 of 3 characters, about 0.67.
    // The empty check above also keeps this loop from running forever and the division from being
    // by zero.
    qsizetype covered = 0;
    qsizetype from = 0;
    while (true) {
        const qsizetype at = criteriaKeyword.indexOf(searchKeyword, from, Qt::CaseInsensitive);
        if (at < 0)
            break;
        covered += searchKeyword.size();
        from = at + searchKeyword.size();
    }
    return float(double(covered) / double(criteriaKeyword.size()));
}

// Keywords that don't match pull the mean down: "lab" against "Lab" and "Office" gives (1 + 0) / 2
// = 0.5.
float KRPrintersListSearchFilterEntry::correlationForSearchKeyword(const QString &searchKeyword) const
{
    const QStringList keywords = m_criteriaGroup ? m_criteriaGroup->keywords() : QStringList();
    if (keywords.isEmpty())
        return 0;
    float sum = 0;
    for (const QString &keyword : keywords)
        sum += correlationForSearchKeyword(searchKeyword, keyword);
    return sum / float(keywords.size());
}

bool KRPrintersListSearchFilter::filterStatusForObject(const GBPrinter::Ptr &printer) const
{
    // Comes before the null check, so an empty search keeps even a null printer.
    if (m_searchKeywords.isEmpty())
        return true;
    if (!printer)
        return false;
    // The delegate takes a non-const filter, hence the cast. Without a delegate there are no
    // groups, and a non-empty search rejects the printer.
    const QList<KRSearchCriteriaGroup::Ptr> groups = m_delegate
        ? m_delegate->printersListSearchFilterRequiresSearchCriteriaGroupsForPrinter(
            const_cast<KRPrintersListSearchFilter *>(this), printer)
        : QList<KRSearchCriteriaGroup::Ptr>();
    QStringList unmatched = m_searchKeywords;
    QList<KRPrintersListSearchFilterEntry> entries;
    for (const auto &group : groups) {
        if (!group)
            continue;
        KRPrintersListSearchFilterEntry entry(m_searchKeywords, group);
        const QStringList matched = entry.matchedSearchKeywords();
        if (matched.isEmpty())
            continue;
        for (const QString &keyword : matched)
            unmatched.removeAll(keyword);
        entries.append(entry);
    }
    if (!unmatched.isEmpty())
        return false;

    // Only the last keyword ranks the groups; last() needs a non-empty list, which the early
    // return ensures.
    const QString last = m_searchKeywords.last();
    // Visible groups come before hidden ones whatever their correlation. Stable sorting leaves
    // ties in the delegate's order.
    std::stable_sort(entries.begin(), entries.end(),
        [&](const KRPrintersListSearchFilterEntry &a, const KRPrintersListSearchFilterEntry &b) {
            const bool aHidden = a.criteriaGroup()->isHidden();
            if (aHidden != b.criteriaGroup()->isHidden())
                return !aHidden;
            return a.correlationForSearchKeyword(last) > b.correlationForSearchKeyword(last);
        });
    if (m_delegate && !entries.isEmpty())
        m_delegate->printersListSearchFilterDidFindMatchedCriteriaGroup(
            const_cast<KRPrintersListSearchFilter *>(this), entries.first().criteriaGroup(), printer);
    return true;
}
