#pragma once

#include "KRMSVDirectoryList.h"

// Groups a printers list by print-location directory: one directory list per directory, in the
// order their directories were first met, none empty. As a printers list its objects stand for
// the directory lists at the same positions: each the nearest printer of its directory (null for
// a directory list that has just emptied). Main thread.
class KRMSVDirectoriesList : public KRNestedObjectsList<GBPrinter::Ptr>
{
public:
    using PrintersList = KRObjectsList<GBPrinter::Ptr>;

    explicit KRMSVDirectoriesList(std::shared_ptr<PrintersList> printersList);
    ~KRMSVDirectoriesList() override;

    QList<KRMSVDirectoryList::Ptr> directoryLists();
    // The directory list that holds the printer; none when no list holds it.
    KRMSVDirectoryList::Ptr directoryListForPrinter(const GBPrinter::Ptr &printer);
    QList<GBPrinter::Ptr> objects() override;

    bool startMonitoring() override;
    bool stopMonitoring() override;
    bool rebuildThisList() override;

    void addDirectoryLists(const QList<KRMSVDirectoryList::Ptr> &lists);
    void removeDirectoryLists(const QList<KRMSVDirectoryList::Ptr> &lists);
    QList<KRMSVDirectoryList::Ptr> missingDirecotoryListsForPrinters(const QList<GBPrinter::Ptr> &printers);
    QList<KRMSVDirectoryList::Ptr> emptyDirectoryLists();

    void objectsListDidInsertObjects(
        PrintersList *list, const QList<GBPrinter::Ptr> &objects, const platform::IndexSet &indexes) override;
    void objectsListDidRemoveObjects(
        PrintersList *list, const QList<GBPrinter::Ptr> &objects, const platform::IndexSet &indexes) override;
    void objectsListDidUpdateObjects(
        PrintersList *list, const QList<GBPrinter::Ptr> &objects, const platform::IndexSet &indexes) override;
    void objectsListDidChange(PrintersList *list) override;

private:
    // The position of the directory list that sent; -1 for any other sender.
    qsizetype indexOfDirectoryList(const PrintersList *list) const;
    static GBPrinter::Ptr representative(const KRMSVDirectoryList::Ptr &list);
    QList<GBPrinter::Ptr> representatives(const QList<KRMSVDirectoryList::Ptr> &lists) const;

    QList<KRMSVDirectoryList::Ptr> m_directoryLists;
    bool m_directoryListRebuilt = false;
};
