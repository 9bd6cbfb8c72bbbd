#pragma once

#include "Spoolcraft/PrintService/core/GBPrintersManager.h"
#include "foundation/KRObjectsListDelegate.h"
#include "platform/ui/TableViewController.h"

#include <memory>

class KRPrinterSearchViewController;
class KRSearchPrintersList;

class KRPrinterSearchViewControllerDelegate
{
public:
    virtual ~KRPrinterSearchViewControllerDelegate() = default;
    virtual void printerSearchViewControllerDidSelectPrinter(KRPrinterSearchViewController *, const GBPrinter::Ptr &) {
    }
    virtual void printerSearchViewControllerDidChange(KRPrinterSearchViewController *) { }
};

// The known cloud printers that match what the user types on the add-printer screen (by their
// names and e-mail addresses), or the printers the owner found elsewhere.
class KRPrinterSearchViewController : public platform::ui::TableViewController,
                                      public KRObjectsListDelegate<GBPrinter::Ptr>
{
    Q_OBJECT

public:
    static inline const QString CellIdentifier = QStringLiteral("KRPrinterSearchCellIdentifier");

    // The shared printers manager when none is given.
    explicit KRPrinterSearchViewController(GBPrintersManager *printersManager = nullptr);
    ~KRPrinterSearchViewController() override;

    KRPrinterSearchViewControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(KRPrinterSearchViewControllerDelegate *delegate) { m_delegate = delegate; }
    const std::shared_ptr<KRSearchPrintersList> &searchPrintersList() const { return m_searchPrintersList; }
    QString searchString() const { return m_searchString; }
    void setSearchString(const QString &searchString) { m_searchString = searchString; }
    const QList<GBPrinter::Ptr> &foundPrinters() const { return m_foundPrinters; }
    void setFoundPrinters(const QList<GBPrinter::Ptr> &printers) { m_foundPrinters = printers; }

    // Searches again for the search string and reloads the table.
    void update();
    int numberOfSearchResults();

    int numberOfRowsInSection(platform::ui::TableView *tableView, int section) override;
    platform::ui::TableViewCell *cellForRowAtIndexPath(
        platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;
    void didSelectRowAtIndexPath(platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;

    void objectsListDidInsertObjects(
        KRObjectsList<GBPrinter::Ptr> *, const QList<GBPrinter::Ptr> &, const platform::IndexSet &) override;
    void objectsListDidRemoveObjects(
        KRObjectsList<GBPrinter::Ptr> *, const QList<GBPrinter::Ptr> &, const platform::IndexSet &) override;
    void objectsListDidChange(KRObjectsList<GBPrinter::Ptr> *) override;

private:
    // The printer of a row; null past the end.
    GBPrinter::Ptr printerAtRow(int row);
    void reloadTable();

    std::shared_ptr<KRSearchPrintersList> m_searchPrintersList;
    QString m_searchString;
    QList<GBPrinter::Ptr> m_foundPrinters;
    KRPrinterSearchViewControllerDelegate *m_delegate = nullptr;
};
