#pragma once

#include "GBManualPrintServiceBrowser.h"

#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <mutex>
#include <optional>

class GBPrintService;

// The store of the services of favourite printers and of the current printer. Archivable
// services (those that encode themselves) are kept in the user defaults across launches; the
// others are listed only while the application runs. A service stays stored while it belongs to
// at least one group. Driven on the browsing thread.
class KRFavoritesServiceBrowser : public GBManualPrintServiceBrowser
{
public:
    static inline const QString FavoritePrintServicesKey = QStringLiteral("FavoritePrintServices");
    static inline const QString FavoritesPrintServicesGroupsKey = QStringLiteral("FavoritesPrintServicesGroupsKey");
    static inline const QString DefaultGroup = QStringLiteral("Default");
    static inline const QString CurrentPrinterGroup = QStringLiteral("CurrentPrinter");

    using PrintServicePtr = std::shared_ptr<GBPrintService>;

    KRFavoritesServiceBrowser() = default;

    QString className() const override { return QStringLiteral("KRFavoritesServiceBrowser"); }
    bool isKindOfClass(const QString &name) const override
    {
        return name == QStringLiteral("KRFavoritesServiceBrowser") || GBManualPrintServiceBrowser::isKindOfClass(name);
    }
    static bool canBrowseForServiceClass(const QString &serviceClassName)
    {
        return GBPrintServiceBrowser::canBrowseForServiceClass(serviceClassName);
    }

    // Gives stored services without a group entry the "Default" group when no groups are stored.
    static void migrate();
    void start() override;
    // Forgets that the "CurrentPrinter" group was cleared in this process (for tests of a launch).
    static void resetLaunchState();

    void addPrintService(const PrintServicePtr &service) { addPrintService(service, DefaultGroup); }
    void removePrintService(const PrintServicePtr &service) { removePrintService(service, DefaultGroup); }
    void addPrintService(const PrintServicePtr &service, const QString &group);
    // A null group drops every group of the service.
    void removePrintService(const PrintServicePtr &service, const QString &group);
    void removePrintServicesWithIdentifier(const QString &identifier);
    void removePrintServicesWithType(const QString &type);
    void removePrintServicesWithGroup(const QString &group);
    void resolvePrintServicesWithType(const QString &type);
    void refreshServices() override;

    void addPrintServiceToGroup(const PrintServicePtr &service, const QString &group);
    // The service's remaining groups, or nullopt when it has none recorded.
    std::optional<QStringList> removePrintServiceFromGroup(const PrintServicePtr &service, const QString &group);
    void registerPrintService(const PrintServicePtr &service);
    void unregisterPrintService(const PrintServicePtr &service);

    QList<PrintServicePtr> servicesWithIdentifier(const QString &identifier) const;
    PrintServicePtr serviceWithStorageIdentifier(const QString &storageIdentifier) const;
    PrintServicePtr registeredPrintServiceWithPrintService(const PrintServicePtr &service);
    bool printServiceIsRegistered(const PrintServicePtr &service) { return registeredPrintServiceWithPrintService(service) != nullptr; }
    bool containsPrintService(const PrintServicePtr &service) const;

    QByteArray registeredPrintServicesData() const;
    QList<PrintServicePtr> &registeredPrintServices();
    QVariantMap &printServicesGroups();
    void setRegisteredPrintServices(const QList<PrintServicePtr> &services) { m_registeredPrintServices = services; }
    void setPrintServicesGroups(const QVariantMap &groups) { m_printServicesGroups = groups; }

    void update();
    void synchronize();
    void synchronizeGroups();

    void serviceDidResolveAttributes(MPService *service) override;

    static bool isArchivable(const GBPrintService *service);

protected:
    void onResolveService(const std::shared_ptr<MPService> &service) override;
    void onFailResolveService(const std::shared_ptr<MPService> &service, const platform::ErrorPtr &error) override;

private:
    QList<PrintServicePtr> listedPrintServices() const;

    std::optional<QList<PrintServicePtr>> m_registeredPrintServices;
    std::optional<QVariantMap> m_printServicesGroups;
    std::recursive_mutex m_lock;
};
