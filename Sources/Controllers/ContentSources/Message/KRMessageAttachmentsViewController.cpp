/*
 * Shows a message's attachments as a one-section table pinned to the bottom of a host view. The
 * controller is the table's data source and delegate; it takes rows and cells from a section
 * object made on first use, then styles the cells through the builder registered for its class.
 * addToView puts the list into a host, and adjustFrame works out its height from the rows and the
 * top offset. A tap flips the row at once and reaches the delegate from a zero-delay timer. The
 * tablet variant adds a separator line and one highlighted row.
 */
#include "KRMessageAttachmentsViewController.h"

#include "KRMessageAttachmentTableViewCell.h"
#include "KRMessageAttachmentsTableViewSection.h"
#include "KRMessageAttachmentsUIBuilder.h"

#include "Sources/ui/KRInterfaceConditions.h"
#include "Sources/ui/KRTableViewCell.h"
#include "Sources/ui/KRiPadColumnUIBuilder.h"
#include "Sources/ui/MPUIManager.h"

#include "platform/ui/Animation.h"

namespace {

// Registers the list's builders unless they are in place (the registry may have been reset).
void installMessageAttachmentsBuilders()
{
    MPUIManager &manager = MPUIManager::sharedManager();
    // The cast gives null both when no builder is registered and when one of another kind is, so
    // either case installs a new one and a fitting builder is kept.
    if (!std::dynamic_pointer_cast<KRiPadColumnUIBuilder>(
            manager.UIBuilderForClass<KRiPadMessageAttachmentsViewController>()))
        manager.setUIBuilder(
            std::make_shared<KRiPadColumnUIBuilder>(), &KRiPadMessageAttachmentsViewController::staticMetaObject);
    if (!std::dynamic_pointer_cast<KRMessageAttachmentsUIBuilder>(
            manager.UIBuilderForClass<KRiPhoneMessageAttachmentsViewController>())) {
        // One builder serves both the phone controller and the section class. The check above
        // looks at the controller's entry alone, so the two must be registered together.
        const auto builder = std::make_shared<KRMessageAttachmentsUIBuilder>();
        manager.setUIBuilder(builder, &KRiPhoneMessageAttachmentsViewController::staticMetaObject);
        manager.setUIBuilder(builder, &KRMessageAttachmentsTableViewSection::staticMetaObject);
    }
}

} // namespace

std::unique_ptr<KRMessageAttachmentsViewController>
KRMessageAttachmentsViewController::messageAttachmentsViewControllerWithAttachments(
    const KRMessageAttachmentList &attachments)
{
    if (isPad())
        return std::make_unique<KRiPadMessageAttachmentsViewController>(attachments);
    return std::make_unique<KRiPhoneMessageAttachmentsViewController>(attachments);
}

KRMessageAttachmentsViewController::KRMessageAttachmentsViewController(const KRMessageAttachmentList &attachments)
    : m_attachments(attachments)
{
    // Done in the constructor, before the view can load, because viewDidLoad and the cell code
    // look the builder up by class.
    installMessageAttachmentsBuilders();
}

// Cuts each link that leads back here by raw pointer: the timer, whose function captures this,
// then the table and the section. The table pointer is a QPointer, so it is null if a host has
// already destroyed the table.
KRMessageAttachmentsViewController::~KRMessageAttachmentsViewController()
{
    cancelPendingNotification();
    if (m_attachmentsTableView) {
        m_attachmentsTableView->setDataSource(nullptr);
        m_attachmentsTableView->setDelegate(nullptr);
    }
    if (m_attachmentsSection)
        m_attachmentsSection->setDelegate(nullptr);
    // The overlay lives in the host, or nowhere.
    if (m_overlayView) {
        // Taken out of the host before it is deleted. If the host went first, the QPointer is null
        // and nothing is deleted twice.
        m_overlayView->removeFromSuperview();
        delete m_overlayView.data();
    }
}

// The section is made on first use from the rows held at that moment. It has its own list from
// then on, so later rows must be handed to it through setAttachments.
KRMessageAttachmentsTableViewSection *KRMessageAttachmentsViewController::attachmentsSection()
{
    if (!m_attachmentsSection) {
        m_attachmentsSection = std::make_unique<KRMessageAttachmentsTableViewSection>(m_attachments);
        m_attachmentsSection->setDelegate(this);
    }
    return m_attachmentsSection.get();
}

void KRMessageAttachmentsViewController::setAttachments(const KRMessageAttachmentList &attachments)
{
    if (attachments == m_attachments)
        return;
    m_attachments = attachments;
    // m_attachments is stored first, so a section created by this very call starts with the new
    // rows as well.
    attachmentsSection()->setAttachments(attachments);
    reloadTable();
    // The number of rows decides the height, so a hosted list is resized. isViewLoaded is asked
    // first because view() would load the view.
    if (isViewLoaded() && view()->superview())
        adjustFrame();
}

void KRMessageAttachmentsViewController::reloadTable()
{
    if (m_attachmentsTableView)
        m_attachmentsTableView->reloadData();
}

qreal KRMessageAttachmentsViewController::requiredHeight()
{
    // Called for its effect: loading the view creates the table that the next line measures.
    view();
    // The table's top, one point down, counts too: a section 132 points high needs 133.
    return m_attachmentsTableView->rectForSection(0).height() + m_attachmentsTableView->frame().top();
}

void KRMessageAttachmentsViewController::viewDidLoad()
{
    KRViewController::viewDidLoad();
    platform::ui::View *root = view();
    root->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleTopMargin);
    UIBuilderOrPlain(this)->setupHolderView(root);
    m_attachmentsTableView = new platform::ui::TableView(QRectF(), platform::ui::TableView::Style::Plain);
    m_attachmentsTableView->setDataSource(this);
    m_attachmentsTableView->setDelegate(this);
    m_attachmentsTableView->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
    UIBuilderOrPlain(this)->setupTableView(m_attachmentsTableView);
    // Starting one point down leaves a strip of the root's background above the table.
    m_attachmentsTableView->setFrame(QRectF(0, 1, root->frame().width(), root->frame().height()));
    root->addSubview(m_attachmentsTableView);
    // Loaded at once: the list measures its rows before it is first laid out.
    m_attachmentsTableView->reloadData();
    // The overlay is only prepared here and has no parent until installOverlayView puts it in a
    // host, so the destructor has to delete it.
    m_overlayView = new platform::ui::View();
    m_overlayView->setBackgroundColor(Qt::transparent);
    m_overlayView->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
}

void KRMessageAttachmentsViewController::viewWillAppear(bool animated)
{
    KRViewController::viewWillAppear(animated);
    adjustFrame();
}

void KRMessageAttachmentsViewController::didRotateFromInterfaceOrientation(int fromOrientation)
{
    KRViewController::didRotateFromInterfaceOrientation(fromOrientation);
    // Setting the frame inside the animation block makes the list move to its new place instead of
    // jumping.
    platform::ui::Animation::animate(platform::ui::Animation::DefaultDuration, [this] { adjustFrame(); });
}

void KRMessageAttachmentsViewController::addToView(platform::ui::View *host, qreal topOffset)
{
    // A list that already has a superview stays where it is, even for another host. To move it,
    // call removeFromView first.
    if (!host || view()->superview())
        return;
    // The appearance methods are called by hand around addSubview. The adjustFrame inside
    // viewWillAppear does nothing yet, as there is no superview; the one at the end does the work,
    // once the offset and size are set.
    viewWillAppear(false);
    host->addSubview(view());
    viewDidAppear(false);
    m_topOffset = topOffset;
    // Gives the list the host's full width. adjustFrame keeps x and width from this frame and
    // replaces only the vertical position and height.
    view()->setFrame(QRectF(QPointF(0, 0), host->frame().size()));
    adjustFrame();
}

void KRMessageAttachmentsViewController::removeFromView()
{
    // Asking isViewLoaded first keeps a removal from loading the view.
    if (!isViewLoaded() || !view()->superview())
        return;
    view()->removeFromSuperview();
    removeOverlayView();
}

void KRMessageAttachmentsViewController::adjustFrame()
{
    adjustFrameForShowedState();
}

// Pins the view to the host's bottom with the height of its rows, but no higher than topOffset. In
// a host 400 high with offset 200, a list needing 133 sits at y 267 and does not scroll; one
// needing 221 is cut to 200, sits at y 200 and scrolls.
void KRMessageAttachmentsViewController::adjustFrameForShowedState()
{
    platform::ui::View *host = isViewLoaded() ? view()->superview() : nullptr;
    if (!host)
        return;
    const qreal H = host->frame().height();
    const qreal required = requiredHeight();
    const qreal height = required < H - m_topOffset ? required : H - m_topOffset;
    const QRectF frame = view()->frame();
    view()->setFrame(QRectF(frame.x(), H - height, frame.width(), height));
    m_attachmentsTableView->setScrollEnabled(height < required);
}

QSizeF KRMessageAttachmentsViewController::sizeThatFits(const QSizeF &size)
{
    // The given height is an upper limit, so a caller that wants the full height of the rows
    // passes a huge one.
    return QSizeF(size.width(), std::min(size.height(), requiredHeight()));
}

void KRMessageAttachmentsViewController::showAnimated(bool animated)
{
    installOverlayView();
    if (animated)
        platform::ui::Animation::animate(
            platform::ui::Animation::DefaultDuration, [this] { adjustFrameForShowedState(); });
    else
        adjustFrameForShowedState();
}

void KRMessageAttachmentsViewController::installOverlayView()
{
    platform::ui::View *host = isViewLoaded() ? view()->superview() : nullptr;
    if (!host || !m_overlayView)
        return;
    m_overlayView->setFrame(QRectF(QPointF(0, 0), host->frame().size()));
    // Below the list but above what the host already shows, so the list itself stays uncovered.
    // removeFromView takes the overlay away again.
    host->insertSubviewBelow(m_overlayView, view());
}

void KRMessageAttachmentsViewController::removeOverlayView()
{
    if (m_overlayView && m_overlayView->superview())
        m_overlayView->removeFromSuperview();
}

void KRMessageAttachmentsViewController::notifyDelegateDidSelectAttachment(const KRMessageAttachmentPtr &attachment)
{
    if (m_delegate && m_delegate->respondsToDidSelectAttachment())
        m_delegate->messageAttachmentsViewControllerDidSelectAttachment(this, attachment);
}

int KRMessageAttachmentsViewController::numberOfRowsInSection(platform::ui::TableView *, int section)
{
    // There is a single section; for another index the table is told zero rows.
    return section == 0 ? int(attachmentsSection()->numberOfRows()) : 0;
}

platform::ui::TableViewCell *KRMessageAttachmentsViewController::cellForRowAtIndexPath(
    platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath)
{
    platform::ui::TableViewCell *cell = attachmentsSection()->cellForRowIndex(quint64(indexPath.row), tableView);
    // The builder runs after the section has filled the cell, so its colours and fonts are the
    // ones that stay. A null cell is returned unstyled.
    if (cell)
        UIBuilderOrPlain(this)->setupCell(cell, tableView, indexPath);
    return cell;
}

std::optional<qreal> KRMessageAttachmentsViewController::heightForRowAtIndexPath(
    platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath)
{
    return UIBuilderOrPlain(this)->heightForRowAtIndexPath(indexPath, tableView);
}

void KRMessageAttachmentsViewController::didSelectRowAtIndexPath(
    platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath)
{
    handleRowTap(tableView, indexPath);
}

void KRMessageAttachmentsViewController::handleRowTap(
    platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
    // The row is flipped before the notice is scheduled, so the delegate finds the new state when
    // it is told.
    attachmentsSection()->checkAttachmentAtIndexPath(indexPath);
    // A second tap in the same turn replaces the first notice: both rows are flipped, but the
    // delegate hears only of the last one.
    cancelPendingNotification();
    const KRMessageAttachmentPtr attachment = attachmentsSection()->attachmentAtIndex(quint64(indexPath.row));
    if (!attachment)
        return;
    // The function keeps its own copy of the attachment pointer, so it does not depend on the row
    // still being in the list when it runs. The id is kept so the destructor can cancel it.
    m_pendingNotification
        = platform::Scheduler::current().schedule(std::chrono::milliseconds(0), this, [this, attachment] {
              // Cleared before the delegate is called, so that a new tap or the destructor run
              // from there does not cancel a timer that has already fired.
              m_pendingNotification = 0;
              notifyDelegateDidSelectAttachment(attachment);
          });
}

void KRMessageAttachmentsViewController::cancelPendingNotification()
{
    // Zero means nothing is pending. The exchange clears the field and passes the old id on in one
    // step.
    if (m_pendingNotification)
        platform::Scheduler::current().cancel(std::exchange(m_pendingNotification, 0));
}

void KRMessageAttachmentsViewController::tableViewSectionNeedsReload(KRTableViewSection *)
{
    reloadTable();
}

KRiPadMessageAttachmentsViewController::KRiPadMessageAttachmentsViewController(
    const KRMessageAttachmentList &attachments)
    : KRMessageAttachmentsViewController(attachments)
{ }

void KRiPadMessageAttachmentsViewController::setAttachments(const KRMessageAttachmentList &attachments)
{
    // The base makes the same test, but it is needed here too: without it, setting the same rows
    // again would drop the highlight.
    if (attachments == this->attachments())
        return;
    // Dropped before the base call, because that call reloads the table and the cells compare
    // themselves with this field.
    m_attachment.reset();
    KRMessageAttachmentsViewController::setAttachments(attachments);
}

void KRiPadMessageAttachmentsViewController::viewDidLoad()
{
    KRMessageAttachmentsViewController::viewDidLoad();
    platform::ui::View *root = view();
    attachmentsTableView()->setFrame(QRectF(0, 1, root->frame().width(), root->frame().height()));
    attachmentsTableView()->setContentInset(platform::ui::EdgeInsets(0, 0, 0, -1));
    m_separatorView = new platform::ui::View();
    // Only a KRUIBuilder offers separatorColor. With a builder of another kind the line keeps the
    // view's default background.
    if (auto builder = std::dynamic_pointer_cast<KRUIBuilder>(UIBuilderOrPlain(this)))
        m_separatorView->setBackgroundColor(builder->separatorColor());
    // Added after the table and still without a size; layoutViews gives it one.
    root->addSubview(m_separatorView);
}

void KRiPadMessageAttachmentsViewController::layoutViews()
{
    KRMessageAttachmentsViewController::layoutViews();
    const QRectF bounds = view()->bounds();
    // The line takes the top point and the table the rest. The limit at zero keeps the table's
    // height from becoming negative while the view has no height.
    if (m_separatorView)
        m_separatorView->setFrame(QRectF(bounds.x(), bounds.y(), bounds.width(), 1));
    if (attachmentsTableView())
        attachmentsTableView()->setFrame(
            QRectF(bounds.x(), bounds.y() + 1, bounds.width(), std::max<qreal>(0, bounds.height() - 1)));
}

platform::ui::TableViewCell *KRiPadMessageAttachmentsViewController::cellForRowAtIndexPath(
    platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath)
{
    platform::ui::TableViewCell *cell = KRMessageAttachmentsViewController::cellForRowAtIndexPath(tableView, indexPath);
    if (auto *styled = qobject_cast<KRTableViewCell *>(cell)) {
        const KRMessageAttachmentPtr row = attachmentsSection()->attachmentAtIndex(quint64(indexPath.row));
        // Set to true or false on every pass, so a cell used again for another row loses an old
        // highlight. The first test stops a missing attachment from matching an empty highlight.
        styled->setForceSelected(m_attachment && row == m_attachment);
    }
    return cell;
}

void KRiPadMessageAttachmentsViewController::didSelectRowAtIndexPath(
    platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath)
{
    const KRMessageAttachmentPtr row = attachmentsSection()->attachmentAtIndex(quint64(indexPath.row));
    // A tap on the highlighted row, or on one without an attachment, flips nothing and tells
    // nobody. The same row answers again only after another row was tapped or the rows were
    // replaced.
    if (!row || row == m_attachment) {
        // The highlighted row stays as it is.
        tableView->deselectRowAtIndexPath(indexPath, false);
        reloadTable();
        return;
    }
    // The notice waits for a later turn, so by the time the delegate hears of the tap attachment()
    // already returns this row and the table has been reloaded.
    handleRowTap(tableView, indexPath);
    m_attachment = row;
    reloadTable();
}

KRiPhoneMessageAttachmentsViewController::KRiPhoneMessageAttachmentsViewController(
    const KRMessageAttachmentList &attachments)
    : KRMessageAttachmentsViewController(attachments)
{ }
