/*
 * Shows a print service in a single titled row. The constructor creates the cell once, and
 * cellForRowIndex() refills it through the virtual setupCell() whenever the table asks, so name,
 * model and availability are read afresh then. Tablets get their own fonts and colours, phones an
 * availability bubble.
 */
#include "KRPrinterInfoSection.h"

#include "KRInterfaceConditions.h"
#include "MPUIManager.h"

#include "GBPrintService.h"
#include "foundation/GBResources.h"
#include "platform/Bundle.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

using namespace platform::ui;

KRPrinterInfoSection::KRPrinterInfoSection(const std::shared_ptr<GBPrintService> &printService)
    : m_printService(printService)
{
    setTitle(platform::localizedString(QStringLiteral("cWhere")));
    auto *cell = new TableViewCell(TableViewCell::Style::Subtitle, QStringLiteral("KRPrinterInfoCellIdentifier"));
    cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
    setCells({ cell });
}

TableViewCell *KRPrinterInfoSection::cellForRowIndex(quint64 row, TableView *tableView)
{
    TableViewCell *cell = KRTableViewSection::cellForRowIndex(row, tableView);
    if (cell)
        setupCell(cell, row);
    return cell;
}

void KRPrinterInfoSection::setupCell(TableViewCell *cell, quint64 row)
{
    // A null service leaves the row as the constructor made it, so a subclass can still put its
    // own text there afterwards.
    if (row != 0 || !m_printService)
        return;
    cell->textLabel()->setText(m_printService->humanReadableName());
    if (cell->detailTextLabel())
        cell->detailTextLabel()->setText(m_printService->makeAndModelName());
    if (isPad()) {
        const auto builder = UIBuilderOrPlain(this);
        cell->textLabel()->setFont(builder->boldDefaultFontOfSize(16));
        cell->textLabel()->setTextColor(builder->greyTextColor());
        if (cell->detailTextLabel()) {
            cell->detailTextLabel()->setFont(builder->defaultFontOfSize(12));
            cell->detailTextLabel()->setTextColor(QColor(170, 170, 170));
        }
    } else if (cell->imageView()) {
        // Availability is sampled here, so a later change shows only when the row is set up again.
        cell->imageView()->setImage(
            m_printService->isAvailable() ? GBResources::greenBubbleImage() : GBResources::redBubbleImage());
    }
}
