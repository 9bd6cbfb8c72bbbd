/*
 * Restyles the grouped tablet table for the settings by letting the base builder work first and
 * then replacing its fonts with list fonts of the same size. Cells of two sections leave that
 * path: the last one is drawn as a button, and the first is left untouched while no cloud account
 * is authorized. The builder is registered under its class name during static initialization, so
 * it can be created from that name.
 */
#include "KRiPadApplicationSettingsUIBuilder.h"

#include "Sources/ui/KRApplicationSettingsUIBuilder.h"
#include "Sources/ui/KRViewWithLabel.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

using namespace platform::ui;

namespace {

// The reset section is recognized by position alone: with five sections it is index 4. A section
// added after it would take over the button look. The data source's count is preferred to the
// table's own, and a table without sections has no match.
bool isSettingsResetSection(TableView *tableView, int section)
{
    if (!tableView)
        return false;
    const int sections = tableView->dataSource() ? tableView->dataSource()->numberOfSectionsInTableView(tableView)
                                                 : tableView->numberOfSections();
    return sections > 0 && section == sections - 1;
}

// QFont reports a point size of -1 when the font was set in pixels, so a font made with a pixel
// size of 17 yields 17 here.
qreal settingsFontSize(const QFont &font)
{
    return font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize();
}

const bool kiPadApplicationSettingsUIBuilderRegistered = [] {
    KRUIBuilder::registerBuilderClass(QStringLiteral("KRiPadApplicationSettingsUIBuilder"),
        [] { return std::make_shared<KRiPadApplicationSettingsUIBuilder>(); });
    return true;
}();

} // namespace

void KRiPadApplicationSettingsUIBuilder::setupLabel(Label *label)
{
    if (!label)
        return;
    // The base goes first because the size it chooses is read back on the next line; reversing the
    // two would let it overwrite the list font.
    KRiPadGroupedTableViewUIBuilder::setupLabel(label);
    label->setFont(listFontOfSize(settingsFontSize(label->font())));
}

void KRiPadApplicationSettingsUIBuilder::setupCell(TableViewCell *cell, TableView *tableView, const IndexPath &indexPath)
{
    if (!cell)
        return;
    // Tested before the account section and before the base styling, which would otherwise be
    // applied to the button as well.
    if (isSettingsResetSection(tableView, indexPath.section)) {
        cell->textLabel()->setFont(boldListFontOfSize(20));
        cell->setBackgroundView(new ImageView(stretchableImage(QStringLiteral("Button_red_normal"))));
        cell->setSelectedBackgroundView(new ImageView(stretchableImage(QStringLiteral("Button_red_pressed"))));
        return;
    }
    if (indexPath.section == 0 && !KRApplicationSettingsUIBuilder::isCloudAccountAuthorized())
        return;
    KRiPadGroupedTableViewUIBuilder::setupCell(cell, tableView, indexPath);
    // Fonts are replaced only when the builder is meant to set them, and a cell may have no detail
    // label.
    if (shouldSetupCellFont()) {
        cell->textLabel()->setFont(boldListFontOfSize(settingsFontSize(cell->textLabel()->font())));
        if (Label *detail = cell->detailTextLabel())
            detail->setFont(listFontOfSize(settingsFontSize(detail->font())));
    }
}

void KRiPadApplicationSettingsUIBuilder::setupDescriptionLabel(Label *label)
{
    if (!label)
        return;
    KRiPadGroupedTableViewUIBuilder::setupDescriptionLabel(label);
    label->setFont(listFontOfSize(settingsFontSize(label->font())));
}

View *KRiPadApplicationSettingsUIBuilder::headerForSection(int section, TableView *tableView)
{
    View *view = KRiPadGroupedTableViewUIBuilder::headerForSection(section, tableView);
    // The cast yields null for a missing header or one of another kind, and such a view is
    // returned as the base made it. The size comes from the default header font, not from the
    // label's current one.
    if (auto *withLabel = qobject_cast<KRViewWithLabel *>(view))
        if (const auto font = headerDefaultFont())
            withLabel->textLabel()->setFont(boldListFontOfSize(settingsFontSize(*font)));
    return view;
}

View *KRiPadApplicationSettingsUIBuilder::footerForSection(int section, TableView *tableView)
{
    View *view = KRiPadGroupedTableViewUIBuilder::footerForSection(section, tableView);
    if (auto *withLabel = qobject_cast<KRViewWithLabel *>(view))
        if (const auto font = footerDefaultFont())
            withLabel->textLabel()->setFont(listFontOfSize(settingsFontSize(*font)));
    return view;
}
