#pragma once

#include "KREmailClient.h"

#include "Sources/printers/KRRefreshTableViewSection.h"
#include "Sources/ui/KRTableViewSection.h"

#include <optional>

class KREmailBoxesTableViewSection;

// Asked of the section's delegate beside its table-section calls.
class KREmailBoxesTableViewSectionDelegate
{
public:
    virtual ~KREmailBoxesTableViewSectionDelegate() = default;
    virtual void emailBoxesTableViewSectionDidFetchEmailBoxes(
        KREmailBoxesTableViewSection *, const QList<KREmailBoxBasePtr> &)
    { }
};

// The mailboxes of a client as one list: each top-level mailbox followed by its descendants.
class KREmailBoxesTableViewSection : public KRTableViewSection, public KREmailClientDelegate
{
    Q_OBJECT

public:
    explicit KREmailBoxesTableViewSection(const KREmailClientPtr &emailClient);
    ~KREmailBoxesTableViewSection() override;

    const KREmailClientPtr &emailClient() const { return m_emailClient; }
    // Built on demand; dropped when mailboxes arrive.
    const QList<KREmailBoxBasePtr> &emailBoxes() const;
    void setEmailBoxes(std::optional<QList<KREmailBoxBasePtr>> boxes) { m_emailBoxes = std::move(boxes); }
    KREmailBoxBasePtr emailBoxForRow(quint64 row) const;
    // Compared ignoring case; null when none matches.
    KREmailBoxBasePtr emailBoxWithID(const QString &ID) const;
    // -1 when not listed.
    qint64 rowForEmailBox(const KREmailBoxBasePtr &box) const;

    quint64 numberOfRows() const override;
    platform::ui::TableViewCell *cellForRowIndex(quint64 row, platform::ui::TableView *tableView) override;
    bool canSelectCellatIndex(quint64 row, platform::ui::TableView *tableView) override;

    void emailClientDidFetchEmailBoxes(KREmailClient *, const QList<KREmailBoxBasePtr> &boxes) override;
    void notifyDelegateDidFetchBoxes(const QList<KREmailBoxBasePtr> &boxes);

private:
    KREmailClientPtr m_emailClient;
    mutable std::optional<QList<KREmailBoxBasePtr>> m_emailBoxes;
};

// The load row while the client has no mailboxes: the spinner while it works, else a link that
// fetches them.
class KREmailBoxesRefreshTableViewSection : public KRRefreshTableViewSection, public KREmailClientDelegate
{
    Q_OBJECT

public:
    static inline const QString FetchFailureScreen = QStringLiteral("/email/error-time-out");

    // Null without a client.
    static std::shared_ptr<KREmailBoxesRefreshTableViewSection> create(const KREmailClientPtr &emailClient);
    explicit KREmailBoxesRefreshTableViewSection(const KREmailClientPtr &emailClient);
    ~KREmailBoxesRefreshTableViewSection() override;

    const KREmailClientPtr &emailClient() const { return m_emailClient; }
    // The link's action: fetches the mailboxes.
    void refresh() override;

    quint64 numberOfRows() const override;
    void updateAnimated(bool animated) override;

    void emailClientIdleStateDidChange(KREmailClient *client) override;
    void emailClientDidInterruptWithError(KREmailClient *, const KRErrorPtr &) override;
    void emailClientDidFailWithError(KREmailClient *, const KRErrorPtr &error) override;

private:
    KREmailClientPtr m_emailClient;
    // The rows when the list was last asked to reload.
    std::optional<quint64> m_rowsAsked;
};
