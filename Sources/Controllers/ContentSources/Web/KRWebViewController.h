/*
 * Declares a view controller that sits between a web view and its toolbar and acts as the delegate
 * of both. Requests come in through the webToolbarController… callbacks, and the progress of a
 * load comes back through the webView… callbacks, so a user action and its outcome arrive by
 * separate routes. State that spans the two, such as whether printing is allowed or an error is on
 * show, is kept in the members at the end. The web view and the translucent view are held by
 * pointers that do not own them, while the toolbar, pin screen, error view and preview are held by
 * owning ones.
 */
#pragma once

#include "KRUIKitWebView.h"
#include "KRWebRestrictions.h"
#include "KRWebToolbarController.h"
#include "KRWebTranslucentView.h"

#include "Sources/ui/KRViewController.h"
#include "Sources/ui/ViewControllerFinderAdditions.h"

#include "platform/Scheduler.h"

#include <QtCore/QPointer>

class KRContentPreviewController;
class KRSuggestionViewController;

// The browser: a web view under the toolbar, the start page, address and search requests, the
// loading state, error pages and alerts, and printing the page or a document it leads to.
class KRWebViewController : public KRViewController,
                            public KRWebViewDelegate,
                            public KRWebToolbarControllerDelegate,
                            public KRWebTranslucentViewHandler,
                            public KRColumnAdditionsHooks
{
    Q_OBJECT

public:
    // The keys are inline statics, so each is a single object defined here and shared by every
    // source file that includes the header.
    static inline const QString SourceName = QStringLiteral("Web");
    static inline const QString UserAgentKey = QStringLiteral("UserAgent");
    // The bundle defaults that hold the start page and the search service's host.
    static inline const QString StartAddressKey = QStringLiteral("WebStartAddress");
    static inline const QString SearchHostKey = QStringLiteral("WebSearchHost");

    // Registers the "UserAgent" default (the engine's agent and " Safari/8536.25") once, and every
    // web view of the process sends it.
    static void registerUserAgent();
    // Forgets every remembered address.
    static void resetData();
    static QUrl defaultStartAddress();
    static QString searchHost();

    // The engine factory is for tests; by default the web engine.
    explicit KRWebViewController(KRUIKitWebView::EngineFactory engineFactory = {});
    ~KRWebViewController() override;

    // Null before the view exists and again once it has been destroyed, since the QPointer clears
    // itself; check the result before using it.
    KRWebView *webView() const { return m_webView; }
    KRWebToolbarController *toolbarController();
    KRSuggestionViewController *errorViewController();
    // Lends out the pin screen, which stays owned by this controller. Null while there is none; do
    // not delete it or keep the pointer beyond the owner's next change.
    KRWebPinScreen *validatePinViewController() const { return m_validatePinView.get(); }
    KRWebTranslucentView *translucentView() const { return m_translucentView; }
    bool canPrint() const { return m_canPrint; }
    bool isFirstLaunch() const { return m_firstLaunch; }
    bool isForcingPortraitOrientation() const { return m_forcingPortraitOrientation; }
    QString pageTitle() const;
    void setPageTitle(const QString &title);
    // The preview the last print opened.
    const std::shared_ptr<KRContentPreviewController> &previewController() const { return m_preview; }

    void loadURL(const QUrl &URL);
    void loadLastVisitedURL();
    void printContent();
    // With a file, the document as the browser received it; else it is fetched from its address.
    void printContentWithURL(const QUrl &URL, const QVariantMap &requestHeaders, const QString &title,
        const std::shared_ptr<KRFile> &file = nullptr);
    // Takes the error first and the address second, the reverse of
    // webToolbarControllerDidEnterInvalidURL(), which hands over the same two values.
    void showError(const platform::ErrorPtr &error, const QUrl &URL);
    void stopLoading();
    void setCanPrint(bool canPrint);
    void setUpPrintButtonAnimated(bool animated);
    void setUpCancelButtonAnimated(bool animated);
    void removePrintButtonAnimated(bool animated);
    void installTranslucentView();
    void uninstallTranslucentView();
    void cancelEditing(platform::ui::View *sender) override;
    void presentPreviewInPortraitOrientationIfNeeded(const std::shared_ptr<KRContentPreviewController> &preview);
    void setupUIForLoadedPage();
    void pinViewControllerDidValidatePin();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    unsigned supportedInterfaceOrientations() const override;
    bool shouldAutorotate() const override;
    void didRotateFromInterfaceOrientation(int orientation) override;
    // The same answer whatever the page or orientation: the browser asks for FillWidth and not for
    // a measured width.
    double controllerWidthInColumn() override { return FillWidth; }
    QColor prefferedColumnBackgroundColor() override;

    void webViewDidStartLoad(KRWebView *) override;
    void webViewDidFinishLoad(KRWebView *) override;
    // A fixed yes, so both response overloads below have to stay implemented for as long as this
    // returns true.
    bool respondsToDidGetResponseForDocument() const override { return true; }
    void webViewDidGetResponseForDocument(KRWebView *view, const platform::HTTPURLResponsePtr &response) override;
    // Differs from the overload above only by the file. Both are overridden because declaring just
    // one here would hide the other from calls made through this class.
    void webViewDidGetResponseForDocument(
        KRWebView *, const platform::HTTPURLResponsePtr &response, const std::shared_ptr<KRFile> &file) override;
    void webViewDidFailLoadWithError(KRWebView *, const platform::ErrorPtr &error) override;

    void webToolbarControllerDidRequestPrint(KRWebToolbarController *) override;
    void webToolbarControllerDidRequestGoForward(KRWebToolbarController *) override;
    void webToolbarControllerDidRequestGoBackward(KRWebToolbarController *) override;
    void webToolbarControllerDidRequestStopLoading(KRWebToolbarController *) override;
    void webToolbarControllerDidRequestReload(KRWebToolbarController *) override;
    void webToolbarControllerDidRequestSearchWithText(KRWebToolbarController *, const QString &text) override;
    void webToolbarControllerDidRequestLoadingURL(KRWebToolbarController *, const QUrl &URL) override;
    void webToolbarControllerDidEnterInvalidURL(
        KRWebToolbarController *, const QUrl &URL, const platform::ErrorPtr &error) override;
    void webToolbarControllerRequestSetupCancelButton(KRWebToolbarController *) override;
    void webToolbarControllerRequestRemoveCancelButton(KRWebToolbarController *) override;
    // Asks pageTitle() at the time of the call, so the toolbar needs no copy of the title that
    // could fall out of step with the page.
    QString currentDocumentTitleForToolbarController(KRWebToolbarController *) override { return pageTitle(); }

private:
    void updateTitle();
    void updateNavigationButtons();
    void stopWebViewLoading();
    void cancelPendingSetup();
    void presentPreview(const std::shared_ptr<KRContentPreviewController> &preview);

    // Kept as a member so that it outlives the constructor call; it is empty when the caller
    // passed no factory.
    KRUIKitWebView::EngineFactory m_engineFactory;
    // A QPointer neither owns the view nor keeps it alive. It turns null when the view is deleted
    // elsewhere, so code that runs late has to test it.
    QPointer<KRUIKitWebView> m_webView;
    std::shared_ptr<KRWebToolbarController> m_toolbarController;
    std::unique_ptr<KRWebPinScreen> m_validatePinView;
    std::shared_ptr<KRSuggestionViewController> m_errorViewController;
    QPointer<KRWebTranslucentView> m_translucentView;
    // previewController() returns a reference to this very member, so a caller that needs one
    // preview after another has replaced it must copy the shared pointer.
    std::shared_ptr<KRContentPreviewController> m_preview;
    // Starts at 0, before anything has been scheduled. The id has to be stored because it is the
    // handle by which a scheduled timer can be withdrawn.
    platform::Scheduler::TimerId m_pendingSetup = 0;
    // False at first, so canPrint() refuses until a page has been found printable.
    bool m_canPrint = false;
    bool m_firstLaunch = false;
    bool m_forcingPortraitOrientation = false;
    bool m_errorShown = false;
};
