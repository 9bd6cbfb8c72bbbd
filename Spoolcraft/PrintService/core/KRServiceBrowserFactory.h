#pragma once

#include "GBPrintServiceBrowser.h"

#include <functional>

// The catalogue of browser classes. Each browser class registers itself from its own source
// file before the application starts; the printers manager gets one new instance of each.
class KRServiceBrowserFactory
{
public:
    struct BrowserClass
    {
        QString className;
        // The class's canBrowseForServiceClass.
        std::function<bool(const QString &serviceClassName)> canBrowseForServiceClass;
        std::function<std::shared_ptr<GBPrintServiceBrowser>()> create;
    };

    // Keyed by class name, so a class registered twice is held once. No order is kept.
    static QHash<QString, BrowserClass> &serviceBrowserClassCatalog();
    static void registerServiceBrowserClass(const BrowserClass &browserClass);
    // Convenience for a class with a default constructor and the static canBrowseForServiceClass.
    template <class Browser> static bool registerServiceBrowserClass(const QString &className)
    {
        registerServiceBrowserClass(
            BrowserClass { className, &Browser::canBrowseForServiceClass, [] { return std::make_shared<Browser>(); } });
        return true;
    }
    // One new browser of every catalogue class that browses for the service class; the caller
    // owns them. Their order is not defined.
    static QList<std::shared_ptr<GBPrintServiceBrowser>> serviceBrowsersForServiceClass(
        const QString &serviceClassName);
};
