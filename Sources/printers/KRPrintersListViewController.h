#pragma once

#include "KRPrinterCell.h"
#include "KRPrintersListSearchViewController.h"
#include "KRRefreshTableViewSection.h"

#include "Sources/ui/KRSearchBar.h"
#include "Sources/ui/KRViewController.h"
#include "Spoolcraft/PrintService/core/GBPrintersManager.h"
#include "foundation/KRObjectsList.h"
#include "foundation/KRObjectsListDelegate.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TableView.h"

#include <QtCore/QList>
#include <QtCore/QPointer>

#include <memory>

class KRCoachMarkHint;
class KRPrinterCPServiceProvider;
class KRPrintersListTableViewSection;
class KRSearchBar;

namespace platform::ui {
class BarButtonItem;
class NavigationBar;
class NavigationItem;
}

// The screen that holds a printers list (a printer selection screen) and switches it on and off.
class KRPrintersListViewControllerOwner
{
public:
    virtual ~KRPrintersListViewControllerOwner() = default;
    // Where the list puts its bar buttons; null when the owner has none.
    virtual platform::ui::NavigationItem *activeNavigationItem() { return nullptr; }
    virtual void setNavigationBarHidden(bool, bool) { }
    virtual bool isNavigationBarHidden() { return false; }
    // The bar the add button's coach-mark hint points at.
    virtual platform::ui::NavigationBar *navigationBar() { return nullptr; }
    virtual void showAddPrinterController() { }
};

// The base of every list of printers the user chooses from: one observable list of printers in a
// table below a search bar, kept in step with the list, a refresh row, a no-printers screen while
// the list is empty and not refreshing, and the swipe actions of the printer cells. A tapped
// printer becomes the printers manager's current printer; the owner closes the screen.
class KRPrintersListViewController : public KRViewController,
                                     public platform::ui::TableViewDataSource,
                                     public platform::ui::TableViewDelegate,
                                     public KRObjectsListDelegate<GBPrinter::Ptr>,
                                     public KRPrinterCellDelegate,
                                     public KRSearchBarDelegate,
                                     public KRPrintersListSearchViewControllerDelegate,
                                     public KRRefreshTableViewSectionDelegate,
                                     public GBPrintersManagerDelegate,
                                     public platform::ui::AlertViewDelegate
{
    Q_OBJECT

public:
    using PrintersList = KRObjectsList<GBPrinter::Ptr>;

    explicit KRPrintersListViewController(GBPrintersManager *printersManager);
    ~KRPrintersListViewController() override;

    // Forgets the search history.
    static void resetUserData();

    GBPrintersManager *printersManager() const { return m_printersManager; }
    // A list of the printers manager's printers, made on first use.
    std::shared_ptr<PrintersList> initialPrintersList();
    // The list shown; the base shows the initial list.
    virtual std::shared_ptr<PrintersList> printersList() { return initialPrintersList(); }
    // The list the search screen searches.
    virtual std::shared_ptr<PrintersList> searchPrintersList() { return printersList(); }

    platform::ui::TableView *printersTableView() const { return m_printersTableView.data(); }
    KRSearchBar *searchBar() const { return m_searchBar.data(); }
    // The view the search bar, the table and the no-printers screen live in.
    virtual platform::ui::View *holderView() { return view(); }

    const QList<std::shared_ptr<KRTableViewSection>> &sections();
    KRPrintersListTableViewSection *printersSection();
    KRRefreshTableViewSection *refreshSection();

    // The screen shown instead of an empty list; none in the base class.
    virtual platform::ui::ViewController *noPrintersViewController() { return nullptr; }
    bool isShowingSearchBarWhenNoPrintersAvailable() const { return m_showingSearchBarWhenNoPrintersAvailable; }
    // The frame of the no-printers screen follows a change.
    void setShowingSearchBarWhenNoPrintersAvailable(bool showing);
    bool isNoPrintersViewControllerVisible();

    bool isActive() const { return m_active; }
    virtual void setActive(bool active);
    // As an item of a tab-bar container, a selected list is the active one.
    void setSelected(bool selected) { setActive(selected); }
    bool isSearchingSupportd() const { return m_searchingSupported; }
    void setSearchingSupported(bool supported);

    // The search screen, made once by newSearchController.
    KRPrintersListSearchViewController *searchViewController();
    bool isSearchViewControllerVisible() const;
    void showSearchViewController();
    void hideSearchViewControllerAnimated(bool animated);
    virtual QString searchPlaceholder() { return QString(); }
    // Forwarded to the search screen.
    bool isSearching();
    void setSearching(bool searching);
    void searchDidFinishSuccessfully(bool success);
    QString searchString();

    // Coach marks: none in the base class.
    virtual QString coachMarkID() { return QString(); }
    virtual QList<std::shared_ptr<KRCoachMarkHint>> coachMarkHints() { return {}; }
    virtual void willShowCoachMark() { }

    KRPrintersListViewControllerOwner *owner() const { return m_owner; }
    void setOwner(KRPrintersListViewControllerOwner *owner) { m_owner = owner; }

    bool isRefreshing();
    void setRefreshing(bool refreshing);
    // Ends refreshing (the manager's searches are over).
    void refreshDidFinish() { setRefreshing(false); }

    GBPrinter::Ptr printerToEdit() const { return m_printerToEdit; }
    GBPrinter::Ptr printerToAddName() const { return m_printerToAddName; }
    KRPrinterCPServiceProvider *CPServiceProvider() const { return m_CPServiceProvider.get(); }

    void setupNoPrintersViewController();
    void setupNoPrintersViewControllerFrame();

    // This list's bar button, made once by createBarButtonItem; none in the base class.
    std::shared_ptr<platform::ui::BarButtonItem> barButtonItem();
    bool isDoneButtonVisible() const { return m_doneButtonVisible; }
    void setDoneButtonVisible(bool visible);
    // Ends cell editing and hides the Done button.
    void done();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void layoutViews() override;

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
    void willBeginEditingRowAtIndexPath(platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;
    void didEndEditingRowAtIndexPath(platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;
    void scrollViewWillBeginDragging(platform::ui::ScrollView *scrollView) override;

    // The list.
    void objectsListDidInsertObjects(
        PrintersList *list, const QList<GBPrinter::Ptr> &objects, const platform::IndexSet &indexes) override;
    void objectsListDidRemoveObjects(
        PrintersList *list, const QList<GBPrinter::Ptr> &objects, const platform::IndexSet &indexes) override;
    void objectsListDidUpdateObjects(
        PrintersList *list, const QList<GBPrinter::Ptr> &objects, const platform::IndexSet &indexes) override;
    void objectsListDidChangeObjectIndex(PrintersList *list, const GBPrinter::Ptr &object, qsizetype from, qsizetype to) override;
    void objectsListDidChange(PrintersList *list) override;
    std::optional<bool> objectsListShouldStopMonitoring(PrintersList *) override { return false; }

    // Cells.
    void printerCellWantsToDeletePrinter(KRPrinterCell *cell) override;
    void printerCellWantsToAddPrinterName(KRPrinterCell *cell) override;
    void printerCellWantsToAddPrinterAsOrvioer(KRPrinterCell *cell) override;
    void alertViewDidDismissWithButtonIndex(platform::ui::AlertView *alertView, int buttonIndex) override;

    // The search bar opens the search screen and never edits itself.
    std::optional<bool> searchBarShouldBeginEditing(KRSearchBar *searchBar) override;

    void refreshTableViewSectionDidRefresh(KRRefreshTableViewSection *section) override;

    // The search screen.
    void searchViewControllerDidCancel(KRSearchViewController *) override;
    void searchViewControllerDidSearch(KRSearchViewController *) override;
    void searchViewControllerDidChangeSearchString(KRSearchViewController *, const QString &string) override;
    void printersListSearchViewControllerDidSelectPrinter(
        KRPrintersListSearchViewController *, const GBPrinter::Ptr &printer) override;

protected:
    virtual QList<std::shared_ptr<KRTableViewSection>> buildSections();
    virtual std::shared_ptr<platform::ui::BarButtonItem> createBarButtonItem() { return nullptr; }
    // The refresh work; yes when it started.
    virtual bool startRefreshing() { return false; }
    virtual std::unique_ptr<KRPrintersListSearchViewController> newSearchController();
    virtual void willShowSearchViewController() { }
    virtual void didHideSearchViewController() { }
    // Searching beyond the list; yes when it started.
    virtual bool startSearching() { return false; }
    virtual void searchStringDidChange(const QString &) { }

private:
    int printersSectionIndex();
    std::vector<platform::ui::IndexPath> printersIndexPaths(const platform::IndexSet &indexes);
    void showNoPrintersViewController(platform::ui::ViewController *controller);
    void hideNoPrintersViewController();
    void endEditing(KRPrinterCell *cell);
    void stopCPServiceProvider();

    GBPrintersManager *m_printersManager = nullptr;
    std::shared_ptr<PrintersList> m_initialPrintersList;
    std::shared_ptr<PrintersList> m_observedList;
    QPointer<platform::ui::TableView> m_printersTableView;
    QPointer<KRSearchBar> m_searchBar;
    QList<std::shared_ptr<KRTableViewSection>> m_sections;
    bool m_sectionsBuilt = false;
    bool m_showingSearchBarWhenNoPrintersAvailable = false;
    bool m_active = false;
    bool m_searchingSupported = false;
    KRPrintersListViewControllerOwner *m_owner = nullptr;
    GBPrinter::Ptr m_printerToEdit;
    GBPrinter::Ptr m_printerToAddName;
    std::shared_ptr<KRPrinterCPServiceProvider> m_CPServiceProvider;
    std::unique_ptr<KRPrintersListSearchViewController> m_searchViewController;
    std::shared_ptr<platform::ui::BarButtonItem> m_barButtonItem;
    bool m_barButtonItemMade = false;
    std::shared_ptr<platform::ui::BarButtonItem> m_savedBarButtonItem;
    bool m_doneButtonVisible = false;
};
