#pragma once

#include "KRCrossPromoMonitor.h"

#include "GBStatusProvider.h"
#include "GBSuppliesState.h"
#include "platform/Scheduler.h"

#include <QtCore/QUrl>

#include <functional>

// The supplies app promotion: reads the printer's supplies subscription and supply levels, and
// watches whether the app is installed.
class KRVendloCrossPromoMonitor : public KRCrossPromoMonitorBase, public GBStatusProviderDelegate
{
public:
    static inline const QString ClassName = QStringLiteral("KRVendloCrossPromoMonitor");
    static inline const QUrl ApplicationURL = QUrl(QStringLiteral("vendlo://"));
    static constexpr std::chrono::milliseconds kInstallationCheckInterval{10000};
    // Below this percentage a supply counts as low.
    static constexpr qint64 kLowInkPercentage = 20;

    // Makes the loader of one status key for a printer (the supplies state or the subscription).
    using StatusProviderFactory
        = std::function<std::shared_ptr<GBStatusProvider>(const GBPrinter &printer, const QString &key)>;
    // Null restores the printer protocols' local loaders.
    static void setStatusProviderFactory(StatusProviderFactory factory);

    explicit KRVendloCrossPromoMonitor(const GBPrinter::Ptr &printer);
    ~KRVendloCrossPromoMonitor() override;

    QString monitorClassName() const override { return ClassName; }
    bool isActive() const override;
    bool isVendloInstalled() const;
    void startMonitor() override;
    void stopMonitor() override;

    bool hasLowInkLevels() const;
    bool hasMissingCartridge() const;
    GBSuppliesStatePtr suppliesState() const { return m_suppliesState; }
    QString subscriptionStatus() const { return m_subscriptionStatus; }

    void statusProvider(GBStatusProvider *provider, const QVariant &value, const QString &key,
        const platform::ErrorPtr &error) override;

private:
    GBStatusProvider *suppliesLoader();
    GBStatusProvider *subscriptionLoader();
    void checkInstallation();

    std::shared_ptr<GBStatusProvider> m_suppliesLoader;
    std::shared_ptr<GBStatusProvider> m_subscriptionLoader;
    std::unique_ptr<platform::Timer> m_installationCheckTimer;
    GBSuppliesStatePtr m_suppliesState;
    QString m_subscriptionStatus;
    bool m_vendloInstalled = false;
    // Set once the printer answered about its supplies.
    bool m_suppliesAnswered = false;
};
