#pragma once

#include "KREmailBoxesTableViewSection.h"

#include "Sources/ui/KRCompactSplitViewController.h"
#include "Sources/ui/KRSectionsTableViewController.h"

class KREmailBoxesViewController;

class KREmailBoxesViewControllerDelegate
{
public:
    virtual ~KREmailBoxesViewControllerDelegate() = default;
    virtual void emailBoxesViewControllerWillDisplayEmailBoxes(
        KREmailBoxesViewController *, const QList<KREmailBoxBasePtr> &)
    { }
};

// The mailboxes of one account as a flat list in tree order, with a load row while the account has
// none. The first mailboxes that arrive choose one (the remembered one, else the inbox, else the
// first); the user's choice is remembered per account and opens its messages list.
class KREmailBoxesViewController : public KRSectionsTableViewController,
                                   public KREmailClientDelegate,
                                   public KREmailBoxesTableViewSectionDelegate,
                                   public KRCompactSplitViewControllerDataSource
{
    Q_OBJECT

public:
    static inline const QString AnalyticsScreen = QStringLiteral("/email/folders");

    explicit KREmailBoxesViewController(const KREmailClientPtr &emailClient);
    ~KREmailBoxesViewController() override;

    const KREmailClientPtr &emailClient() const { return m_emailClient; }
    QList<std::shared_ptr<KRTableViewSection>> sections() const override;
    std::shared_ptr<KREmailBoxesTableViewSection> emailBoxesSection() const;
    std::shared_ptr<KREmailBoxesRefreshTableViewSection> refreshSection() const;
    const KREmailBoxBasePtr &emailBox() const { return m_emailBox; }
    void setEmailBox(const KREmailBoxBasePtr &box) { m_emailBox = box; }
    bool shouldSelectLastBox() const { return m_shouldSelectLastBox; }
    void setShouldSelectLastBox(bool select) { m_shouldSelectLastBox = select; }
    bool didSelectEmailBox() const { return m_didSelectEmailBox; }
    void setDidSelectEmailBox(bool did) { m_didSelectEmailBox = did; }
    KREmailBoxesViewControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(KREmailBoxesViewControllerDelegate *delegate) { m_delegate = delegate; }

    // The messages list of the chosen mailbox, made again when the mailbox changed.
    std::shared_ptr<platform::ui::ViewController> emailMessagesViewController();
    KREmailBoxBasePtr savedEmailBox() const;
    // Null forgets the account's entry.
    void saveEmailBox(const KREmailBoxBasePtr &box);
    void selectLastVisitedBoxIfNeeded();
    void selectMailBox(const KREmailBoxBasePtr &box);
    void selectInboxIfPossible();

    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void viewControllerWillGoBack(platform::ui::ViewController *controller) override;

    platform::ui::TableViewCell *cellForRowAtIndexPath(
        platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;
    void didSelectRowAtIndexPath(platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;
    void tableViewSectionNeedsReload(KRTableViewSection *section) override;
    void emailBoxesTableViewSectionDidFetchEmailBoxes(
        KREmailBoxesTableViewSection *section, const QList<KREmailBoxBasePtr> &boxes) override;
    std::optional<std::shared_ptr<platform::ui::ViewController>> detailedViewControllerForMasterViewController(
        platform::ui::ViewController *master) override;

    void notifyDelegateWillDisplayEmailBoxes(const QList<KREmailBoxBasePtr> &boxes);

private:
    void reloadTable();

    KREmailClientPtr m_emailClient;
    mutable std::optional<QList<std::shared_ptr<KRTableViewSection>>> m_sections;
    KREmailBoxBasePtr m_emailBox;
    std::shared_ptr<platform::ui::ViewController> m_emailMessagesViewController;
    KREmailBoxBasePtr m_emailMessagesBox;
    bool m_shouldSelectLastBox = false;
    bool m_didSelectEmailBox = false;
    bool m_joinedClient = false;
    KREmailBoxesViewControllerDelegate *m_delegate = nullptr;
    // Context of the deferred calls: none runs after the screen is gone.
    QObject m_deferredContext;
};
