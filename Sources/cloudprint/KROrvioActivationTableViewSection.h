#pragma once

#include "Sources/shell/KRActivationManagerViewController.h"
#include "Sources/ui/KRTableViewSection.h"
#include "Spoolcraft/PrintService/core/KRPrintServicesAccountManagerBinding.h"

#include <QtCore/QPointer>
#include <QtCore/QUrl>

class KROrvioActivationHeaderView;
class KRViewWithTextAndLabel;

// The settings' cloud account section. Signed in: one row with the account's address and a
// footer with the service's slogan and web centre. Signed out: no rows, and a header that offers
// the sign-in. The form is decided anew on every question the table asks.
class KROrvioActivationTableViewSection : public KRTableViewSection,
                                          public KRActivationManagerViewControllerDelegate,
                                          public KRPrintServicesAccountManagerDelegate
{
    Q_OBJECT

public:
    KROrvioActivationTableViewSection();
    ~KROrvioActivationTableViewSection() override;

    static QUrl webCenterURL();

    // Null while nobody is signed in.
    platform::ui::TableViewCell *orvioCell();
    QString email() const;
    KROrvioActivationHeaderView *activationHeader();
    KRActivationManagerViewController *activationController();
    void nqOrvioCenter();

    QString title() const override;
    // The account row while signed in; none otherwise.
    QList<platform::ui::TableViewCell *> cells() const override;
    QString footerTitle() const override;
    quint64 numberOfRows() const override;
    platform::ui::TableViewCell *cellForRowIndex(quint64 row, platform::ui::TableView *tableView) override;
    qreal cellHeightForRowIndex(quint64 row, platform::ui::TableView *tableView) override;
    bool canSelectCellatIndex(quint64 row, platform::ui::TableView *tableView) override;
    qreal heightForHeaderInTableView(platform::ui::TableView *tableView, qint64 sectionIndex) override;
    qreal heightForFooterInTableView(platform::ui::TableView *tableView, qint64 sectionIndex) override;
    platform::ui::View *headerView() override;
    platform::ui::View *footerView() override;
    std::shared_ptr<platform::ui::ViewController> contentViewControllerForRowAtIndex(quint64 row) override;

    void printServicesAccountManagerDidChangeCloudUser(KRPrintServicesAccountManagerBinding *manager) override;
    void activationManagerWillClose(KRActivationManagerViewController *controller) override;

private:
    static bool isSignedIn();

    QPointer<platform::ui::TableViewCell> m_orvioCell;
    QPointer<KRViewWithTextAndLabel> m_footerView;
    QPointer<KROrvioActivationHeaderView> m_activationHeader;
    std::shared_ptr<KRActivationManagerViewController> m_activationController;
    // The shared account manager as the printing core sees it; kept to leave it on destruction.
    std::shared_ptr<KRPrintServicesAccountManagerBinding> m_accountManager;
};
