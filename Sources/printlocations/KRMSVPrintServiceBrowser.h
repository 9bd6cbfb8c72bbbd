#pragma once

#include "KRMSVPrintService.h"
#include "KRMSVPrintServiceDirectory.h"

#include "Spoolcraft/PrintService/core/GBPrintServiceBrowser.h"

class KRMSVPrintServiceBrowser;

// A listener of a print-location browser that also wants to hear of its failures.
class KRMSVPrintServiceBrowserDelegate
{
public:
    virtual ~KRMSVPrintServiceBrowserDelegate() = default;
    virtual void MSVPrintServiceBrowserFailedToSearchWithError(
        KRMSVPrintServiceBrowser *browser, const platform::ErrorPtr &error)
        = 0;
};

// Finds print locations near the user or by a text, one search at a time. A signed-in user's
// directories are synchronised once, before the first search. Every service it makes remembers,
// in its owner's search info, which searches found it and where in their answers. Driven on the
// thread of its run loop; its requests answer there.
class KRMSVPrintServiceBrowser : public GBPrintServiceBrowser, public KRMSVRequestDelegate
{
public:
    static inline const QString SearchInfoTypeKey = QStringLiteral("SearchInfoTypeKey");
    static inline const QString SearchInfoUseLocationKey = QStringLiteral("SearchInfoUseLocationKey");
    static inline const QString SearchInfoSearchStringKey = QStringLiteral("SearchInfoSearchStringKey");
    static inline const QString SearchInfoTypeNear = QStringLiteral("SearchInfoTypeNear");
    static inline const QString SearchInfoTypeWithSearchString = QStringLiteral("SearchInfoTypeWithSearchString");
    static inline const QString SortIndexKey = QStringLiteral("SortIndex");

    KRMSVPrintServiceBrowser() = default;
    // Cancels its requests and lets go of the location service it started.
    ~KRMSVPrintServiceBrowser() override;

    QString className() const override { return QStringLiteral("KRMSVPrintServiceBrowser"); }
    bool isKindOfClass(const QString &name) const override
    {
        return name == QStringLiteral("KRMSVPrintServiceBrowser") || GBPrintServiceBrowser::isKindOfClass(name);
    }

    // A near search unless started.
    void start() override;
    // Cancels the requests, removes every service and stops.
    void stop() override;

    void searchForNearServices();
    void searchForServicesWithSearchString(const QString &searchString, bool usingCurrentLocation);
    // Ignored while a search runs.
    void searchForServicesWithInfo(const QVariantMap &searchInfo);
    // Ends the running search and its synchronisation; the services stay.
    void cancelSearching();

    bool isSearchingForNearServices() const;
    bool isSearchingWithSearchString() const;
    QVariantMap searchInfo() const;
    QString searchType() const { return searchInfo().value(SearchInfoTypeKey).toString(); }
    bool isSynching() const { return m_synching; }
    bool isLocationManagerStarted() const { return m_locationManagerStarted; }
    // Absent until the first synchronisation.
    const std::optional<QList<KRMSVPrintServiceDirectory::Ptr>> &MSVDirectories() const { return m_directories; }

    void removeNearServices() { removeServicesFoundWithSearchType(SearchInfoTypeNear, false); }
    void removeServicesFoundWithSearchStrings()
    {
        removeServicesFoundWithSearchType(SearchInfoTypeWithSearchString, false);
    }
    void removeServicesFoundWithSearchType(const QString &searchType, bool unusedOnly = false);
    void removeServices(const QList<std::shared_ptr<MPService>> &services);

    // The user the searches run for; none searches anonymously.
    virtual OVUserPtr user() const { return nullptr; }

    void MSVRequestDidFinishWithResponse(
        KRMSVRequest *request, const std::shared_ptr<KRMSVResponse> &response) override;
    void MSVRequestDidFailWithError(KRMSVRequest *request, const platform::ErrorPtr &error) override;

protected:
    // None here.
    virtual KRMSVPrintService::Ptr newMSVPrintServiceWithOVService(
        const OVServicePtr &service, const KRMSVPrintServiceDirectory::Ptr &directory);

    void synchronize();
    void performPendingSearch();
    void performSearchForServicesWithInfo(const QVariantMap &searchInfo);
    void updateWithServices(const QList<OVServicePtr> &services, bool isSecureQueue);
    void updateWithDirectories(const QList<OVDirectoryPtr> &directories);
    void notifyFailedToSearchWithError(const platform::ErrorPtr &error);

private:
    KRMSVPrintService::Ptr serviceWithID(const QString &serviceID) const;
    void stopLocationManager();
    void endSearch();

    std::optional<QList<KRMSVPrintServiceDirectory::Ptr>> m_directories;
    bool m_synching = false;
    bool m_locationManagerStarted = false;
    mutable QMutex m_searchInfoMutex;
    QVariantMap m_searchInfo;
};
