/*
 * Adapts the reset logic, which counts rows in int and knows nothing of this table's base class,
 * to a section of the settings table. Row count, height, title and the action all come from the
 * inner reset section; this class adds the cell and its button look. The alert UI sits between
 * them: the inner section uses it to talk to the user, and its callback makes the table reload.
 */
#include "KRResetAppDataButtonSection.h"

#include "Sources/ui/KRUIBuilder.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

using platform::ui::TableViewCell;

// The alert UI must exist first, because the reset section is given its raw pointer. The callback
// may capture this, since the section owns the alert UI.
KRResetAppDataButtonSection::KRResetAppDataButtonSection()
    : m_alertUI(std::make_unique<KRResetAppDataAlertUI>([this] { notifyDelegateNeedsReload(); }))
    , m_resetSection(std::make_unique<KRResetAppDataTableViewSection>(m_alertUI.get()))
{ }

KRResetAppDataButtonSection::~KRResetAppDataButtonSection()
{
    // The logic uses the alert UI until its own end.
    m_resetSection.reset();
}

quint64 KRResetAppDataButtonSection::numberOfRows() const
{
    return quint64(m_resetSection->numberOfRows());
}

qreal KRResetAppDataButtonSection::cellHeightForRowIndex(quint64 row, platform::ui::TableView *)
{
    return m_resetSection->cellHeightForRowIndex(int(row));
}

TableViewCell *KRResetAppDataButtonSection::cellForRowIndex(quint64 row, platform::ui::TableView *tableView)
{
    // The inner section decides how many rows there are, so even row 0 is checked before a cell is
    // made.
    if (row >= numberOfRows())
        return nullptr;
    const QString identifier = KRResetAppDataTableViewSection::cellReuseIdentifier;
    TableViewCell *cell = tableView ? tableView->dequeueReusableCellWithIdentifier(identifier) : nullptr;
    if (!cell) {
        // The look is set up only for a new cell, and a dequeued one keeps what it got here. The
        // title further down is set every time.
        cell = new TableViewCell(TableViewCell::Style::Default, identifier);
        platform::ui::Label *label = cell->textLabel();
        label->setTextAlignment(platform::ui::TextAlignment::Center);
        label->setTextColor(Qt::white);
        label->setBackgroundColor(Qt::transparent);
        label->setAdjustsFontSizeToFitWidth(true);
        cell->setBackgroundView(new platform::ui::ImageView(
            KRUIBuilder::stretchableImage(KRResetAppDataTableViewSection::normalBackgroundImageName())));
        cell->setSelectedBackgroundView(new platform::ui::ImageView(
            KRUIBuilder::stretchableImage(KRResetAppDataTableViewSection::selectedBackgroundImageName())));
    }
    cell->textLabel()->setText(m_resetSection->cellTitle());
    return cell;
}

std::shared_ptr<platform::ui::ViewController> KRResetAppDataButtonSection::contentViewControllerForRowAtIndex(
    quint64 row)
{
    // A row the inner section does not report starts nothing. Its call is made for its effect
    // alone, and the null result means there is no screen to show.
    if (row < numberOfRows())
        m_resetSection->contentViewControllerForRowAtIndex(int(row));
    return nullptr;
}
