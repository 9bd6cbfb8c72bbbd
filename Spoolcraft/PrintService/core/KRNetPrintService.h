#pragma once

#include "GBPrintServiceBase.h"

#include "platform/NetService.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QUrl>

#include <functional>

// The abstract print service of a printer announced by DNS-SD. It is bound to one announced
// service for life, resolves in two stages (the address, then the capabilities subclasses read)
// and takes its name, make and model and page description languages from the TXT record.
// Concrete classes register one per service type. Used on the thread whose run loop serves it.
class KRNetPrintService : public GBPrintServiceBase, public platform::NetServiceDelegate
{
public:
    using NetServicePtr = std::shared_ptr<platform::NetService>;
    using Ptr = std::shared_ptr<KRNetPrintService>;

    // A registered concrete class: its DNS-SD type (with the trailing dot) and its maker, which
    // may refuse a service by answering null.
    struct NetPrintServiceClass
    {
        QString className;
        QString netServiceType;
        std::function<Ptr(const NetServicePtr &)> create;
    };

    // The base serves no type.
    static QString netServiceType() { return QString(""); }
    // Keyed by class name: a class registered twice is held once.
    static QHash<QString, NetPrintServiceClass> &netPrintServiceClassesCatalog();
    static void registerNetPrintServiceClass(const NetPrintServiceClass &serviceClass);
    static QList<NetPrintServiceClass> netPrintServiceClassesForNetService(const NetServicePtr &netService);
    // The first service a class serving the type makes; null for a service without a name.
    static Ptr netPrintServiceForNetService(const NetServicePtr &netService);
    static QSet<QString> discoveryNetServiceTypes();

    explicit KRNetPrintService(NetServicePtr netService);
    ~KRNetPrintService() override;

    const NetServicePtr &netService() const { return m_netService; }
    void scheduleInRunLoop(platform::RunLoop *runLoop, const QString &mode) override;
    void removeFromRunLoop(platform::RunLoop *runLoop, const QString &mode) override;

    bool isAvailable() const override { return isResolved(); }
    bool isResolving() const override { return m_resolving; }
    void setResolving(bool resolving) { m_resolving = resolving; }
    bool isResolvingCapabilities() const { return m_resolvingCapabilities; }
    void setResolvingCapabilities(bool resolving) { m_resolvingCapabilities = resolving; }
    void resolve() override;

    // The first resolved address (IPv4 before IPv6) as host text; null before resolution.
    QString IPAddress() const override;
    // The serial number when a subclass knows it, else the Bonjour name.
    QString identifier() const override;
    QString name() const override { return makeAndModelName(); }
    QString bonjourName() const override { return m_netService->name(); }
    QString humanReadableName() const override { return bonjourName(); }
    // The "product" value without one enclosing pair of parentheses, else the "ty" value.
    QString makeAndModelName() const override;
    size_t hash() const;
    QString description() const override;

    // The TXT values that decode as text; kept from the first read that finds any.
    std::optional<QVariantMap> discoveryInfo() const;
    QUrl adminURL() const;
    std::optional<QStringList> supportedPDLMimeTypes() const;
    QString PPDProduct() const;

    void netServiceDidResolveAddress(platform::NetService *service) override;
    void netServiceDidNotResolve(platform::NetService *service, const QVariantMap &errorDict) override;

    static constexpr double ResolveTimeout = 10.0;

protected:
    bool isKindOfClassOf(const GBPrintService &other) const override
    {
        return dynamic_cast<const KRNetPrintService *>(&other) != nullptr;
    }

    virtual void resolveAddress();
    virtual void didResolveAddressWithError(const platform::ErrorPtr &error);
    // Subclasses read the printer here and call finishResolvingWithError when done.
    virtual void resolveCapabilities();
    virtual void finishResolvingWithError(const platform::ErrorPtr &error);

private:
    NetServicePtr m_netService;
    mutable std::optional<QVariantMap> m_discoveryInfo;
    bool m_resolving = false;
    bool m_resolvingCapabilities = false;
};
