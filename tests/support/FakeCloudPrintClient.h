#pragma once

// Header-only: the cloud print client belongs to the cloud print library, which only the test
// programs that use this fake link.
#include "GBCloudPrintServiceManager.h"
#include "KRPrintServicesAccountManagerBinding.h"

#include "foundation/GBDelegateMultiplexer.h"

#include <QtCore/QList>

namespace testsupport {

// The holder of the print-service accounts: the test sets the users and the listeners hear it.
class FakePrintServicesAccountManager : public KRPrintServicesAccountManagerBinding
{
public:
    void addDelegate(KRPrintServicesAccountManagerDelegate *delegate) override { delegates.addDelegate(delegate); }
    void removeDelegate(KRPrintServicesAccountManagerDelegate *delegate) override
    {
        delegates.removeDelegate(delegate);
    }
    QString cloudUser() const override { return user; }
    bool hasMSRUser() const override { return MSRUser; }

    void setCloudUser(const QString &email)
    {
        user = email;
        delegates.makeDelegatesPerform(
            &KRPrintServicesAccountManagerDelegate::printServicesAccountManagerDidChangeCloudUser, this);
    }
    void setHasMSRUser(bool has)
    {
        MSRUser = has;
        delegates.makeDelegatesPerform(
            &KRPrintServicesAccountManagerDelegate::printServicesAccountManagerDidChangeMSRUser, this);
    }

    GBDelegateMultiplexer<KRPrintServicesAccountManagerDelegate> delegates;
    QString user;
    bool MSRUser = false;
};

// Installs an account manager for the scope, then puts back the one installed before (the
// application's, where its library is linked).
struct ScopedAccountManager
{
    std::shared_ptr<FakePrintServicesAccountManager> manager = std::make_shared<FakePrintServicesAccountManager>();
    std::shared_ptr<KRPrintServicesAccountManagerBinding> previous
        = KRPrintServicesAccountManagerBinding::defaultManager();
    ScopedAccountManager() { KRPrintServicesAccountManagerBinding::setDefaultManager(manager); }
    ~ScopedAccountManager() { KRPrintServicesAccountManagerBinding::setDefaultManager(previous); }
};

// A cloud print client that keeps every request until the test answers or fails it.
class FakeCloudPrintClient : public GBCloudPrintServiceManager
{
public:
    // Sends nothing: no sign-in, no network.
    FakeCloudPrintClient()
        : GBCloudPrintServiceManager(Detached {})
    { }

    struct Request
    {
        std::shared_ptr<GBCloudPrintObject> object;
        GBCloudPrintServiceManagerDelegate *sender = nullptr;
        bool isAction = false;
    };

    void resolveObject(
        const std::shared_ptr<GBCloudPrintObject> &object, GBCloudPrintServiceManagerDelegate *sender) override
    {
        pending.append({ object, sender, false });
        all.append(pending.last());
    }
    void performAction(
        const std::shared_ptr<GBCloudPrintAction> &action, GBCloudPrintServiceManagerDelegate *sender) override
    {
        all.append({ action, sender, true });
    }
    void dismissSender(GBCloudPrintServiceManagerDelegate *sender) override
    {
        pending.removeIf([sender](const Request &request) { return request.sender == sender; });
    }

    // Answers the oldest pending request with the object (its own object when none is given).
    bool answer(const std::shared_ptr<GBCloudPrintObject> &object = nullptr)
    {
        if (pending.isEmpty())
            return false;
        const Request request = pending.takeFirst();
        if (request.sender)
            request.sender->serviceManagerDidResolveObject(this, object ? object : request.object);
        return true;
    }
    bool fail(const platform::ErrorPtr &error = platform::makeError(QStringLiteral("CloudPrintDomain"), 500))
    {
        if (pending.isEmpty())
            return false;
        const Request request = pending.takeFirst();
        if (request.sender)
            request.sender->serviceManagerDidFailWithError(this, error, {});
        return true;
    }

    QList<Request> pending;
    QList<Request> all;
};

// Installs a cloud print client for the scope.
struct ScopedCloudPrintClient
{
    std::shared_ptr<FakeCloudPrintClient> client = std::make_shared<FakeCloudPrintClient>();
    ScopedCloudPrintClient() { GBCloudPrintServiceManager::setDefaultServiceManager(client); }
    ~ScopedCloudPrintClient() { GBCloudPrintServiceManager::setDefaultServiceManager(nullptr); }
};

} // namespace testsupport
