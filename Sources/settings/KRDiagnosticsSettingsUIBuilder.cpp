/*
 * Styles the diagnostics screen by letting the grouped-table builder work first and then replacing
 * fonts and colours. The tablet builder inherits the tablet table's look but hands labels and
 * cells to a phone builder it owns, so a change to the phone colours reaches both.
 */
#include "KRDiagnosticsSettingsUIBuilder.h"

#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

namespace {

// A grey with equal parts, for a level from 0 to 1: 0.2 gives 51 of 255 per channel, a dark grey.
QColor diagnosticsWhite(qreal level)
{
    return QColor::fromRgbF(level, level, level);
}

} // namespace

void KRDiagnosticsSettingsUIBuilder::setupLabel(platform::ui::Label *label)
{
    // The base runs first; called last, it could undo the font and colour set below.
    KRGroupedTableViewUIBuilder::setupLabel(label);
    label->setFont(defaultFontOfSize(16));
    label->setTextColor(diagnosticsWhite(0.2));
}

void KRDiagnosticsSettingsUIBuilder::setupCell(
    platform::ui::TableViewCell *cell, platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath)
{
    KRGroupedTableViewUIBuilder::setupCell(cell, tableView, indexPath);
    if (shouldSetupCellFont())
        cell->textLabel()->setTextColor(diagnosticsWhite(0.2));
}

void KRDiagnosticsSettingsUIBuilder::setupDescriptionLabel(platform::ui::Label *label)
{
    KRGroupedTableViewUIBuilder::setupDescriptionLabel(label);
    label->setTextColor(diagnosticsWhite(0.55));
}

KRDiagnosticsSettingsUIBuilder &KRiPadDiagnosticsSettingsUIBuilder::defaultImplementor()
{
    // Created on first use and kept for as long as this builder lives.
    if (!m_defaultImplementor)
        m_defaultImplementor = std::make_unique<KRDiagnosticsSettingsUIBuilder>();
    return *m_defaultImplementor;
}

void KRiPadDiagnosticsSettingsUIBuilder::setupLabel(platform::ui::Label *label)
{
    defaultImplementor().setupLabel(label);
}

void KRiPadDiagnosticsSettingsUIBuilder::setupCell(
    platform::ui::TableViewCell *cell, platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath)
{
    // Goes straight to the phone builder, so the tablet base class's own setupCell is not run.
    defaultImplementor().setupCell(cell, tableView, indexPath);
}

void KRiPadDiagnosticsSettingsUIBuilder::setupDescriptionLabel(platform::ui::Label *label)
{
    defaultImplementor().setupDescriptionLabel(label);
}
