#pragma once

#include "KRPrinterAttributesCache.h"
#include "KRPrintersListComparator.h"

class KRFavoritesPrinterManager;

// Orders printers by how likely the user wants each one: the higher score first, then by name and
// identifier. Scores are kept per printer until its attributes stamp changes.
class KRSmartPrintersListComparator : public KRPrintersListComparator
{
public:
    static inline const QString CacheName = QStringLiteral("SmartPrintersListComparatorCacheName");

    // The last used printer is named by the favourites manager; the shared one when none is given.
    explicit KRSmartPrintersListComparator(KRFavoritesPrinterManager *favoritesPrinterManager = nullptr);

    int comparePrinter(const GBPrinter::Ptr &first, const GBPrinter::Ptr &second) const override;

    quint64 criteriaForPrinter(const GBPrinter::Ptr &printer) const;
    quint64 generateCriteriaForPrinter(const GBPrinter::Ptr &printer) const;
    KRPrinterAttributesCache::Ptr cache() const;

    quint64 connectionTechnologyCriteriaForPrinter(const GBPrinter &printer) const;
    quint64 availabilityCriteriaForPrinter(const GBPrinter &printer) const;
    quint64 lastUsedCriteriaForPrinter(const GBPrinter::Ptr &printer) const;
    quint64 frequencyOfUseCriteriaForPrinter(const GBPrinter &printer) const;
    quint64 distanceCriteriaForPrinter(const GBPrinter &printer) const;
    quint64 signalStrengthCriteriaForPrinter(const GBPrinter &printer) const;
    quint64 capabilitiesCriteriaForPrinter(const GBPrinter::Ptr &printer) const;

protected:
    // The settings the capabilities are measured against.
    virtual GBPrintInfo::Ptr defaultPrintInfo() const { return GBPrintInfo::defaultProfilePrintInfo(); }

private:
    KRFavoritesPrinterManager *favoritesPrinterManager() const;

    KRFavoritesPrinterManager *m_favoritesPrinterManager;
};
