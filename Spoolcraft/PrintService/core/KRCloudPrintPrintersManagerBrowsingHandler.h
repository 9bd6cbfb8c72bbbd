/*
 * Declares the browsing handler that stands between the cloud printers browser and the printers
 * manager, and the free functions through which callers use it. The search hooks set the flag that
 * hasNetworkActivity reports and add or remove the handler as a network task. The free functions
 * keep no state and find the handler through the manager passed in.
 */
#pragma once

#include "GBPrinter.h"
#include "KRPrintersManagerBrowsingHandler.h"

#include "foundation/MPNetworkTasksManager.h"

// The handler of the signed-in cloud account's printers browser: a network task of the shared
// Internet tasks manager while its browser searches.
class KRCloudPrintPrintersManagerBrowsingHandler : public KRPrintersManagerBrowsingHandler, public MPNetworkTask
{
public:
    // Used both to match a browser to this class and to look the handler up in the manager, so the
    // two must stay the same string.
    static inline const QString BrowserClassName = QStringLiteral("GBCPWhiteListServiceBrowser");

    using KRPrintersManagerBrowsingHandler::KRPrintersManagerBrowsingHandler;
    ~KRCloudPrintPrintersManagerBrowsingHandler() override;

    static bool canHandleDelegateMethodsFromServiceBrowser(const GBPrintServiceBrowser &browser)
    {
        return browser.isKindOfClass(BrowserClassName);
    }

    bool isSearching() const { return m_searching; }
    // Changes only the flag; adding the network task and telling the delegates happen in the
    // search hooks.
    void setSearching(bool searching) { m_searching = searching; }
    bool hasNetworkActivity() override { return m_searching; }
    MPNetworkTaskDelegate *networkTaskDelegate() override { return m_networkTaskDelegate; }
    void setNetworkTaskDelegate(MPNetworkTaskDelegate *delegate) override { m_networkTaskDelegate = delegate; }

    void handleWillSearch() override;
    void handleDidStopSearch() override;

private:
    bool m_searching = false;
    // Not owned; the destructor removes the network task only while this is set.
    MPNetworkTaskDelegate *m_networkTaskDelegate = nullptr;
};

// The manager's entry points for the allowed cloud printers of the signed-in account.
namespace GBPrintersManagerCPAdditions {

KRPrintersManagerBrowsingHandler::Ptr whiteListOrvioServiceBrowserHandler(const GBPrintersManager &manager);
std::shared_ptr<GBPrintServiceBrowser> whiteListOrvioServiceBrowser(const GBPrintersManager &manager);
quint64 cloudPrintersBrowseTime(const GBPrintersManager &manager);
quint64 numberOfCloudPrinters(const GBPrintersManager &manager);
QList<GBPrinter::Ptr> cloudPrinters(const GBPrintersManager &manager);
bool isSearchingForWhitelistedOrvioers(const GBPrintersManager &manager);
void searchForWhitelistedOrvioers(const GBPrintersManager &manager);
void stopSearchingForWhitelistedOrvioers(const GBPrintersManager &manager);

} // namespace GBPrintersManagerCPAdditions
