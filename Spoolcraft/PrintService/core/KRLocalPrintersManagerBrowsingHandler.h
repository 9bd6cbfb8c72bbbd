#pragma once

#include "KRNetPrintServiceBrowser.h"
#include "KRPrintersManagerBrowsingHandler.h"

// The handler of the DNS-SD browser: it also tells the manager's listeners when resolution of
// local services starts and finishes.
class KRLocalPrintersManagerBrowsingHandler : public KRPrintersManagerBrowsingHandler,
                                              public KRNetPrintServiceBrowserDelegate
{
public:
    using KRPrintersManagerBrowsingHandler::KRPrintersManagerBrowsingHandler;

    static bool canHandleDelegateMethodsFromServiceBrowser(const GBPrintServiceBrowser &browser)
    {
        return browser.isKindOfClass(QStringLiteral("KRNetPrintServiceBrowser"));
    }

    void netPrintServiceBrowserDidStartResolvingServices(KRNetPrintServiceBrowser *browser) override;
    void netPrintServiceBrowserDidFinishResolvingServices(KRNetPrintServiceBrowser *browser) override;
    void handleDidStartResolving();
    void handleDidFinishResolving();
};

// The manager's entry points for the printers found on the local network.
namespace GBPrintersManagerLocalAdditions {

// Null while the manager is stopped.
KRPrintersManagerBrowsingHandler::Ptr localPrintServiceBrowserHandler(const GBPrintersManager &manager);
std::shared_ptr<KRNetPrintServiceBrowser> localPrintServiceBrowser(const GBPrintersManager &manager);
// Printers with a raster print service.
quint64 numberOfLocalPrinters(const GBPrintersManager &manager);
// Whole seconds, the fraction cut off.
quint64 WiFiPrintersBrowseTime(const GBPrintersManager &manager);
void refreshLocalPrinters(const GBPrintersManager &manager);
bool isResolvingLocalPrintServices(const GBPrintersManager &manager);

} // namespace GBPrintersManagerLocalAdditions
