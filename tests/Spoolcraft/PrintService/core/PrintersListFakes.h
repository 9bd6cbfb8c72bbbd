/*
 * Turns the callbacks of a printers list into short strings that a test can compare as one list,
 * and builds printers on top of the fake services. Because the recorder writes all callbacks to a
 * single list, it also keeps their order, including where "change" falls among the others.
 */
#pragma once

#include "GBPrinterKinds.h"
#include "PrintServiceFakes.h"

#include "foundation/KRObjectsList.h"

// Records what an objects list of printers tells, as "insert P1@0", "remove P1@0", "update P1@0",
// "move P1 0>1" and "change".
struct PrintersListRecorder : KRObjectsListDelegate<GBPrinter::Ptr>
{
    QStringList events;

    static QString describe(
        const QString &what, const QList<GBPrinter::Ptr> &printers, const platform::IndexSet &indexes)
    {
        QStringList parts;
        // Pairs the printer at position i with the index at position i: P1 and P3 with indexes 0
        // and 2 give "insert P1@0,P3@2". A printer without a matching index is shown with -1, so a
        // count mismatch appears in the text.
        for (qsizetype i = 0; i < printers.size(); ++i)
            parts << QStringLiteral("%1@%2").arg(printers.at(i)->identifier()).arg(indexes.indexes().value(i, -1));
        return what + QLatin1Char(' ') + parts.join(QLatin1Char(','));
    }
    void objectsListDidInsertObjects(
        KRObjectsList<GBPrinter::Ptr> *, const QList<GBPrinter::Ptr> &p, const platform::IndexSet &i) override
    {
        events << describe(QStringLiteral("insert"), p, i);
    }
    void objectsListDidRemoveObjects(
        KRObjectsList<GBPrinter::Ptr> *, const QList<GBPrinter::Ptr> &p, const platform::IndexSet &i) override
    {
        events << describe(QStringLiteral("remove"), p, i);
    }
    void objectsListDidUpdateObjects(
        KRObjectsList<GBPrinter::Ptr> *, const QList<GBPrinter::Ptr> &p, const platform::IndexSet &i) override
    {
        events << describe(QStringLiteral("update"), p, i);
    }
    void objectsListDidChangeObjectIndex(
        KRObjectsList<GBPrinter::Ptr> *, const GBPrinter::Ptr &p, qsizetype from, qsizetype to) override
    {
        events << QStringLiteral("move %1 %2>%3").arg(p->identifier()).arg(from).arg(to);
    }
    void objectsListDidChange(KRObjectsList<GBPrinter::Ptr> *) override { events << QStringLiteral("change"); }
};

inline QStringList identifiersOf(const QList<GBPrinter::Ptr> &printers)
{
    QStringList ids;
    for (const auto &printer : printers)
        ids << printer->identifier();
    return ids;
}

// Restores the printer kinds' default answers at the end of a scope.
struct ScopedPrinterKinds
{
    // Must be a reference: the assignment in the destructor then resets the shared hooks and not a
    // copy.
    GBPrinterKinds::Hooks &hooks = GBPrinterKinds::hooks();
    // Goes back to empty hooks, not to whatever was set before the scope began.
    ~ScopedPrinterKinds() { hooks = {}; }
};

inline GBPrinter::Ptr printerOf(const std::shared_ptr<FakePrintService> &service)
{
    return GBPrinter::printerWithPrintService(service);
}

inline std::shared_ptr<FakePrintService> locationService(const QString &serial, const QStringList &searchTypes)
{
    auto service = std::make_shared<FakePrintService>(GBPrintService::MSRPrintServiceType, serial);
    // Each type becomes a key with the value true in the service's own search info, so a service
    // can be found by several searches at once.
    for (const QString &type : searchTypes)
        service->searchInfo().insert(type, true);
    return service;
}
