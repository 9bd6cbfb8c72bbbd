/*
 * Shows the current printer in a single row and the print job's progress in the section header.
 * Printers manager callbacks switch the cell's search indicator and ask the delegate for a reload,
 * after which the cell is refreshed from the manager's current printer. The notification
 * controller's requests to show or dismiss a screen are passed to the delegate if it implements
 * the section's own interface.
 */
#include "KRCurrentPrinterTableViewSection.h"

#include "Sources/ui/KRNavigationController.h"
#include "Sources/ui/MPUIBuilder.h"

using platform::ui::TableView;
using platform::ui::TableViewCell;
using platform::ui::ViewController;

// The manager is kept by reference and used again in the destructor, so one passed in must outlive
// the section.
KRCurrentPrinterTableViewSection::KRCurrentPrinterTableViewSection(GBPrintersManager *printersManager)
    : m_printersManager(printersManager ? *printersManager : GBPrintersManager::defaultManager())
{
    m_printersManager.addDelegate(this);
    update();
}

KRCurrentPrinterTableViewSection::~KRCurrentPrinterTableViewSection()
{
    m_printersManager.removeDelegate(this);
    // The section is detached first, so the controller cannot call back into it while the members
    // are being destroyed.
    if (m_notificationViewController)
        m_notificationViewController->setDelegate(nullptr);
}

KRCurrentPrinterTableViewSectionDelegate *KRCurrentPrinterTableViewSection::sectionDelegate() const
{
    // The general section delegate need not implement this interface; the cast then gives null and
    // the callers drop the request.
    return dynamic_cast<KRCurrentPrinterTableViewSectionDelegate *>(delegate());
}

KRPrintJobNotificationControllerBinding *KRCurrentPrinterTableViewSection::notificationViewController()
{
    if (!m_notificationViewControllerMade) {
        // Set before the result is known, so a null from create() is remembered and creation is
        // not tried on each read.
        m_notificationViewControllerMade = true;
        m_notificationViewController = KRPrintJobNotificationControllerBinding::create();
        if (m_notificationViewController)
            m_notificationViewController->setDelegate(this);
    }
    return m_notificationViewController.get();
}

KRHomePrinterCellBinding *KRCurrentPrinterTableViewSection::printerCell() const
{
    const auto list = cells();
    return list.isEmpty() ? nullptr : dynamic_cast<KRHomePrinterCellBinding *>(list.first());
}

bool KRCurrentPrinterTableViewSection::showHeaderView()
{
    // Tested first so that a section without job notifications never creates the controller here.
    if (!m_showJobNotification)
        return false;
    KRPrintJobNotificationControllerBinding *controller = notificationViewController();
    return controller && controller->isActive();
}

platform::ui::View *KRCurrentPrinterTableViewSection::headerView()
{
    return showHeaderView() ? notificationViewController()->view() : nullptr;
}

qreal KRCurrentPrinterTableViewSection::heightForHeaderInTableView(TableView *, qint64)
{
    platform::ui::View *header = headerView();
    // No header gives height 0, so the section takes no header space while no job is active.
    return header ? header->frame().height() : 0;
}

void KRCurrentPrinterTableViewSection::updateAnimated(bool)
{
    if (!m_showJobNotification)
        return;
    if (KRPrintJobNotificationControllerBinding *controller = notificationViewController())
        controller->update();
}

// A tablet gets the printers screen inside a navigation controller as a form sheet, matching the
// modal answer below; elsewhere the bare screen is returned. A null screen is passed on unwrapped.
std::shared_ptr<ViewController> KRCurrentPrinterTableViewSection::contentViewControllerForRowAtIndex(quint64)
{
    auto printers = KRPrintersUIBinding::printersViewController();
    if (!printers || !MPUIBuilder::isTablet())
        return printers;
    auto navigation = std::make_shared<KRNavigationController>(printers);
    navigation->setModalPresentationStyle(ViewController::ModalPresentationStyle::FormSheet);
    return navigation;
}

bool KRCurrentPrinterTableViewSection::contentViewControllerForRowAtIndexIsModal(quint64)
{
    return MPUIBuilder::isTablet();
}

TableViewCell *KRCurrentPrinterTableViewSection::cellForRowIndex(quint64, TableView *tableView)
{
    const GBPrinter::Ptr printer = m_printersManager.currentPrinter();
    KRHomePrinterCellBinding *home = printerCell();
    // The cell is built once and then reused. Width adjustment and offset are read only here, so
    // their setters must be called before the first cell is asked for; later changes do not reach
    // an existing cell.
    if (!home) {
        home = KRPrintersUIBinding::newHomePrinterCell(printer);
        home->setShouldAdjustWidth(m_cellShouldAdjustWidth);
        KRScrolledTableViewCell *cell = home->tableViewCell();
        cell->setShouldAdjustOffset(m_cellShouldAdjustWidth);
        cell->setCellOffset(m_cellOffset);
        cell->setTableView(tableView);
        cell->setCanShowRightButtons(false);
        setCells({ cell });
    }
    // Runs on every request, so a reload is enough to bring a changed printer into the reused
    // cell.
    home->updateForPrinter(printer, true);
    KRScrolledTableViewCell *cell = home->tableViewCell();
    cell->setAccessoryType(TableViewCell::AccessoryType::None);
    return cell;
}

qreal KRCurrentPrinterTableViewSection::cellHeightForRowIndex(quint64, TableView *)
{
    return KRPrintersUIBinding::homePrinterCellHeight();
}

void KRCurrentPrinterTableViewSection::printersManagerDidStart(GBPrintersManager *manager)
{
    // The mark survives a start only if a current printer exists and the user chose it; with no
    // printer, or one set for another reason, it is cleared and the search indicator may show
    // again.
    if (!(manager->currentPrinter() && manager->currentPrinterReason() == GBPrintersManager::ReasonUser))
        m_printerWasSelected = false;
}

void KRCurrentPrinterTableViewSection::printersManagerDidStop(GBPrintersManager *)
{
    if (KRHomePrinterCellBinding *cell = printerCell())
        cell->hidePrintersSearchActivity();
}

void KRCurrentPrinterTableViewSection::printersManagerPrinterAvailabilityDidChange(
    GBPrintersManager *manager, const GBPrinter::Ptr &printer, qint32)
{
    // The indicator needs all of these at once: no current printer, an available printer reported,
    // none selected since the mark was cleared, and a suggestion under way.
    if (!manager->currentPrinter() && printer && printer->isAvailable() && !m_printerWasSelected
        && manager->isPrinterSuggestionStarted())
        if (KRHomePrinterCellBinding *cell = printerCell())
            cell->showPrintersSearchActivity();
    // Changes to other printers do not touch the row, so they cause no reload.
    if (printer && printer == manager->currentPrinter())
        notifyDelegateNeedsReload();
}

void KRCurrentPrinterTableViewSection::printersManagerCurrentPrinterDidChange(
    GBPrintersManager *, const GBPrinter::Ptr &printer, const GBPrinter::Ptr &oldPrinter, qint32)
{
    // Only a step from no printer to some printer ends the search; swapping one printer for
    // another just reloads the row.
    if (!oldPrinter && printer)
        if (KRHomePrinterCellBinding *cell = printerCell()) {
            cell->hidePrintersSearchActivity();
            m_printerWasSelected = true;
        }
    notifyDelegateNeedsReload();
}

void KRCurrentPrinterTableViewSection::printersManagerDidFailToFindSuggestedPrinter(GBPrintersManager *)
{
    // The search ended without a result, so the indicator is hidden but the selected mark is left
    // alone, and a printer that turns up later can show it again.
    if (KRHomePrinterCellBinding *cell = printerCell())
        cell->hidePrintersSearchActivity();
}

void KRCurrentPrinterTableViewSection::printJobNotificationControllerDidUpdate(
    KRPrintJobNotificationControllerBinding *)
{
    // The header's presence and height depend on the controller's state, so the table has to ask
    // for both again.
    notifyDelegateNeedsReload();
}

void KRCurrentPrinterTableViewSection::printJobNotificationControllerWantToShowController(
    KRPrintJobNotificationControllerBinding *, const std::shared_ptr<ViewController> &viewController)
{
    if (KRCurrentPrinterTableViewSectionDelegate *target = sectionDelegate())
        target->currentPrinterTableViewSectionShouldShowController(this, viewController);
}

void KRCurrentPrinterTableViewSection::printJobNotificationControllerWantsToDismissController(
    KRPrintJobNotificationControllerBinding *)
{
    if (KRCurrentPrinterTableViewSectionDelegate *target = sectionDelegate())
        target->currentPrinterTableViewSectionShouldDismissController(this);
}
