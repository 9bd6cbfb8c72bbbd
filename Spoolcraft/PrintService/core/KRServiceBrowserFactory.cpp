/*
 * Holds a catalogue of browser classes and creates a new browser from every entry that accepts a
 * given service class.
 */
#include "KRServiceBrowserFactory.h"

QHash<QString, KRServiceBrowserFactory::BrowserClass> &KRServiceBrowserFactory::serviceBrowserClassCatalog()
{
    // Built on first use, so static initialisers in other source files can register in any order.
    static QHash<QString, BrowserClass> catalog;
    return catalog;
}

void KRServiceBrowserFactory::registerServiceBrowserClass(const BrowserClass &browserClass)
{
    // Incomplete entries are ignored, since calling an empty std::function would throw.
    if (browserClass.className.isEmpty() || !browserClass.create || !browserClass.canBrowseForServiceClass)
        return;
    serviceBrowserClassCatalog().insert(browserClass.className, browserClass);
}

QList<std::shared_ptr<GBPrintServiceBrowser>> KRServiceBrowserFactory::serviceBrowsersForServiceClass(
    const QString &serviceClassName)
{
    QList<std::shared_ptr<GBPrintServiceBrowser>> browsers;
    for (const auto &browserClass : std::as_const(serviceBrowserClassCatalog())) {
        if (!browserClass.canBrowseForServiceClass(serviceClassName))
            continue;
        if (auto browser = browserClass.create())
            browsers.append(std::move(browser));
    }
    return browsers;
}
