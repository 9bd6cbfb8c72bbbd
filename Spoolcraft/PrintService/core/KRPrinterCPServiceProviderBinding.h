#pragma once

#include "GBPrintService.h"
#include "GBPrinter.h"

#include "platform/Error.h"

#include <functional>
#include <memory>

class GBLocalPrinterInfoLoaderBinding;

// Answers of a printer identity loader, delivered on the main thread.
class GBLocalPrinterInfoLoaderBindingDelegate
{
public:
    virtual ~GBLocalPrinterInfoLoaderBindingDelegate() = default;
    virtual void statusProvider(GBLocalPrinterInfoLoaderBinding *loader, const QVariant &value, const QString &key,
        const platform::ErrorPtr &error)
        = 0;
};

// The printer identity loader over the printer's raster print service, as the printer protocols
// subsystem provides it.
class GBLocalPrinterInfoLoaderBinding
{
public:
    static inline const QString StatusProviderOrvioerIDKey = QStringLiteral("StatusProviderOrvioerID");

    virtual ~GBLocalPrinterInfoLoaderBinding() = default;
    // Not owned; answers come on the main thread.
    virtual void setDelegate(GBLocalPrinterInfoLoaderBindingDelegate *delegate) = 0;
    // Answers under StatusProviderOrvioerIDKey: the cloud printer ID, or no value with an error.
    virtual void obtainOrvioerID() = 0;
    // No answer follows for pending requests.
    virtual void cancelObtainingValues() = 0;
};

// A modal activity overlay with a message and a spinner.
class KRActivityOverlayBinding
{
public:
    virtual ~KRActivityOverlayBinding() = default;
    virtual void setMessage(const QString &message) = 0;
    virtual void setProcessing(bool processing) = 0;
    virtual void show() = 0;
    virtual void dismiss() = 0;
};

// What the cloud printer provider needs of later subsystems; each is filled at start-up by its
// owner. Unfilled: no loader, no cloud print service, no overlay, no alert.
struct KRPrinterCPServiceProviderBindings
{
    // Null when the printer has no raster print service.
    std::function<std::shared_ptr<GBLocalPrinterInfoLoaderBinding>(const GBPrinter::Ptr &)> statusProviderForPrinter;
    // A cloud print service for the cloud printer ID, not yet resolved.
    std::function<GBPrintService::Ptr(const QString &printerID, bool addedManually)> makeCloudPrintService;
    std::function<std::shared_ptr<KRActivityOverlayBinding>()> makeActivityViewController;
    // An alert with one cancel button that goes away by itself when the application leaves.
    std::function<void(const QString &title, const QString &message, const QString &cancelButtonTitle)>
        showDismissableAlert;

    static KRPrinterCPServiceProviderBindings &shared();
};
