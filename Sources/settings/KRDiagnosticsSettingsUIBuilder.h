#pragma once

#include "Sources/ui/KRGroupedTableViewUIBuilder.h"
#include "Sources/ui/KRiPadGroupedTableViewUIBuilder.h"

// The consent screen's labels and cells on phones.
class KRDiagnosticsSettingsUIBuilder : public KRGroupedTableViewUIBuilder
{
    Q_OBJECT

public:
    void setupLabel(platform::ui::Label *label) override;
    void setupCell(platform::ui::TableViewCell *cell, platform::ui::TableView *tableView,
        const platform::ui::IndexPath &indexPath) override;
    void setupDescriptionLabel(platform::ui::Label *label) override;
};

// On tablets labels and cells look as on phones; everything else is the tablet grouped table's.
class KRiPadDiagnosticsSettingsUIBuilder : public KRiPadGroupedTableViewUIBuilder
{
    Q_OBJECT

public:
    KRDiagnosticsSettingsUIBuilder &defaultImplementor();

    void setupLabel(platform::ui::Label *label) override;
    void setupCell(platform::ui::TableViewCell *cell, platform::ui::TableView *tableView,
        const platform::ui::IndexPath &indexPath) override;
    void setupDescriptionLabel(platform::ui::Label *label) override;

private:
    std::unique_ptr<KRDiagnosticsSettingsUIBuilder> m_defaultImplementor;
};
