#pragma once

#include "KRComplexContentPreviewController.h"

#include <QtCore/QMetaObject>

// The single-document preview on phones: the tab-selection screen or the print preview fills the
// wrapper's view, with the child's title and right bar items on the wrapper's bar. After the sheet
// choice the print preview is pushed on the navigation stack; its back button returns to the
// sheet choice.
class KRiPhoneComplexContentPreviewController : public KRComplexContentPreviewController
{
    Q_OBJECT

public:
    using KRComplexContentPreviewController::KRComplexContentPreviewController;
    ~KRiPhoneComplexContentPreviewController() override;

    std::shared_ptr<KRContentPreviewHolderController> installedController() const { return m_installedController; }
    void installViewController(const std::shared_ptr<KRContentPreviewHolderController> &controller);
    void uninstallViewController();
    void updateNavigationAnimated(bool animated);

    std::shared_ptr<KRTabSelectionViewController> tabSelectionControllerForDocumentInfos(
        const QList<KRDocumentInfoPtr> &documentInfos) override;
    std::shared_ptr<KRContentPreviewHolderController> printPreviewControllerForDocumentInfos(
        const QList<KRDocumentInfoPtr> &documentInfos) override;
    void setupControllerForce(bool force) override;
    void setupPrintPreviewLeftButton() { setupPrintPreviewLeftButton(printPreviewController().get()); }
    void setupPrintPreviewLeftButton(KRContentPreviewHolderController *printPreview);
    // The print preview's back button, and the settings' back button.
    void backPrintPreview();
    void backSettings();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool shouldAutomaticallyForwardAppearanceMethods() const override { return false; }
    void layoutViews() override;
    bool canSwipeBack() const override;
    void willBeDismissed() override;
    int closeButtonSide() const override { return 1; }
    bool shouldAutorotateToInterfaceOrientation(int orientation) const override;
    bool shouldAutorotate() const override;
    unsigned supportedInterfaceOrientations() const override;

    void contentPreviewControllerWillShowController(
        KRContentPreviewController *, const std::shared_ptr<platform::ui::ViewController> &controller) override;
    std::optional<KRPreviewHolderControllerPtr> contentPreviewControllerWillShowHolderController(
        KRContentPreviewHolderController *controller, const KRPreviewHolderControllerPtr &holder) override;
    void tabSelectionViewControllerDidFinish(KRTabSelectionViewController *controller) override;

private:
    bool isTopOfNavigation() const;
    bool isRootOfNavigation() const;
    bool isOnNavigationStack(const platform::ui::ViewController *controller) const;
    void handOverNavigationController();

    std::shared_ptr<KRContentPreviewHolderController> m_installedController;
    QMetaObject::Connection m_navigationItemObservation;
};
