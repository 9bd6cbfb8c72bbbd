#pragma once

#include "KRMSVPrintServiceDirectory.h"

#include "Spoolcraft/PrintService/core/GBPrinter.h"
#include "foundation/KRNestedObjectsList.h"
#include "foundation/KRSortedObjectsList.h"

#include <optional>

// The print locations of one directory taken from a printers list, nearest first. It passes the
// changes of its sorted list on to its own delegates as they stand. Main thread.
class KRMSVDirectoryList : public KRNestedObjectsList<GBPrinter::Ptr>
{
public:
    using PrintersList = KRObjectsList<GBPrinter::Ptr>;
    using Ptr = std::shared_ptr<KRMSVDirectoryList>;

    // None without a printers list or a directory.
    static Ptr create(
        const std::shared_ptr<PrintersList> &printersList, const KRMSVPrintServiceDirectory::Ptr &directory);

    KRMSVDirectoryList(std::shared_ptr<KRSortedObjectsList<GBPrinter::Ptr>> sorted,
        std::shared_ptr<PrintersList> printersList, KRMSVPrintServiceDirectory::Ptr directory);

    // The printers of the directory, nearest first.
    QList<GBPrinter::Ptr> objects() override;
    bool rebuildList() override;
    bool rebuildThisList() override;

    // The directory's name, else its ID.
    QString name() const;
    // Holds the current printer of the shared printers manager.
    bool containsCurrentPrinter();
    // The current printer when held, else the nearest; none when empty.
    GBPrinter::Ptr selectedPrinter();
    quint64 numberOfPrinters();
    // Metres to the farthest printer; none when empty or unknown.
    std::optional<double> printersRadius();

    const std::shared_ptr<PrintersList> &printersList() const { return m_printersList; }
    const KRMSVPrintServiceDirectory::Ptr &directory() const { return m_directory; }

    // The same directory: same ID, whatever the instance.
    static bool isSameDirectory(const KRMSVPrintServiceDirectory::Ptr &a, const KRMSVPrintServiceDirectory::Ptr &b);

    void objectsListDidInsertObjects(
        PrintersList *list, const QList<GBPrinter::Ptr> &objects, const platform::IndexSet &indexes) override;
    void objectsListDidRemoveObjects(
        PrintersList *list, const QList<GBPrinter::Ptr> &objects, const platform::IndexSet &indexes) override;
    void objectsListDidUpdateObjects(
        PrintersList *list, const QList<GBPrinter::Ptr> &objects, const platform::IndexSet &indexes) override;
    void objectsListDidChangeObjectIndex(
        PrintersList *list, const GBPrinter::Ptr &object, qsizetype from, qsizetype to) override;
    void objectsListDidChange(PrintersList *list) override;

private:
    std::shared_ptr<KRSortedObjectsList<GBPrinter::Ptr>> m_sorted;
    std::shared_ptr<PrintersList> m_printersList;
    KRMSVPrintServiceDirectory::Ptr m_directory;
};
