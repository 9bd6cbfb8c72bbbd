/*
 * Declares the tablet print settings controller and the delegate through which it reaches the
 * preview. The controller stands between two sides: to the tree of setting controllers it is
 * appearance, data source and delegate, and to the preview it is the print configuration
 * controller that holds options, print info and delegate. Questions from the tree go on to the
 * preview's data source, and its events go on to the preview's delegate. It also listens to the
 * printers manager between viewWillAppear and viewDidDisappear.
 */
#pragma once

#include "KRPrintConfigurationRootController.h"
#include "KRPrintConfigurationViewController.h"

#include "Sources/ui/KRViewController.h"
#include "Spoolcraft/PrintService/core/GBPrintersManager.h"

// Declared ahead because the delegate's methods take a pointer to it.
class KRiPadPrintConfigurationViewController;

// Adds the tablet messages to the general delegate. Each has an empty body, so an implementer
// overrides only those it needs. The controller finds this interface by a dynamic cast, which lets
// setDelegate accept a general delegate as well.
class KRiPadPrintConfigurationViewControllerDelegate : public KRPrintConfigurationViewControllerDelegate
{
public:
    // Draw the preview again for the print info.
    virtual void iPadPrintConfigurationViewControllerRequiresPreviewForPrintInfo(
        KRiPadPrintConfigurationViewController *, const std::shared_ptr<GBPrintInfo> &)
    { }
    // 0 no tool, 1 move, 2 resize to fit the page, 3 resize by hand, 4 original size.
    virtual void iPadPrintConfigurationViewControllerRequiresEditMode(KRiPadPrintConfigurationViewController *, qint64)
    { }
    // The main bar was added to the screen or taken off it.
    virtual void iPadPrintConfigurationViewControllerDidUpdateTabBar(KRiPadPrintConfigurationViewController *) { }
};

// The tablet print settings, inside the preview: the main bar of setting groups, while a group is open a
// grey details bar under it, and below them the holder the preview puts its own view into. Details views
// of the open setting cover the holder.
class KRiPadPrintConfigurationViewController : public KRViewController,
                                               public KRPrintConfigurationViewController,
                                               public KRPrintConfigurationControllerAppearance,
                                               public KRPrintConfigurationControllerDataSource,
                                               public KRPrintConfigurationRootControllerDelegate,
                                               public GBPrintersManagerDelegate
{
    Q_OBJECT

public:
    // Height of both the main bar and the details bar; the sliding start position in
    // showDetailsTabBar relies on the two being equal.
    static constexpr qreal TabBarHeight = 60;

    // Follows the printers manager (the shared one when null).
    explicit KRiPadPrintConfigurationViewController(
        const std::shared_ptr<GBPrintInfo> &printInfo, GBPrintersManager *printersManager = nullptr);
    ~KRiPadPrintConfigurationViewController() override;

    // KRPrintConfigurationViewController
    void updateConfiguration() override { updateConfigurationAnimated(false); }
    // Refreshes the tree only; unlike updateConfiguration it neither takes over the current
    // printer nor shows or hides the main bar.
    void updateAttributes() override;
    quint64 configurationOptions() const override { return m_configurationOptions; }
    // Hands the options to the tree but does not check whether the main bar should still be shown;
    // that takes a call to updateConfiguration.
    void setConfigurationOptions(quint64 options) override;
    std::shared_ptr<GBPrintInfo> printInfo() const override { return m_printInfo; }
    // Keeps the object itself, so the settings change the caller's print info directly.
    void setPrintInfo(const std::shared_ptr<GBPrintInfo> &printInfo) override;
    KRPrintConfigurationViewControllerDelegate *delegate() const override { return m_delegate; }
    // Not owned: the delegate must outlive this controller or be replaced with null first.
    void setDelegate(KRPrintConfigurationViewControllerDelegate *delegate) override { m_delegate = delegate; }
    KRPrintConfigurationViewControllerDataSource *dataSource() const override { return m_dataSource; }
    // Not owned either, under the same rule as the delegate. Without one the tree gets default or
    // empty answers.
    void setDataSource(KRPrintConfigurationViewControllerDataSource *dataSource) override { m_dataSource = dataSource; }

    // The main bar itself comes and goes at once whatever the flag says.
    void updateConfigurationAnimated(bool animated);
    // Null until viewDidLoad has created it.
    KRPrintConfigurationRootController *rootController() const { return m_rootController.get(); }
    // Where the preview puts its own view; it fills internalHolderView.
    platform::ui::View *holderView() const { return m_holderView; }
    // The area below the bars. Details views are added here beside holderView, so that they cover
    // the preview without disturbing what it put there.
    platform::ui::View *internalHolderView() const { return m_internalHolderView; }
    qreal tabBarHeight() const { return TabBarHeight; }
    qreal detailsTabBarHeight() const { return TabBarHeight; }
    // False before the view is loaded, as the bar comes from the root controller.
    bool isTabBarPresented();
    // Turns false as soon as hiding begins, while an animated bar may still be sliding away.
    bool isDetailsTabBarPresented() const { return m_detailsTabBar != nullptr; }
    GBPrinter::Ptr printer() const;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void didRotateFromInterfaceOrientation(int fromOrientation) override;
    // Does nothing to the bars and holders until viewDidLoad has created the holder.
    void layoutViews() override;

    // Appearance of the tree.
    void showDetailsTabBar(KRPrintConfigurationTabBar *tabBar, bool animated) override;
    // Also deletes the bar, at once or when the animation ends.
    void hideDetailsTabBarAnimated(bool animated) override;
    void showDetailsViewController(
        const std::shared_ptr<platform::ui::ViewController> &controller, bool animated) override;
    void hideDetailsViewControllerAnimated(bool animated) override;
    // Both the view controller base and the appearance interface offer a view, so this override
    // settles on the controller's own one for both.
    platform::ui::View *view() override { return platform::ui::ViewController::view(); }
    KRPrintConfigurationTabBar *tabBar() override;
    KRPrintConfigurationTabBar *detailsTabBar() override { return m_detailsTabBar; }
    // A borrowed pointer, valid only while the details view is shown.
    platform::ui::ViewController *detailsViewController() override { return m_detailsViewController.get(); }

    // Data source of the tree: the preview's answers.
    std::optional<QList<std::shared_ptr<KRDocumentInfo>>> documentInfos() override;
    std::optional<QImage> previewImage() override;
    std::optional<QTransform> previewTransform() override;
    std::optional<bool> isContentValid() override;

    // Delegate of the root.
    void printConfigurationRootControllerWillStart(KRPrintConfigurationRootController *) override;
    void printConfigurationRootControllerDidFinish(KRPrintConfigurationRootController *, bool apply) override;
    void printConfigurationControllerRequiresPreviewForPrintInfo(
        KRPrintConfigurationController *, const std::shared_ptr<GBPrintInfo> &printInfo) override;
    // The mode numbers are passed on unchanged and are listed at the tablet delegate above.
    void printConfigurationControllerRequiresEditMode(KRPrintConfigurationController *, qint64 mode) override;

    void printersManagerCurrentPrinterDidChange(GBPrintersManager *manager, const GBPrinter::Ptr &printer,
        const GBPrinter::Ptr &oldPrinter, qint32 reason) override;
    void printersManagerPrinterAvailabilityDidChange(
        GBPrintersManager *manager, const GBPrinter::Ptr &printer, qint32 availability) override;

private:
    void showTabBarAnimated(bool animated);
    void hideTabBarAnimated(bool animated);
    // The delegate as the tablet interface, or null if it does not implement it.
    KRiPadPrintConfigurationViewControllerDelegate *iPadDelegate() const;

    // A reference, so a manager passed to the constructor must outlive this controller; the
    // destructor still calls it.
    GBPrintersManager &m_printersManager;
    std::shared_ptr<GBPrintInfo> m_printInfo;
    // Kept here as well as in the root, because options can be set before the root exists.
    quint64 m_configurationOptions = 0;
    KRPrintConfigurationViewControllerDelegate *m_delegate = nullptr;
    KRPrintConfigurationViewControllerDataSource *m_dataSource = nullptr;
    std::shared_ptr<KRPrintConfigurationRootController> m_rootController;
    // A guarded pointer, as the bar is a view that can be deleted from elsewhere; it then reads as
    // null and the layout skips it.
    QPointer<KRPrintConfigurationTabBar> m_detailsTabBar;
    // Shared, so the details controller stays alive while its view is on screen.
    std::shared_ptr<platform::ui::ViewController> m_detailsViewController;
    // Guarded for the same reason: the view hierarchy may delete the holders before this
    // controller goes.
    QPointer<platform::ui::View> m_internalHolderView;
    QPointer<platform::ui::View> m_holderView;
};
