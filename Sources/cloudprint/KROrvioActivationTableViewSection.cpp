/*
 * Supplies a settings table with the cloud account's row and footer while signed in, or with a
 * sign-in header while signed out. The table's questions check the sign-in state again, so a
 * reload is enough to switch between the two forms. Cell, header, footer and sign-in controller
 * are made on first need and then kept. The header's button and a row selection both start the
 * same sign-in flow, and changes of the cloud user or the closing of that flow ask the table to
 * reload.
 */
#include "KROrvioActivationTableViewSection.h"

#include "KROrvioActivationHeaderView.h"
#include "MPOAuth1Center.h"

#include "Sources/shell/KRSignInCenterBinding.h"
#include "Sources/ui/KRLinkLabel.h"
#include "Sources/ui/KRViewWithTextAndLabel.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

using namespace platform::ui;
using platform::localizedString;

namespace {

const QString WebCenterDefaultsKey = QStringLiteral("CloudPrintWebCenterURL");
constexpr qreal SignedOutRowHeight = 30;

bool accountSectionOnTablet()
{
    return platform::Device::current().userInterfaceIdiom() == platform::Device::UserInterfaceIdiom::Pad;
}

} // namespace

KROrvioActivationTableViewSection::KROrvioActivationTableViewSection()
    : m_accountManager(KRPrintServicesAccountManagerBinding::defaultManager())
{
    // Registration passes a plain pointer to this, so the destructor has to take it back; the
    // shared pointer held here keeps the manager available until then.
    if (m_accountManager)
        m_accountManager->addDelegate(this);
}

KROrvioActivationTableViewSection::~KROrvioActivationTableViewSection()
{
    if (m_accountManager)
        m_accountManager->removeDelegate(this);
    if (m_activationController)
        m_activationController->removeDelegate(this);
    // Views the table no longer shows go with the section.
    for (View *view : std::initializer_list<View *> { m_footerView.data(), m_activationHeader.data() })
        if (view && !view->superview())
            delete view;
}

QUrl KROrvioActivationTableViewSection::webCenterURL()
{
    return QUrl(platform::UserDefaults::standard().stringForKey(WebCenterDefaultsKey));
}

bool KROrvioActivationTableViewSection::isSignedIn()
{
    // The shell's binding answers for the shared center.
    return KRSignInCenterBinding::defaultCenter().isAuthorized();
}

QString KROrvioActivationTableViewSection::email() const
{
    return MPOAuthCenter::defaultCenter().emailAddress();
}

// The state is checked before the kept cell, so a cell made during an earlier sign-in is not
// handed out after sign-out. If the cell is destroyed elsewhere, the guarded pointer turns null
// and the next call builds another.
TableViewCell *KROrvioActivationTableViewSection::orvioCell()
{
    if (!isSignedIn())
        return nullptr;
    if (!m_orvioCell) {
        auto *cell = new TableViewCell(TableViewCell::Style::Value1);
        cell->setAccessoryType(TableViewCell::AccessoryType::DisclosureIndicator);
        cell->textLabel()->setText(localizedString(QStringLiteral("cEmail")));
        m_orvioCell = cell;
        // The section owns its cells.
        setCells({ cell });
    }
    return m_orvioCell;
}

KROrvioActivationHeaderView *KROrvioActivationTableViewSection::activationHeader()
{
    if (!m_activationHeader) {
        QPointer<KROrvioActivationTableViewSection> guard(this);
        // The header may outlive the section while the table still shows it, so its handler checks
        // a guarded pointer before starting the flow.
        m_activationHeader = new KROrvioActivationHeaderView([guard] {
            if (guard)
                guard->contentViewControllerForRowAtIndex(0);
        });
    }
    return m_activationHeader;
}

// The result can be null when no controller is supplied; in that case the next call asks again,
// and contentViewControllerForRowAtIndex() starts nothing.
KRActivationManagerViewController *KROrvioActivationTableViewSection::activationController()
{
    if (!m_activationController) {
        m_activationController = KRActivationManagerViewController::activationViewController();
        if (m_activationController)
            m_activationController->addDelegate(this);
    }
    return m_activationController.get();
}

void KROrvioActivationTableViewSection::nqOrvioCenter()
{
    const QUrl address = webCenterURL();
    // An address that is empty or cannot be parsed opens nothing.
    if (address.isValid() && !address.isEmpty())
        Application::shared().openURL(address);
}

QString KROrvioActivationTableViewSection::title() const
{
    if (!isSignedIn())
        return QString();
    // On a tablet the title is empty but not null, while the signed-out title is null: isEmpty()
    // is true for both, and only isNull() tells them apart.
    if (accountSectionOnTablet())
        return QStringLiteral("");
    return localizedString(QStringLiteral("cActivatedThisEmail"));
}

QString KROrvioActivationTableViewSection::footerTitle() const
{
    return isSignedIn() ? localizedString(QStringLiteral("cOrvioVirtuallyAnywhereAnytime")) : QString();
}

QList<TableViewCell *> KROrvioActivationTableViewSection::cells() const
{
    // The row is made on first use and kept; it is handed out only while signed in.
    TableViewCell *cell = const_cast<KROrvioActivationTableViewSection *>(this)->orvioCell();
    return cell ? QList<TableViewCell *> { cell } : QList<TableViewCell *> {};
}

// Has to agree with cells(), which likewise yields one cell when signed in and none otherwise.
quint64 KROrvioActivationTableViewSection::numberOfRows() const
{
    return isSignedIn() ? 1 : 0;
}

TableViewCell *KROrvioActivationTableViewSection::cellForRowIndex(quint64 row, TableView *)
{
    if (row != 0)
        return nullptr;
    TableViewCell *cell = orvioCell();
    // The address is written on each request because the cell is reused: after a change of account
    // the same cell shows the new one.
    if (cell)
        cell->detailTextLabel()->setText(email());
    return cell;
}

qreal KROrvioActivationTableViewSection::cellHeightForRowIndex(quint64 row, TableView *tableView)
{
    return isSignedIn() ? KRTableViewSection::cellHeightForRowIndex(row, tableView) : SignedOutRowHeight;
}

bool KROrvioActivationTableViewSection::canSelectCellatIndex(quint64, TableView *)
{
    return true;
}

qreal KROrvioActivationTableViewSection::heightForHeaderInTableView(TableView *tableView, qint64 sectionIndex)
{
    if (isSignedIn())
        return KRTableViewSection::heightForHeaderInTableView(tableView, sectionIndex);
    // Asking for the height creates the header if needed. Without a table the width is 0, which
    // the header turns into a text width of 0.
    return activationHeader()->heightForWidth(tableView ? tableView->frame().width() : 0);
}

qreal KROrvioActivationTableViewSection::heightForFooterInTableView(TableView *, qint64)
{
    // The footer is built here if the table asks for its height before asking for the view; when
    // signed out there is none and the height is 0.
    View *footer = footerView();
    return footer ? footer->frame().height() : 0;
}

View *KROrvioActivationTableViewSection::headerView()
{
    return isSignedIn() ? nullptr : activationHeader();
}

// Text, link and fonts are set when the view is first built; later signed-in calls return the same
// view unchanged.
View *KROrvioActivationTableViewSection::footerView()
{
    if (!isSignedIn())
        return nullptr;
    if (!m_footerView) {
        // Only a starting frame: sizeToFit() at the end settles the size whose height
        // heightForFooterInTableView() reports.
        auto *footer = new KRViewWithTextAndLabel(QRectF(0, 0, 320, 480));
        const auto builder = UIBuilder();
        const bool tablet = accountSectionOnTablet();
        Label *text = footer->textLabel();
        text->setText(localizedString(QStringLiteral("cOrvioVirtuallyAnywhereAnytime")));
        text->setTextAlignment(TextAlignment::Center);
        if (builder)
            builder->setupLabel(text);
        KRLinkLabel *link = footer->linkLabel();
        // The link shows just the host, while a tap opens the whole address through
        // nqOrvioCenter().
        link->setLinkText(webCenterURL().host());
        link->setTarget(this);
        QPointer<KROrvioActivationTableViewSection> guard(this);
        link->setAction([guard](KRClickableAttributedLabel *) {
            if (guard)
                guard->nqOrvioCenter();
        });
        // This branch needs a builder for its list fonts. A tablet without one takes the other
        // branch, which tests the builder again before using it.
        if (tablet && builder) {
            // Either font may be absent, and 14 then stands in for its point size.
            const std::optional<QFont> footerFont = builder->footerDefaultFont();
            const std::optional<QFont> linkFont = builder->linkDefaultFont();
            // The builders' fonts are sized in pixels: their point size reads -1.
            text->setFont(builder->listFontOfSize(footerFont ? Font::pointSize(*footerFont) : 14));
            link->setFont(builder->listFontOfSize(linkFont ? Font::pointSize(*linkFont) : 14));
            link->setUnderLined(false);
        } else {
            if (builder) {
                text->setFont(builder->defaultFontOfSize(14));
                link->setFont(builder->defaultFontOfSize(14));
            }
            text->setTextColor(QColor(138, 138, 138));
            link->setUnderLined(true);
        }
        footer->setBackgroundColor(Qt::transparent);
        // Only the left and right insets are replaced, top and bottom keep the view's own values.
        // They are set before sizeToFit() so that the fitting works with the final insets.
        EdgeInsets insets = footer->contentInsets();
        const qreal side = builder ? builder->headerViewTextInset() : insets.left();
        insets.setLeft(side);
        insets.setRight(side);
        footer->setContentInsets(insets);
        footer->sizeToFit();
        m_footerView = footer;
    }
    return m_footerView;
}

// The row number is ignored, as every selection starts the sign-in flow. Null is returned because
// the flow is started here and there is no controller for the table to show.
std::shared_ptr<ViewController> KROrvioActivationTableViewSection::contentViewControllerForRowAtIndex(quint64)
{
    if (KRActivationManagerViewController *flow = activationController())
        flow->activate();
    return nullptr;
}

void KROrvioActivationTableViewSection::printServicesAccountManagerDidChangeCloudUser(
    KRPrintServicesAccountManagerBinding *)
{
    notifyDelegateNeedsReload();
}

void KROrvioActivationTableViewSection::activationManagerWillClose(KRActivationManagerViewController *controller)
{
    if (controller)
        controller->removeDelegate(this);
    // The flow may have changed the sign-in state, so the table has to ask for rows, header and
    // footer again.
    notifyDelegateNeedsReload();
}
