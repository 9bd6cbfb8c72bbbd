/*
 * Offers the next page of a mailbox as a row and works out its size from the mailbox's total and
 * its loaded messages. No count is cached: numberOfMessagesToShow() reads the mailbox on each call
 * and decides whether the row exists, what it says and how much to fetch. The text is a stored
 * string, so cellForRowIndex() sets it again before the base builds the cell.
 */
#include "KREmailMessagesRefreshTableViewSection.h"

#include "Sources/printers/KRRefreshCell.h"
#include "Sources/ui/KRUIBuilder.h"
#include "Sources/ui/MPActivityView.h"
#include "Sources/ui/MPUIManager.h"
#include "platform/Bundle.h"
#include "platform/ui/Label.h"

KREmailMessagesRefreshTableViewSection::KREmailMessagesRefreshTableViewSection(const KREmailBoxBasePtr &emailBox)
    : m_emailBox(emailBox)
{
    setStringForActiveState(platform::localizedString(QStringLiteral("cLoadingEllipsis")));
    setupInactiveStateString();
}

quint64 KREmailMessagesRefreshTableViewSection::loadedMessages() const
{
    return m_emailBox ? quint64(m_emailBox->sortedMessages().size()) : 0;
}

quint64 KREmailMessagesRefreshTableViewSection::numberOfMessagesToShow() const
{
    if (!m_emailBox || m_emailBox->numberOfMessages() == KREmailBox::NotFound)
        return 0;
    const quint64 total = m_emailBox->numberOfMessages();
    const quint64 loaded = loadedMessages();
    // Also keeps the unsigned subtraction below from wrapping when more is loaded than the total
    // says. With 60 messages and 50 loaded the page is 10; with 100 and 50 it is capped at 25.
    if (loaded >= total)
        return 0;
    return std::min(total - loaded, PageSize);
}

quint64 KREmailMessagesRefreshTableViewSection::numberOfMessagesToLoad() const
{
    const quint64 page = numberOfMessagesToShow();
    // With 50 loaded and a page of 25 this gives 75; with no page due, FallbackPageSize makes it
    // 60.
    return loadedMessages() + (page > 0 ? page : FallbackPageSize);
}

void KREmailMessagesRefreshTableViewSection::setupInactiveStateString()
{
    const quint64 page = numberOfMessagesToShow();
    if (page > 0)
        setStringForInactiveState(platform::localizedString(QStringLiteral("cLoadMoreMessagesEllipsis")).arg(page));
    else
        setStringForInactiveState(platform::localizedString(QStringLiteral("cRefresh")));
}

quint64 KREmailMessagesRefreshTableViewSection::numberOfRows() const
{
    auto *self = const_cast<KREmailMessagesRefreshTableViewSection *>(this);
    // The row stays during a refresh even when no page is left, so the activity text remains
    // visible.
    return numberOfMessagesToShow() == 0 && !self->isRefreshing() ? 0 : 1;
}

qreal KREmailMessagesRefreshTableViewSection::cellHeightForRowIndex(quint64, platform::ui::TableView *)
{
    return RowHeight;
}

platform::ui::TableViewCell *KREmailMessagesRefreshTableViewSection::cellForRowIndex(
    quint64 row, platform::ui::TableView *tableView)
{
    setupInactiveStateString();
    platform::ui::TableViewCell *cell = KRRefreshTableViewSection::cellForRowIndex(row, tableView);
    if (cell && MPUIBuilder::isTablet()) {
        const auto builder = UIBuilderOrPlain(this);
        if (platform::ui::Label *label = refreshCell()->activityView()->textLabel()) {
            label->setFont(builder->defaultFontOfSize(14));
            label->setTextColor(builder->greyTextColor());
        }
    }
    return cell;
}
