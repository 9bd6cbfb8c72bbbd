/*
 * Declares the preset list screen, which is its own table data source and delegate and can stand
 * alone or act on behalf of an owner screen.
 */
#pragma once

#include "KREmailAccountPreset.h"
#include "KREmailAccountsManager.h"

#include "Sources/ui/KRTableViewController.h"

#include <QtCore/QPointer>

// The first step of adding an account: one row per preset; a choice opens the settings screen
// for a new account made from it.
class KRAddEmailAccountViewController : public KRTableViewController
{
    Q_OBJECT

public:
    // Also the prefix of the path tracked when a preset is chosen.
    static inline const QString AnalyticsScreen = QStringLiteral("/settings/email/add");

    // Null without a manager.
    static std::shared_ptr<KRAddEmailAccountViewController> create(KREmailAccountsManager *manager);
    // Does not check the manager; create() is the way in that does.
    explicit KRAddEmailAccountViewController(KREmailAccountsManager *manager);

    KREmailAccountsManager *emailAccountsManager() const { return m_emailAccountsManager; }
    QList<KREmailAccountPresetPtr> emailAccountPresets();
    bool shouldCloseOnFinish() const { return m_shouldCloseOnFinish; }
    void setShouldCloseOnFinish(bool close) { m_shouldCloseOnFinish = close; }
    platform::ui::ViewController *owner() const { return m_owner; }
    // Set it before the view loads, since viewDidLoad clears the right bar button of whichever
    // screen is the holder at that moment.
    void setOwner(platform::ui::ViewController *owner) { m_owner = owner; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    int numberOfRowsInSection(platform::ui::TableView *tableView, int section) override;
    platform::ui::TableViewCell *cellForRowAtIndexPath(
        platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;
    std::optional<QString> titleForHeaderInSection(platform::ui::TableView *tableView, int section) override;
    platform::ui::View *viewForHeaderInSection(platform::ui::TableView *tableView, int section) override;
    std::optional<qreal> heightForHeaderInSection(platform::ui::TableView *tableView, int section) override;
    std::optional<qreal> heightForRowAtIndexPath(
        platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;
    void didSelectRowAtIndexPath(platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;

private:
    // A plain pointer that this class does not delete; it is handed to each settings screen, so
    // the manager has to outlive this one.
    KREmailAccountsManager *m_emailAccountsManager;
    std::optional<QList<KREmailAccountPresetPtr>> m_emailAccountPresets;
    // Read when a row is selected; a later change does not reach a settings screen already opened.
    bool m_shouldCloseOnFinish = false;
    QPointer<platform::ui::ViewController> m_owner;
};
