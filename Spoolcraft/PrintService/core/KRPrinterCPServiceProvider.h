#pragma once

#include "KRPrinterCPServiceProviderBinding.h"

class KRFavoritesPrinterManager;

// Makes a network printer also a cloud printer: asks the printer for its cloud printer ID, adds a
// resolved cloud print service for it to the printer and makes the printer a favourite, showing
// progress in an activity overlay and any failure in one alert. Main thread only.
class KRPrinterCPServiceProvider : public GBLocalPrinterInfoLoaderBindingDelegate, public MPServiceDelegate
{
public:
    static inline const QString ErrorDomain = QStringLiteral("KRPrinterCPServiceProviderErrorDomaim");

    // The favourites are those of the shared manager when none is given.
    static std::shared_ptr<KRPrinterCPServiceProvider> providerWithPrinter(
        const GBPrinter::Ptr &printer, KRFavoritesPrinterManager *favorites = nullptr);
    explicit KRPrinterCPServiceProvider(const GBPrinter::Ptr &printer, KRFavoritesPrinterManager *favorites = nullptr);
    ~KRPrinterCPServiceProvider() override;
    KRPrinterCPServiceProvider(const KRPrinterCPServiceProvider &) = delete;
    KRPrinterCPServiceProvider &operator=(const KRPrinterCPServiceProvider &) = delete;

    void start();
    void stop();
    bool isStarted() const { return m_started; }

    void statusProvider(GBLocalPrinterInfoLoaderBinding *loader, const QVariant &value, const QString &key,
        const platform::ErrorPtr &error) override;
    void serviceDidResolveAttributes(MPService *service) override;
    void serviceDidNotResolve(MPService *service, const platform::ErrorPtr &error) override;

    void showActivityWithMessage(const QString &message);
    void obtainOrvioerID();
    void handleDidResolveWithError(const platform::ErrorPtr &error);

    GBPrinter::Ptr printer() const { return m_printer; }
    void setPrinter(const GBPrinter::Ptr &printer) { m_printer = printer; }
    const std::shared_ptr<GBLocalPrinterInfoLoaderBinding> &infoLoader() const { return m_infoLoader; }
    GBPrintService::Ptr CPPrintService() const { return m_CPPrintService; }
    void setCPPrintService(const GBPrintService::Ptr &service);
    std::shared_ptr<KRActivityOverlayBinding> activityViewController() const { return m_activityViewController; }

private:
    void finishWithFailure();
    KRFavoritesPrinterManager *favorites() const;

    bool m_started = false;
    GBPrinter::Ptr m_printer;
    std::shared_ptr<GBLocalPrinterInfoLoaderBinding> m_infoLoader;
    GBPrintService::Ptr m_CPPrintService;
    std::shared_ptr<KRActivityOverlayBinding> m_activityViewController;
    KRFavoritesPrinterManager *m_favorites;
};
