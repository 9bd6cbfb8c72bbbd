#pragma once

#include "KREmailMessagesRefreshTableViewSection.h"
#include "KREmailMessagesSearchViewController.h"
#include "KREmailMessagesTableViewSection.h"

#include "Sources/printers/KRSearchBarTableViewSection.h"
#include "Sources/ui/KRCompactSplitViewController.h"
#include "Sources/ui/KRPullToRefreshTableViewController.h"
#include "Sources/ui/KRPullToRefreshView.h"
#include "Sources/ui/KRUIBuilder.h"

// The phone look of the messages screens; tablets take the column look.
class KREmailMessagesUIBuilder : public KRUIBuilder
{
    Q_OBJECT

public:
    // Registers the device's builder for the messages list and the search screen.
    static void load();
    void setupTableView(platform::ui::TableView *tableView) override;
};

// The messages of one mailbox, newest first: the search row, the messages, the load-more row.
// The first page is 10 messages (5 for POP3 accounts on phones), each further page up to 25; a
// pull refreshes the count and fetches the new messages on top of those loaded.
class KREmailMessagesViewController : public KRPullToRefreshTableViewController,
                                      public KREmailClientDelegate,
                                      public KRRefreshTableViewSectionDelegate,
                                      public KREmailMessagesSearchViewControllerDelegate,
                                      public KRCompactSplitViewControllerDelegate
{
    Q_OBJECT

public:
    static inline const QString AnalyticsScreen = QStringLiteral("/email/folder");
    static inline const QString FailureAnalyticsScreen = QStringLiteral("/email/error-time-out");
    static constexpr quint64 FirstPageSize = 10;
    static constexpr quint64 FirstPOP3PhonePageSize = 5;
    static constexpr qreal ActionBarHeight = 35;
    static constexpr int ActionBarRowTag = 777;

    KREmailMessagesViewController(const KREmailClientPtr &emailClient, const KREmailBoxBasePtr &emailBox);
    ~KREmailMessagesViewController() override;

    const KREmailClientPtr &emailClient() const { return m_emailClient; }
    const KREmailBoxBasePtr &emailBox() const { return m_emailBox; }
    const KREmailMessageBasePtr &emailMessage() const { return m_emailMessage; }
    void setEmailMessage(const KREmailMessageBasePtr &message) { m_emailMessage = message; }
    quint64 messagesCount() const { return m_messagesCount; }
    void setMessagesCount(quint64 count) { m_messagesCount = count; }
    const QString &refreshOperationID() const { return m_refreshOperationID; }
    const QString &loadOperationID() const { return m_loadOperationID; }

    const QList<std::shared_ptr<KRTableViewSection>> &sections();
    std::shared_ptr<KRSearchBarTableViewSection> searchSection();
    std::shared_ptr<KREmailMessagesTableViewSection> emailMessagesTableViewSection();
    std::shared_ptr<KREmailMessagesRefreshTableViewSection> loadSection();
    KREmailMessagesSearchViewController *searchViewController();
    QList<KREmailMessageBasePtr> emailMessages();
    platform::ui::View *actionBar();

    // The first page's size for the account and device.
    quint64 initialFetchCount() const;
    bool searchViewControllerVisible();
    void showSearchViewController();
    void hideSearchViewControllerAnimated(bool animated);
    void selectEmailMessage(const KREmailMessageBasePtr &message);
    void presentEmailMessageViewController(const std::shared_ptr<platform::ui::ViewController> &controller);
    void reloadData();
    void layoutAndReloadActionBar();
    void updateProgressAnimated(bool animated);
    void removeLoadSectionIfNeeded();
    qreal searchSectionHeight();

    void pullToRefreshAction() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void viewControllerWillGoBack(platform::ui::ViewController *controller) override;
    void willMoveToParentViewController(platform::ui::ViewController *parent) override;
    void layoutViews() override;

    int numberOfSectionsInTableView(platform::ui::TableView *) override;
    int numberOfRowsInSection(platform::ui::TableView *, int section) override;
    platform::ui::TableViewCell *cellForRowAtIndexPath(
        platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;
    std::optional<qreal> heightForRowAtIndexPath(
        platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;
    std::optional<platform::ui::IndexPath> willSelectRowAtIndexPath(
        platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;
    void didSelectRowAtIndexPath(platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;
    void scrollViewDidScroll(platform::ui::ScrollView *scrollView) override;

    void tableViewSectionNeedsReload(KRTableViewSection *) override { reloadData(); }
    void refreshTableViewSectionDidRefresh(KRRefreshTableViewSection *) override;
    void searchViewControllerDidCancel(KRSearchViewController *) override { hideSearchViewControllerAnimated(true); }
    void emailMessagesSearchViewControllerDidSelectEmailMessage(
        KREmailMessagesSearchViewController *, const KREmailMessageBasePtr &message) override;
    std::optional<bool> shouldShowMasterViewForSplitViewController(KRCompactSplitViewController *) override;

    void emailClientDidFetchNumberOfMessagesInEmailBox(KREmailClient *, const KREmailBoxBasePtr &box) override;
    void emailClientDidFetchMessages(KREmailClient *, const QList<KREmailMessageBasePtr> &,
        const KREmailMessagesRange &, const KREmailBoxBasePtr &box) override;
    void emailClientIdleStateDidChange(KREmailClient *) override;
    void emailClientDidFailWithError(KREmailClient *, const KRErrorPtr &error) override;

private:
    // Answers the search row: it opens the search screen instead of editing in place.
    class SearchRowDelegate : public KRSearchBarTableViewSectionDelegate
    {
    public:
        explicit SearchRowDelegate(KREmailMessagesViewController *owner)
            : m_owner(owner)
        { }
        std::optional<bool> searchBarSectionShouldBeginEditing(KRSearchBarTableViewSection *) override;
        void tableViewSectionNeedsReload(KRTableViewSection *) override { m_owner->reloadData(); }

    private:
        KREmailMessagesViewController *m_owner;
    };

    void makeActionBar();
    // Frames only: the row it carries stays.
    void layoutActionBar();
    void joinClient();
    void leaveClient();
    void setSectionsDelegate(bool set);
    std::shared_ptr<KRTableViewSection> sectionAt(int index);
    void initialLoad();
    // What the table lists, as far as the client's state changes can alter it without asking for a
    // reload themselves: the sections, their rows and the load row's state.
    struct Listed
    {
        QList<quint64> rows;
        quint64 loadRows = 0;
        bool loading = false;
        QString loadText;
        bool operator==(const Listed &) const = default;
    };
    Listed listedNow();

    KREmailClientPtr m_emailClient;
    KREmailBoxBasePtr m_emailBox;
    KREmailMessageBasePtr m_emailMessage;
    std::optional<QList<std::shared_ptr<KRTableViewSection>>> m_sections;
    std::shared_ptr<KREmailMessagesTableViewSection> m_messagesSection;
    std::shared_ptr<KRSearchBarTableViewSection> m_searchSection;
    std::shared_ptr<KREmailMessagesRefreshTableViewSection> m_loadSection;
    std::unique_ptr<KREmailMessagesSearchViewController> m_searchViewController;
    SearchRowDelegate m_searchRowDelegate { this };
    QString m_refreshOperationID;
    QString m_loadOperationID;
    quint64 m_messagesCount = KREmailBox::NotFound;
    QPointer<platform::ui::View> m_actionBar;
    bool m_joinedClient = false;
    // What the last reload listed.
    std::optional<Listed> m_listed;
    // Context of the deferred calls: none runs after the screen is gone.
    QObject m_deferredContext;
};
