#pragma once

#include "GBCloudPrintObject.h"

#include "platform/Error.h"

#include <QtCore/QVariantMap>

class GBCloudPrintServiceManager;

// What a requester of the cloud print client hears; both are optional.
class GBCloudPrintServiceManagerSender
{
public:
    virtual ~GBCloudPrintServiceManagerSender() = default;
    virtual void serviceManagerDidResolveObject(
        GBCloudPrintServiceManager *manager, const std::shared_ptr<GBCloudPrintObject> &object)
    {
        Q_UNUSED(manager);
        Q_UNUSED(object);
    }
    virtual void serviceManagerDidFailWithError(
        GBCloudPrintServiceManager *manager, const platform::ErrorPtr &error, const QVariantMap &info)
    {
        Q_UNUSED(manager);
        Q_UNUSED(error);
        Q_UNUSED(info);
    }
};

// The client of the cloud print service. The cloud print subsystem installs the real one at
// start-up; until then every request fails with "CloudPrintDomain" -1, as a request that cannot
// be made does.
class GBCloudPrintServiceManager
{
public:
    static inline const QString CloudPrintDomain = QStringLiteral("CloudPrintDomain");

    virtual ~GBCloudPrintServiceManager() = default;

    // The installed client, else the one that fails every request.
    static std::shared_ptr<GBCloudPrintServiceManager> defaultServiceManager();
    // Null restores the failing one.
    static void setDefaultServiceManager(std::shared_ptr<GBCloudPrintServiceManager> manager);

    // Fetches the object at its entry point and fills it in; the sender hears the result.
    virtual void resolveObject(
        const std::shared_ptr<GBCloudPrintObject> &object, GBCloudPrintServiceManagerSender *sender);
    virtual void performAction(
        const std::shared_ptr<GBCloudPrintObject> &action, GBCloudPrintServiceManagerSender *sender);
    // Drops every pending request of the sender; it hears nothing more.
    virtual void dismissSender(GBCloudPrintServiceManagerSender *sender) { Q_UNUSED(sender); }

    // The failure of a request that cannot be made.
    static platform::ErrorPtr requestNotMadeError();
};
