/*
 * Declares the search screen of a mailbox and the two table sections it is made of: the found
 * messages and the row that starts a server search. The messages section holds the criterion and
 * the text, and hands its found list to the row code it inherits from the plain mailbox section.
 * Both sections and the controller take the same client; server results reach the messages section
 * through its client delegate methods, while a tap on the refresh row reaches the controller,
 * which calls performSearch(). The controller reports a picked message to its owner through a
 * delegate.
 */
#pragma once

#include "KREmailMessagesTableViewSection.h"

#include "Sources/printers/KRRefreshTableViewSection.h"
#include "Sources/ui/KRSearchViewController.h"

class KREmailMessagesSearchViewController;
class KRSegmentedControl;

// The found messages of a mailbox: the loaded messages that match the search text under the
// criterion, or, after a server search, the server's results for the same criterion and text.
class KRSearchEmailMessagesTableViewSection : public KREmailMessagesTableViewSection
{
    Q_OBJECT

public:
    // The criteria codes the client's server search shares.
    enum Criteria : quint32 { From = 0, To = 1, Subject = 2, All = 3 };

    using KREmailMessagesTableViewSection::KREmailMessagesTableViewSection;

    quint32 searchCriteria() const { return m_searchCriteria; }
    void setSearchCriteria(quint32 criteria);
    const QString &searchString() const { return m_searchString; }
    void setSearchString(const QString &text);
    // The inherited elements() builds its rows from this virtual getter, so overriding it is
    // enough to make row count, cells and row lookup follow the found list instead of the whole
    // mailbox.
    QList<KREmailMessageBasePtr> emailMessages() const override { return foundEmailMessages(); }
    const QList<KREmailMessageBasePtr> &foundEmailMessages() const;
    // Replaces the list but leaves the rows cached by the base as they are; they follow once
    // updateAnimated() has dropped them.
    void setFoundEmailMessages(const QList<KREmailMessageBasePtr> &messages) { m_foundEmailMessages = messages; }
    void updateAnimated(bool animated) override;

    QList<KREmailMessageBasePtr> emailMessagesWithSearchString(const QString &text) const;
    // Static, so it cannot read the section's own criterion or text; the caller passes both in.
    static bool emailMessageMatchCriteria(const KREmailMessage &message, quint32 criteria, const QString &text);

    void emailClientWillSearchForMessagesWithCriteria(
        KREmailClient *, quint32 criteria, const QString &text, const KREmailBoxBasePtr &) override;
    void emailClientDidFindMessages(KREmailClient *, const QList<KREmailMessageBasePtr> &messages, quint32 criteria,
        const QString &text, const KREmailBoxBasePtr &) override;

private:
    // Needs both values: the same text under From and under Subject makes two different searches.
    bool isCurrentSearch(quint32 criteria, const QString &text) const;
    // Keeps the given results through the base's row rebuild.
    void showResults(const QList<KREmailMessageBasePtr> &messages);

    QString m_searchString;
    // Kept as a plain quint32, the type the client's search reports use, so the two compare
    // without a cast.
    quint32 m_searchCriteria = From;
    // An unset value means that no result is held, which differs from a set but empty list, a
    // search without matches. Mutable so that the const getter can fill it.
    mutable std::optional<QList<KREmailMessageBasePtr>> m_foundEmailMessages;
};

// The server-search row: "Searching…" while the client is busy with anything.
class KREmailClientRefreshTableViewSection : public KRRefreshTableViewSection, public KREmailClientDelegate
{
    Q_OBJECT

public:
    explicit KREmailClientRefreshTableViewSection(const KREmailClientPtr &emailClient);
    ~KREmailClientRefreshTableViewSection() override;

    const KREmailClientPtr &emailClient() const { return m_emailClient; }
    qreal height() const { return m_height; }
    // The height comes from outside and is 0 until someone sets it.
    void setHeight(qreal height) { m_height = height; }
    qreal cellHeightForRowIndex(quint64 row, platform::ui::TableView *tableView) override;
    void emailClientIdleStateDidChange(KREmailClient *client) override;

private:
    KREmailClientPtr m_emailClient;
    qreal m_height = 0;
};

// Adds the picked message to the plain search delegate. The messages list controller implements it
// by sending the message down the same path as a tap in its own list.
class KREmailMessagesSearchViewControllerDelegate : public KRSearchViewControllerDelegate
{
public:
    virtual void emailMessagesSearchViewControllerDidSelectEmailMessage(
        KREmailMessagesSearchViewController *, const KREmailMessageBasePtr &) = 0;
};

// Lies over the messages list: filters the loaded messages while the user types, by From, To,
// Subject or All, and for accounts that can search on the server offers a row that does.
class KREmailMessagesSearchViewController : public KRSearchViewController, public KRRefreshTableViewSectionDelegate
{
    Q_OBJECT

public:
    KREmailMessagesSearchViewController(const KREmailClientPtr &emailClient, const KREmailBoxBasePtr &emailBox);
    ~KREmailMessagesSearchViewController() override;

    const KREmailClientPtr &emailClient() const { return m_emailClient; }
    const KREmailBoxBasePtr &emailBox() const { return m_emailBox; }
    KREmailMessagesSearchViewControllerDelegate *emailDelegate() const { return m_emailDelegate; }
    // The pointer is not owned. The messages list controller sets it when it shows the search and
    // clears it before dismissing, so a closing search does not call back into it.
    void setEmailDelegate(KREmailMessagesSearchViewControllerDelegate *delegate);

    const QList<std::shared_ptr<KRTableViewSection>> &sections();
    std::shared_ptr<KRSearchEmailMessagesTableViewSection> emailMessagesSection();
    std::shared_ptr<KREmailClientRefreshTableViewSection> refreshSection();
    platform::ui::View *searchCriteriaView();
    KRSegmentedControl *criteriaControl();
    platform::ui::View *transluentView();
    // Returns a copy, so the caller's list stays as it was when the section's results change
    // later.
    QList<KREmailMessageBasePtr> emailMessages() { return emailMessagesSection()->foundEmailMessages(); }
    const KREmailMessageBasePtr &emailMessage() const { return m_emailMessage; }
    void setEmailMessage(const KREmailMessageBasePtr &message);
    // The messages list controller asks this before opening or closing the search, and skips its
    // first fetch on appearing while it is true.
    bool isShown() const;

    // The frame is in the container's coordinates; the messages list controller passes its own
    // view and bounds, less a strip of 20 at the top.
    void presentInView(platform::ui::View *container, const QRectF &frame, bool animated);
    void dismissAnimated(bool animated);
    QRectF searchBarFrame() override;
    void showSearchCriteriaViewAnimated(bool animated);
    void hideSearchCriteriaViewAnimated(bool animated);
    void showTransluentViewAnimated(bool animated);
    void hideTransluentViewAnimated(bool animated);
    void performSearch();
    void changeSerchCriteria(qint64 index);

    void searchBarTextDidChange(KRSearchBar *, const QString &text) override;
    void searchBarSearchButtonClicked(KRSearchBar *) override;
    void tableViewSectionNeedsReload(KRTableViewSection *) override;
    void refreshTableViewSectionDidRefresh(KRRefreshTableViewSection *) override { performSearch(); }

    int numberOfSectionsInTableView(platform::ui::TableView *) override;
    int numberOfRowsInSection(platform::ui::TableView *, int section) override;
    platform::ui::TableViewCell *cellForRowAtIndexPath(
        platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;
    std::optional<qreal> heightForRowAtIndexPath(
        platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;
    std::optional<platform::ui::IndexPath> willSelectRowAtIndexPath(
        platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;
    void didSelectRowAtIndexPath(platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;

private:
    void setSectionsDelegate(bool set);
    void reloadTable();

    KREmailClientPtr m_emailClient;
    KREmailBoxBasePtr m_emailBox;
    KREmailMessageBasePtr m_emailMessage;
    KREmailMessagesSearchViewControllerDelegate *m_emailDelegate = nullptr;
    std::shared_ptr<KRSearchEmailMessagesTableViewSection> m_emailMessagesSection;
    std::shared_ptr<KREmailClientRefreshTableViewSection> m_refreshSection;
    std::optional<QList<std::shared_ptr<KRTableViewSection>>> m_sections;
    // The QPointers turn null when their view is deleted, for instance along with its parent view,
    // so no stale pointer is left here.
    QPointer<platform::ui::View> m_searchCriteriaView;
    QPointer<KRSegmentedControl> m_criteriaControl;
    QPointer<platform::ui::View> m_transluentView;
    bool m_shown = false;
};
