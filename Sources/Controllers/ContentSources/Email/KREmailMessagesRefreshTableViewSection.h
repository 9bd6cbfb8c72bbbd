#pragma once

#include "KREmailBoxBase.h"

#include "Sources/printers/KRRefreshTableViewSection.h"

// The load-more row under the messages: it offers the next page of the mailbox (at most 25
// messages) while the mailbox has messages not yet loaded, and "Refresh" otherwise. It reads the
// mailbox whenever asked.
class KREmailMessagesRefreshTableViewSection : public KRRefreshTableViewSection
{
    Q_OBJECT

public:
    static constexpr quint64 PageSize = 25;
    static constexpr quint64 FallbackPageSize = 10;
    static constexpr qreal RowHeight = 58;

    explicit KREmailMessagesRefreshTableViewSection(const KREmailBoxBasePtr &emailBox);

    const KREmailBoxBasePtr &emailBox() const { return m_emailBox; }
    // The size of the next page; 0 while the mailbox's count is unknown or everything is loaded.
    quint64 numberOfMessagesToShow() const;
    // The length to fetch from the newest message for the next page.
    quint64 numberOfMessagesToLoad() const;
    void setupInactiveStateString();

    quint64 numberOfRows() const override;
    qreal cellHeightForRowIndex(quint64 row, platform::ui::TableView *tableView) override;
    platform::ui::TableViewCell *cellForRowIndex(quint64 row, platform::ui::TableView *tableView) override;

private:
    quint64 loadedMessages() const;

    KREmailBoxBasePtr m_emailBox;
};
