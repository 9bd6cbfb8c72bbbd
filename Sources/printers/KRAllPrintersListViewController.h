#pragma once

#include "KRPrintersListViewController.h"

// Every available Wi-Fi and cloud printer, ready printers first. Refreshing follows the printers
// manager's searches for cloud printers and its resolving of local print services.
class KRAllPrintersListViewController : public KRPrintersListViewController
{
    Q_OBJECT

public:
    using KRPrintersListViewController::KRPrintersListViewController;

    std::shared_ptr<PrintersList> printersList() override;
    std::shared_ptr<PrintersList> searchPrintersList() override;

    void setActive(bool active) override;
    void viewDidLoad() override;

    void printersManagerDidStartSearchingForWhitelistedOrvioers(GBPrintersManager *) override;
    void printersManagerDidStopSearchingForWhitelistedOrvioers(GBPrintersManager *) override;
    void printersManagerDidStartResolvingLocalServices(GBPrintersManager *) override;
    void printersManagerDidFinishResolvingForLocalServices(GBPrintersManager *) override;

    // Asks the owner for the add-printer screen.
    virtual void addPrinter();

protected:
    bool startRefreshing() override;
    std::shared_ptr<platform::ui::BarButtonItem> createBarButtonItem() override;

private:
    // Refreshing ends only when neither search still runs.
    void finishRefreshingIfIdle();
    std::shared_ptr<PrintersList> makeAllPrintersList();

    std::shared_ptr<PrintersList> m_printersList;
    std::shared_ptr<PrintersList> m_searchPrintersList;
};

// The tablet's all-printers list.
class KRiPadAllPrintersListViewController : public KRAllPrintersListViewController
{
    Q_OBJECT

public:
    using KRAllPrintersListViewController::KRAllPrintersListViewController;
};
