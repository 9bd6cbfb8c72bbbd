#pragma once

#include "KREmailClient.h"

#include <QtCore/QObject>

#include "Sources/ui/KRTableViewSection.h"
#include "Sources/ui/KRTableViewSectionElement.h"

// One message row.
class KREmailMessageSectionsElement : public KRTableViewSectionElement
{
public:
    explicit KREmailMessageSectionsElement(const KREmailMessageBasePtr &message);

    const KREmailMessageBasePtr &emailMessage() const { return m_emailMessage; }
    // A pooled message cell of the table, else a new one; filled from the message.
    platform::ui::TableViewCell *cellInTableView(platform::ui::TableView *tableView) override;
    qreal cellHeightInTableView(platform::ui::TableView *tableView) override;

private:
    KREmailMessageBasePtr m_emailMessage;
};

// The loaded messages of a mailbox, newest first, one row each. It follows the client from its
// creation to its end: a fetch rebuilds the rows and asks for the fetched messages' details, a
// body or details arriving only redraws them.
class KREmailMessagesTableViewSection : public KRTableViewSection, public KREmailClientDelegate
{
    Q_OBJECT

public:
    KREmailMessagesTableViewSection(const KREmailClientPtr &emailClient, const KREmailBoxBasePtr &emailBox);
    ~KREmailMessagesTableViewSection() override;

    const KREmailClientPtr &emailClient() const { return m_emailClient; }
    const KREmailBoxBasePtr &emailBox() const { return m_emailBox; }
    virtual QList<KREmailMessageBasePtr> emailMessages() const;
    const QList<std::shared_ptr<KREmailMessageSectionsElement>> &elements() const;
    void setElements(const QList<std::shared_ptr<KREmailMessageSectionsElement>> &elements) { m_elements = elements; }
    // Drops the rows; they are made again when next asked.
    void updateAnimated(bool animated) override;
    KREmailMessageBasePtr emailMessageAtRow(quint64 row) const;

    quint64 numberOfRows() const override;
    platform::ui::TableViewCell *cellForRowIndex(quint64 row, platform::ui::TableView *tableView) override;
    qreal cellHeightForRowIndex(quint64 row, platform::ui::TableView *tableView) override;

    void emailClientDidFetchMessages(KREmailClient *client, const QList<KREmailMessageBasePtr> &messages,
        const KREmailMessagesRange &range, const KREmailBoxBasePtr &box) override;
    void emailClientDidFetchEmailMessageBody(KREmailClient *, const KREmailMessageBasePtr &) override;
    void emailClientDidFetchEmailMessageAdditionalInfo(KREmailClient *, const KREmailMessageBasePtr &) override;

private:
    // One reload on the next pass for the details that arrive together (a page's previews).
    void scheduleReload();

    KREmailClientPtr m_emailClient;
    KREmailBoxBasePtr m_emailBox;
    mutable std::optional<QList<std::shared_ptr<KREmailMessageSectionsElement>>> m_elements;
    QObject m_reloadContext;
    bool m_reloadScheduled = false;
};
