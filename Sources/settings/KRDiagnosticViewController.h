#pragma once

#include "KRAppServicesBinding.h"

#include "Sources/ui/KRViewController.h"

#include "platform/ui/TableView.h"

#include <QtCore/QPointer>

#include <memory>

#include "Sources/ui/KRLinkLabel.h"
#include "Sources/ui/KRTableView.h"

namespace platform::ui {
class Label;
class ScrollView;
} // namespace platform::ui

// Asks whether anonymous diagnostics and usage data may be sent and applies the answer to the
// analytics facade. With a delegate it ends the welcome flow ("Welcome" events); without one it
// is the settings' screen ("Settings" events). The choice applies at once and again on closing.
class KRDiagnosticViewController : public KRViewController,
                                   public platform::ui::TableViewDataSource,
                                   public platform::ui::TableViewDelegate
{
    Q_OBJECT

public:
    static const QString cellReuseIdentifier;

    // The screen at the root of a new navigation controller.
    static std::shared_ptr<platform::ui::ViewController> diagnosticViewControllerWithDelegate(
        KRDiagnosticViewControllerDelegate *delegate);

    explicit KRDiagnosticViewController(KRDiagnosticViewControllerDelegate *delegate = nullptr);

    KRDiagnosticViewControllerDelegate *delegate() const { return m_delegate; }
    bool isWelcomeDiagnostic() const { return m_welcomeDiagnostic; }
    bool isGANTrakingEnabled() const { return m_GANTrakingIsEnabled; }
    bool hasBackButton();
    void setupGANTrackingState();
    // The done button: applies the choice, then the delegate (else the base) takes the screen away.
    void closeScreen();
    void privacy();
    void learnMore();

    KRTableView *tableView() const { return m_tableView; }
    platform::ui::Label *titleLabel() const { return m_titleLabel; }
    platform::ui::Label *descriptionLabel() const { return m_descriptionLabel; }
    KRLinkLabel *privacyLabel() const { return m_privacyLabel; }
    KRLinkLabel *learnMoreLabel() const { return m_learnMoreLabel; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void layoutViews() override;
    void viewControllerWillGoBack(platform::ui::ViewController *controller) override;

    int numberOfRowsInSection(platform::ui::TableView *tableView, int section) override;
    platform::ui::TableViewCell *cellForRowAtIndexPath(
        platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;
    void didSelectRowAtIndexPath(platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;

protected:
    int shouldSetupCloseButton() const override { return KRCloseButtonNever; }

private:
    void setupLinkLabel(KRLinkLabel *label);

    KRDiagnosticViewControllerDelegate *m_delegate;
    bool m_welcomeDiagnostic = false;
    bool m_GANTrakingIsEnabled = false;
    bool m_userHasChosen = false;
    QPointer<platform::ui::ScrollView> m_scrollView;
    QPointer<platform::ui::Label> m_titleLabel;
    QPointer<KRTableView> m_tableView;
    QPointer<platform::ui::Label> m_descriptionLabel;
    QPointer<KRLinkLabel> m_privacyLabel;
    QPointer<KRLinkLabel> m_learnMoreLabel;
};
