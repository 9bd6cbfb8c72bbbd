/*
 * Keeps a catalog of concrete service classes and picks one for each announced service, then runs
 * the resolution they share. resolve() leads to resolveAddress(), whose result, at once or through
 * a net service callback, arrives in didResolveAddressWithError(). From there a success goes on to
 * resolveCapabilities(), and both outcomes end in finishResolvingWithError(), which resets the
 * flags and notifies. The descriptive getters read the TXT record through discoveryInfo() and give
 * empty values when there is none.
 */
#include "KRNetPrintService.h"

#include "GBBonjourPrintingAttributes.h"
#include "GBBonjourPrintingExtension.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

QHash<QString, KRNetPrintService::NetPrintServiceClass> &KRNetPrintService::netPrintServiceClassesCatalog()
{
    // A local static is built on first use, so classes that register from static initializers in
    // other files find it ready whatever the order of initialization.
    static QHash<QString, NetPrintServiceClass> catalog = [] {
        QHash<QString, NetPrintServiceClass> made;
        made.reserve(5);
        return made;
    }();
    return catalog;
}

void KRNetPrintService::registerNetPrintServiceClass(const NetPrintServiceClass &serviceClass)
{
    if (serviceClass.className.isEmpty() || !serviceClass.create)
        return;
    netPrintServiceClassesCatalog().insert(serviceClass.className, serviceClass);
}

QList<KRNetPrintService::NetPrintServiceClass> KRNetPrintService::netPrintServiceClassesForNetService(
    const NetServicePtr &netService)
{
    QList<NetPrintServiceClass> classes;
    if (!netService)
        return classes;
    // Types are compared exactly, so "_ipp._tcp" does not match a class registered for
    // "_ipp._tcp.". The hash has no fixed order, so nothing may depend on which of several
    // matching classes comes first.
    for (const auto &serviceClass : std::as_const(netPrintServiceClassesCatalog()))
        if (serviceClass.netServiceType == netService->type())
            classes.append(serviceClass);
    return classes;
}

KRNetPrintService::Ptr KRNetPrintService::netPrintServiceForNetService(const NetServicePtr &netService)
{
    if (!netService || netService->name().isEmpty())
        return nullptr;
    for (const auto &serviceClass : netPrintServiceClassesForNetService(netService))
        if (auto service = serviceClass.create(netService))
            return service;
    return nullptr;
}

QSet<QString> KRNetPrintService::discoveryNetServiceTypes()
{
    QSet<QString> types;
    for (const auto &serviceClass : std::as_const(netPrintServiceClassesCatalog()))
        types.insert(serviceClass.netServiceType);
    return types;
}

// netService must not be null: the other methods and the destructor use it unchecked.
KRNetPrintService::KRNetPrintService(NetServicePtr netService)
    : m_netService(std::move(netService))
{
    setResolved(false);
}

KRNetPrintService::~KRNetPrintService()
{
    // Ends an unfinished resolution.
    m_netService->setDelegate(nullptr);
    // Stopped only after the delegate is cleared, so that no callback reaches an object that is
    // being destroyed.
    m_netService->stop();
}

void KRNetPrintService::scheduleInRunLoop(platform::RunLoop *runLoop, const QString &mode)
{
    m_netService->scheduleInRunLoop(runLoop, mode);
}

void KRNetPrintService::removeFromRunLoop(platform::RunLoop *runLoop, const QString &mode)
{
    m_netService->removeFromRunLoop(runLoop, mode);
}

void KRNetPrintService::resolve()
{
    // A call during a running resolution is ignored. The flag falls again in
    // finishResolvingWithError(), so every path has to end there.
    if (m_resolving)
        return;
    m_resolving = true;
    resolveAddress();
}

void KRNetPrintService::resolveAddress()
{
    // A port other than -1 means the address is already known. The result is then delivered
    // synchronously, and with the base resolveCapabilities() the listeners are notified before
    // resolve() returns.
    if (m_netService->port() != -1) {
        didResolveAddressWithError(nullptr);
        return;
    }
    m_netService->setDelegate(this);
    m_netService->resolveWithTimeout(ResolveTimeout);
}

void KRNetPrintService::netServiceDidResolveAddress(platform::NetService *service)
{
    Q_UNUSED(service);
    didResolveAddressWithError(nullptr);
}

void KRNetPrintService::netServiceDidNotResolve(platform::NetService *service, const QVariantMap &errorDict)
{
    Q_UNUSED(service);
    const QString domain = errorDict.value(platform::NetService::ErrorDomainKey).toString();
    // A missing domain gets a placeholder name and a missing code becomes 0, so a failure always
    // carries an error object; a null error would count as success.
    const auto error
        = std::make_shared<platform::Error>(domain.isEmpty() ? QStringLiteral("NSunknownErrorDomain") : domain,
            errorDict.value(platform::NetService::ErrorCodeKey).toLongLong(), errorDict);
    didResolveAddressWithError(error);
}

void KRNetPrintService::didResolveAddressWithError(const platform::ErrorPtr &error)
{
    // The address stage is over either way, so later callbacks of the net service are no longer
    // wanted.
    m_netService->setDelegate(nullptr);
    if (error) {
        finishResolvingWithError(error);
        return;
    }
    // Keeps a second address result from starting the capabilities stage again while it is still
    // running.
    if (!m_resolvingCapabilities) {
        m_resolvingCapabilities = true;
        resolveCapabilities();
    }
}

void KRNetPrintService::resolveCapabilities()
{
    finishResolvingWithError(nullptr);
}

void KRNetPrintService::finishResolvingWithError(const platform::ErrorPtr &error)
{
    // Both flags and the resolved state are set before anyone is notified, so a listener sees the
    // final state and may call resolve() again from its callback.
    m_resolvingCapabilities = false;
    m_resolving = false;
    if (error) {
        setResolved(false);
        notifyDidNotResolve(error);
    } else {
        setResolved(true);
        notifyDidResolve();
    }
}

QString KRNetPrintService::IPAddress() const
{
    const auto address = GBBonjourPrintingExtension::IPAddress(m_netService->addresses());
    return address ? address->hostString() : QString();
}

QString KRNetPrintService::identifier() const
{
    const QString serial = serialNumber();
    return serial.isEmpty() ? bonjourName() : serial;
}

QString KRNetPrintService::makeAndModelName() const
{
    // "(Laser 400)" becomes "Laser 400". A value of "()" ends up empty and falls through to the
    // description from the TXT record.
    QString product = PPDProduct();
    if (product.startsWith(QLatin1Char('(')))
        product.remove(0, 1);
    if (product.endsWith(QLatin1Char(')')))
        product.chop(1);
    if (!product.isEmpty())
        return product;
    const auto info = discoveryInfo();
    return info ? GBBonjourPrintingAttributes::printerMakeAndModelDescription(*info) : QString();
}

size_t KRNetPrintService::hash() const
{
    // The type is part of the hash because one name can be announced under several types.
    return qHash(bonjourName() + QLatin1Char(' ') + m_netService->type());
}

QString KRNetPrintService::description() const
{
    QJsonObject object;
    object.insert(QStringLiteral("name"), name());
    object.insert(
        QStringLiteral("discovery-info"), QJsonObject::fromVariantMap(discoveryInfo().value_or(QVariantMap())));
    return QStringLiteral("KRNetPrintService = %1")
        .arg(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
}

std::optional<QVariantMap> KRNetPrintService::discoveryInfo() const
{
    if (m_discoveryInfo)
        return m_discoveryInfo;
    const QVariantMap info = GBBonjourPrintingExtension::bonjourDiscoveryInfo(m_netService->TXTRecordData());
    // An empty result is not kept, so a TXT record that arrives later is still picked up. Once
    // kept, the values no longer follow changes of the record.
    if (info.isEmpty())
        return std::nullopt;
    m_discoveryInfo = info;
    return m_discoveryInfo;
}

QUrl KRNetPrintService::adminURL() const
{
    const auto info = discoveryInfo();
    return info ? GBBonjourPrintingAttributes::printerConfigurationURL(*info) : QUrl();
}

std::optional<QStringList> KRNetPrintService::supportedPDLMimeTypes() const
{
    const auto info = discoveryInfo();
    return info ? GBBonjourPrintingAttributes::printerPDLMIMETypes(*info) : std::nullopt;
}

QString KRNetPrintService::PPDProduct() const
{
    const auto info = discoveryInfo();
    return info ? GBBonjourPrintingAttributes::printerPPDProduct(*info) : QString();
}
