/*
 * Narrows a source list of printers to those that match a typed search. A new search string is
 * split into keywords, these go to the filter and the list is refreshed. The filter calls back
 * here for a printer's criteria groups, which the criteria manager supplies, and reports the group
 * that matched. Matches are kept by printer identifier and dropped when the source list removes or
 * updates the printer.
 */
#include "KRSearchPrintersList.h"

#include "KRPrintersManagerPrintersList.h"

// Creates the filter up front so that the base list and m_searchFilter share one object.
KRSearchPrintersList::KRSearchPrintersList(Source printersList, KRPrinterSearchCriteriaManager *criteriaManager)
    : KRSearchPrintersList(std::move(printersList), criteriaManager, std::make_shared<KRPrintersListSearchFilter>())
{ }

// The base class is initialised before the members, so it copies the filter pointer before
// m_searchFilter moves from it.
KRSearchPrintersList::KRSearchPrintersList(Source printersList, KRPrinterSearchCriteriaManager *criteriaManager,
    std::shared_ptr<KRPrintersListSearchFilter> filter)
    : KRFilteredObjectsList<GBPrinter::Ptr>(std::move(printersList), { filter })
    , m_searchFilter(std::move(filter))
    , m_criteriaManager(criteriaManager ? criteriaManager : &KRPrinterSearchCriteriaManager::sharedManager())
{
    m_searchFilter->setDelegate(this);
    m_criteriaManager->addDelegate(this);
}

KRSearchPrintersList::~KRSearchPrintersList()
{
    // The filter is shared and the manager is not owned, so either may outlive this list and must
    // not keep a pointer to it.
    m_searchFilter->setDelegate(nullptr);
    m_criteriaManager->removeDelegate(this);
}

QStringList KRSearchPrintersList::keywordsFromSearchString(const QString &searchString)
{
    // " office ,, room 2 " splits into three pieces and gives "office" and "room 2": outer blanks
    // go, inner ones stay, and the empty piece is dropped.
    QStringList keywords;
    for (const QString &piece : searchString.split(QLatin1Char(','))) {
        qsizetype begin = 0, end = piece.size();
        const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
        while (begin < end && blank(piece.at(begin)))
            ++begin;
        while (end > begin && blank(piece.at(end - 1)))
            --end;
        if (end > begin)
            keywords << piece.mid(begin, end - begin);
    }
    return keywords;
}

void KRSearchPrintersList::setSearchString(const QString &searchString)
{
    // QString compares null and empty as equal, so the null check lets a change between the two
    // through.
    if (searchString == m_searchString && searchString.isNull() == m_searchString.isNull())
        return;
    m_searchString = searchString;
    m_searchKeywords = keywordsFromSearchString(searchString);
    m_searchFilter->setSearchKeywords(m_searchKeywords);
    refresh();
}

QString KRSearchPrintersList::criteriaStringForPrinter(const GBPrinter::Ptr &printer) const
{
    const auto group = printer ? m_mathchedSearchCriteriaGroups.value(printer->identifier()) : nullptr;
    if (!group || group->isHidden())
        return {};
    return group->stringWithKeywords();
}

QList<KRSearchCriteriaGroup::Ptr> KRSearchPrintersList::printersListSearchFilterRequiresSearchCriteriaGroupsForPrinter(
    KRPrintersListSearchFilter *, const GBPrinter::Ptr &printer)
{
    return m_criteriaManager->searchCriteriaGroupsForPrinter(printer, m_searchCriteria);
}

void KRSearchPrintersList::printersListSearchFilterDidFindMatchedCriteriaGroup(
    KRPrintersListSearchFilter *, const KRSearchCriteriaGroup::Ptr &group, const GBPrinter::Ptr &printer)
{
    if (printer && group)
        m_mathchedSearchCriteriaGroups.insert(printer->identifier(), group);
}

void KRSearchPrintersList::forgetMatchedGroups(const QList<GBPrinter::Ptr> &printers)
{
    for (const auto &printer : printers)
        if (printer)
            m_mathchedSearchCriteriaGroups.remove(printer->identifier());
}

void KRSearchPrintersList::objectsListDidRemoveObjects(
    KRObjectsList<GBPrinter::Ptr> *list, const QList<GBPrinter::Ptr> &objects, const platform::IndexSet &indexes)
{
    // Forgetting comes first, so that a match reported while the base class handles the change is
    // not erased again.
    forgetMatchedGroups(objects);
    KRFilteredObjectsList::objectsListDidRemoveObjects(list, objects, indexes);
}

void KRSearchPrintersList::objectsListDidUpdateObjects(
    KRObjectsList<GBPrinter::Ptr> *list, const QList<GBPrinter::Ptr> &objects, const platform::IndexSet &indexes)
{
    forgetMatchedGroups(objects);
    KRFilteredObjectsList::objectsListDidUpdateObjects(list, objects, indexes);
}

void KRSearchPrintersList::printerSearchCriteriaManagerDidUpdateSearchCriteriasForPrinter(
    KRPrinterSearchCriteriaManager *, const GBPrinter::Ptr &printer)
{
    if (!objectsList())
        return;
    const QList<GBPrinter::Ptr> sourcePrinters = objectsList()->objects();
    // The manager's printer may be a different object that is merely equal, so the source list's
    // own object is the one filtered.
    const qsizetype index = KRPrintersListUtilities::indexOfEqualPrinter(sourcePrinters, printer);
    if (index >= 0)
        filterAdditionalObjects({ sourcePrinters.at(index) });
}
