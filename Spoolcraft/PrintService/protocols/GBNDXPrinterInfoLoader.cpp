/*
 * Reads identity, status and cloud ID from the printer's XML management data. Each requested key
 * is paired with a resource in requestsMap and with a handler in handlersMap, and the handler
 * picks its field from the response and reports it with the last error. Missing data is reported
 * as an invalid value, which GBLocalPrinterInfoLoader takes as the sign to ask its next loader.
 * Status needs more work: a list of category names is reduced to one code, and the names are kept
 * for callers.
 */
#include "GBNDXPrinterInfoLoader.h"

#include "MPNDXOrvioConfigDyn.h"
#include "MPNDXProductConfigDyn.h"
#include "MPNDXProductStatusDyn.h"

namespace {

// An empty text must become an invalid variant, because a variant holding an empty string is still
// valid and would stop the fallback to the next loader.
QVariant nonEmpty(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// Null when there is no response, when it holds another kind of object or when the product
// information is absent, so the handlers need a single check.
std::shared_ptr<MPNDXProductInformationCap> productInformation(const MPNDXResponsePtr &response)
{
    const auto config = response ? response->objectAs<MPNDXProductConfigDyn>() : nullptr;
    return config ? config->productInformation() : nullptr;
}

} // namespace

GBNDXPrinterInfoLoader::GBNDXPrinterInfoLoader(const QList<KRIPAddressPtr> &IPAddresses)
    : GBStatusLoaderNDX(IPAddresses)
{
    // This key has no entry in requestsMap or handlersMap, so the cached value is its source.
    cacheValue(false, GBStatusProviderKey::DuplexAvailability);
}

QSet<QString> GBNDXPrinterInfoLoader::cachableKeys() const
{
    // PrinterStatus is left out because it can change between reads; OrvioerID is not listed
    // either.
    return { GBStatusProviderKey::SerialNumber, GBStatusProviderKey::MakeAndModel, GBStatusProviderKey::ProductNumber,
        GBStatusProviderKey::DuplexAvailability };
}

QMap<QString, MPNDXRequestPtr> GBNDXPrinterInfoLoader::requestsMap() const
{
    // Three keys read the same resource and differ only in the field their handler takes. A key
    // added here needs an entry in handlersMap as well.
    return {
        { GBStatusProviderKey::MakeAndModel, MPNDXRequest::requestToRetrieveObjectOfClass<MPNDXProductConfigDyn>() },
        { GBStatusProviderKey::SerialNumber, MPNDXRequest::requestToRetrieveObjectOfClass<MPNDXProductConfigDyn>() },
        { GBStatusProviderKey::ProductNumber, MPNDXRequest::requestToRetrieveObjectOfClass<MPNDXProductConfigDyn>() },
        { GBStatusProviderKey::PrinterStatus, MPNDXRequest::requestToRetrieveObjectOfClass<MPNDXProductStatusDyn>() },
        { GBStatusProviderKey::OrvioerID, MPNDXRequest::requestToRetrieveObjectOfClass<MPNDXOrvioConfigDyn>() },
    };
}

QMap<QString, GBStatusLoaderNDX::Handler> GBNDXPrinterInfoLoader::handlersMap()
{
    return {
        { GBStatusProviderKey::MakeAndModel, [this](const MPNDXResponsePtr &r) { didResolveMakeAndModel(r); } },
        { GBStatusProviderKey::SerialNumber, [this](const MPNDXResponsePtr &r) { didResolveSerialNumber(r); } },
        { GBStatusProviderKey::ProductNumber, [this](const MPNDXResponsePtr &r) { didResolveProductNumber(r); } },
        { GBStatusProviderKey::PrinterStatus, [this](const MPNDXResponsePtr &r) { didResolveDeviceStatus(r); } },
        { GBStatusProviderKey::OrvioerID, [this](const MPNDXResponsePtr &r) { didResolveOrvioerID(r); } },
    };
}

const QHash<QString, qint64> &GBNDXPrinterInfoLoader::statusCategoryMap()
{
    // Lookups are case-sensitive. Names that are not in the table are passed over by
    // statusForCategories, so a new printer category has no effect until it is added here.
    static const QHash<QString, qint64> map {
        { QStringLiteral("carriageJam"), GBPrinterStatusJammed },
        { QStringLiteral("scannerAdfJam"), GBPrinterStatusError },
        { QStringLiteral("printerError"), GBPrinterStatusError },
        { QStringLiteral("closeDoorOrCover"), GBPrinterStatusDoorOpen },
        { QStringLiteral("jamInPrinter"), GBPrinterStatusJammed },
        { QStringLiteral("cartridgeMissing"), GBPrinterStatusCartridgeMissing },
        { QStringLiteral("cartridgeFailure"), GBPrinterStatusCartridgeProblem },
        { QStringLiteral("cartridgeEmpty"), GBPrinterStatusCartridgeProblem },
        // A warning the printer prints through, as the Host Resources MIB reports it.
        { QStringLiteral("cartridgeVeryLow"), GBPrinterStatusError },
        { QStringLiteral("cartridgeCounterfeitQuestion"), GBPrinterStatusCartridgeProblem },
        { QStringLiteral("trayEmptyOrOpen"), GBPrinterStatusPaperProblem },
        { QStringLiteral("tray2EmptyOrOpen"), GBPrinterStatusPaperProblem },
        { QStringLiteral("inputTrayOverLoaded"), GBPrinterStatusPaperProblem },
        { QStringLiteral("processing"), GBPrinterStatusReady },
        { QStringLiteral("copying"), GBPrinterStatusReady },
        { QStringLiteral("scanProcessing"), GBPrinterStatusReady },
        { QStringLiteral("ready"), GBPrinterStatusReady },
        { QStringLiteral("inPowerSave"), GBPrinterStatusReady },
        { QStringLiteral("shuttingDown"), GBPrinterStatusDown },
    };
    return map;
}

QVariant GBNDXPrinterInfoLoader::statusForCategories(const QStringList &categories)
{
    // The first known category decides, except that a very low cartridge (a warning the printer
    // prints through) never hides a later condition that stops printing.
    const auto &map = statusCategoryMap();
    // Holds the low-cartridge code while the rest of the list is searched. "cartridgeVeryLow",
    // "jamInPrinter" gives Jammed; "cartridgeVeryLow", "ready" gives Error; "ready",
    // "cartridgeVeryLow" gives Ready at once, because the first known category returns.
    QVariant warning;
    for (const QString &category : categories) {
        const auto found = map.constFind(category);
        if (found == map.constEnd())
            continue;
        if (category == QLatin1String("cartridgeVeryLow")) {
            if (!warning.isValid())
                warning = QVariant(qint64(*found));
            continue;
        }
        // Without this test a later "ready" or "processing" would replace the warning and the
        // printer would look free of conditions.
        if (warning.isValid() && *found == GBPrinterStatusReady)
            continue;
        return QVariant(qint64(*found));
    }
    // Still invalid when no category was known, which is different from reporting Ready.
    return warning;
}

void GBNDXPrinterInfoLoader::didResolveDeviceStatus(const MPNDXResponsePtr &response)
{
    const auto status = response ? response->objectAs<MPNDXProductStatusDyn>() : nullptr;
    QVariant value;
    // Cleared before the response is examined, so a failed read does not leave the categories of
    // an earlier one behind.
    m_statusCategories.clear();
    if (status && status->statusCategories()) {
        value = statusForCategories(*status->statusCategories());
        // Stored before the notification, so a delegate that calls statusCategories() from its
        // callback sees the names belonging to the code it was given.
        m_statusCategories = *status->statusCategories();
        // Null and empty strings compare equal in Qt, so this removes both. The code above needs
        // no such filter, since an empty name is not in the table.
        m_statusCategories.removeAll(QString());
    }
    notifyObtainedValue(value, GBStatusProviderKey::PrinterStatus, lastError());
}

void GBNDXPrinterInfoLoader::didResolveSerialNumber(const MPNDXResponsePtr &response)
{
    // The serial number, model and product number handlers follow one pattern: a missing record
    // and an empty field both end as an invalid value, sent together with the last error.
    const auto info = productInformation(response);
    notifyObtainedValue(
        info ? nonEmpty(info->serialNumber()) : QVariant(), GBStatusProviderKey::SerialNumber, lastError());
}

void GBNDXPrinterInfoLoader::didResolveMakeAndModel(const MPNDXResponsePtr &response)
{
    const auto info = productInformation(response);
    notifyObtainedValue(
        info ? nonEmpty(info->makeAndModel()) : QVariant(), GBStatusProviderKey::MakeAndModel, lastError());
}

void GBNDXPrinterInfoLoader::didResolveProductNumber(const MPNDXResponsePtr &response)
{
    const auto info = productInformation(response);
    notifyObtainedValue(
        info ? nonEmpty(info->productNumber()) : QVariant(), GBStatusProviderKey::ProductNumber, lastError());
}

void GBNDXPrinterInfoLoader::didResolveOrvioerID(const MPNDXResponsePtr &response)
{
    // The cloud ID comes from a resource of its own, so productInformation cannot be used here.
    const auto config = response ? response->objectAs<MPNDXOrvioConfigDyn>() : nullptr;
    notifyObtainedValue(
        config ? nonEmpty(config->printerID()) : QVariant(), GBStatusProviderKey::OrvioerID, lastError());
}
