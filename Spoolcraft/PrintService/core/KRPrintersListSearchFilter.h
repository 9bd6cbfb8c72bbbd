#pragma once

#include "KRPrintersListFilter.h"
#include "KRSearchCriteriaGroup.h"

#include <optional>

// One group of a printer held against the search keywords.
class KRPrintersListSearchFilterEntry
{
public:
    KRPrintersListSearchFilterEntry(const QStringList &searchKeywords, const KRSearchCriteriaGroup::Ptr &criteriaGroup)
        : m_searchKeywords(searchKeywords)
        , m_criteriaGroup(criteriaGroup)
    { }

    const QStringList &searchKeywords() const { return m_searchKeywords; }
    const KRSearchCriteriaGroup::Ptr &criteriaGroup() const { return m_criteriaGroup; }
    // The search keywords found, ignoring case, inside some keyword of the group; computed once.
    const QStringList &matchedSearchKeywords();
    // The mean over the group's keywords of correlationForSearchKeyword(keyword, criteriaKeyword).
    float correlationForSearchKeyword(const QString &searchKeyword) const;
    // The share of the criteria keyword covered by occurrences of the search keyword.
    static float correlationForSearchKeyword(const QString &searchKeyword, const QString &criteriaKeyword);

private:
    QStringList m_searchKeywords;
    std::optional<QStringList> m_matchedSearchKeywords;
    KRSearchCriteriaGroup::Ptr m_criteriaGroup;
};

class KRPrintersListSearchFilter;

class KRPrintersListSearchFilterDelegate
{
public:
    virtual ~KRPrintersListSearchFilterDelegate() = default;
    // The printer's groups; empty for none.
    virtual QList<KRSearchCriteriaGroup::Ptr> printersListSearchFilterRequiresSearchCriteriaGroupsForPrinter(
        KRPrintersListSearchFilter *filter, const GBPrinter::Ptr &printer)
        = 0;
    virtual void printersListSearchFilterDidFindMatchedCriteriaGroup(
        KRPrintersListSearchFilter *filter, const KRSearchCriteriaGroup::Ptr &group, const GBPrinter::Ptr &printer)
    {
        Q_UNUSED(filter);
        Q_UNUSED(group);
        Q_UNUSED(printer);
    }
};

// Keeps the printers whose groups hold every search keyword (different keywords may match
// different groups), and tells which group matched best.
class KRPrintersListSearchFilter : public KRPrintersListFilter
{
public:
    explicit KRPrintersListSearchFilter(const QStringList &searchKeywords = {})
        : m_searchKeywords(searchKeywords)
    { }

    const QStringList &searchKeywords() const { return m_searchKeywords; }
    void setSearchKeywords(const QStringList &keywords) { m_searchKeywords = keywords; }
    KRPrintersListSearchFilterDelegate *delegate() const { return m_delegate; }
    void setDelegate(KRPrintersListSearchFilterDelegate *delegate) { m_delegate = delegate; }

    bool filterStatusForObject(const GBPrinter::Ptr &printer) const override;

private:
    QStringList m_searchKeywords;
    KRPrintersListSearchFilterDelegate *m_delegate = nullptr;
};
