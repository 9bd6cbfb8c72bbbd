/*
 * Orders printers by a numeric score, higher first, and leaves ties to the base comparator. The
 * score is a sum of separate parts for connection, availability, use, distance, signal and
 * capabilities. It is worked out once per printer and then read from a named cache, because
 * sorting asks for the same printer many times.
 */
#include "KRSmartPrintersListComparator.h"

#include "GBPrinterKinds.h"
#include "KRFavoritesPrinterManager.h"
#include "NSStringModelNameExtension.h"

namespace {

bool offers(const QVariantList &values, const QString &value)
{
    for (const QVariant &offered : values)
        if (offered.toString() == value)
            return true;
    return false;
}

bool offersExactlyOff(const QVariantList &values)
{
    // Collecting into a set ignores repeats: "off" twice counts as exactly off, while an empty
    // list or "off" beside another value does not.
    QSet<QString> set;
    for (const QVariant &value : values)
        set.insert(value.toString());
    return set == QSet<QString> { QStringLiteral("off") };
}

} // namespace

KRSmartPrintersListComparator::KRSmartPrintersListComparator(KRFavoritesPrinterManager *favoritesPrinterManager)
    : m_favoritesPrinterManager(favoritesPrinterManager)
{ }

KRFavoritesPrinterManager *KRSmartPrintersListComparator::favoritesPrinterManager() const
{
    // Looked up at each call, so the shared manager is not touched until a score needs it.
    return m_favoritesPrinterManager ? m_favoritesPrinterManager
                                     : &KRFavoritesPrinterManager::sharedFavoritesPrinterManager();
}

int KRSmartPrintersListComparator::comparePrinter(const GBPrinter::Ptr &first, const GBPrinter::Ptr &second) const
{
    const quint64 a = criteriaForPrinter(first);
    const quint64 b = criteriaForPrinter(second);
    // A negative result puts the first printer ahead, so 149 sorts before 120.
    if (a != b)
        return a > b ? -1 : 1;
    return KRPrintersListComparator::comparePrinter(first, second);
}

KRPrinterAttributesCache::Ptr KRSmartPrintersListComparator::cache() const
{
    return KRPrinterAttributesCache::printerAttributesCacheWithName(CacheName);
}

quint64 KRSmartPrintersListComparator::criteriaForPrinter(const GBPrinter::Ptr &printer) const
{
    if (!printer)
        return 0;
    const auto scores = cache();
    const QVariant cached = scores->cachedValueForPrinter(printer);
    // Validity is tested rather than the value, so a cached 0 would count too. While a cached
    // score exists, changes to the printer do not affect its place.
    if (cached.isValid())
        return cached.toULongLong();
    const quint64 score = generateCriteriaForPrinter(printer);
    scores->cacheValue(QVariant::fromValue(score), printer);
    return score;
}

quint64 KRSmartPrintersListComparator::generateCriteriaForPrinter(const GBPrinter::Ptr &printer) const
{
    if (!printer)
        return 0;
    // For example, an available Wi-Fi printer that is not MSV, not last used and without a job
    // count or print info gets 99 + 30 + 10 + 10 = 149. An unavailable one of no listed kind gets
    // 100 + 10 + 10 = 120, so availability outweighs the connection.
    return connectionTechnologyCriteriaForPrinter(*printer) + availabilityCriteriaForPrinter(*printer)
        + lastUsedCriteriaForPrinter(printer) + frequencyOfUseCriteriaForPrinter(*printer)
        + distanceCriteriaForPrinter(*printer) + signalStrengthCriteriaForPrinter(*printer)
        + capabilitiesCriteriaForPrinter(printer);
}

quint64 KRSmartPrintersListComparator::connectionTechnologyCriteriaForPrinter(const GBPrinter &printer) const
{
    // The first matching kind decides, so the order matters for a printer that fits several. The
    // values differ by at most 4 and mainly separate printers that are otherwise alike.
    if (GBPrinterKinds::isWiFiPrinter(printer))
        return 99;
    if (GBPrinterKinds::isCloudPrintPrinter(printer))
        return 97;
    if (GBPrinterKinds::isMSRPrinter(printer))
        return 96;
    return 100;
}

quint64 KRSmartPrintersListComparator::availabilityCriteriaForPrinter(const GBPrinter &printer) const
{
    return printer.isAvailable() ? 30 : 0;
}

quint64 KRSmartPrintersListComparator::lastUsedCriteriaForPrinter(const GBPrinter::Ptr &printer) const
{
    // The last used printer gains its 10 points only while it is available.
    return favoritesPrinterManager()->isLastUsedPrinter(printer) && printer->isAvailable() ? 10 : 0;
}

quint64 KRSmartPrintersListComparator::frequencyOfUseCriteriaForPrinter(const GBPrinter &printer) const
{
    // An unknown job count scores 10, like an empty queue; three queued jobs score 13.
    return printer.numberOfQueuedJobs().value_or(0) + 10;
}

quint64 KRSmartPrintersListComparator::distanceCriteriaForPrinter(const GBPrinter &printer) const
{
    if (!GBPrinterKinds::isMSVPrinter(printer))
        return 0;
    // An MSV printer without a rank gets 10 here and 0 for signal strength, while other printers
    // get 0 and 10, so both kinds start level.
    return GBPrinterKinds::distanceRank(printer).value_or(0) + 10;
}

quint64 KRSmartPrintersListComparator::signalStrengthCriteriaForPrinter(const GBPrinter &printer) const
{
    return GBPrinterKinds::isMSVPrinter(printer) ? 0 : 10;
}

quint64 KRSmartPrintersListComparator::capabilitiesCriteriaForPrinter(const GBPrinter::Ptr &printer) const
{
    // Without default print info nothing is scored, not even the model name.
    const GBPrintInfo::Ptr info = defaultPrintInfo();
    if (!info)
        return 0;
    const auto constrains = printer->printSettingsConstrainsForPrintInfo(*info);
    const auto values = [&](const QString &setting) {
        // Missing constraints act as empty lists: no colour or photo tray points, but the duplex
        // points below are still given, as an empty list is not exactly "off".
        return constrains ? constrains->availableValuesForSetting(setting) : QVariantList();
    };
    const QString category = info->originatedPresetCategory();
    const bool general = category == QLatin1String("general");
    quint64 score = 0;
    // The general category takes both this block and the next, up to 9 + 3 points, and the model
    // name can add 3 for 15 in all. Photo alone reaches 12 and everyday 6.
    if (general || category == QLatin1String("photo")) {
        if (offers(values(GBPrintInfo::ColorModeKey), QStringLiteral("color")))
            score += 3;
        const QList<GBPaper> papers = printer->papers();
        if (std::any_of(papers.cbegin(), papers.cend(), [](const GBPaper &paper) { return paper.isBorderless(); }))
            score += 3;
        if (offers(values(GBPrintInfo::PaperSourceKey), QStringLiteral("photo-tray")))
            score += 3;
    }
    if (general || category == QLatin1String("everyday")) {
        if (!offersExactlyOff(values(GBPrintInfo::DuplexModeKey)))
            score += 3;
    }
    if (NSStringModelNameExtension::isCorinDeviceModelName(printer->makeAndModelName()))
        score += 3;
    return score;
}
