/*
 * Declares a base handler that ties one browser to the printers manager, and two derived handlers
 * that narrow it to near and search-string browsers. The static
 * canHandleDelegateMethodsFromServiceBrowser of each class decides which browsers it takes. After
 * that the virtual handle methods carry the events, with each override ending in the base version.
 * One searching flag serves both isSearching() and the network task's activity.
 */
#pragma once

#include "KRMSRPrintServiceBrowser.h"

#include "Spoolcraft/PrintService/core/KRPrintersManagerBrowsingHandler.h"
#include "foundation/MPNetworkTasksManager.h"

// Carries a print-location browser's start, stop and failure to the printers manager: its info
// keys and its delegates, on the main thread. A network task while its browser searches.
class KRMSRPrintersManagerBrowsingHandler : public KRPrintersManagerBrowsingHandler,
                                            public MPNetworkTask,
                                            public KRMSVPrintServiceBrowserDelegate
{
public:
    static inline const QString MSVSearchErrorKey = QStringLiteral("MSVSearchError");
    static inline const QString MSVNearSearchErrorKey = QStringLiteral("MSVNearSearchError");
    static inline const QString MSVSearchWithStringErrorKey = QStringLiteral("MSVSearchWithStringError");

    using KRPrintersManagerBrowsingHandler::KRPrintersManagerBrowsingHandler;
    ~KRMSRPrintersManagerBrowsingHandler() override;

    // Static, so a derived class hides it rather than overriding it: the version used depends on
    // the class named in the call.
    static bool canHandleDelegateMethodsFromServiceBrowser(const GBPrintServiceBrowser &browser)
    {
        return browser.isKindOfClass(KRMSRPrintServiceBrowser::ClassName);
    }

    bool isSearching() const { return m_searching; }
    bool hasNetworkActivity() override { return m_searching; }
    MPNetworkTaskDelegate *networkTaskDelegate() override { return m_networkTaskDelegate; }
    void setNetworkTaskDelegate(MPNetworkTaskDelegate *delegate) override { m_networkTaskDelegate = delegate; }

    void handleWillSearch() override;
    void handleDidStopSearch() override;
    // Runs on the main thread. An override has to call this version too, or the general error is
    // not stored and no listener hears of the failure.
    virtual void handleDidFailWithError(const platform::ErrorPtr &error);

    // Comes on the browsing thread; handled on the main thread.
    void MSVPrintServiceBrowserFailedToSearchWithError(
        KRMSVPrintServiceBrowser *browser, const platform::ErrorPtr &error) override;

protected:
    // Gives an empty pointer when there is no browser or it is of another kind, so callers test
    // the result before asking for the search type.
    std::shared_ptr<KRMSVPrintServiceBrowser> MSVBrowser() const
    {
        return std::dynamic_pointer_cast<KRMSVPrintServiceBrowser>(printServiceBrowser());
    }

private:
    // True from handleWillSearch() to handleDidStopSearch(). A failure alone does not clear it.
    bool m_searching = false;
    // Not owned: it is kept as handed in and not deleted here. The destructor reads it to decide
    // whether the task still has to be removed.
    MPNetworkTaskDelegate *m_networkTaskDelegate = nullptr;
};

class KRMSRNearPrintersManagerBrowsingHandler : public KRMSRPrintersManagerBrowsingHandler
{
public:
    using KRMSRPrintersManagerBrowsingHandler::KRMSRPrintersManagerBrowsingHandler;
    static bool canHandleDelegateMethodsFromServiceBrowser(const GBPrintServiceBrowser &browser)
    {
        return browser.isKindOfClass(KRMSRNearPrintServiceBrowser::ClassName);
    }
    void handleWillSearch() override;
    void handleDidStopSearch() override;
    void handleDidFailWithError(const platform::ErrorPtr &error) override;
};

class KRMSRSearchStringPrintersManagerBrowsingHandler : public KRMSRPrintersManagerBrowsingHandler
{
public:
    using KRMSRPrintersManagerBrowsingHandler::KRMSRPrintersManagerBrowsingHandler;
    static bool canHandleDelegateMethodsFromServiceBrowser(const GBPrintServiceBrowser &browser)
    {
        return browser.isKindOfClass(KRMSRSearchStringPrintServiceBrowser::ClassName);
    }
    void handleDidFailWithError(const platform::ErrorPtr &error) override;
};
