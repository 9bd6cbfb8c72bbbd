#pragma once

#include "KREmailAccountTableViewSection.h"
#include "KREmailAccountsManager.h"
#include "KREmailClient.h"

#include "Sources/ui/KRSectionsTableViewController.h"
#include "platform/ui/AlertView.h"

#include <QtCore/QPointer>

class KRActivityViewController;

// Entering or editing an account's settings. The fields edit a copy; Sign In checks for a
// duplicate, verifies changed connection settings through a temporary client and saves through
// the accounts manager. The variants only choose the sections.
class KREmailAccountViewController : public KRSectionsTableViewController,
                                     public KREmailAccountTableViewSectionDelegate,
                                     public KREmailClientDelegate,
                                     public MPBackgroundTask,
                                     public platform::ui::AlertViewDelegate
{
    Q_OBJECT

public:
    static inline const QString OtherAnalyticsName = QStringLiteral("Other");

    // The Exchange variant for an Exchange account, else the generic one; null without an account
    // or a manager.
    static std::shared_ptr<KREmailAccountViewController> controllerWithEmailAccount(
        const KREmailAccountBasePtr &account, KREmailAccountsManager *accountsManager);

    KREmailAccountViewController(const KREmailAccountBasePtr &account, KREmailAccountsManager *accountsManager);
    ~KREmailAccountViewController() override;

    const KREmailAccountBasePtr &emailAccount() const { return m_emailAccount; }
    const KREmailAccountBasePtr &editedEmailAccount() const { return m_editedEmailAccount; }
    KREmailAccountsManager *accountsManager() const { return m_accountsManager; }
    const KREmailClientPtr &emailClient() const { return m_emailClient; }
    KRActivityViewController *activityController();
    bool isVerifying() const { return m_verifying; }
    bool shouldCloseOnFinish() const { return m_shouldCloseOnFinish; }
    void setShouldCloseOnFinish(bool close) { m_shouldCloseOnFinish = close; }
    bool shouldVerify() const { return m_shouldVerify; }
    bool isAddingAccount() const;

    // The screen's sections, made on first use by the variant.
    QList<std::shared_ptr<KRTableViewSection>> sections() const override;
    QList<std::shared_ptr<KREmailAccountTableViewSection>> emailSections() const;
    void setSections(const QList<std::shared_ptr<KREmailAccountTableViewSection>> &sections);
    // The Sign In button; null before the view is loaded.
    platform::ui::BarButtonItem *signInButton() const;

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    platform::ui::TableViewCell *cellForRowAtIndexPath(
        platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;
    std::optional<platform::ui::IndexPath> willSelectRowAtIndexPath(
        platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;

    static bool isValidAddress(const QString &address);
    static bool isValidHostname(const QString &hostname);
    static bool isValidAccountSettingValue(const QString &value);
    static bool isValidAccountSettings(const KREmailAccount &account);
    void setupRightBarButtonItem();

    void signIn();
    void onVerifyAccount();
    void startSignInActivity();
    void stopSignInActivity();
    void resetEmailClient();

    // Sections.
    void tableViewSectionNeedsReload(KRTableViewSection *section) override;
    void tableViewSectionDidReloadRowsAtIndexes(KRTableViewSection *section, const KRIndexSet &rows) override;
    void tableViewSectionDidInsertRowsAtIndexes(KRTableViewSection *section, const KRIndexSet &rows) override;
    void tableViewSectionDidRemoveRowsAtIndexes(KRTableViewSection *section, const KRIndexSet &rows) override;
    std::optional<bool> emailAccountTableViewSectionShouldResignFirstResponder(
        KREmailAccountTableViewSection *section) override;
    void emailAccountTableViewSectionDidBecomeFirstResponder(
        KREmailAccountTableViewSection *section, quint64 rowIndex) override;

    // Client.
    void emailClientDidVerifyAccount(KREmailClient *client) override;
    void emailClientDidFailWithError(KREmailClient *client, const KRErrorPtr &error) override;
    void emailClientDidInterruptWithError(KREmailClient *client, const KRErrorPtr &error) override;

    // Background.
    void backgroundTaskDidEnterBackground() override;
    void backgroundTaskWillEnterForeground() override;

    void alertViewDidDismissWithButtonIndex(platform::ui::AlertView *alertView, int index) override;

protected:
    // The details section of the variant; the generic one in the base.
    virtual std::shared_ptr<KREmailAccountTableViewSection> makeDetailsSection();

private:
    QString analyticsName() const;
    void trackAnalyticsScreen(const QString &suffix, bool onlyWhenTracking);
    std::shared_ptr<KREmailAccountTableViewSection> sectionOf(KRTableViewSection *section) const;
    std::shared_ptr<KREmailAccountTableViewSection> responderSectionAfterSection(
        KREmailAccountTableViewSection *section);

    KREmailAccountBasePtr m_emailAccount;
    KREmailAccountBasePtr m_editedEmailAccount;
    KREmailAccountsManager *m_accountsManager;
    mutable QList<std::shared_ptr<KREmailAccountTableViewSection>> m_sections;
    KREmailClientPtr m_emailClient;
    std::shared_ptr<KRActivityViewController> m_activityController;
    std::shared_ptr<platform::ui::BarButtonItem> m_signInButton;
    // The error alert this screen is the delegate of; it may outlive the screen.
    QPointer<platform::ui::AlertView> m_errorAlert;
    bool m_verifying = false;
    bool m_shouldCloseOnFinish = false;
    bool m_shouldVerify = false;
};
