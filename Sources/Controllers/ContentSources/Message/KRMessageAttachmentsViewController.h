#pragma once

#include "KRMessageAttachment.h"

#include "Sources/ui/KRTableViewSection.h"
#include "Sources/ui/KRViewController.h"

#include "platform/Scheduler.h"
#include "platform/ui/TableView.h"

#include <QtCore/QPointer>

#include <memory>

class KRMessageAttachmentsTableViewSection;
class KRMessageAttachmentsViewController;

class KRMessageAttachmentsViewControllerDelegate
{
public:
    virtual ~KRMessageAttachmentsViewControllerDelegate() = default;
    // False: not answered, taps are not told.
    virtual bool respondsToDidSelectAttachment() const { return false; }
    virtual void messageAttachmentsViewControllerDidSelectAttachment(
        KRMessageAttachmentsViewController *, const KRMessageAttachmentPtr &)
    { }
};

// The list of a message's printable pieces. It hugs the bottom of the view that hosts it, grows
// upwards with its rows up to topOffset and scrolls inside itself when cut. A tap is told to the
// delegate on the next run-loop turn, after the table has reloaded.
class KRMessageAttachmentsViewController : public KRViewController,
                                           public KRTableViewSectionDelegate,
                                           public platform::ui::TableViewDataSource,
                                           public platform::ui::TableViewDelegate
{
    Q_OBJECT

public:
    // The tablet variant on tablets, else the phone variant.
    static std::unique_ptr<KRMessageAttachmentsViewController> messageAttachmentsViewControllerWithAttachments(
        const KRMessageAttachmentList &attachments);

    explicit KRMessageAttachmentsViewController(const KRMessageAttachmentList &attachments = {});
    ~KRMessageAttachmentsViewController() override;

    KRMessageAttachmentList attachments() const { return m_attachments; }
    // The same rows again change nothing.
    virtual void setAttachments(const KRMessageAttachmentList &attachments);

    platform::ui::TableView *attachmentsTableView() const { return m_attachmentsTableView.data(); }
    KRMessageAttachmentsTableViewSection *attachmentsSection();
    qreal topOffset() const { return m_topOffset; }
    void setTopOffset(qreal offset) { m_topOffset = offset; }
    platform::ui::View *overlayView() const { return m_overlayView; }
    KRMessageAttachmentsViewControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(KRMessageAttachmentsViewControllerDelegate *delegate) { m_delegate = delegate; }
    // The height of all rows.
    qreal requiredHeight();

    void addToView(platform::ui::View *host, qreal topOffset);
    void removeFromView();
    void adjustFrame();
    void adjustFrameForShowedState();
    QSizeF sizeThatFits(const QSizeF &size);
    void show() { showAnimated(true); }
    void showAnimated(bool animated);
    void installOverlayView();
    void removeOverlayView();
    void notifyDelegateDidSelectAttachment(const KRMessageAttachmentPtr &attachment);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void didRotateFromInterfaceOrientation(int fromOrientation) override;

    int numberOfRowsInSection(platform::ui::TableView *, int section) override;
    platform::ui::TableViewCell *cellForRowAtIndexPath(
        platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;
    std::optional<qreal> heightForRowAtIndexPath(
        platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;
    void didSelectRowAtIndexPath(platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;
    void tableViewSectionNeedsReload(KRTableViewSection *) override;

protected:
    // The tap every variant shares: flips the row and tells the delegate on the next turn.
    void handleRowTap(platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath);
    void reloadTable();

private:
    void cancelPendingNotification();

    KRMessageAttachmentList m_attachments;
    // In the controller's view, which goes with a host that goes first.
    QPointer<platform::ui::TableView> m_attachmentsTableView;
    std::unique_ptr<KRMessageAttachmentsTableViewSection> m_attachmentsSection;
    qreal m_topOffset = 0;
    // It may live in the host, which can go first.
    QPointer<platform::ui::View> m_overlayView;
    KRMessageAttachmentsViewControllerDelegate *m_delegate = nullptr;
    platform::Scheduler::TimerId m_pendingNotification = 0;
};

// Tablet: a tap prints that row; the tapped row stays highlighted.
class KRiPadMessageAttachmentsViewController : public KRMessageAttachmentsViewController
{
    Q_OBJECT

public:
    explicit KRiPadMessageAttachmentsViewController(const KRMessageAttachmentList &attachments = {});

    platform::ui::View *separatorView() const { return m_separatorView; }
    KRMessageAttachmentPtr attachment() const { return m_attachment; }

    void setAttachments(const KRMessageAttachmentList &attachments) override;
    void viewDidLoad() override;
    void layoutViews() override;
    platform::ui::TableViewCell *cellForRowAtIndexPath(
        platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;
    void didSelectRowAtIndexPath(platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;

private:
    platform::ui::View *m_separatorView = nullptr;
    KRMessageAttachmentPtr m_attachment;
};

// Phone: rows are check boxes for the print button.
class KRiPhoneMessageAttachmentsViewController : public KRMessageAttachmentsViewController
{
    Q_OBJECT

public:
    explicit KRiPhoneMessageAttachmentsViewController(const KRMessageAttachmentList &attachments = {});
};
