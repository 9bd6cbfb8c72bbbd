/*
 * Declares a screen that answers a print configuration controller in three roles at once: it
 * supplies the image and transform to work on, receives requests for an edit mode or a new
 * preview, and lends the views and bars in which the tools appear. The preview reports to the same
 * object through a fourth interface once its image has loaded. Print info, tool bar controller and
 * details screen are held by shared pointer, while the preview is reached through livePreview().
 */
#pragma once

#include "KRPhotoEditPreviewView.h"
#include "KRPrintConfigurationController.h"

#include "Sources/ui/KRViewController.h"

#include <QtCore/QPointer>

#include <functional>

// A forward declaration is enough here because this header only handles pointers to the type; code
// that creates or calls the controller needs its full header.
class KRPhotoEditToolBarController;

// The phone's full-screen photo editor: its own photo preview over a copy of the print info, and a
// bottom bar of tools. Done hands the edited copy and the preview's scale factor to the completion
// handler; leaving otherwise drops the edits.
class KRiPhonePhotoEditViewController : public KRViewController,
                                        public KRPrintConfigurationControllerDataSource,
                                        public KRPrintConfigurationControllerDelegate,
                                        public KRPrintConfigurationControllerAppearance,
                                        public KRPhotoEditPreviewViewDelegate
{
    Q_OBJECT

public:
    using CompletionHandler
        = std::function<void(const std::shared_ptr<GBPrintInfo> &printInfo, double viewScaleFactor)>;

    // Without a registered photo preview the screen shows no photo and offers no tool.
    KRiPhonePhotoEditViewController(const QImage &previewImage, const QImage &originalImage,
        const std::shared_ptr<GBPrintInfo> &printInfo, const QSizeF &DPI);
    ~KRiPhonePhotoEditViewController() override;

    // Asks livePreview() instead of returning m_previewView, since a raw pointer cannot tell
    // whether its view still exists. Callers must expect null.
    KRPhotoEditPreviewView *previewView() const { return livePreview(); }
    // Hands out the shared object itself, so a write through the result changes what this screen
    // holds.
    std::shared_ptr<GBPrintInfo> printInfo() const { return m_printInfo; }
    KRPhotoEditToolBarController *editToolBarController();
    KRPrintConfigurationTabBar *editingToolbar();
    CompletionHandler completionHandler() const { return m_completionHandler; }
    // An empty handler is accepted too. Calling an empty std::function throws, so it has to be
    // tested before the call.
    void setCompletionHandler(CompletionHandler handler) { m_completionHandler = std::move(handler); }
    quint64 originalContentMode() const { return m_originalContentMode; }
    bool didLoadImage() const { return m_didLoadImage; }
    double originalViewScaleFactor() const { return m_originalViewScaleFactor; }
    void setOriginalViewScaleFactor(double factor) { m_originalViewScaleFactor = factor; }

    void layoutViews();
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void done();
    void updateWithPrintInfo(const std::shared_ptr<GBPrintInfo> &printInfo);

    // Data source.
    std::optional<QImage> previewImage() override;
    // An empty optional means that there is no transform to give, which is not the same as an
    // identity transform.
    std::optional<QTransform> previewTransform() override;
    // Tools.
    void printConfigurationControllerRequiresEditMode(KRPrintConfigurationController *, qint64 mode) override;
    void printConfigurationControllerRequiresPreviewForPrintInfo(
        KRPrintConfigurationController *, const std::shared_ptr<GBPrintInfo> &printInfo) override;
    // Appearance; there is no details bar on a phone.
    void showDetailsTabBar(KRPrintConfigurationTabBar *, bool) override { }
    void hideDetailsTabBarAnimated(bool) override { }
    void showDetailsViewController(
        const std::shared_ptr<platform::ui::ViewController> &controller, bool animated) override;
    void hideDetailsViewControllerAnimated(bool animated) override;
    // The class name is spelled out because an unqualified view() would call this override again
    // without end.
    platform::ui::View *view() override { return KRViewController::view(); }
    KRPrintConfigurationTabBar *tabBar() override { return editingToolbar(); }
    KRPrintConfigurationTabBar *detailsTabBar() override { return nullptr; }
    // The pointer is only lent: m_detailsViewController keeps the ownership, and the result is
    // null while no details screen is set.
    platform::ui::ViewController *detailsViewController() override { return m_detailsViewController.get(); }
    // Preview.
    void imageLoadingDidComplete(KRPhotoEditPreviewView *) override;

private:
    KRPhotoEditPreviewView *livePreview() const;

    KRPhotoEditPreviewView *m_previewView = nullptr;
    // A QPointer turns null by itself when its view is destroyed, which the raw pointer above
    // cannot do.
    QPointer<platform::ui::View> m_previewWidget;
    std::shared_ptr<GBPrintInfo> m_printInfo;
    std::shared_ptr<KRPhotoEditToolBarController> m_editToolBarController;
    std::shared_ptr<platform::ui::ViewController> m_detailsViewController;
    CompletionHandler m_completionHandler;
    quint64 m_originalContentMode = 0;
    bool m_didLoadImage = false;
    // Starts at 0, so it must not be used as a divisor before a factor has been set.
    double m_originalViewScaleFactor = 0;
};
