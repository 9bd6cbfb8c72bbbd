/*
 * Finds print locations near the device or by text, and keeps the list of found services up to
 * date. A search stores its info, marks the browser started and clears the results of its own
 * type; for an activated user without directories it fetches those first, then submits the search
 * request. The answer is merged into the list and ends the search. One search runs at a time, and
 * the searchInfo of a service's owner records which search types found it, so near and text
 * results can share one list.
 */
#include "KRMSVPrintServiceBrowser.h"

#include "KRMSVDirectoriesFindRequest.h"
#include "KRMSVEnterpriseAdditions.h"
#include "KRMSVSearchRequest.h"

#include "foundation/KRLocationManager.h"
#include "platform/RunLoop.h"

namespace {
// The shared location service lives on the main thread; the browsers run on the browsing thread.
void onLocationServiceThread(std::function<void()> work)
{
    // The work runs at once on the main thread or when there is no main loop. Otherwise it is
    // handed over, which is why the callers' lambdas capture nothing of the browser.
    auto *main = platform::RunLoop::main();
    if (!main || platform::RunLoop::current() == main)
        work();
    else
        main->perform(std::move(work));
}
} // namespace

KRMSVPrintServiceBrowser::~KRMSVPrintServiceBrowser()
{
    // Requests hold this browser as their delegate and must not report to it after its end.
    KRMSVServiceManager::cancelRequestsForDelegate(this);
    stopLocationManager();
}

void KRMSVPrintServiceBrowser::start()
{
    if (!isStarted())
        searchForNearServices();
}

void KRMSVPrintServiceBrowser::stop()
{
    if (isStarted()) {
        // Cancelled before the base class stops, so a late answer cannot feed a browser that has
        // ended.
        KRMSVServiceManager::cancelRequestsForDelegate(this);
        m_synching = false;
        // The cancelled search would never let go of the location service.
        stopLocationManager();
    }
    GBPrintServiceBrowser::stop();
}

void KRMSVPrintServiceBrowser::searchForNearServices()
{
    setStartBrowseTime(QDateTime());
    searchForServicesWithInfo({ { SearchInfoTypeKey, SearchInfoTypeNear }, { SearchInfoUseLocationKey, true } });
}

void KRMSVPrintServiceBrowser::searchForServicesWithSearchString(const QString &searchString, bool usingCurrentLocation)
{
    // Null and empty differ: a null string fails without starting a search, while an empty one
    // goes on and can still succeed on the device position alone.
    if (searchString.isNull()) {
        notifyFailedToSearchWithError(nullptr);
        return;
    }
    searchForServicesWithInfo({ { SearchInfoTypeKey, SearchInfoTypeWithSearchString },
        { SearchInfoSearchStringKey, searchString }, { SearchInfoUseLocationKey, usingCurrentLocation } });
}

void KRMSVPrintServiceBrowser::searchForServicesWithInfo(const QVariantMap &searchInfo)
{
    // A running search is not replaced: the new one is dropped silently, and the caller has to
    // cancel first.
    if (isStarted())
        return;
    {
        // Stored before didStart, so that whoever asks for the search type once the browser is
        // started gets this search's.
        QMutexLocker lock(&m_searchInfoMutex);
        m_searchInfo = searchInfo;
    }
    didStart();
    // Clears this type's old results, sparing services that are printing.
    removeServicesFoundWithSearchType(searchInfo.value(SearchInfoTypeKey).toString(), true);
    const OVUserPtr searcher = user();
    // Directories are fetched until an answer has been stored; an anonymous or inactive user goes
    // straight to the search.
    if (!m_directories && searcher && searcher->isActivated())
        synchronize();
    else
        performPendingSearch();
}

void KRMSVPrintServiceBrowser::cancelSearching()
{
    KRMSVServiceManager::cancelRequestsForDelegate(this);
    m_synching = false;
    stopLocationManager();
    if (isStarted())
        didStop();
}

bool KRMSVPrintServiceBrowser::isSearchingForNearServices() const
{
    return isStarted() && searchType() == SearchInfoTypeNear;
}

bool KRMSVPrintServiceBrowser::isSearchingWithSearchString() const
{
    return isStarted() && searchType() == SearchInfoTypeWithSearchString;
}

QVariantMap KRMSVPrintServiceBrowser::searchInfo() const
{
    QMutexLocker lock(&m_searchInfoMutex);
    return m_searchInfo;
}

void KRMSVPrintServiceBrowser::synchronize()
{
    // A fetch is already on its way, and its answer will run the pending search.
    if (m_synching)
        return;
    m_synching = true;
    auto request = std::make_shared<KRMSVDirectoriesFindRequest>(user());
    request->setDelegate(this);
    KRMSVServiceManager::submitRequest(request);
}

void KRMSVPrintServiceBrowser::performPendingSearch()
{
    // The search may have been stopped in the meantime; then there is nothing left to perform.
    if (isStarted())
        performSearchForServicesWithInfo(searchInfo());
}

void KRMSVPrintServiceBrowser::performSearchForServicesWithInfo(const QVariantMap &info)
{
    auto &positions = KRLocationManager::sharedManager();
    // The flag pairs one start with one stop, however many searches pass in between.
    if (!m_locationManagerStarted) {
        onLocationServiceThread([] { KRLocationManager::sharedManager().start(); });
        m_locationManagerStarted = true;
    }
    platform::LocationPtr location;
    if (info.value(SearchInfoUseLocationKey).toBool()) {
        location = positions.location();
        // A negative accuracy marks an unusable position, which counts as having none.
        if (location && (location->horizontalAccuracy < 0 || !location->coordinate.isValid()))
            location = nullptr;
    }
    const QString text = info.value(SearchInfoSearchStringKey).toString();
    if (text.isEmpty() && !location) {
        // The location service stays on so that a position can arrive for the next search.
        notifyFailedToSearchWithError(KRMSVEnterpriseAdditions::MSVEnterpriseErrorWithCode(
            KRMSVEnterpriseAdditions::NoSearchTextOrLocationError));
        endSearch();
        return;
    }
    auto request = KRMSVSearchRequest::requestWithUser(user());
    request->setKeywords(text);
    request->setLBS(location);
    // The presence of the key decides, not its text: a near search has no such key and is limited
    // to Near, while a text search, even with an empty string, has no range.
    request->setRange(
        info.contains(SearchInfoSearchStringKey) ? KRMSVSearchRequest::NoRange : KRMSVSearchRequest::Near);
    request->setDelegate(this);
    KRMSVServiceManager::submitRequest(request);
}

void KRMSVPrintServiceBrowser::MSVRequestDidFinishWithResponse(
    KRMSVRequest *request, const std::shared_ptr<KRMSVResponse> &response)
{
    if (dynamic_cast<KRMSVDirectoriesFindRequest *>(request)) {
        m_synching = false;
        // An answer of another kind counts as no directories. That still stores a list, so the
        // next search does not fetch again.
        if (const auto *found = dynamic_cast<const KRMSVDirectoriesFindResponse *>(response.get()))
            updateWithDirectories(found->directories);
        else
            updateWithDirectories({});
        performPendingSearch();
        return;
    }
    // The position was needed just to build the request, so the location service can go once the
    // search is answered.
    stopLocationManager();
    if (const auto *found = dynamic_cast<const KRMSVSearchResponse *>(response.get())) {
        if (!found->services.isEmpty())
            updateWithServices(found->services, false);
        // Accelerators go through the same merge, marked as secure queues.
        if (!found->accelerators.isEmpty())
            updateWithServices(found->accelerators, true);
    }
    endSearch();
}

void KRMSVPrintServiceBrowser::MSVRequestDidFailWithError(KRMSVRequest *, const platform::ErrorPtr &error)
{
    stopLocationManager();
    // A failed directories fetch also ends up here. It leaves m_directories unset, so the next
    // search fetches again.
    m_synching = false;
    notifyFailedToSearchWithError(error);
    endSearch();
}

void KRMSVPrintServiceBrowser::endSearch()
{
    if (isStarted())
        didStop();
}

void KRMSVPrintServiceBrowser::stopLocationManager()
{
    if (!m_locationManagerStarted)
        return;
    // Cleared before the stop is handed over, so a second call does not stop the service twice.
    m_locationManagerStarted = false;
    onLocationServiceThread([] { KRLocationManager::sharedManager().stop(); });
}

KRMSVPrintService::Ptr KRMSVPrintServiceBrowser::newMSVPrintServiceWithOVService(
    const OVServicePtr &, const KRMSVPrintServiceDirectory::Ptr &)
{
    // With null, updateWithServices skips the found service, so this body adds nothing to the
    // list.
    return nullptr;
}

KRMSVPrintService::Ptr KRMSVPrintServiceBrowser::serviceWithID(const QString &serviceID) const
{
    for (const auto &service : services()) {
        // Services of other kinds fail the cast and are passed over.
        auto location = std::dynamic_pointer_cast<KRMSVPrintService>(service);
        if (location && location->serviceID() == serviceID)
            return location;
    }
    return nullptr;
}

void KRMSVPrintServiceBrowser::updateWithServices(const QList<OVServicePtr> &found, bool isSecureQueue)
{
    const QVariantMap info = searchInfo();
    const QString type = info.value(SearchInfoTypeKey).toString();
    if (type.isEmpty())
        return;
    quint64 index = 0;
    for (const auto &service : found) {
        QVariantMap entry = info;
        // The index counts positions in the answer, entries without an ID included: if the second
        // of three lacks one, the others get 0 and 2. Each call starts again at 0.
        entry.insert(SortIndexKey, QVariant::fromValue<quint64>(index++));
        if (!service || service->serviceId().isEmpty())
            continue;
        if (const auto known = serviceWithID(service->serviceId())) {
            // The queue flag and sort index are set before updateWithOVService, whose notification
            // would otherwise show listeners the old ones.
            known->setSecureQueue(isSecureQueue);
            if (const auto owner = known->owner())
                owner->searchInfo().insert(type, entry);
            known->updateWithOVService(service);
            notifyDelegateDidUpdateService(known);
            known->notifyDidResolve();
            continue;
        }
        // A directory that is not known may leave the service without one; it is passed on as
        // found.
        const auto directory = KRMSVPrintServiceDirectory::directoryWithID(
            service->directoryId(), m_directories.value_or(QList<KRMSVPrintServiceDirectory::Ptr>()));
        const auto made = newMSVPrintServiceWithOVService(service, directory);
        if (!made)
            continue;
        auto owner = printServiceOwner();
        // Type, owner and queue flag are in place before addService, so whoever hears of the new
        // service sees it complete.
        owner->searchInfo().insert(type, entry);
        made->setOwner(owner);
        made->setSecureQueue(isSecureQueue);
        addService(made);
    }
}

void KRMSVPrintServiceBrowser::updateWithDirectories(const QList<OVDirectoryPtr> &directories)
{
    QList<KRMSVPrintServiceDirectory::Ptr> known = m_directories.value_or(QList<KRMSVPrintServiceDirectory::Ptr>());
    QSet<QString> answered;
    for (const auto &directory : directories) {
        if (!directory)
            continue;
        answered.insert(directory->directoryId());
        // A known directory is updated in place, so services holding it see the new data through
        // the same pointer.
        if (const auto held = KRMSVPrintServiceDirectory::directoryWithID(directory->directoryId(), known))
            held->updateWithOVDirectory(directory);
        else
            known.append(KRMSVPrintServiceDirectory::createWithOVDirectory(directory));
    }
    // Directories the answer no longer names are dropped from the list; a service that still holds
    // one keeps it alive.
    known.removeIf([&](const auto &held) { return !answered.contains(held->directoryID()); });
    m_directories = known;
}

void KRMSVPrintServiceBrowser::removeServicesFoundWithSearchType(const QString &searchType, bool unusedOnly)
{
    // A copy is walked, because removeService changes the browser's own list.
    const auto held = services();
    for (const auto &service : held) {
        auto location = std::dynamic_pointer_cast<KRMSVPrintService>(service);
        const auto owner = location ? location->owner() : nullptr;
        if (!owner) {
            removeService(service);
            continue;
        }
        // Takes back this search's claim. A service found near and by text loses "near" and stays
        // for its text entry; one found near alone has no claim left and goes.
        const bool wasFound = owner->searchInfo().remove(searchType) > 0;
        if (owner->searchInfo().isEmpty()) {
            // A printing service stays without any claim. A later search either finds it again or
            // removes it once it has finished printing.
            if (!(unusedOnly && location->isPrinting()))
                removeService(service);
        } else if (wasFound) {
            // Still listed but changed: it lost this search's entry and with it that sort index,
            // so listeners have to look again.
            notifyDelegateDidUpdateService(location);
            location->notifyDidResolve();
        }
    }
}

void KRMSVPrintServiceBrowser::removeServices(const QList<std::shared_ptr<MPService>> &gone)
{
    for (const auto &service : gone)
        removeService(service);
}

void KRMSVPrintServiceBrowser::notifyFailedToSearchWithError(const platform::ErrorPtr &error)
{
    // Listeners get an error object even when the caller has none, as with a null search string.
    const platform::ErrorPtr reported = error
        ? error
        : KRMSVEnterpriseAdditions::MSVEnterpriseErrorWithCode(KRMSVEnterpriseAdditions::UnknownBrowserError);
    for (auto *delegate : delegatesHolder().delegates())
        if (auto *listener = dynamic_cast<KRMSVPrintServiceBrowserDelegate *>(delegate))
            listener->MSVPrintServiceBrowserFailedToSearchWithError(this, reported);
}
