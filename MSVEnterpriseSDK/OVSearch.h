#pragma once

#include "OVSearchDelegate.h"

#include "platform/Error.h"
#include "platform/GeoLocation.h"

#include <optional>

// Searches and service fetches on the search queue (up to four at once). Delegates are not
// retained and hear of the outcome on the main thread; a call with a missing argument is refused
// with an invalid-argument error and queues nothing.
class OVSearch
{
public:
    // A new activated public user without address or tag, served by the production or test service.
    static OVUserPtr anonymousUser();
    // Needs keywords or a location; without a user the search runs as the anonymous user.
    static bool search(const QString &keywords, const platform::LocationPtr &LBS, const OVUserPtr &user,
        const QString &content, qint32 range, std::optional<double> maxResults, const QString &directoryId,
        OVSearchDelegate *delegate, platform::ErrorPtr *error = nullptr);
    static bool serviceFetch(
        const OVServicePtr &service, OVSearchDelegate *delegate, platform::ErrorPtr *error = nullptr);
    // The searches of that user, or every search for none; service fetches are left alone.
    static void cancelSearch(const OVUserPtr &user);
};

// Syncs on the sync queue, one at a time.
class OVSync
{
public:
    static bool sync(const OVUserPtr &user, const QList<OVServicePtr> &services, OVSyncDelegate *delegate,
        platform::ErrorPtr *error = nullptr);
    static void cancelSync(const OVUserPtr &user);
};
