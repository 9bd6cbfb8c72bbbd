#pragma once

#include "KREmailClientsManager.h"

#include "Sources/ui/KRTableViewSection.h"
#include "Sources/ui/KRTableViewSectionElement.h"

#include <QtCore/QPointer>

#include <optional>

class KREmailClientTableViewCell;

// One account row: its client's live state.
class KREmailClientSectionElement : public KRTableViewSectionElement
{
public:
    explicit KREmailClientSectionElement(const KREmailClientPtr &emailClient);

    const KREmailClientPtr &emailClient() const { return m_emailClient; }
    bool allowBrowsing() const { return m_allowBrowsing; }
    void setAllowBrowsing(bool allow) { m_allowBrowsing = allow; }

    platform::ui::TableViewCell *cell() override;
    KREmailClientTableViewCell *emailClientCell();
    void updateAnimated(bool animated) override;
    // Browsing needs a client without a failure; while editing any account can be opened.
    bool canSelectCellInTableView(platform::ui::TableView *tableView) override;

private:
    // What the row shows of its client: an update that would show the same again is skipped, as
    // each one makes the row's views anew.
    struct Shown
    {
        QString description;
        QString address;
        QString thumbnail;
        bool allowBrowsing = false;
        bool idle = false;
        bool failed = false;
        std::optional<quint64> numberOfMessages;
        bool operator==(const Shown &) const = default;
    };
    std::optional<Shown> shownNow() const;

    KREmailClientPtr m_emailClient;
    bool m_allowBrowsing = false;
    std::optional<Shown> m_shown;
    QPointer<platform::ui::TableViewCell> m_shownIn;
};

// The last row, which starts adding an account.
class KRAddEmailClientSectionElement : public KRTableViewSectionElement
{
public:
    platform::ui::TableViewCell *cell() override;
    bool canSelectCellInTableView(platform::ui::TableView *tableView) override;
    platform::ui::TableViewCell::EditingStyle editingStyleForCellInTableView(platform::ui::TableView *) override
    {
        return platform::ui::TableViewCell::EditingStyle::None;
    }
};

// The accounts list's one section: a row per client of the manager, then the add-account row.
class KREmailClientsTableViewSection : public KRTableViewSection,
                                       public KREmailClientsManagerDelegate,
                                       public KREmailClientDelegate
{
    Q_OBJECT

public:
    KREmailClientsTableViewSection(std::shared_ptr<KREmailClientsManager> emailClientsManager, bool allowBrowsing);
    ~KREmailClientsTableViewSection() override;

    KREmailClientsManager *emailClientsManager() const { return m_emailClientsManager.get(); }
    bool allowBrowsing() const { return m_allowBrowsing; }

    // Built on first use; dropped on every change of the manager.
    const QList<std::shared_ptr<KRTableViewSectionElement>> &elements();
    // Null leaves the delegates of the manager and of its clients; the next build joins them again.
    void setElements(std::optional<QList<std::shared_ptr<KRTableViewSectionElement>>> elements);
    QList<std::shared_ptr<KREmailClientSectionElement>> emailClientElements();
    std::shared_ptr<KRTableViewSectionElement> addAccountElement();
    QList<KREmailClientPtr> emailClients();
    // Null for the add-account row and beyond.
    KREmailClientPtr emailClientForRow(qint64 row);
    // -1 when the client has no row.
    qint64 rowForEmailClient(const KREmailClientPtr &client);
    // -1 without elements.
    qint64 addAccountRow();

    quint64 numberOfRows() const override;
    platform::ui::TableViewCell *cellForRowIndex(quint64 row, platform::ui::TableView *tableView) override;
    bool canSelectCellatIndex(quint64 row, platform::ui::TableView *tableView) override;
    platform::ui::TableViewCell::EditingStyle editingStyleForCellAtIndex(
        quint64 row, platform::ui::TableView *tableView) override;

    void emailClientsManagerDidAddEmailClient(KREmailClientsManager *, const KREmailClientPtr &client) override;
    void emailClientsManagerDidRemoveEmailClient(KREmailClientsManager *, const KREmailClientPtr &client) override;
    void emailClientsManagerDidUpdateEmailClient(KREmailClientsManager *, const KREmailClientPtr &client) override;
    void emailClientIdleStateDidChange(KREmailClient *) override;
    void emailClientDidFailWithError(KREmailClient *, const KRErrorPtr &) override;

private:
    void joinDelegates();
    void leaveDelegates();
    void dropElements();

    std::shared_ptr<KREmailClientsManager> m_emailClientsManager;
    bool m_allowBrowsing;
    std::optional<QList<std::shared_ptr<KRTableViewSectionElement>>> m_elements;
    // The clients this section is a delegate of.
    QList<KREmailClientPtr> m_joinedClients;
    bool m_joined = false;
};
