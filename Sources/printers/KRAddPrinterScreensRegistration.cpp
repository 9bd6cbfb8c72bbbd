// Hands the add-printer screen and the no-printer guidance to the printers lists, and gives the
// add-printer screen the printer search table.

#include "KRAddPrinterController.h"
#include "KRAllPrintersListGuidanceViewController.h"
#include "KRPrinterSearchViewController.h"
#include "KRPrintersListScreenFactories.h"

#include "platform/ui/TableView.h"

namespace {

// The printer search table behind the add-printer screen's result table.
class KRAddPrinterSearchTable : public KRAddPrinterSearchResults, public KRPrinterSearchViewControllerDelegate
{
public:
    // The adapter makes the table itself and holds it for its whole life, so the forwarding
    // methods below use m_table without a null check.
    explicit KRAddPrinterSearchTable(GBPrintersManager *manager)
        : m_table(std::make_shared<KRPrinterSearchViewController>(manager))
    {
        // The table reports selections and changes to this adapter, which passes them on through
        // the interface the add-printer screen knows.
        m_table->setDelegate(this);
    }
    // The table is held by a shared pointer and may outlive this object, so its pointer back is
    // cleared first.
    ~KRAddPrinterSearchTable() override { m_table->setDelegate(nullptr); }

    platform::ui::ViewController *viewController() override { return m_table.get(); }
    QString searchString() const override { return m_table->searchString(); }
    void setSearchString(const QString &text) override { m_table->setSearchString(text); }
    void setFoundPrinters(const QList<GBPrinter::Ptr> &printers) override { m_table->setFoundPrinters(printers); }
    void update() override { m_table->update(); }
    int numberOfSearchResults() const override { return m_table->numberOfSearchResults(); }
    void setDelegate(KRAddPrinterSearchResultsDelegate *delegate) override { m_delegate = delegate; }
    platform::ui::ScrollView *scrollView() override { return m_table->tableView(); }

    void printerSearchViewControllerDidSelectPrinter(
        KRPrinterSearchViewController *, const GBPrinter::Ptr &printer) override
    {
        // Before setDelegate is called, or after it is given null, a selection is dropped.
        if (m_delegate)
            m_delegate->searchResultsDidSelectPrinter(printer);
    }
    void printerSearchViewControllerDidChange(KRPrinterSearchViewController *) override
    {
        if (m_delegate)
            m_delegate->searchResultsDidChange();
    }

private:
    std::shared_ptr<KRPrinterSearchViewController> m_table;
    // Not owned: whoever sets it has to reset it before the delegate is destroyed.
    KRAddPrinterSearchResultsDelegate *m_delegate = nullptr;
};

// Initialised by a lambda that runs with the static objects of the program, so the factories are
// filled without an explicit call. The bool only gives the lambda something to initialise.
const bool addPrinterScreensRegistered = [] {
    auto &factories = KRPrintersListScreenFactories::shared();
    factories.makeAddPrinterController = [] { return std::make_shared<KRAddPrinterController>(); };
    factories.makeNoPrintersGuidance = [] { return std::make_unique<KRAllPrintersListGuidanceViewController>(); };
    // Each call makes a new table for the manager it is given.
    KRAddPrinterController::setSearchResultsFactory(
        [](GBPrintersManager *manager) { return std::make_unique<KRAddPrinterSearchTable>(manager); });
    return true;
}();

} // namespace
