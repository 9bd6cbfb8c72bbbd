#pragma once

#include "KRPrintersListViewController.h"

// Every available Wi-Fi and cloud printer, ready printers first. Refreshing follows the printers
// manager's searches for cloud printers and its resolving of local print services.
class KRAllPrintersListViewController : public KRPrintersListViewController
{
    Q_OBJECT

public:
    // The shared printers manager when none is given.
    explicit KRAllPrintersListViewController(GBPrintersManager *printersManager = nullptr);
    ~KRAllPrintersListViewController() override;

    std::shared_ptr<PrintersList> printersList() override;
    std::shared_ptr<PrintersList> searchPrintersList() override;

    void setActive(bool active) override;
    void viewDidLoad() override;

    void printersManagerDidStartSearchingForWhitelistedOrvioers(GBPrintersManager *) override;
    void printersManagerDidStopSearchingForWhitelistedOrvioers(GBPrintersManager *) override;
    void printersManagerDidStartResolvingLocalServices(GBPrintersManager *) override;
    void printersManagerDidFinishResolvingForLocalServices(GBPrintersManager *) override;

    QString searchPlaceholder() override;
    // Made on first use by the screen factories; none while they are unfilled.
    platform::ui::ViewController *noPrintersViewController() override;

    QString coachMarkID() override { return QStringLiteral("KRPrinterSelectionCoachMarkID"); }
    QList<std::shared_ptr<KRCoachMarkHint>> coachMarkHints() override;
    void willShowCoachMark() override;

    // Asks the owner for the add-printer screen.
    virtual void addPrinter();

protected:
    std::unique_ptr<KRPrintersListSearchViewController> newSearchController() override;
    bool startRefreshing() override;
    std::shared_ptr<platform::ui::BarButtonItem> createBarButtonItem() override;

private:
    // Refreshing ends only when neither search still runs.
    void finishRefreshingIfIdle();
    std::shared_ptr<PrintersList> makeAllPrintersList();

    std::shared_ptr<PrintersList> m_printersList;
    std::shared_ptr<PrintersList> m_searchPrintersList;
    std::unique_ptr<platform::ui::ViewController> m_noPrintersViewController;
};

// The tablet's all-printers list: it opens the add-printer screen itself and reports searches.
class KRiPadAllPrintersListViewController : public KRAllPrintersListViewController
{
    Q_OBJECT

public:
    using KRAllPrintersListViewController::KRAllPrintersListViewController;

    // Presents the add-printer screen in a form sheet over the top screen.
    void addPrinter() override;

    void searchViewControllerDidSearch(KRSearchViewController *controller) override;
    void searchViewControllerDidRefresh(KRSearchViewController *controller) override;
    void printersListSearchViewControllerDidSelectPrinter(
        KRPrintersListSearchViewController *controller, const GBPrinter::Ptr &printer) override;

private:
    void trackSearch();
};
