#pragma once

#include <QtCore/QString>

#include <memory>

class KRPrintServicesAccountManagerBinding;

// Told after the print-location user or the cloud user was replaced (also by none); the new user
// is read from the account manager.
class KRPrintServicesAccountManagerDelegate
{
public:
    virtual ~KRPrintServicesAccountManagerDelegate() = default;
    virtual void printServicesAccountManagerDidChangeMSRUser(KRPrintServicesAccountManagerBinding *manager)
    {
        Q_UNUSED(manager);
    }
    virtual void printServicesAccountManagerDidChangeCloudUser(KRPrintServicesAccountManagerBinding *manager)
    {
        Q_UNUSED(manager);
    }
};

// What the printing core asks of the holder of the print-service accounts. The cloud print
// subsystem installs the shared one at start-up; until then there is none.
class KRPrintServicesAccountManagerBinding
{
public:
    virtual ~KRPrintServicesAccountManagerBinding() = default;

    static void setDefaultManager(std::shared_ptr<KRPrintServicesAccountManagerBinding> manager);
    static std::shared_ptr<KRPrintServicesAccountManagerBinding> defaultManager();

    virtual void addDelegate(KRPrintServicesAccountManagerDelegate *delegate) = 0;
    virtual void removeDelegate(KRPrintServicesAccountManagerDelegate *delegate) = 0;
    // The signed-in cloud account's e-mail address; null when signed out.
    virtual QString cloudUser() const = 0;
    // Whether a print-location user is in use.
    virtual bool hasMSRUser() const = 0;
    // Sets the analytics custom variables that describe the signed-in accounts.
    virtual void setupGANCustomVariables() { }
};
