/*
 * Supplies a single row whose cell holds the refreshing state, the enabled state and the texts, so
 * the section keeps no copies of them. A tap on the link runs refresh(), which by default tells
 * the delegate. The tap does not start the spinner; that takes a call to setRefreshing. The tablet
 * variant reuses all of this and restyles the cell on each update.
 */
#include "KRRefreshTableViewSection.h"

#include "Sources/ui/KRLinkLabel.h"
#include "Sources/ui/MPActivityView.h"
#include "Sources/ui/MPUIManager.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

KRRefreshTableViewSection::KRRefreshTableViewSection() = default;

std::shared_ptr<KRRefreshTableViewSection> KRRefreshTableViewSection::create()
{
    if (MPUIBuilder::isTablet())
        return std::make_shared<KRiPadRefreshTableViewSection>();
    return std::make_shared<KRRefreshTableViewSection>();
}

void KRRefreshTableViewSection::updateAnimated(bool)
{
    if (!cells().isEmpty())
        return;
    auto *cell = new KRRefreshCell(platform::ui::TableViewCell::Style::Default, QString());
    cell->setTarget(this);
    // Calls the virtual refresh(), so a subclass's override gets the tap.
    cell->setSelector([this](KRClickableAttributedLabel *) { refresh(); });
    setCells({ cell });
}

KRRefreshCell *KRRefreshTableViewSection::refreshCell()
{
    // The qualified call bypasses overrides: asking for the cell only makes it, and tablet styling
    // waits for that class's own updateAnimated.
    if (cells().isEmpty())
        KRRefreshTableViewSection::updateAnimated(false);
    return qobject_cast<KRRefreshCell *>(cells().first());
}

platform::ui::TableViewCell *KRRefreshTableViewSection::cellForRowIndex(quint64, platform::ui::TableView *)
{
    update();
    return refreshCell();
}

qreal KRRefreshTableViewSection::cellHeightForRowIndex(quint64, platform::ui::TableView *tableView)
{
    return tableView ? tableView->rowHeight() : 44;
}

bool KRRefreshTableViewSection::canSelectCellatIndex(quint64, platform::ui::TableView *)
{
    return false;
}

void KRRefreshTableViewSection::refresh()
{
    notifyDelegateDidRefresh();
}

void KRRefreshTableViewSection::notifyDelegateDidRefresh()
{
    // A missing delegate, or one of another type, makes the cast null and the tap goes unreported.
    if (auto *target = dynamic_cast<KRRefreshTableViewSectionDelegate *>(delegate()))
        target->refreshTableViewSectionDidRefresh(this);
}

void KRiPadRefreshTableViewSection::updateAnimated(bool animated)
{
    KRRefreshTableViewSection::updateAnimated(animated);
    const QFont font = UIBuilderOrPlain(this)->defaultFontOfSize(12);
    KRRefreshCell *cell = refreshCell();
    cell->linkLabel()->setFont(font);
    cell->activityView()->textLabel()->setFont(font);
    cell->activityView()->textLabel()->setTextColor(QColor(118, 118, 118));
    cell->setNeedsLayout();
}
