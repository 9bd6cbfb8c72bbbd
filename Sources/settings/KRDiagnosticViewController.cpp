/*
 * Shows a two-row choice about sending usage data and carries the answer over to KRGATracker.
 * viewDidLoad builds the views once, viewWillAppear derives the ticked row from the tracker's
 * state and the delegate, and layoutViews stacks the views from top to bottom. A tapped row, the
 * done button and the way back all end in setupGANTrackingState, which compares
 * m_GANTrakingIsEnabled with the tracker and acts on a difference, so repeated calls are harmless.
 * The looks come from a builder that the constructor registers before the view loads.
 */
#include "KRDiagnosticViewController.h"

#include "KRDiagnosticsSettingsUIBuilder.h"
#include "KRGANTracker.h"

#include "Sources/ui/GBInformationViewController.h"
#include "Sources/ui/KRLinkLabel.h"
#include "Sources/ui/KRNavigationController.h"
#include "Sources/ui/KRTableView.h"
#include "Sources/ui/MPUIManager.h"
#include "foundation/GBInfoDictionaryExtension.h"
#include "foundation/GBSystemVersion.h"
#include "foundation/KRGATracker.h"
#include "platform/Bundle.h"
#include "platform/NamedImageCache.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"

#include <cmath>

using platform::ui::Label;

const QString KRDiagnosticViewController::cellReuseIdentifier = QStringLiteral("KRDiagnosticCellIdentifier");

namespace {
// The size of the system's font, in points.
constexpr qreal kDiagnosticsSystemFontSize = 14;
} // namespace

// The new screen is alone on its navigation stack, so hasBackButton is false and viewWillAppear
// gives it a done button.
std::shared_ptr<platform::ui::ViewController> KRDiagnosticViewController::diagnosticViewControllerWithDelegate(
    KRDiagnosticViewControllerDelegate *delegate)
{
    return std::make_shared<KRNavigationController>(std::make_shared<KRDiagnosticViewController>(delegate));
}

KRDiagnosticViewController::KRDiagnosticViewController(KRDiagnosticViewControllerDelegate *delegate)
    : m_delegate(delegate)
{
    // The builder is registered for the class, not for this object, so constructing another screen
    // registers a fresh one. It has to be in place before viewDidLoad, which asks for it through
    // UIBuilderOrPlain.
    std::shared_ptr<MPUIBuilder> builder;
    if (MPUIBuilder::isTablet())
        builder = std::make_shared<KRiPadDiagnosticsSettingsUIBuilder>();
    else
        builder = std::make_shared<KRDiagnosticsSettingsUIBuilder>();
    MPUIManager::sharedManager().setUIBuilder(builder, &KRDiagnosticViewController::staticMetaObject);
    setTitle(platform::localizedString(QStringLiteral("cDiagnosticsAndUsage")));
}

// A screen at the root, with a stack of 1, has nothing to go back to; one pushed on top of another
// has. Without a navigation controller the answer is false too, so the done button appears.
bool KRDiagnosticViewController::hasBackButton()
{
    const platform::ui::NavigationController *navigation = navigationController();
    return navigation && navigation->viewControllers().size() > 1;
}

void KRDiagnosticViewController::viewDidLoad()
{
    KRViewController::viewDidLoad();
    const auto builder = UIBuilderOrPlain(this);

    // The table gets an empty rectangle here because layoutViews computes its real frame.
    m_tableView = new KRTableView(QRectF(), platform::ui::TableView::Style::Grouped);
    m_tableView->setRowHeight(45);
    m_tableView->setDelegate(this);
    m_tableView->setDataSource(this);
    // The table sits inside m_scrollView, which scrolls the whole page; two nested scrolling views
    // would compete for the same drag.
    m_tableView->setScrollEnabled(false);
    m_tableView->setBackgroundView(nullptr);
    builder->setupTableView(m_tableView);
    // The title above shows through the grouped table's top margin.
    m_tableView->setBackgroundColor(Qt::transparent);
    m_tableView->setOpaque(false);

    // The scroll view is narrower than the screen by the cell offset on both sides. With a view
    // 320 wide and an offset of 10 it starts at x 10 and is 300 wide, the same width that
    // layoutViews computes for its contents.
    const qreal offset = m_tableView->cellOffset();
    m_scrollView = new platform::ui::ScrollView(view()->bounds().adjusted(offset, 0, -offset, 0));
    m_scrollView->setAlwaysBounceVertical(true);
    m_scrollView->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
    builder->setupHolderView(m_scrollView);
    view()->addSubview(m_scrollView);

    m_titleLabel = new Label;
    m_titleLabel->setTextAlignment(platform::ui::TextAlignment::Center);
    m_titleLabel->setNumberOfLines(0);
    m_titleLabel->setBackgroundColor(Qt::transparent);
    m_titleLabel->setText(platform::localizedString(QStringLiteral("cHelpUsProvideBetterApps")));
    builder->setupLabel(m_titleLabel);
    m_scrollView->addSubview(m_titleLabel);
    m_scrollView->addSubview(m_tableView);

    m_descriptionLabel = new Label;
    m_descriptionLabel->setTextAlignment(platform::ui::TextAlignment::Left);
    m_descriptionLabel->setNumberOfLines(0);
    m_descriptionLabel->setBackgroundColor(Qt::transparent);
    m_descriptionLabel->setText(platform::localizedString(QStringLiteral("cDiagnosticsAndUsageHelpText")));
    // The order matters: setupDescriptionLabel runs after these two lines, and this screen's
    // builders set a grey there that replaces the blue.
    m_descriptionLabel->setFont(builder->listFontOfSize(kDiagnosticsSystemFontSize));
    m_descriptionLabel->setTextColor(builder->blueTextColor());
    builder->setupDescriptionLabel(m_descriptionLabel);
    m_scrollView->addSubview(m_descriptionLabel);

    // The link labels keep these callbacks, and a QPointer becomes null when the controller is
    // destroyed, so a late tap then does nothing instead of reaching a dead object.
    QPointer<KRDiagnosticViewController> guard(this);
    m_privacyLabel = new KRLinkLabel;
    m_privacyLabel->setLinkText(platform::localizedString(QStringLiteral("cNQOnlinePrivacyStatement")));
    m_privacyLabel->setAction([guard](KRClickableAttributedLabel *) {
        if (guard)
            guard->privacy();
    });
    setupLinkLabel(m_privacyLabel);
    m_learnMoreLabel = new KRLinkLabel;
    m_learnMoreLabel->setLinkText(platform::localizedString(QStringLiteral("cLearnMore")));
    m_learnMoreLabel->setAction([guard](KRClickableAttributedLabel *) {
        if (guard)
            guard->learnMore();
    });
    setupLinkLabel(m_learnMoreLabel);
}

// Needs m_scrollView, so viewDidLoad calls it after creating that view. The frame is left to
// layoutViews.
void KRDiagnosticViewController::setupLinkLabel(KRLinkLabel *label)
{
    label->setTarget(this);
    label->setFont(UIBuilderOrPlain(this)->listFontOfSize(kDiagnosticsSystemFontSize));
    label->setTextAlignment(platform::ui::TextAlignment::Center);
    label->setNumberOfLines(0);
    label->setLineBreakMode(platform::ui::LineBreakMode::WordWrap);
    label->setBackgroundColor(Qt::transparent);
    m_scrollView->addSubview(label);
}

void KRDiagnosticViewController::viewWillAppear(bool animated)
{
    KRViewController::viewWillAppear(animated);
    // Taken from the delegate's presence on each appearance; it selects the proposal below and the
    // event category in setupGANTrackingState.
    m_welcomeDiagnostic = m_delegate != nullptr;
    // The welcome role proposes sending only until the user picks a row: coming back from the
    // information screen must not turn a refusal back into a proposal that "cDone" would apply.
    m_GANTrakingIsEnabled = KRGATracker::isTrackingEnabled() || (m_welcomeDiagnostic && !m_userHasChosen);
    // cellForRowAtIndexPath reads m_GANTrakingIsEnabled for the tick, so the reload has to follow
    // the assignment above.
    layoutViews();
    m_tableView->reloadData();
    // A pushed screen is left through the back button, where viewControllerWillGoBack applies the
    // choice; otherwise the done button does so through closeScreen.
    if (hasBackButton()) {
        navigationItem()->setRightBarButtonItem(nullptr);
    } else {
        QPointer<KRDiagnosticViewController> guard(this);
        auto done = std::make_shared<platform::ui::BarButtonItem>(platform::localizedString(QStringLiteral("cDone")),
            platform::ui::BarButtonItem::Style::Bordered, [guard](platform::ui::BarButtonItem *) {
                if (guard)
                    guard->closeScreen();
            });
        // The plain button stays in use when the builder is not a KRUIBuilder, and also when the
        // styling returns null.
        std::shared_ptr<platform::ui::BarButtonItem> styled = done;
        if (auto *builder = dynamic_cast<KRUIBuilder *>(UIBuilderOrPlain(this).get()))
            styled
                = builder->setupNavigationBarButtonItem(done, KRUIBuilder::ButtonStyleBlue, MPUIBuilder::PositionRight);
        navigationItem()->setRightBarButtonItem(styled ? styled : done);
    }
    KRGATracker::trackScreen(QStringLiteral("/settings/diagnostics"));
}

// Places each view below the bottom of the one before it, so the order of the blocks is fixed. The
// height of 10000 passed to sizeThatFits is room enough for wrapped text to report its full
// height.
void KRDiagnosticViewController::layoutViews()
{
    // Before viewDidLoad there are no views to place.
    if (!m_tableView)
        return;
    const bool tablet = MPUIBuilder::isTablet();
    const bool modern = GBSystemVersion::version() >= 70000;
    const qreal offset = m_tableView->cellOffset();
    const qreal width = view()->bounds().width() - 2 * offset;

    const qreal titleHeight = m_titleLabel->sizeThatFits(QSizeF(width, 10000)).height();
    m_titleLabel->setFrame(QRectF(0, 10, width, titleHeight));

    // A negative offset pulls the table up under the title. With a title 40 high, ending at 50, a
    // modern phone gets a table top of 50 + 10 - 24 = 36 and a bottom of 169, and a tablet gets 40
    // and 192. The description then starts at 179 and 182. The heights are fixed for two rows, so
    // another row needs new numbers.
    qreal tableOffset = tablet ? -20 : 0;
    qreal tableHeight = tablet ? 152 : 110;
    if (!tablet && modern) {
        tableOffset = -24;
        tableHeight = 133;
    }
    const qreal tableTop = m_titleLabel->frame().bottom() + 10 + tableOffset;
    // In the other case the table reaches past the scroll view by the offset on both sides. For a
    // width of 300 and an offset of 10 that is x -10 and width 320, the full width of the screen.
    if (modern)
        m_tableView->setFrame(QRectF(0, tableTop, width, tableHeight));
    else
        m_tableView->setFrame(QRectF(-offset, tableTop, width + 2 * offset, tableHeight));

    const qreal descriptionHeight = m_descriptionLabel->sizeThatFits(QSizeF(width, 10000)).height();
    const qreal descriptionTop = tablet ? m_tableView->frame().bottom() - 10 : m_tableView->frame().bottom() + 10;
    m_descriptionLabel->setFrame(QRectF(0, descriptionTop, width, descriptionHeight));

    qreal top = m_descriptionLabel->frame().bottom();
    for (KRLinkLabel *link : { m_privacyLabel.data(), m_learnMoreLabel.data() }) {
        const QSizeF size = link->sizeThatFits(QSizeF(width, 10000));
        // Centres the link by its own width. Rounding keeps x on a whole point: a link 121 wide in
        // 300 gives 89.5, which becomes 90.
        link->setFrame(QRectF(std::round((width - size.width()) / 2), top + 10, size.width(), size.height()));
        top = link->frame().bottom();
    }
    // The last link's bottom plus a margin sets how far the page scrolls.
    m_scrollView->setContentSize(QSizeF(width, top + 10));
}

int KRDiagnosticViewController::numberOfRowsInSection(platform::ui::TableView *, int)
{
    return 2;
}

platform::ui::TableViewCell *KRDiagnosticViewController::cellForRowAtIndexPath(
    platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath)
{
    using platform::ui::TableViewCell;
    // A reused cell still carries the text and tick of its former row, so both are set again
    // below, including the removal of the tick.
    TableViewCell *cell = tableView->dequeueReusableCellWithIdentifier(cellReuseIdentifier);
    if (!cell)
        cell = new TableViewCell(TableViewCell::Style::Default, cellReuseIdentifier);
    cell->textLabel()->setBackgroundColor(Qt::transparent);
    cell->textLabel()->setTextAlignment(platform::ui::TextAlignment::Left);
    const int row = int(indexPath.row);
    cell->textLabel()->setText(
        platform::localizedString(row == 0 ? QStringLiteral("cAutomaticallySend") : QStringLiteral("cDontSend")));
    // True for exactly one of the two rows: row 0 when sending is on, row 1 when it is off.
    if ((row == 0) == m_GANTrakingIsEnabled) {
        auto *check = new platform::ui::ImageView;
        check->setImage(platform::NamedImageCache::imageNamed(
            MPUIBuilder::isTablet() ? QStringLiteral("Checkmark_black") : QStringLiteral("Checkmark")));
        check->sizeToFit();
        cell->setAccessoryView(check);
    } else {
        cell->setAccessoryView(nullptr);
    }
    UIBuilderOrPlain(this)->setupCell(cell, tableView, indexPath);
    return cell;
}

void KRDiagnosticViewController::didSelectRowAtIndexPath(
    platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
    // From now on viewWillAppear follows the tracker's state and no longer proposes sending.
    m_userHasChosen = true;
    // Has to precede both calls below: the reload moves the tick by this flag and
    // setupGANTrackingState applies it.
    m_GANTrakingIsEnabled = indexPath.row == 0;
    tableView->reloadData();
    setupGANTrackingState();
}

// Brings the tracker in line with the choice. If sending is wanted and already on, no branch is
// taken, so applying the choice again on closing reports no second event.
void KRDiagnosticViewController::setupGANTrackingState()
{
    const QString category = m_welcomeDiagnostic ? QStringLiteral("Welcome") : QStringLiteral("Settings");
    const bool tracking = KRGATracker::isTrackingEnabled();
    if (m_GANTrakingIsEnabled && !tracking) {
        // Started before the event, so that the "Send" event meets a running tracker.
        KRGATracker::startTrackerWithAccountID(
            KRGANTracker::propertyIdentifierForCurrentDevice(), KRGANTracker::dispatchPeriod);
        KRGATracker::trackEventWithCategory(category, QStringLiteral("Diagnostics"), QStringLiteral("Send"));
    } else if (!m_GANTrakingIsEnabled && tracking) {
        // Reported before the stop, while the tracker still runs.
        KRGATracker::trackEventWithCategory(category, QStringLiteral("Diagnostics"), QStringLiteral("Don't Send"));
        KRGATracker::stopTracker();
    } else if (!m_GANTrakingIsEnabled) {
        // An undecided user who declines: the refusal is stored and the held hits go, so that
        // nothing gathered before is sent should they agree later.
        if (auto service = std::dynamic_pointer_cast<KRGANTracker>(KRGATracker::backend()))
            if (!service->isTrackingInitialized())
                service->stopTracker();
    }
}

void KRDiagnosticViewController::closeScreen()
{
    // A welcome user who picked no row still has the proposed value true, so pressing done starts
    // tracking. This comes before the delegate or close() takes the screen away.
    setupGANTrackingState();
    if (m_delegate)
        m_delegate->diagnosticViewControllerShouldDismiss(this);
    else
        close();
}

// The way out for a pushed screen, which has no done button to apply the choice.
void KRDiagnosticViewController::viewControllerWillGoBack(platform::ui::ViewController *controller)
{
    KRViewController::viewControllerWillGoBack(controller);
    setupGANTrackingState();
}

void KRDiagnosticViewController::privacy()
{
    // A missing or malformed address makes the tap do nothing.
    const QUrl url = GBInfoDictionaryExtension::gb_privacyStatementURL();
    if (url.isValid() && !url.isEmpty())
        platform::ui::Application::shared().openURL(url);
}

void KRDiagnosticViewController::learnMore()
{
    // Returning from the pushed screen runs viewWillAppear again, which is why the user's pick is
    // remembered in m_userHasChosen.
    if (platform::ui::NavigationController *navigation = navigationController())
        navigation->pushViewController(GBInformationViewController::create(), true);
}
