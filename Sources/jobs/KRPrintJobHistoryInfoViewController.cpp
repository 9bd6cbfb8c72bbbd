/*
 * Shows one job history record as a sectioned table with optional remove and cancel buttons below
 * it. Screen makers are registered by job class name; screenForJob looks one up, and sees that the
 * screen's class has a UI builder. Once loaded, the screen refreshes through updateWithJob, both
 * when it appears and when the history manager reports a change to an equal record. That call adds
 * or drops the cancel button and ends in layoutViews. A button press only opens a confirmation;
 * the stored action runs when the alert is dismissed, and hands the job to the delegate.
 */
#include "KRPrintJobHistoryInfoViewController.h"

#include "KRAlertController.h"
#include "KRInterfaceConditions.h"
#include "KRJobHistoryInfoUIBuilder.h"
#include "KRTableView.h"
#include "KRUIBuilder.h"
#include "MPUIManager.h"

#include "foundation/KRGATracker.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

#include <QtCore/QHash>

#include <limits>
#include <set>

using namespace platform::ui;

namespace {

// The system's button font size.
constexpr qreal kInfoButtonFontSize = 18;

// Built on the first call, so makers can also be registered from static initialisers in other
// source files.
QHash<QString, KRPrintJobHistoryInfoViewController::Maker> &infoScreenMakers()
{
    static QHash<QString, KRPrintJobHistoryInfoViewController::Maker> makers;
    return makers;
}

std::function<std::shared_ptr<MPUIBuilder>()> &tabletInfoBuilderMaker()
{
    static std::function<std::shared_ptr<MPUIBuilder>()> maker;
    return maker;
}

// The builder each screen class got, so that a class is given a new one only when its
// registration went (the manager was reset) or was never made.
QHash<const QMetaObject *, std::weak_ptr<MPUIBuilder>> &infoScreenBuilders()
{
    static QHash<const QMetaObject *, std::weak_ptr<MPUIBuilder>> builders;
    return builders;
}

// Makes sure the class has a builder in the shared manager. The record holds weak pointers, so it
// does not keep a builder alive that the manager has let go; an expired entry locks to null and
// leads to a new builder.
void registerInfoScreenBuilder(const QMetaObject *cls)
{
    auto &given = infoScreenBuilders();
    const auto current = MPUIManager::sharedManager().UIBuilderForClass(cls);
    // Both conditions count: the builder given earlier must still exist and must be the one the
    // manager returns now.
    if (auto earlier = given.value(cls).lock(); earlier && earlier == current)
        return;
    std::shared_ptr<MPUIBuilder> builder;
    if (isPad() && tabletInfoBuilderMaker())
        builder = tabletInfoBuilderMaker()();
    // Covers phones, tablets with no maker set, and a maker that returned null.
    if (!builder)
        builder = std::make_shared<KRJobHistoryInfoUIBuilder>();
    MPUIManager::sharedManager().setUIBuilder(builder, cls);
    given.insert(cls, builder);
}

QString infoText(const char *key)
{
    return platform::localizedString(QString::fromLatin1(key));
}

} // namespace

// A second registration under the same name replaces the first; an empty maker or name is ignored.
void KRPrintJobHistoryInfoViewController::registerInfoViewController(const Maker &maker, const QString &jobClassName)
{
    if (!maker || jobClassName.isEmpty())
        return;
    infoScreenMakers().insert(jobClassName, maker);
}

KRPrintJobHistoryInfoViewController::Ptr KRPrintJobHistoryInfoViewController::screenForJob(
    const KRPrintJobHistoryJobPtr &job)
{
    if (!job)
        return nullptr;
    // The lookup is by the exact class name of the job, so a job class without its own entry gives
    // no screen.
    const Maker maker = infoScreenMakers().value(job->className());
    if (!maker)
        return nullptr;
    // The base class gets its builder before the maker runs. The class of the finished screen is
    // known only afterwards, so its registration has to follow.
    registerInfoScreenBuilder(&KRPrintJobHistoryInfoViewController::staticMetaObject);
    Ptr screen = maker(job);
    if (screen)
        registerInfoScreenBuilder(screen->metaObject());
    return screen;
}

void KRPrintJobHistoryInfoViewController::setTabletUIBuilderMaker(std::function<std::shared_ptr<MPUIBuilder>()> maker)
{
    tabletInfoBuilderMaker() = std::move(maker);
    // Forgetting the builders given so far makes the next screenForJob ask the new maker, even for
    // classes that already had one.
    infoScreenBuilders().clear();
}

KRPrintJobHistoryInfoViewController::KRPrintJobHistoryInfoViewController(const KRPrintJobHistoryJobPtr &job)
    : m_job(job)
{
    if (m_job)
        setTitle(m_job->name());
    // Paired with removeDelegate in the destructor; without that the manager would go on calling a
    // destroyed screen.
    KRPrintJobHistoryManager::defaultManager().addDelegate(this);
}

// Cuts the links by which the manager, the sections, the table or an open alert could still call
// this object.
KRPrintJobHistoryInfoViewController::~KRPrintJobHistoryInfoViewController()
{
    // Asks for the existing manager only, so that closing a screen does not create one.
    if (auto *manager = KRPrintJobHistoryManager::existingDefaultManager())
        manager->removeDelegate(this);
    for (const auto &section : std::as_const(m_sections))
        if (section && section->delegate() == this)
            section->setDelegate(nullptr);
    if (m_tableView) {
        m_tableView->setDelegate(nullptr);
        m_tableView->setDataSource(nullptr);
    }
    dismissConfirmation(false);
}

// Only swaps the record. Use updateWithJob to bring the cancel button and the layout in line with
// it.
void KRPrintJobHistoryInfoViewController::setJob(const KRPrintJobHistoryJobPtr &job)
{
    m_job = job;
}

KRDismissableAlertView *KRPrintJobHistoryInfoViewController::alertView() const
{
    return m_alertView.data();
}

QString KRPrintJobHistoryInfoViewController::removalMessage() const
{
    return infoText("cRemoveNotificationMessage");
}

qreal KRPrintJobHistoryInfoViewController::tableViewHorizontalOffset()
{
    return isPad() ? 15 : 9;
}

void KRPrintJobHistoryInfoViewController::viewDidLoad()
{
    KRViewController::viewDidLoad();
    const auto builder = UIBuilderOrPlain(this);
    View *root = view();
    root->setFrame(QRectF(QPointF(), platform::Device::current().mainScreenSize()));
    root->setClipsToBounds(true);
    builder->setupHolderView(root);

    // The holder must exist before setupRemoveButton, since makeButton adds the new button to it.
    // Its full-size frame is provisional until layoutViews runs.
    m_buttonsHolder = new View(root->bounds());
    m_buttonsHolder->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    builder->setupHolderView(m_buttonsHolder);
    root->addSubview(m_buttonsHolder);

    setupRemoveButton();

    auto *table = new KRTableView(root->bounds(), TableView::Style::Grouped);
    // Insets the table at both sides: with an offset of 9, a 320-point root gives a table from 9
    // to 311. The negative right inset moves the scroll indicator back to the screen edge, outside
    // the table, which is why clipping is turned off.
    if (modernSystem()) {
        const qreal offset = tableViewHorizontalOffset();
        table->setFrame(root->bounds().adjusted(offset, 0, -offset, 0));
        EdgeInsets insets = table->scrollIndicatorInsets();
        insets.setRight(-offset);
        table->setScrollIndicatorInsets(insets);
        table->setClipsToBounds(false);
    }
    table->setDelegate(this);
    table->setDataSource(this);
    table->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    builder->setupTableView(table);
    root->addSubview(table);
    m_tableView = table;
    // The table was added last and would otherwise cover the buttons.
    root->bringSubviewToFront(m_buttonsHolder);
}

void KRPrintJobHistoryInfoViewController::viewWillAppear(bool animated)
{
    KRViewController::viewWillAppear(animated);
    if (isPad())
        setupDoneButton();
    // The cancel button and the real size of the button area come from this call, not from
    // viewDidLoad.
    update();
}

void KRPrintJobHistoryInfoViewController::setupDoneButton()
{
    auto item = std::make_shared<BarButtonItem>(
        infoText("cDone"), BarButtonItem::Style::Done, [this](BarButtonItem *) { close(); });
    const auto builder = UIBuilderOrPlain(this);
    std::shared_ptr<BarButtonItem> installed;
    if (auto *styled = dynamic_cast<KRUIBuilder *>(builder.get()))
        installed = styled->setupNavigationBarButtonItem(item, 1, MPUIBuilder::PositionRight);
    else
        installed = builder->setupNavigationBarButtonItem(item, MPUIBuilder::PositionRight);
    navigationItem()->setRightBarButtonItem(installed ? installed : item);
}

void KRPrintJobHistoryInfoViewController::update()
{
    updateWithJob(m_job);
}

// Keeps the cancel button in step with the job: dropped when there is no job or it can't be
// canceled, made when it can and no button is there. An existing button is left untouched,
// including its enabled state.
void KRPrintJobHistoryInfoViewController::updateWithJob(const KRPrintJobHistoryJobPtr &job)
{
    setJob(job);
    if (!m_job || !m_job->canBeCanceled()) {
        if (m_cancelButton) {
            m_cancelButton->removeFromSuperview();
            // Deferred deletion keeps the button alive until control is back in the event loop, in
            // case the update came from within its own handler.
            m_cancelButton->deleteLater();
            m_cancelButton = nullptr;
        }
        // The question has lost its point once the job can't be canceled. Dismissing with the
        // cancel index keeps performCancel from running, and a question about removal stays open.
        if (m_alertView && m_alertAction == &KRPrintJobHistoryInfoViewController::performCancel)
            m_alertView->dismissWithClickedButtonIndex(m_alertView->cancelButtonIndex(), true);
    } else if (!m_cancelButton) {
        setupCancelButton();
    }
    layoutViews();
}

void KRPrintJobHistoryInfoViewController::installSections(const QList<std::shared_ptr<KRTableViewSection>> &sections)
{
    // The old sections are released before the new ones are claimed, so a section found in both
    // lists ends up with this screen as its delegate.
    for (const auto &section : std::as_const(m_sections))
        if (section)
            section->setDelegate(nullptr);
    m_sections.clear();
    for (const auto &section : sections)
        if (section)
            m_sections.append(section);
    for (const auto &section : std::as_const(m_sections))
        section->setDelegate(this);
    // Builders are assigned before the reload, so the sections already have them when the table
    // asks for cells.
    setupSections();
    if (m_tableView)
        m_tableView->reloadData();
}

void KRPrintJobHistoryInfoViewController::setupSections()
{
    const auto builder = UIBuilder(this);
    if (!builder)
        return;
    // Passes the screen's own builder on to its sections. The key is the class, so sections of one
    // class share a builder.
    for (const auto &section : std::as_const(m_sections))
        MPUIManager::sharedManager().setUIBuilder(builder, section->metaObject());
}

// Adds a styled button to the holder but leaves its frame to layoutViews. The style number has an
// effect only with a KRUIBuilder; other builders give their one button look.
Button *KRPrintJobHistoryInfoViewController::makeButton(
    int style, const QString &title, void (KRPrintJobHistoryInfoViewController::*slot)())
{
    auto *button = new Button(Button::Type::Custom);
    const auto builder = UIBuilderOrPlain(this);
    if (auto *styled = dynamic_cast<KRUIBuilder *>(builder.get()))
        styled->setupButton(button, style);
    else
        builder->setupButton(button);
    button->setAutoresizingMask(FlexibleTopMargin);
    button->setTitle(title);
    button->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    // Must follow the builder's setup, whose font it replaces on phones.
    if (!isPad())
        button->titleLabel()->setFont(builder->defaultFontOfSize(kInfoButtonFontSize));
    button->addTarget([this, slot](Control *) { (this->*slot)(); }, Control::TouchUpInside);
    if (m_buttonsHolder)
        m_buttonsHolder->addSubview(button);
    return button;
}

void KRPrintJobHistoryInfoViewController::setupRemoveButton()
{
    if (!m_showRemoveButton || m_removeButton)
        return;
    m_removeButton = makeButton(3, infoText("cRemoveNotification"), &KRPrintJobHistoryInfoViewController::remove);
}

// Called from updateWithJob once the job can be canceled, so the button is absent until then.
void KRPrintJobHistoryInfoViewController::setupCancelButton()
{
    if (!m_showCancelButton || m_cancelButton)
        return;
    m_cancelButton = makeButton(2, infoText("cCancelPrintJob"), &KRPrintJobHistoryInfoViewController::cancel);
}

// Places the button area at the bottom of the view and gives the table the height above it. Does
// nothing before the view is loaded.
void KRPrintJobHistoryInfoViewController::layoutViews()
{
    if (!isViewLoaded() || !m_buttonsHolder)
        return;
    const QRectF bounds = view()->bounds();
    const qreal width = bounds.width();
    QList<Button *> buttons;
    // Top to bottom: the remove button stands above the cancel button.
    for (Button *button : { m_removeButton.data(), m_cancelButton.data() })
        if (button)
            buttons.append(button);

    const bool tablet = isPad();
    qreal holderHeight = 0;
    // The heights are sums of the values used below: on a tablet 10 + 41 + 17 = 68; on a phone 10
    // + 45 + 26 = 81 for one button, and 45 + 12 more, 138, for two.
    if (!buttons.isEmpty())
        holderHeight = tablet ? 68 : (buttons.size() == 1 ? 81 : 138);
    // The holder first: its resizing would move the buttons placed in it.
    m_buttonsHolder->setFrame(QRectF(bounds.left(), bounds.bottom() - holderHeight, width, holderHeight));
    if (tablet) {
        // The 52 points are two margins of 17 and a gap of 18. At a width of 540 each button is
        // 244 wide: a pair spans 17 to 261 and 279 to 523, while a single one is centred at 148.
        const qreal buttonWidth = (width - 52) / 2;
        const qreal y = holderHeight - 17 - 41;
        if (buttons.size() == 1) {
            buttons[0]->setFrame(QRectF((width - buttonWidth) / 2, y, buttonWidth, 41));
        } else if (buttons.size() == 2) {
            buttons[0]->setFrame(QRectF(17, y, buttonWidth, 41));
            buttons[1]->setFrame(QRectF(width - 17 - buttonWidth, y, buttonWidth, 41));
        }
    } else {
        // Stacks from the bottom up, hence the reverse order. With two buttons, cancel takes 67 to
        // 112 in the 138-point holder, then bottom drops to 55 and remove takes 10 to 55.
        qreal bottom = holderHeight - 26;
        for (auto it = buttons.crbegin(); it != buttons.crend(); ++it) {
            (*it)->setFrame(QRectF(10, bottom - 45, width - 20, 45));
            bottom -= 45 + 12;
        }
    }
    if (m_tableView) {
        QRectF frame = m_tableView->frame();
        // setTop keeps the bottom edge and so changes the height, which is why setHeight comes
        // after it. Left edge and width stay as they were, which preserves the side inset from
        // viewDidLoad.
        frame.setTop(bounds.top());
        frame.setHeight(bounds.height() - holderHeight);
        m_tableView->setFrame(frame);
    }
}

void KRPrintJobHistoryInfoViewController::showConfirmation(
    const QString &title, const QString &message, const QString &cancelTitle, const QString &otherTitle, Action action)
{
    // Closes an earlier question without running its action. This must come before the new action
    // is stored, because it clears m_alertAction.
    dismissConfirmation(false);
    m_alertAction = action;
    auto *alert = new KRDismissableAlertView(title, message, this, cancelTitle, { otherTitle });
    m_alertView = alert;
    alert->show();
}

void KRPrintJobHistoryInfoViewController::cancel()
{
    // Nothing is canceled yet; performCancel runs only if the user answers with the other button.
    showConfirmation(infoText("cCancelPrintJob"), infoText("cCancelPrintJobMessage"), infoText("cNo"), infoText("cYes"),
        &KRPrintJobHistoryInfoViewController::performCancel);
}

void KRPrintJobHistoryInfoViewController::remove()
{
    KRGATracker::trackScreen(isPad() ? QStringLiteral("/notifications/remove-notification")
                                     : QStringLiteral("/job-queue/remove-notification"));
    showConfirmation(infoText("cRemoveNotification"), removalMessage(), infoText("cCancel"), infoText("cRemove"),
        &KRPrintJobHistoryInfoViewController::performRemove);
}

void KRPrintJobHistoryInfoViewController::performCancel()
{
    // Disabled before the delegate is told, so the request can't be sent twice from this button
    // while the job is being canceled.
    if (m_cancelButton)
        m_cancelButton->setEnabled(false);
    if (m_delegate)
        m_delegate->printJobHistoryInfoViewControllerRequiresJobCanceling(this, m_job);
}

// Reached only through the confirmation opened by remove. The tracking after the delegate call
// uses no member of the screen.
void KRPrintJobHistoryInfoViewController::performRemove()
{
    KRGATracker::trackEventWithCategory(
        QStringLiteral("Job Queue"), QStringLiteral("Remove"), QStringLiteral("Remove Notification"), 0);
    if (m_removeButton)
        m_removeButton->setEnabled(false);
    if (m_delegate)
        m_delegate->printJobHistoryInfoViewControllerRequiresJobRemoving(this, m_job);
    KRGATracker::trackScreen(isPad() ? QStringLiteral("/notifications/remove-notification/success")
                                     : QStringLiteral("/job-queue/remove-notification/success"));
}

void KRPrintJobHistoryInfoViewController::alertViewDidDismissWithButtonIndex(AlertView *alertView, int index)
{
    // Ignores a late report from an alert that has since been replaced or dropped.
    if (!m_alertView || alertView != m_alertView.data())
        return;
    // The action is copied and the alert state cleared before it runs, because it may open another
    // confirmation; clearing afterwards would wipe the state of that new alert.
    const Action action = index != alertView->cancelButtonIndex() ? m_alertAction : m_alertCancel;
    m_alertAction = nullptr;
    m_alertCancel = nullptr;
    alertView->setDelegate(nullptr);
    m_alertView = nullptr;
    if (action)
        (this->*action)();
}

// Closes the open question without running either action. The delegate is cleared before the
// dismissal, so the alert's report does not come back here.
void KRPrintJobHistoryInfoViewController::dismissConfirmation(bool animated)
{
    if (!m_alertView)
        return;
    KRDismissableAlertView *alert = m_alertView.data();
    m_alertAction = nullptr;
    m_alertCancel = nullptr;
    alert->setDelegate(nullptr);
    m_alertView = nullptr;
    alert->dismissWithClickedButtonIndex(alert->cancelButtonIndex(), animated);
}

void KRPrintJobHistoryInfoViewController::hideCurrentAlert()
{
    dismissConfirmation(false);
}

// Null for an index outside the list; the table callbacks below then fall back to zero rows, no
// cell or the builder's defaults.
std::shared_ptr<KRTableViewSection> KRPrintJobHistoryInfoViewController::sectionAt(int index) const
{
    return index >= 0 && index < m_sections.size() ? m_sections[index] : nullptr;
}

int KRPrintJobHistoryInfoViewController::numberOfSectionsInTableView(TableView *)
{
    return int(m_sections.size());
}

int KRPrintJobHistoryInfoViewController::numberOfRowsInSection(TableView *, int section)
{
    const auto s = sectionAt(section);
    // The section counts in 64 bits and the table in int, so the count is capped: 3000000000 rows
    // would be reported as 2147483647.
    return s ? int(std::min<quint64>(s->numberOfRows(), quint64(std::numeric_limits<int>::max()))) : 0;
}

TableViewCell *KRPrintJobHistoryInfoViewController::cellForRowAtIndexPath(
    TableView *tableView, const IndexPath &indexPath)
{
    const auto s = sectionAt(indexPath.section);
    // The row is checked before the cast, since -1 would turn into a huge unsigned index. The same
    // check guards the other row callbacks.
    TableViewCell *cell = s && indexPath.row >= 0 ? s->cellForRowIndex(quint64(indexPath.row), tableView) : nullptr;
    if (cell)
        UIBuilderOrPlain(this)->setupCell(cell, tableView, indexPath);
    return cell;
}

std::optional<QString> KRPrintJobHistoryInfoViewController::titleForHeaderInSection(TableView *, int section)
{
    const auto s = sectionAt(section);
    // A null title means no header text; an empty but non-null title is passed on.
    if (!s || s->title().isNull())
        return std::nullopt;
    return s->title();
}

std::optional<qreal> KRPrintJobHistoryInfoViewController::heightForRowAtIndexPath(
    TableView *tableView, const IndexPath &indexPath)
{
    const auto s = sectionAt(indexPath.section);
    const qreal height = s && indexPath.row >= 0 ? s->cellHeightForRowIndex(quint64(indexPath.row), tableView) : 0;
    // A height of 0 or the table's own default counts as no wish from the section. With a default
    // of 44, a section's 60 is used, while 44 leaves the choice to the builder.
    if (height != 0 && height != tableView->rowHeight())
        return height;
    return UIBuilderOrPlain(this)->heightForRowAtIndexPath(indexPath, tableView);
}

std::optional<IndexPath> KRPrintJobHistoryInfoViewController::willSelectRowAtIndexPath(
    TableView *tableView, const IndexPath &indexPath)
{
    const auto s = sectionAt(indexPath.section);
    if (s && indexPath.row >= 0 && s->canSelectCellatIndex(quint64(indexPath.row), tableView))
        return indexPath;
    return std::nullopt;
}

void KRPrintJobHistoryInfoViewController::didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    // The highlight is removed first, so it also goes when the row has nothing to open.
    tableView->deselectRowAtIndexPath(indexPath, true);
    const auto s = sectionAt(indexPath.section);
    if (!s || indexPath.row < 0)
        return;
    if (auto content = s->contentViewControllerForRowAtIndex(quint64(indexPath.row)))
        if (auto *navigation = navigationController())
            navigation->pushViewController(content, true);
}

View *KRPrintJobHistoryInfoViewController::viewForHeaderInSection(TableView *tableView, int section)
{
    const auto s = sectionAt(section);
    // The section's own header view wins; the builder supplies one only if there is none.
    if (View *header = s ? s->headerView() : nullptr)
        return header;
    return UIBuilderOrPlain(this)->headerForSection(section, tableView);
}

std::optional<qreal> KRPrintJobHistoryInfoViewController::heightForHeaderInSection(TableView *tableView, int section)
{
    const auto s = sectionAt(section);
    // A missing section yields the table's default on purpose of the comparison below, which then
    // hands the choice to the builder, as for a section without a height of its own.
    const qreal height = s ? s->heightForHeaderInTableView(tableView, section) : tableView->sectionHeaderHeight();
    if (height != tableView->sectionHeaderHeight())
        return height;
    return UIBuilderOrPlain(this)->headerHeightForSection(section, tableView);
}

// Reloads the whole table, whichever section asked.
void KRPrintJobHistoryInfoViewController::tableViewSectionNeedsReload(KRTableViewSection *)
{
    if (m_tableView)
        m_tableView->reloadData();
}

void KRPrintJobHistoryInfoViewController::printJobHistoryManagerDidAddJob(
    KRPrintJobHistoryManager *, const KRPrintJobHistoryJobPtr &job)
{
    // The added record may be another object equal to the one shown, so the screen switches to the
    // new object.
    if (job && m_job && m_job->isEqual(*job))
        updateWithJob(job);
}

void KRPrintJobHistoryInfoViewController::printJobHistoryManagerDidUpdateJob(
    KRPrintJobHistoryManager *, const KRPrintJobHistoryJobPtr &job)
{
    // Refreshes from the record already held and does not take over the one passed in, unlike the
    // add and status callbacks.
    if (job && m_job && m_job->isEqual(*job))
        update();
}

void KRPrintJobHistoryInfoViewController::printJobHistoryManagerJobStatusDidChange(
    KRPrintJobHistoryManager *, const KRPrintJobHistoryJobPtr &job)
{
    // A status change can end the time in which the job may be canceled; updateWithJob then
    // removes the button and any open cancel question.
    if (job && m_job && m_job->isEqual(*job))
        updateWithJob(job);
}
