#pragma once

#include "platform/Error.h"

#include <QtCore/QString>
#include <QtCore/QVariant>

namespace platform {
class RunLoop;
}

// Status keys: each names one value a status provider reads from a printer.
namespace GBStatusProviderKey {
inline const QString DeviceID = QStringLiteral("StatusProviderDeviceID");
inline const QString OrvioerID = QStringLiteral("StatusProviderOrvioerID");
inline const QString PrinterStatus = QStringLiteral("StatusProviderPrinterStatus");
inline const QString DuplexAvailability = QStringLiteral("StatusProviderDuplexAvailability");
inline const QString SerialNumber = QStringLiteral("StatusProviderSerialNumber");
inline const QString MakeAndModel = QStringLiteral("StatusProviderMakeAndModel");
inline const QString ProductNumber = QStringLiteral("StatusProviderProductNumber");
inline const QString SuppliesState = QStringLiteral("StatusProviderSuppliesState");
inline const QString TrayState = QStringLiteral("StatusProviderTrayState");
inline const QString ConsumableSubscription = QStringLiteral("StatusProviderConsumableSubscription");
} // namespace GBStatusProviderKey

inline const QString GBStatusProviderErrorDomain = QStringLiteral("com.nq.status-provider-error-domain");

enum GBStatusProviderError : qint64 {
    GBStatusProviderErrorUnusableValue = 0,
    GBStatusProviderErrorNoRequest = 1,
    GBStatusProviderErrorTimeout = 2,
    GBStatusProviderErrorNotScheduled = 3,
};

// The printer status carried by "StatusProviderPrinterStatus".
enum GBPrinterStatus : qint64 {
    GBPrinterStatusUnknown = 0,
    GBPrinterStatusReady = 1,
    GBPrinterStatusError = 2,
    GBPrinterStatusTesting = 3,
    GBPrinterStatusDown = 4,
    GBPrinterStatusDoorOpen = 5,
    GBPrinterStatusJammed = 6,
    GBPrinterStatusCartridgeProblem = 7,
    GBPrinterStatusPaperProblem = 8,
    GBPrinterStatusCartridgeMissing = 9,
};

class GBStatusProvider;

class GBStatusProviderDelegate
{
public:
    virtual ~GBStatusProviderDelegate() = default;
    // A value and an error may come together; the value is invalid when there is none.
    virtual void statusProvider(
        GBStatusProvider *provider, const QVariant &value, const QString &key, const platform::ErrorPtr &error)
    {
        Q_UNUSED(provider);
        Q_UNUSED(value);
        Q_UNUSED(key);
        Q_UNUSED(error);
    }
};

// Reads one named value at a time from a printer and answers once through its delegate.
class GBStatusProvider
{
public:
    virtual ~GBStatusProvider() = default;
    // Answers are delivered on this run loop when set, else where the protocol answer arrived.
    virtual void setDelegateQueue(platform::RunLoop *queue) = 0;
    virtual void obtainStatusValueForKey(const QString &key) = 0;
    virtual void cancelObtainingValues() = 0;
    virtual GBStatusProviderDelegate *delegate() const = 0;
    virtual void setDelegate(GBStatusProviderDelegate *delegate) = 0;
};

// A provider of supplies.
class GBSuppliesStateLoader
{
public:
    virtual ~GBSuppliesStateLoader() = default;
    virtual void obtainSuppliesState() = 0;
};

// A provider of the printer's identity and state, one key per operation.
class GBPrinterInfoLoader
{
public:
    virtual ~GBPrinterInfoLoader() = default;
    virtual void obtainStatusValueForKey(const QString &key) = 0;
    void obtainDeviceID() { obtainStatusValueForKey(GBStatusProviderKey::DeviceID); }
    void obtainOrvioerID() { obtainStatusValueForKey(GBStatusProviderKey::OrvioerID); }
    void obtainDeviceStatus() { obtainStatusValueForKey(GBStatusProviderKey::PrinterStatus); }
    void obtainDuplexAvailability() { obtainStatusValueForKey(GBStatusProviderKey::DuplexAvailability); }
    void obtainSerialNumber() { obtainStatusValueForKey(GBStatusProviderKey::SerialNumber); }
    void obtainMakeAndModel() { obtainStatusValueForKey(GBStatusProviderKey::MakeAndModel); }
    void obtainProductNumber() { obtainStatusValueForKey(GBStatusProviderKey::ProductNumber); }
};

// A provider of the printer's trays.
class GBTrayStateLoader
{
public:
    virtual ~GBTrayStateLoader() = default;
    virtual void obtainTrayState() = 0;
};

// A provider of the printer's supplies subscription.
class GBConsumableSubscriptionInfoLoader
{
public:
    virtual ~GBConsumableSubscriptionInfoLoader() = default;
    virtual void obtainConsumableSubscriptionInfo() = 0;
};

platform::ErrorPtr makeStatusProviderError(GBStatusProviderError code);
