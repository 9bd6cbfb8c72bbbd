#pragma once

#include "Sources/shell/KRWelcomeScreenController.h"
#include "Sources/ui/KRTableViewSection.h"

// The settings' other rows: the introduction again (modal), the usage-data consent and the legal
// information (both pushed).
class KROtherAppSettingsTableViewSection : public KRTableViewSection, public KRWelcomeScreenControllerDelegate
{
    Q_OBJECT

public:
    static const QString cellReuseIdentifier;

    KROtherAppSettingsTableViewSection();
    ~KROtherAppSettingsTableViewSection() override;

    // The introduction while it is shown.
    KRWelcomeScreenController *welcomeScreenController() const { return m_welcomeScreenController.get(); }

    quint64 numberOfRows() const override { return 3; }
    platform::ui::TableViewCell *cellForRowIndex(quint64 row, platform::ui::TableView *tableView) override;
    std::shared_ptr<platform::ui::ViewController> contentViewControllerForRowAtIndex(quint64 row) override;
    bool contentViewControllerForRowAtIndexIsModal(quint64 row) override { return row == 0; }

    void willDismissWelcomeScreens(KRWelcomeScreenController *controller) override;

private:
    std::shared_ptr<KRWelcomeScreenController> m_welcomeScreenController;
};
