#pragma once

#include "KRPrintersListMapViewController.h"
#include "KRPrintersListViewController.h"

#include "Spoolcraft/PrintService/core/GBPrinterKinds.h"
#include "Spoolcraft/PrintService/core/KRPrintServicesAccountManagerBinding.h"
#include "foundation/KRLocationManager.h"

#include <QtCore/QMetaObject>

class KRPrintersListMSRFilter;

// The print locations found near the user, grouped by directory, searched locally or on the
// server, shown as a list or on a map. Choosing one makes one of its printers the current one.
class KRMSRPrintersListViewController : public KRPrintersListViewController,
                                        public KRPrintersListMapViewControllerDelegate,
                                        public KRLocationManagerDelegate,
                                        public KRPrintServicesAccountManagerDelegate,
                                        public KRPrintersManagerDelegateMSRAddition
{
    Q_OBJECT

public:
    static constexpr double FlipDuration = 0.5;

    // The shared printers manager when none is given.
    explicit KRMSRPrintersListViewController(GBPrintersManager *printersManager = nullptr);
    ~KRMSRPrintersListViewController() override;

    bool isMapMode() const { return m_mapMode; }
    virtual void setMapMode(bool mapMode, bool animated);
    void showMapOrList();
    // Print locations found by a text search are left out of the search screen's list.
    bool isLocalSearchSetuped() const;
    KRPrintersListMapViewController *mapViewController() const { return m_mapViewController.get(); }

    // Near print locations grouped by directory.
    std::shared_ptr<PrintersList> printersList() override;
    // Near print locations, sorted, not grouped.
    std::shared_ptr<PrintersList> mapPrintersList();
    // Near print locations and, once searched, those the server found.
    std::shared_ptr<PrintersList> searchPrintersList() override;

    void setActive(bool active) override;
    QString searchPlaceholder() override;
    platform::ui::ViewController *noPrintersViewController() override;
    void setupWithActivationStatus();
    // Starts the near search when none has finished, or the last one had nothing to search near.
    void startRefreshingIfNeeded();
    void setupLocalSearch();
    // Yes when the server search started.
    bool setupServerSearch();

    QString coachMarkID() override { return QStringLiteral("KRPrintLocationsCoachMarkID"); }
    QList<std::shared_ptr<KRCoachMarkHint>> coachMarkHints() override;
    void willShowCoachMark() override;

    void searchViewControllerDidSearch(KRSearchViewController *controller) override;
    void searchViewControllerDidRefresh(KRSearchViewController *controller) override;
    void tableViewSectionNeedsReload(KRTableViewSection *section) override;
    void didSelectRowAtIndexPath(platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;

    void printersManagerDidStartSearchingForMSRServices(GBPrintersManager *manager) override;
    void printersManagerDidStopSearchingForMSRServices(GBPrintersManager *manager) override;
    void printersManagerFailedToSearchForMSRServicesWithError(
        GBPrintersManager *manager, const platform::ErrorPtr &error) override;
    void printersListMapViewControllerDidSelectPrinter(
        KRPrintersListMapViewController *controller, const GBPrinter::Ptr &printer) override;
    void printServicesAccountManagerDidChangeMSRUser(KRPrintServicesAccountManagerBinding *manager) override;
    void locationManagerDidUpdateLocation(KRLocationManager *manager, const platform::LocationPtr &location) override;
    void applicationWillEnterForeground();

protected:
    QList<std::shared_ptr<KRTableViewSection>> buildSections() override;
    std::shared_ptr<platform::ui::BarButtonItem> createBarButtonItem() override;
    bool startRefreshing() override;
    bool startSearching() override;
    void willShowSearchViewController() override;
    void didHideSearchViewController() override;
    void searchStringDidChange(const QString &string) override;

private:
    std::shared_ptr<PrintersList> sortedNearPrintersList();
    void stopSearchStringSearch();

    bool m_mapMode = false;
    std::unique_ptr<KRPrintersListMapViewController> m_mapViewController;
    std::shared_ptr<PrintersList> m_printersList;
    std::shared_ptr<PrintersList> m_mapPrintersList;
    std::shared_ptr<PrintersList> m_searchPrintersList;
    std::shared_ptr<KRPrintersListMSRFilter> m_searchFilter;
    std::unique_ptr<platform::ui::ViewController> m_noPrintersViewController;
    std::shared_ptr<KRPrintServicesAccountManagerBinding> m_accountManager;
    QMetaObject::Connection m_foregroundConnection;
};

// The phone's print-locations list: reports its screens and searches.
class KRiPhoneMSRPrintersListViewController : public KRMSRPrintersListViewController
{
    Q_OBJECT

public:
    using KRMSRPrintersListViewController::KRMSRPrintersListViewController;

    void viewDidAppear(bool animated) override;
    void searchViewControllerDidSearch(KRSearchViewController *controller) override;
    void printersListSearchViewControllerDidSelectPrinter(
        KRPrintersListSearchViewController *controller, const GBPrinter::Ptr &printer) override;

private:
    void trackSearch();
};
