#pragma once

#include "KRMSRPrintService.h"
#include "KRMSVPrintService.h"

#include "Spoolcraft/PrintService/core/GBPrinter.h"
#include "foundation/KRObjectsListBase.h"

#include <QtCore/QStringList>

#include <optional>

namespace printlocationlists {

// A print location of a directory (none for an empty ID), at a distance in metres. Every
// location gets a directory object of its own, so that grouping goes by ID.
inline GBPrinter::Ptr locationOf(const QString &id, const QString &directoryId, std::optional<double> metres)
{
    auto service = std::make_shared<OVService>();
    service->setServiceId(id);
    service->setName(id);
    service->setDirectoryId(directoryId);
    service->setGeoDistance(metres);
    const auto directory = directoryId.isEmpty() ? nullptr : KRMSVPrintServiceDirectory::createWithOVService(service);
    return std::make_shared<GBPrinter>(KRMSVPrintService::create<KRMSRPrintService>(service, directory));
}

inline QString idOf(const GBPrinter::Ptr &printer)
{
    const auto service = printer ? std::dynamic_pointer_cast<KRMSVPrintService>(
                             printer->printServiceWithType(GBPrintService::MSRPrintServiceType))
                                 : nullptr;
    return service ? service->serviceID() : QStringLiteral("-");
}

inline QStringList idsOf(const QList<GBPrinter::Ptr> &printers)
{
    QStringList ids;
    for (const auto &printer : printers)
        ids << idOf(printer);
    return ids;
}

// A printers list whose changes the test makes and announces.
class PrintLocationsScriptedList : public KRObjectsListBase<GBPrinter::Ptr>
{
public:
    QList<GBPrinter::Ptr> objects() override { return printers; }
    void append(const GBPrinter::Ptr &printer)
    {
        printers.append(printer);
        notifyDelegateDidInsertObjects({ printer }, { printers.size() - 1 });
    }
    void remove(const GBPrinter::Ptr &printer)
    {
        const qsizetype at = printers.indexOf(printer);
        printers.removeAt(at);
        notifyDelegateDidRemoveObjects({ printer }, { at });
    }

    QList<GBPrinter::Ptr> printers;
};

} // namespace printlocationlists
