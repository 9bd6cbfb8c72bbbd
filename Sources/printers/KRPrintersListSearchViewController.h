#pragma once

#include "KRPrintersListSearchHistoryViewController.h"
#include "KRRefreshTableViewSection.h"

#include "Sources/ui/KRSearchViewController.h"
#include "Spoolcraft/PrintService/core/GBPrintersManager.h"
#include "foundation/KRObjectsList.h"
#include "foundation/KRObjectsListDelegate.h"

#include <memory>

class KRPrintersListSearchViewController;
class KRSearchPrintersList;
class KRSearchPrintersTableViewSection;

class KRPrintersListSearchViewControllerDelegate : public KRSearchViewControllerDelegate
{
public:
    virtual void printersListSearchViewControllerDidSelectPrinter(
        KRPrintersListSearchViewController *, const GBPrinter::Ptr &)
    { }
};

// The search screen a printers list lays over itself: filters the list as the user types, shows
// the history of earlier searches while the field is empty, and offers one extra row that either
// continues the search elsewhere or says that nothing was found.
class KRPrintersListSearchViewController : public KRSearchViewController,
                                           public KRPrintersListSearchHistoryViewControllerDelegate,
                                           public KRRefreshTableViewSectionDelegate,
                                           public KRObjectsListDelegate<GBPrinter::Ptr>
{
    Q_OBJECT

public:
    using PrintersList = KRObjectsList<GBPrinter::Ptr>;

    KRPrintersListSearchViewController(std::shared_ptr<PrintersList> printersList, GBPrintersManager *printersManager);
    ~KRPrintersListSearchViewController() override;

    // Forgets the search history.
    static void resetUserData();

    const std::shared_ptr<PrintersList> &initialPrintersList() const { return m_initialPrintersList; }
    GBPrintersManager *printersManager() const { return m_printersManager; }
    // Made on first use over the initial list.
    const std::shared_ptr<KRSearchPrintersList> &searchPrintersList();
    KRSearchPrintersTableViewSection *printersSection();
    KRRefreshTableViewSection *refreshSection();
    // The printers section, then the extra row while searching is supported.
    const QList<std::shared_ptr<KRTableViewSection>> &sections();
    KRPrintersListSearchHistoryViewController *searchHistoryViewController();

    bool isSearchingSupported() const { return m_searchingSupported; }
    void setSearchingSupported(bool supported);
    // The extra row's refreshing state.
    bool isSearching();
    void setSearching(bool searching);
    // Ends searching; the extra row is disabled and reads its disabled text when it failed.
    void searchDidFinishSuccessfully(bool success);

    // The extra row's texts.
    virtual QString stringForActiveState() const;
    virtual QString stringForInactiveState() const;
    virtual QString stringForDisabledState() const;

    KRPrintersListSearchViewControllerDelegate *printersListDelegate() const;

    // Only while not shown (present) or shown (dismiss).
    void presentInView(platform::ui::View *container, bool animated);
    void dismissAnimated(bool animated);
    void showSearchHistory();
    void hideSearchHistory();
    bool isSearchHistoryShown();
    void notifyDelegateDidSelectPrinter(const GBPrinter::Ptr &printer);

    KRSearchBar *makeSearchBar(const QRectF &frame) const override;
    QRectF searchBarFrame() override;

    // Table.
    int numberOfSectionsInTableView(platform::ui::TableView *tableView) override;
    int numberOfRowsInSection(platform::ui::TableView *tableView, int section) override;
    platform::ui::TableViewCell *cellForRowAtIndexPath(
        platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;
    std::optional<qreal> heightForRowAtIndexPath(
        platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;
    std::optional<platform::ui::IndexPath> willSelectRowAtIndexPath(
        platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;
    void didSelectRowAtIndexPath(platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;

    void searchBarTextDidChange(KRSearchBar *searchBar, const QString &text) override;

    // History.
    void printersListSearchHistoryViewControllerDidCancel(KRPrintersListSearchHistoryViewController *) override;
    void printersListSearchHistoryViewControllerDidSelectSearchText(
        KRPrintersListSearchHistoryViewController *, const QString &searchText) override;
    void printersListSearchHistoryViewControllerDidScroll(KRPrintersListSearchHistoryViewController *) override;

    // The extra row.
    void refreshTableViewSectionDidRefresh(KRRefreshTableViewSection *section) override;

    // The searched list.
    void objectsListDidInsertObjects(
        PrintersList *list, const QList<GBPrinter::Ptr> &objects, const platform::IndexSet &indexes) override;
    void objectsListDidRemoveObjects(
        PrintersList *list, const QList<GBPrinter::Ptr> &objects, const platform::IndexSet &indexes) override;
    void objectsListDidUpdateObjects(
        PrintersList *list, const QList<GBPrinter::Ptr> &objects, const platform::IndexSet &indexes) override;
    void objectsListDidChangeObjectIndex(
        PrintersList *list, const GBPrinter::Ptr &object, qsizetype from, qsizetype to) override;
    void objectsListDidChange(PrintersList *list) override;

protected:
    // Runs once the screen is presented.
    virtual void didPresent() { }
    void reloadTable();
    std::vector<platform::ui::IndexPath> printersIndexPaths(const platform::IndexSet &indexes) const;

private:
    std::shared_ptr<PrintersList> m_initialPrintersList;
    GBPrintersManager *m_printersManager = nullptr;
    std::shared_ptr<KRSearchPrintersList> m_searchPrintersList;
    std::shared_ptr<KRSearchPrintersTableViewSection> m_printersSection;
    std::shared_ptr<KRRefreshTableViewSection> m_refreshSection;
    QList<std::shared_ptr<KRTableViewSection>> m_sections;
    bool m_sectionsBuilt = false;
    std::unique_ptr<KRPrintersListSearchHistoryViewController> m_searchHistoryViewController;
    bool m_searchingSupported = false;
    bool m_observing = false;
};
