#pragma once

#include "Sources/ui/KRTableViewSection.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <memory>

namespace platform {
class Timer;
}

// What the reset section asks of the screens: a system alert, a passing activity message and a
// reload of its table. The settings screen provides it.
class KRResetAppDataSectionUI
{
public:
    virtual ~KRResetAppDataSectionUI() = default;

    // A system alert (presented by itself, animated) with a cancel action that does nothing and
    // one more action that runs `action` when chosen.
    virtual void showAlert(const QString &title, const QString &message, const QString &cancelTitle,
        const QString &actionTitle, std::function<void()> action)
        = 0;
    virtual void showActivity(const QString &title, const QString &message) = 0;
    virtual void dismissActivity() = 0;
    // The section's delegate reloads the table.
    virtual void notifyDelegateNeedsReload() = 0;
};

// The last section of the settings: one red button that, once confirmed, resets all application
// data, reports it, switches analytics off and tells the application.
class KRResetAppDataTableViewSection : public KRTableViewSection
{
    Q_OBJECT
public:
    static const QString cellReuseIdentifier;
    static constexpr int messageDisplayMilliseconds = 3000;

    // With the application's alert and activity box; the reload goes to the section's delegate.
    KRResetAppDataTableViewSection();
    // With screens of the caller's, not owned, which must outlive the section.
    explicit KRResetAppDataTableViewSection(KRResetAppDataSectionUI *ui);
    ~KRResetAppDataTableViewSection() override;

    quint64 numberOfRows() const override { return 1; }
    qreal cellHeightForRowIndex(quint64 row, platform::ui::TableView *tableView = nullptr) override;
    platform::ui::TableViewCell *cellForRowIndex(quint64 row, platform::ui::TableView *tableView) override;
    // The button's text.
    QString cellTitle() const;
    static QString normalBackgroundImageName() { return QStringLiteral("Button_red_normal"); }
    static QString selectedBackgroundImageName() { return QStringLiteral("Button_red_pressed"); }

    // Choosing the row asks for confirmation; no screen is shown for it.
    std::shared_ptr<platform::ui::ViewController> contentViewControllerForRowAtIndex(quint64 row) override;
    // Shows "your data has been reset" for three seconds.
    void showDataHasBeenResetMessage();

    KRResetAppDataSectionUI *ui() const { return m_ui; }

private:
    void resetConfirmed();

    std::unique_ptr<KRResetAppDataSectionUI> m_ownUI;
    KRResetAppDataSectionUI *m_ui;
    std::unique_ptr<platform::Timer> m_messageTimer;
};
