#pragma once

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
class KRResetAppDataTableViewSection : public QObject
{
    Q_OBJECT
public:
    static const QString cellReuseIdentifier;
    static constexpr int messageDisplayMilliseconds = 3000;

    // The screens are not owned and must outlive the section.
    explicit KRResetAppDataTableViewSection(KRResetAppDataSectionUI *ui, QObject *parent = nullptr);
    ~KRResetAppDataTableViewSection() override;

    int numberOfRows() const { return 1; }
    double cellHeightForRowIndex(int rowIndex) const;
    // The button's text.
    QString cellTitle() const;
    static QString normalBackgroundImageName() { return QStringLiteral("Button_red_normal"); }
    static QString selectedBackgroundImageName() { return QStringLiteral("Button_red_pressed"); }

    // Choosing the row asks for confirmation; the settings screen shows no other screen for it.
    void contentViewControllerForRowAtIndex(int rowIndex);
    // Shows "your data has been reset" for three seconds.
    void showDataHasBeenResetMessage();

private:
    void resetConfirmed();

    KRResetAppDataSectionUI *m_ui;
    std::unique_ptr<platform::Timer> m_messageTimer;
};
