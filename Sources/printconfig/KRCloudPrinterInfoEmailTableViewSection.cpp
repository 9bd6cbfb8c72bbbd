/*
 * Builds one table section for a printer: a header with the e-mail view and a single row that
 * toggles the printer's entry in the contacts. The table is offered both only while the printer
 * counts as a cloud printer; otherwise there are no rows and no header. Views, cell and address
 * book manager are made on first use and then reused. A tap goes to
 * KRPrinterContactsActions::toggle, whose callback reports the result and then calls update, as a
 * change of the printer's attributes does.
 */
#include "KRCloudPrinterInfoEmailTableViewSection.h"

#include "KRCloudPrinterInfoEmailView.h"
#include "KRPrintConfigurationTableViewSectionsFactory.h"
#include "KRPrinterContactsActions.h"

#include "Sources/ui/KRActivityViewController.h"
#include "Sources/ui/KRPrintConfigurationUIBuilder.h"
#include "Sources/ui/MPUIManager.h"
#include "Spoolcraft/PrintService/core/GBPrinterKinds.h"
#include "platform/ContactsStore.h"
#include "platform/ui/ContactsAccessAlert.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

#include <algorithm>

using namespace platform::ui;

namespace {

constexpr qreal kEmailSectionBottomGap = 20;
constexpr qreal kEmailViewWidth = 320;

// Runs once at load. A section provider or contacts asker that is already set is kept, so the
// first one to be set wins.
const bool cloudPrinterEmailSectionRegistered = [] {
    KRCloudPrinterInfoEmailTableViewSection::registerUIBuilder();
    auto &providers = KRPrintConfigurationTableViewSectionsFactory::providers();
    if (!providers.cloudPrinterInfoEmailSection)
        providers.cloudPrinterInfoEmailSection
            = [](const GBPrinter::Ptr &printer) -> std::shared_ptr<KRTableViewSection> {
            return KRCloudPrinterInfoEmailTableViewSection::sectionWithCloudPrinter(printer);
        };
    // The question about access to the contacts is an overlay of the window.
    if (!platform::ContactsStore::hasAccessAsker())
        ContactsAccessAlert::install();
    return true;
}();

} // namespace

KRCloudPrinterInfoEmailTableViewSection::KRCloudPrinterInfoEmailTableViewSection(const GBPrinter::Ptr &printer)
    : m_printer(printer)
{
    if (m_printer)
        m_printer->addDelegate(this);
    update();
}

KRCloudPrinterInfoEmailTableViewSection::~KRCloudPrinterInfoEmailTableViewSection()
{
    // Undoes the constructor's addDelegate, so that the printer does not call a destroyed section.
    if (m_printer)
        m_printer->removeDelegate(this);
    // Like its cells, the section's views go with it.
    delete m_headerView;
    // After headerView has run, the e-mail view is a subview of the header. If it was destroyed
    // along with the header, the QPointer is null and this delete does nothing; an e-mail view
    // that never got a header is freed here.
    delete m_emailInfoView;
}

std::shared_ptr<KRCloudPrinterInfoEmailTableViewSection>
KRCloudPrinterInfoEmailTableViewSection::sectionWithCloudPrinter(const GBPrinter::Ptr &printer)
{
    // Only null is refused. Another kind of printer still gets a section, which then has zero rows
    // and a null header.
    if (!printer)
        return nullptr;
    return std::make_shared<KRCloudPrinterInfoEmailTableViewSection>(printer);
}

void KRCloudPrinterInfoEmailTableViewSection::registerUIBuilder()
{
    MPUIManager::sharedManager().setUIBuilder(
        std::make_shared<KRPrintConfigurationUIBuilder>(), &KRCloudPrinterInfoEmailTableViewSection::staticMetaObject);
}

bool KRCloudPrinterInfoEmailTableViewSection::isCloudPrinter() const
{
    return m_printer && GBPrinterKinds::isCloudPrintPrinter(*m_printer);
}

KRCloudPrinterInfoEmailView *KRCloudPrinterInfoEmailTableViewSection::emailInfoView()
{
    if (!m_emailInfoView)
        m_emailInfoView = new KRCloudPrinterInfoEmailView();
    return m_emailInfoView;
}

TableViewCell *KRCloudPrinterInfoEmailTableViewSection::manageAccountCell()
{
    // The section's cell list is the only store of the cell: it is filled once, and later calls
    // return the same cell.
    if (cells().isEmpty()) {
        auto *cell = new TableViewCell();
        cell->textLabel()->setTextAlignment(TextAlignment::Center);
        setCells({ cell });
    }
    return cells().first();
}

KRPrintersAddressBookManager &KRCloudPrinterInfoEmailTableViewSection::printersAddressBookManager()
{
    if (!m_printersAddressBookManager)
        m_printersAddressBookManager = std::make_unique<KRPrintersAddressBookManager>();
    return *m_printersAddressBookManager;
}

quint64 KRCloudPrinterInfoEmailTableViewSection::numberOfRows() const
{
    return isCloudPrinter() ? 1 : 0;
}

TableViewCell *KRCloudPrinterInfoEmailTableViewSection::cellForRowIndex(quint64 row, TableView *)
{
    return isCloudPrinter() && row == 0 ? manageAccountCell() : nullptr;
}

View *KRCloudPrinterInfoEmailTableViewSection::headerView()
{
    if (!isCloudPrinter())
        return nullptr;
    if (!m_headerView) {
        KRCloudPrinterInfoEmailView *email = emailInfoView();
        const auto builder = UIBuilderOrPlain(this);
        const QRectF frame(builder->headerViewTextInset(), 0, kEmailViewWidth, email->requiredHeight());
        email->setFrame(frame);
        // When the header is made taller than the text needs, the extra height goes above the
        // e-mail view, which stays at the bottom, next to the row.
        email->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
        m_headerView = new View(frame);
        m_headerView->addSubview(email);
    }
    return m_headerView;
}

// Fills the space left in the table so that the row ends up near its bottom. With a table 480
// high, a previous section ending at 100 and a row of 44, the header gets 480 - 100 - 44 - 20 =
// 316. If less is left than the e-mail view requires, the required height wins. Without a table
// only that minimum is known.
qreal KRCloudPrinterInfoEmailTableViewSection::heightForHeaderInTableView(TableView *tableView, qint64 sectionIndex)
{
    if (!tableView)
        return emailInfoView()->requiredHeight();
    // The row's height as the table lays it out.
    qreal rowHeight = tableView->rowHeight();
    if (TableViewDelegate *delegate = tableView->delegate())
        rowHeight
            = delegate->heightForRowAtIndexPath(tableView, IndexPath::forRow(0, int(sectionIndex))).value_or(rowHeight);
    const qreal previousBottom = sectionIndex > 0 ? tableView->rectForSection(int(sectionIndex - 1)).bottom() : 0;
    // The row sits 20 points above the table's bottom, under a header that shows the whole address.
    const qreal height = tableView->bounds().height() - previousBottom - rowHeight - kEmailSectionBottomGap;
    return std::max(height, emailInfoView()->requiredHeight());
}

std::shared_ptr<ViewController> KRCloudPrinterInfoEmailTableViewSection::contentViewControllerForRowAtIndex(quint64)
{
    // The callback may run after the section is gone, so it holds a QPointer and checks it instead
    // of capturing this.
    QPointer<KRCloudPrinterInfoEmailTableViewSection> self(this);
    KRPrinterContactsActions::toggle(
        printersAddressBookManager(), m_printer, [self](const platform::ErrorPtr &error, bool removed) {
            if (!self)
                return;
            if (error)
                self->handleError(error);
            else
                self->showMessage(KRPrinterContactsActions::confirmationMessage(removed), QString());
            self->update();
        });
    return nullptr;
}

// The flag is not used. Cell and e-mail view are created here if they are missing, so this works
// before the table has asked for either. The title comes from a fresh look into the address book,
// not from a remembered state.
void KRCloudPrinterInfoEmailTableViewSection::updateAnimated(bool)
{
    TableViewCell *cell = manageAccountCell();
    const bool mapped = printersAddressBookManager().printerAddedToAddressBook(m_printer);
    cell->textLabel()->setText(KRPrinterContactsActions::toggleTitle(mapped));
    cell->textLabel()->setTextAlignment(TextAlignment::Center);
    emailInfoView()->updateWithCloudPrintPrinter(m_printer);
}

void KRCloudPrinterInfoEmailTableViewSection::handleError(const platform::ErrorPtr &error)
{
    // Only an error that yields a suggestion reaches the section's delegate.
    if (auto suggestion = KRPrinterContactsActions::accessSuggestionForError(error))
        notifyDelegateNeedsShowViewController(suggestion);
}

void KRCloudPrinterInfoEmailTableViewSection::showMessage(const QString &message, const QString &title)
{
    // The returned controller is kept and handed in again with the next message.
    m_activityViewController = KRPrinterContactsActions::showMessage(m_activityViewController, message, title);
}

void KRCloudPrinterInfoEmailTableViewSection::printerAttributesDidChange(
    GBPrinter *, const std::optional<QVariantMap> &)
{
    // The changes are not inspected: each notification refreshes the whole section.
    update();
}
