/*
 * Provides a single row that leads to a location's disclaimers and sits near the bottom of the
 * table. The screen itself comes from a maker function shared by all these sections, which has to
 * be set before the row can open anything. The section keeps one cell and one header view for its
 * whole life, and the computed header height is what pushes the row down.
 */
#include "KRMSVPrinterLegalInfoTableViewSection.h"
#include "GBPrinterMSVServiceAdditions.h"

#include "foundation/KRGATracker.h"
#include "platform/Bundle.h"
#include "platform/ui/Label.h"

using platform::ui::TableView;
using platform::ui::TableViewCell;

namespace {

constexpr qreal kLegalRowBottomMargin = 20;

KRMSVPrinterLegalInfoTableViewSection::DisclaimersScreenMaker &legalDisclaimersScreenMaker()
{
    // Being local to the function, the maker is constructed on first use, so it can be set even
    // from another file's static initialiser.
    static KRMSVPrinterLegalInfoTableViewSection::DisclaimersScreenMaker maker;
    return maker;
}

} // namespace

void KRMSVPrinterLegalInfoTableViewSection::setDisclaimersScreenMaker(DisclaimersScreenMaker maker)
{
    legalDisclaimersScreenMaker() = std::move(maker);
}

KRMSVPrinterLegalInfoTableViewSection::DisclaimersScreenMaker KRMSVPrinterLegalInfoTableViewSection::
    disclaimersScreenMaker()
{
    return legalDisclaimersScreenMaker();
}

bool KRMSVPrinterLegalInfoTableViewSection::hasDisclaimers(const GBPrinter::Ptr &printer)
{
    // The printer is dereferenced only after acceptsPrinter has ruled out null.
    return acceptsPrinter(printer) && !GBPrinterMSVAdditions::disclaimers(*printer).isEmpty();
}

std::shared_ptr<platform::ui::ViewController> KRMSVPrinterLegalInfoTableViewSection::newDisclaimersViewController(
    const GBPrinter::Ptr &printer)
{
    const auto &maker = legalDisclaimersScreenMaker();
    if (!maker || !hasDisclaimers(printer))
        return nullptr;
    return maker(printer);
}

std::shared_ptr<KRMSVPrinterLegalInfoTableViewSection> KRMSVPrinterLegalInfoTableViewSection::create(
    const GBPrinter::Ptr &printer)
{
    if (!hasDisclaimers(printer))
        return nullptr;
    return std::make_shared<KRMSVPrinterLegalInfoTableViewSection>(printer);
}

KRMSVPrinterLegalInfoTableViewSection::~KRMSVPrinterLegalInfoTableViewSection()
{
    // The section owns both views. Each QPointer turns null if its view was destroyed elsewhere,
    // and deleting null does nothing.
    delete m_cell.data();
    delete m_headerView.data();
}

quint64 KRMSVPrinterLegalInfoTableViewSection::numberOfRows() const
{
    return hasDisclaimers(MSVPrinter()) ? 1 : 0;
}

TableViewCell *KRMSVPrinterLegalInfoTableViewSection::cellForRowIndex(quint64 row, TableView *)
{
    if (row >= numberOfRows())
        return nullptr;
    // Null on the first request, and again if the cell was destroyed elsewhere; either way a new
    // one is made.
    if (!m_cell) {
        m_cell = new TableViewCell(TableViewCell::Style::Default);
        m_cell->setKeptByOwner(true);
    }
    m_cell->textLabel()->setText(platform::localizedString(QStringLiteral("cLegal")));
    m_cell->setAccessoryType(TableViewCell::AccessoryType::DisclosureIndicator);
    return m_cell;
}

std::shared_ptr<platform::ui::ViewController> KRMSVPrinterLegalInfoTableViewSection::contentViewControllerForRowAtIndex(
    quint64 row)
{
    if (row >= numberOfRows())
        return nullptr;
    KRGATracker::trackScreen(m_GANScreenName);
    return newDisclaimersViewController(MSVPrinter());
}

qreal KRMSVPrinterLegalInfoTableViewSection::heightForHeaderInTableView(TableView *tableView, qint64 sectionIndex)
{
    if (!tableView)
        return 0;
    // Pushes the row to the bottom of the table; the first section of a table has nothing above.
    const qreal above = sectionIndex > 0 ? tableView->rectForSection(int(sectionIndex - 1)).bottom() : 0;
    // In a table 600 high, with the previous section ending at 300 and a row of 44, the header
    // gets 600 - 300 - 44 - 20 = 236, so the row ends at 580. Once the sections above leave no
    // room the result is negative and becomes 0, and the row follows them directly.
    const qreal height = tableView->bounds().height() - above - cellHeightForRowIndex(0, tableView)
        - kLegalRowBottomMargin;
    return height > 0 ? height : 0;
}

platform::ui::View *KRMSVPrinterLegalInfoTableViewSection::headerView()
{
    if (!m_headerView) {
        // An empty, transparent view, there to occupy the height computed above.
        m_headerView = new platform::ui::View();
        m_headerView->setBackgroundColor(Qt::transparent);
    }
    return m_headerView;
}
