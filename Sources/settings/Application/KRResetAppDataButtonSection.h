#pragma once

#include "Sources/settings/KRResetAppDataAlertUI.h"
#include "Sources/settings/KRResetAppDataTableViewSection.h"
#include "Sources/ui/KRTableViewSection.h"

// The reset of application data as the settings table's last section: one red button row whose
// choice runs the reset section's confirmation, with the application's alert and activity box,
// and whose reload reaches the table through the section's delegate.
class KRResetAppDataButtonSection : public KRTableViewSection
{
    Q_OBJECT

public:
    KRResetAppDataButtonSection();
    ~KRResetAppDataButtonSection() override;

    KRResetAppDataTableViewSection *resetSection() const { return m_resetSection.get(); }
    KRResetAppDataAlertUI *alertUI() const { return m_alertUI.get(); }

    quint64 numberOfRows() const override;
    qreal cellHeightForRowIndex(quint64 row, platform::ui::TableView *tableView) override;
    platform::ui::TableViewCell *cellForRowIndex(quint64 row, platform::ui::TableView *tableView) override;
    // Asks for confirmation; no screen is shown for the row.
    std::shared_ptr<platform::ui::ViewController> contentViewControllerForRowAtIndex(quint64 row) override;

private:
    std::unique_ptr<KRResetAppDataAlertUI> m_alertUI;
    std::unique_ptr<KRResetAppDataTableViewSection> m_resetSection;
};
