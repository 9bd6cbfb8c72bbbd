#pragma once

#include "KRPrinterSearchCriteriaManager.h"
#include "KRPrintersListSearchFilter.h"

#include "foundation/KRFilteredObjectsList.h"

// The printers of another list that match what the user typed: keywords separated by commas,
// each found, ignoring case, in some word of the printer's search criteria. Remembers the best
// matching group per printer for the screens to show. Main thread only.
class KRSearchPrintersList : public KRFilteredObjectsList<GBPrinter::Ptr>,
                             public KRPrintersListSearchFilterDelegate,
                             public KRPrinterSearchCriteriaManagerDelegate
{
public:
    // The shared search criteria manager when none is given.
    explicit KRSearchPrintersList(Source printersList, KRPrinterSearchCriteriaManager *criteriaManager = nullptr);
    ~KRSearchPrintersList() override;

    static QStringList keywordsFromSearchString(const QString &searchString);

    QString searchString() const { return m_searchString; }
    void setSearchString(const QString &searchString);
    const QStringList &searchKeywords() const { return m_searchKeywords; }
    void setSearchKeywords(const QStringList &keywords) { m_searchKeywords = keywords; }
    const std::shared_ptr<KRPrintersListSearchFilter> &searchFilter() const { return m_searchFilter; }
    quint32 searchCriteria() const { return m_searchCriteria; }
    void setSearchCriteria(quint32 criteria) { m_searchCriteria = criteria; }
    const QHash<QString, KRSearchCriteriaGroup::Ptr> &mathchedSearchCriteriaGroups() const
    {
        return m_mathchedSearchCriteriaGroups;
    }
    // The matched group's keywords; null when none matched or it is hidden.
    QString criteriaStringForPrinter(const GBPrinter::Ptr &printer) const;

    QList<KRSearchCriteriaGroup::Ptr> printersListSearchFilterRequiresSearchCriteriaGroupsForPrinter(
        KRPrintersListSearchFilter *, const GBPrinter::Ptr &printer) override;
    void printersListSearchFilterDidFindMatchedCriteriaGroup(
        KRPrintersListSearchFilter *, const KRSearchCriteriaGroup::Ptr &group, const GBPrinter::Ptr &printer) override;
    void objectsListDidRemoveObjects(KRObjectsList<GBPrinter::Ptr> *list, const QList<GBPrinter::Ptr> &objects,
        const platform::IndexSet &indexes) override;
    void objectsListDidUpdateObjects(KRObjectsList<GBPrinter::Ptr> *list, const QList<GBPrinter::Ptr> &objects,
        const platform::IndexSet &indexes) override;
    void printerSearchCriteriaManagerDidUpdateSearchCriteriasForPrinter(
        KRPrinterSearchCriteriaManager *, const GBPrinter::Ptr &printer) override;

private:
    KRSearchPrintersList(Source printersList, KRPrinterSearchCriteriaManager *criteriaManager,
        std::shared_ptr<KRPrintersListSearchFilter> filter);
    void forgetMatchedGroups(const QList<GBPrinter::Ptr> &printers);

    QHash<QString, KRSearchCriteriaGroup::Ptr> m_mathchedSearchCriteriaGroups;
    QString m_searchString;
    QStringList m_searchKeywords;
    std::shared_ptr<KRPrintersListSearchFilter> m_searchFilter;
    quint32 m_searchCriteria = KRPrinterSearchCriteriaManager::CriteriaAll;
    KRPrinterSearchCriteriaManager *m_criteriaManager;
};
