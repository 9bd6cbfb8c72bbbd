/*
 * Keeps one cell for a job's progress text and optional level. sectionWithProgressMessage() builds
 * and fills a section in one go, and later updates reach the same cell through
 * updateWithProgressMessage(). The row height is measured on that live cell, so it follows the
 * current message and the table's width.
 */
#include "KRProgressSection.h"

#include "KRInterfaceConditions.h"
#include "KRProgressCell.h"
#include "MPUIManager.h"

#include "platform/Bundle.h"
#include "platform/ui/Label.h"

using namespace platform::ui;

KRProgressSection::KRProgressSection()
{
    const auto builder = UIBuilderOrPlain(this);
    auto *cell = new KRProgressCell(TableViewCell::Style::Default, QStringLiteral("KRProgressSectionCellIdentifier"));
    cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
    cell->textLabel()->setNumberOfLines(0);
    cell->textLabel()->setTextAlignment(TextAlignment::Left);
    if (isPad()) {
        cell->textLabel()->setFont(builder->defaultFontOfSize(15));
        cell->textLabel()->setTextColor(labelTextColor());
        cell->setIndentationLevel(1);
        cell->setIndentationWidth(4);
    } else {
        cell->textLabel()->setFont(builder->defaultFontOfSize(14));
        cell->textLabel()->setTextColor(QColor(129, 149, 172));
    }
    setCells({ cell });
}

QColor KRProgressSection::labelTextColor()
{
    return QColor(76, 75, 78);
}

KRProgressCell *KRProgressSection::progressCell() const
{
    const auto list = cells();
    return list.isEmpty() ? nullptr : qobject_cast<KRProgressCell *>(list.last());
}

void KRProgressSection::updateWithProgressMessage(const QString &message, const QVariant &level)
{
    // A level of 45 or "45" passes as 45.0; an invalid variant or text that is no number passes as
    // no level. The range is not checked here.
    bool ok = false;
    const double value = level.toDouble(&ok);
    if (auto *cell = progressCell())
        cell->updateWithProgressMessage(message, level.isValid() && ok ? std::optional<double>(value) : std::nullopt);
}

qreal KRProgressSection::cellHeightForRowIndex(quint64 row, TableView *tableView)
{
    auto *cell = progressCell();
    if (row != 0 || !cell)
        return KRTableViewSection::cellHeightForRowIndex(row, tableView);
    // The width must be set first, because the text wraps to it and the fitted height depends on
    // that. A content height of 40 gives a row of 64 on tablets and 72 on phones.
    if (tableView)
        cell->setFrame(QRectF(0, 0, tableView->frame().width(), cell->frame().height()));
    cell->layoutIfNeeded();
    cell->sizeToFit();
    return cell->contentView()->frame().height() + (isPad() ? 24 : 32);
}

std::shared_ptr<KRProgressSection> KRProgressSection::sectionWithProgressMessage(
    const QString &message, const QVariant &level)
{
    // Only a null string counts as no message; an empty but non-null one still gets a section.
    if (message.isNull())
        return nullptr;
    auto section = std::make_shared<KRProgressSection>();
    section->setTitle(platform::localizedString(QStringLiteral("cMessage")));
    section->updateWithProgressMessage(message, level);
    return section;
}
