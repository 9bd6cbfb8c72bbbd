#pragma once

#include "GBPrintersManager.h"

#include "foundation/KRObjectsListBase.h"

using KRPrintersList = KRObjectsList<GBPrinter::Ptr>;
using KRPrintersListPtr = std::shared_ptr<KRPrintersList>;

// The printers of a printers manager, in the manager's order, changed one printer at a time as
// the manager reports them while monitoring. Main thread only.
class KRPrintersManagerPrintersList : public KRObjectsListBase<GBPrinter::Ptr>, public GBPrintersManagerDelegate
{
public:
    explicit KRPrintersManagerPrintersList(GBPrintersManager *printersManager);
    ~KRPrintersManagerPrintersList() override;

    GBPrintersManager *printersManager() const { return m_printersManager; }

    bool rebuildList() override;
    bool startMonitoring() override;
    bool stopMonitoring() override;

    void addPrinter(const GBPrinter::Ptr &printer);
    void removePrinter(const GBPrinter::Ptr &printer);
    void updatePrinter(const GBPrinter::Ptr &printer);

    void printersManagerPrinterAvailabilityDidChange(
        GBPrintersManager *, const GBPrinter::Ptr &printer, qint32 code) override;
    void printersManagerPrinterAttributesDidChange(
        GBPrintersManager *, const GBPrinter::Ptr &printer, const std::optional<QVariantMap> &) override;
    void printersManagerCurrentPrinterDidChange(
        GBPrintersManager *, const GBPrinter::Ptr &printer, const GBPrinter::Ptr &oldPrinter, qint32) override;
    void printersManagerDidStop(GBPrintersManager *) override;

private:
    GBPrintersManager *m_printersManager;
};

// Equality of printers in lists that follow printers by identifier rather than by object.
namespace KRPrintersListUtilities {
qsizetype indexOfEqualPrinter(const QList<GBPrinter::Ptr> &printers, const GBPrinter::Ptr &printer);
bool equalPrinters(const QList<GBPrinter::Ptr> &a, const QList<GBPrinter::Ptr> &b);
} // namespace KRPrintersListUtilities
