#pragma once

#include "KRMessageAttachment.h"
#include "KRMessageAttachmentsViewController.h"
#include "KRMessageDescriptionView.h"
#include "KRMessageReadMoreViewController.h"

#include "Sources/preview/KRWebView.h"
#include "Sources/ui/KRViewController.h"
#include "Sources/ui/MPActivityView.h"
#include "Sources/ui/ViewControllerFinderAdditions.h"

#include "platform/Error.h"
#include "platform/KeyValueObserving.h"
#include "platform/Scheduler.h"

#include <QtCore/QPointer>

#include <memory>

namespace platform::ui {
class ScrollView;
}

// The shared screen that shows one message-like item as a printable page: a header, the body in a
// web view, and, when the item has printable parts, the attachments list. Collapsed, the list sits
// in the lower half with a read-more strip under a body too long for the space above it; expanded,
// the list scrolls under the body. Subclasses supply the header, the rows, the download and the
// print commands through the hooks.
//
// The body's web view sits in webScrollView(), which scrolls it: the web view is kept as tall as
// its content, and the scroll view's frame is where the body shows.
class KRMessageViewController : public KRViewController,
                                public KRColumnAdditionsHooks,
                                public KRWebViewDelegate,
                                public KRMessageReadMoreViewControllerDelegate,
                                public KRMessageDescriptionViewDelegate,
                                public KRMessageAttachmentsViewControllerDelegate,
                                public platform::KeyValueObserver
{
    Q_OBJECT

public:
    KRMessageViewController();
    ~KRMessageViewController() override;

    // Hooks.
    virtual bool isBodyLoaded() const { return true; }
    virtual KRMessageDescriptionView *descriptionView() { return nullptr; }
    virtual KRMessageAttachmentList attachments() { return {}; }
    virtual bool shouldShowBodyAsAttachment() const { return false; }
    virtual void downloadContent();
    virtual void didDownloadContentWithError(const platform::ErrorPtr &error);
    virtual void displayContent() { }
    virtual void didDisplayContent() { }
    virtual void reloadAttachments();
    virtual void printContent() { }
    virtual void printAll() { }
    virtual void dismiss() { }

    virtual bool shouldInitiallySelectBody() const;
    virtual double readMoreHeight() const;
    KRWebView *webView() const { return m_webView; }
    platform::ui::ScrollView *webScrollView() const { return m_webScrollView; }
    MPActivityView *activityView() const { return m_activityView.data(); }
    KRMessageAttachmentsViewController *attachmentsController();
    KRMessageReadMoreViewController *readMoreController();
    bool isDownloadingContent() const { return m_downloadingContent; }
    void setDownloadingContent(bool downloading) { m_downloadingContent = downloading; }
    bool shouldLayoutContent() const { return m_shouldLayoutContent; }
    void setShouldLayoutContent(bool should) { m_shouldLayoutContent = should; }
    bool subscribedToContentSizeTracking() const { return m_subscribedToContentSizeTracking; }
    QSizeF initialContentSize() const { return m_initialContentSize; }
    double initialAttachmentOffset() const { return m_initialAttachmentOffset; }
    QSizeF currentContentSize() const { return m_currentContentSize; }
    double currentAttachmentOffset() const { return m_currentAttachmentOffset; }
    double currentScrollViewOffset() const { return m_currentScrollViewOffset; }

    virtual void setupPrintButton();
    // Null shows the loading text.
    virtual void updateWithProgressMessage(const QString &message = QString());
    virtual void layoutContent();
    double controllerWidthInColumn() override { return 600.0; }
    // Prints the body 0.1 s later; a link followed meanwhile cancels it.
    virtual void tap();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void willRotateToInterfaceOrientation(int toOrientation, double duration) override;
    void didRotateFromInterfaceOrientation(int fromOrientation) override;
    void layoutViews() override;

    bool respondsToMessageDescriptionViewWantsToPrint() const override { return true; }
    void messageDescriptionViewWantsToPrint(KRMessageDescriptionView *) override;
    void messageReadMoreViewControllerShouldExpand(KRMessageReadMoreViewController *) override;
    void webViewDidFinishLoad(KRWebView *) override;
    std::optional<bool> webViewShouldStartLoadWithRequest(
        KRWebView *, const QUrl &URL, platform::WebViewNavigationType type) override;
    void observeValueForKeyPath(
        const QString &keyPath, QObject *object, const QVariantMap &change, void *context) override;

protected:
    // The body's view; tests give a stand-in. The screen sets it up as a body view afterwards.
    virtual KRWebView *createWebView();
    // Whether this screen is the top screen of its container (navigation stack or tablet column).
    virtual bool isTopOfContainer();

private:
    void installWebView();
    void installActivityView();
    void positionActivityView();
    void startContentSizeTracking();
    void stopContentSizeTracking();
    void webViewContentSizeChanged();
    void setWebViewInteractive(bool interactive);
    void setWebViewFrame(const QRectF &frame);
    double headerBottom();
    double headerTop();
    bool isListInWebScrollView();
    bool isListInRootView();
    void cancelPendingPrintContent();
    // The folder of the body's own document; empty when the body is not a local file.
    QString bodyFolder() const;

    KRWebView *m_webView = nullptr;
    platform::ui::ScrollView *m_webScrollView = nullptr;
    // In the screen's view while loading; out of it, this screen alone holds it.
    QPointer<MPActivityView> m_activityView;
    std::unique_ptr<KRMessageAttachmentsViewController> m_attachmentsController;
    std::unique_ptr<KRMessageReadMoreViewController> m_readMoreController;
    bool m_downloadingContent = false;
    bool m_shouldLayoutContent = false;
    bool m_subscribedToContentSizeTracking = false;
    // layoutContent() has measured a loaded body.
    bool m_bodyMeasured = false;
    QSizeF m_initialContentSize { 0, 0 };
    double m_initialAttachmentOffset = 0;
    QSizeF m_currentContentSize { 0, 0 };
    double m_currentAttachmentOffset = 0;
    double m_currentScrollViewOffset = 0;
    platform::Scheduler::TimerId m_pendingPrintContent = 0;
};
