/*
 * Shows one message as a header, a web body in a scroll view and a list of attachments. Appearing
 * either displays a body that is ready or starts the loading state, which
 * didDownloadContentWithError ends; when the web view has finished, layoutContent records the
 * body's height and calls layoutViews. While collapsed, the list sits at the bottom of the root
 * view and a body too tall for the rest is cut, with a read-more strip under it. Once expanded,
 * the list moves into the scroll view below the body. Later size changes of the body lead back to
 * layoutViews, and a flag keeps a layout from starting itself again.
 */
#include "KRMessageViewController.h"

#include "Sources/Controllers/ContentSources/Web/KRUIKitWebView.h"
#include "Sources/ui/KRBarButtonItem.h"
#include "Sources/ui/KRColumnViewController.h"
#include "Sources/ui/KRInterfaceConditions.h"
#include "Sources/ui/KRUIBuilder.h"
#include "Sources/ui/MPActivityView.h"
#include "Sources/ui/MPUIManager.h"

#include "platform/Bundle.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ScrollView.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <cmath>

namespace {

const QString ContentSizeKeyPath = QStringLiteral("contentSize");

void setBarItemTitle(platform::ui::BarButtonItem *item, const QString &title)
{
    // The styled class is tried first so that its own setter is used. The cast of a null item
    // gives null, so nothing happens for it.
    if (auto *styled = qobject_cast<KRBarButtonItem *>(item))
        styled->setTitle(title);
    else if (item)
        item->setTitle(title);
}

void setBarItemEnabled(platform::ui::BarButtonItem *item, bool enabled)
{
    if (auto *styled = qobject_cast<KRBarButtonItem *>(item))
        styled->setEnabled(enabled);
    else if (item)
        item->setEnabled(enabled);
}

} // namespace

KRMessageViewController::KRMessageViewController() = default;

KRMessageViewController::~KRMessageViewController()
{
    stopContentSizeTracking();
    cancelPendingPrintContent();
    if (m_webView) {
        // The signals and the delegate are cut before loading stops, so nothing that stopLoading
        // sets off can call into a screen being destroyed.
        disconnect(m_webView, nullptr, this, nullptr);
        m_webView->setDelegate(nullptr);
        m_webView->stopLoading();
    }
    // Both child controllers hold a raw pointer to this screen, so it is cleared before their
    // views are taken out.
    if (m_attachmentsController)
        m_attachmentsController->setDelegate(nullptr);
    if (m_readMoreController)
        m_readMoreController->setDelegate(nullptr);
    // The list's view may sit inside the web scroll view, which goes with this screen's view.
    if (m_attachmentsController && m_attachmentsController->isViewLoaded())
        m_attachmentsController->removeFromView();
    if (m_readMoreController)
        m_readMoreController->dismiss();
    // Outside the loading state the activity view has no parent that would delete it. With a
    // parent it goes together with that parent.
    if (m_activityView && !m_activityView->parent())
        delete m_activityView.data();
}

bool KRMessageViewController::shouldInitiallySelectBody() const
{
    return !isPad();
}

double KRMessageViewController::readMoreHeight() const
{
    // layoutViews takes this height off the space for a cut body and gives it to the strip.
    return isPad() ? 35 : 65;
}

KRMessageAttachmentsViewController *KRMessageViewController::attachmentsController()
{
    if (!m_attachmentsController) {
        // Starts with the rows known at this moment; reloadAttachments brings in later ones.
        m_attachmentsController
            = KRMessageAttachmentsViewController::messageAttachmentsViewControllerWithAttachments(attachments());
        m_attachmentsController->setDelegate(this);
    }
    return m_attachmentsController.get();
}

KRMessageReadMoreViewController *KRMessageViewController::readMoreController()
{
    if (!m_readMoreController) {
        m_readMoreController = std::make_unique<KRMessageReadMoreViewController>();
        m_readMoreController->setDelegate(this);
    }
    return m_readMoreController.get();
}

KRWebView *KRMessageViewController::createWebView()
{
    KRWebView *view = KRWebView::create();
    if (auto *working = qobject_cast<KRUIKitWebView *>(view))
        working->internalWebView();
    // A body is mail or a note, not an application: no page scripts, and local files only from
    // the body's own folder. Pictures and styles from the network are part of such content.
    // The screen's own scripts still run.
    if (platform::WebView *engine = view->printableWebView()) {
        engine->setConfinedToDocument(true);
        engine->setAllowsRemoteResources(true);
    }
    return view;
}

void KRMessageViewController::viewDidLoad()
{
    KRViewController::viewDidLoad();
    platform::ui::View *root = view();
    root->setBackgroundColor(Qt::white);
    root->setClipsToBounds(true);

    if (KRMessageDescriptionView *header = descriptionView()) {
        QRectF frame = root->bounds();
        // headerTop then returns 20, and layoutViews measures the space for the header, body and
        // list from there.
        if (isPad() && modernSystem())
            frame.translate(0, 20);
        header->setFrame(frame);
        header->setAutoresizingMask(platform::ui::FlexibleWidth);
        // The frame only supplies the width; the header finds its own height, and headerBottom
        // depends on it.
        header->sizeToFit();
        root->addSubview(header);
    }

    const auto builder = UIBuilderOrPlain(this);
    m_activityView = new MPActivityView();
    m_activityView->textLabel()->setText(platform::localizedString(QStringLiteral("cLoadingEllipsis")));
    if (isPad()) {
        m_activityView->textLabel()->setFont(builder->defaultFontOfSize(14));
        m_activityView->textLabel()->setTextColor(builder->greyTextColor());
        m_activityView->setTextXOffset(2);
        m_activityView->setAutoresizingMask(platform::ui::FlexibleLeftMargin | platform::ui::FlexibleRightMargin
            | platform::ui::FlexibleTopMargin | platform::ui::FlexibleBottomMargin);
    } else {
        m_activityView->textLabel()->setFont(builder->defaultFontOfSize(16));
        m_activityView->textLabel()->setTextColor(builder->lightBlueTextColor());
        m_activityView->setAutoresizingMask(platform::ui::FlexibleLeftMargin | platform::ui::FlexibleRightMargin);
    }

    m_webScrollView = new platform::ui::ScrollView();
    m_webScrollView->setBackgroundColor(Qt::transparent);
    m_webScrollView->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
    m_webScrollView->setAlwaysBounceVertical(false);
    m_webView = createWebView();
    m_webView->setBackgroundColor(Qt::transparent);
    m_webView->setContentMode(platform::ui::ContentMode::ScaleAspectFit);
    // One point high for now; webViewContentSizeChanged makes the web view as tall as its content.
    m_webView->setFrame(QRectF(0, 0, root->bounds().width(), 1));
    m_webScrollView->addSubview(m_webView);
    connect(m_webView, &KRWebView::contentSizeChanged, this, &KRMessageViewController::webViewContentSizeChanged);
    // Touches stay off until layoutContent has run for a loaded body.
    setWebViewInteractive(false);
    installWebView();
}

void KRMessageViewController::installWebView()
{
    platform::ui::View *root = view();
    // The frame is set only when the scroll view is first added: from the header down to the list
    // if that is in the root view, else down to the root's bottom.
    if (m_webScrollView->superview() != root) {
        const double top = headerBottom();
        const double bottom
            = isListInRootView() ? attachmentsController()->view()->frame().top() : root->bounds().height();
        setWebViewFrame(QRectF(0, top, root->bounds().width(), std::max(0.0, bottom - top)));
        root->addSubview(m_webScrollView);
    }
    m_webView->setDelegate(this);
    startContentSizeTracking();
}

void KRMessageViewController::viewWillAppear(bool animated)
{
    KRViewController::viewWillAppear(animated);
    // A body that is ready is displayed again on each appearance. Otherwise loading begins, unless
    // it is already under way.
    if (isBodyLoaded()) {
        displayContent();
        reloadAttachments();
    } else if (!m_downloadingContent) {
        downloadContent();
    }
    // The list is a plain subview, so its appearance calls are passed on by hand, and only while
    // it sits in the root view.
    if (isListInRootView())
        attachmentsController()->viewWillAppear(animated);
}

void KRMessageViewController::viewDidDisappear(bool animated)
{
    if (isListInRootView())
        attachmentsController()->viewDidDisappear(animated);
    KRViewController::viewDidDisappear(animated);
}

void KRMessageViewController::willRotateToInterfaceOrientation(int toOrientation, double duration)
{
    KRViewController::willRotateToInterfaceOrientation(toOrientation, duration);
    if (m_attachmentsController)
        m_attachmentsController->willRotateToInterfaceOrientation(toOrientation, duration);
}

void KRMessageViewController::didRotateFromInterfaceOrientation(int fromOrientation)
{
    if (isPad() && isBodyLoaded()) {
        displayContent();
        // Makes an expanded screen build its layout anew for the new width instead of only moving
        // the list by the body's growth.
        m_shouldLayoutContent = true;
        layoutViews();
    }
    if (m_attachmentsController)
        m_attachmentsController->didRotateFromInterfaceOrientation(fromOrientation);
    KRViewController::didRotateFromInterfaceOrientation(fromOrientation);
}

void KRMessageViewController::downloadContent()
{
    // viewWillAppear reads this flag so as not to begin twice; didDownloadContentWithError clears
    // it. The code here only puts the screen into its loading state: body hidden, list removed,
    // activity view shown.
    m_downloadingContent = true;
    view();
    m_webScrollView->setHidden(true);
    attachmentsController()->removeFromView();
    installActivityView();
}

void KRMessageViewController::installActivityView()
{
    if (m_activityView->superview())
        return;
    m_activityView->setFrame(view()->frame());
    m_activityView->startActivity();
    positionActivityView();
    view()->addSubview(m_activityView);
}

void KRMessageViewController::positionActivityView()
{
    m_activityView->sizeToFit();
    const QRectF root = view()->frame();
    const QSizeF size = m_activityView->frame().size();
    const double x = std::round((root.width() - size.width()) / 2);
    // Centred in the whole view on tablets, eight points under the header otherwise.
    const double y = isPad() ? std::round((root.height() - size.height()) / 2) : headerBottom() + 8;
    m_activityView->setFrame(QRectF(QPointF(x, y), size));
}

void KRMessageViewController::updateWithProgressMessage(const QString &message)
{
    view();
    // Only a null string brings back the default text; an empty one that is not null is shown as
    // it is.
    m_activityView->textLabel()->setText(
        message.isNull() ? platform::localizedString(QStringLiteral("cLoadingEllipsis")) : message);
    // The new text may have another width, so the view is measured and centred again.
    positionActivityView();
}

void KRMessageViewController::didDownloadContentWithError(const platform::ErrorPtr &error)
{
    view();
    m_activityView->stopActivity();
    m_activityView->removeFromSuperview();
    // After an error the body stays hidden. The flag is cleared all the same, so the next
    // viewWillAppear starts loading again if there is still no body.
    if (!error) {
        m_webScrollView->setHidden(false);
        displayContent();
        reloadAttachments();
    }
    m_downloadingContent = false;
}

void KRMessageViewController::reloadAttachments()
{
    const KRMessageAttachmentList rows = attachments();
    // Passed on before the test for no rows, so that old rows do not stay in the list.
    attachmentsController()->setAttachments(rows);
    if (rows.isEmpty() || !isViewLoaded())
        return;
    if (!attachmentsController()->view()->superview()) {
        platform::ui::View *root = view();
        // The offset is half the root's height: in a view 600 high the list may reach up to 300
        // and scrolls inside itself beyond that.
        attachmentsController()->addToView(root, std::round(root->frame().center().y() - root->frame().top()));
        const double top = headerBottom();
        const QRectF frame = m_webScrollView->frame();
        // Shortens the body to end where the list begins: with the header ending at 80 and the
        // list starting at 467, 387 points remain.
        setWebViewFrame(QRectF(
            frame.x(), frame.y(), frame.width(), std::max(0.0, attachmentsController()->view()->frame().top() - top)));
        layoutViews();
    }
}

void KRMessageViewController::layoutContent()
{
    view();
    if (!attachments().isEmpty())
        reloadAttachments();
    // Asks for a full layout: an expanded screen then goes through the branch that puts the list
    // in again.
    m_shouldLayoutContent = true;
    stopContentSizeTracking();
    // The loaded body's own height, which layoutViews compares with the free space to decide
    // whether the body must be cut.
    m_initialContentSize = QSizeF(m_webScrollView->frame().width(), m_webView->contentSize().height());
    // From here on a size reported later replaces the one above, as long as the screen is
    // collapsed.
    m_bodyMeasured = true;
    startContentSizeTracking();
    setWebViewInteractive(true);
    layoutViews();
}

void KRMessageViewController::layoutViews()
{
    KRViewController::layoutViews();
    if (!m_webScrollView)
        return;
    // Without attachments there is no read-more strip and no list to place.
    if (attachments().isEmpty()) {
        // The body alone fills the space under the header.
        const QRectF root = view()->bounds();
        const double top = headerBottom();
        // While the activity view stands in for a hidden body the frame is left alone.
        if (!m_activityView->superview() || !m_webScrollView->isHidden())
            setWebViewFrame(QRectF(0, top, root.width(), std::max(0.0, root.height() - top)));
        return;
    }
    // Resizing the web view below can make it report a new content size, and with tracking on that
    // would call layoutViews from inside itself. Every path from here on must reach the start at
    // the end.
    stopContentSizeTracking();
    const QRectF B = view()->bounds();
    const double top = headerTop();
    const QRectF R(B.x(), top, B.width(), B.height() - top);
    KRMessageDescriptionView *header = descriptionView();
    if (header) {
        header->setFrame(R);
        header->sizeToFit();
    }
    const double headerHeight = header ? header->frame().height() : 0;
    KRMessageAttachmentsViewController *list = attachmentsController();

    if (!readMoreController()->isExpanded()) {
        // The list may rise to the middle of the area below the header's top. The offset must be
        // set before adjustFrame, which reads it.
        list->setTopOffset(std::round(R.center().y()));
        list->layoutViews();
        list->adjustFrame();
        const double listHeight = list->isViewLoaded() ? list->view()->frame().height() : 0;
        // What the header and the list leave for the body. On a phone with 600 points, a header of
        // 80 and a list of 133, that is 387.
        const double space = R.height() - listHeight - headerHeight;
        const QRectF frame = m_webScrollView->frame();
        // The body fits, so no strip is needed. A height of zero means nothing has been measured,
        // and touches stay off.
        if (m_initialContentSize.height() <= space) {
            readMoreController()->dismiss();
            setWebViewInteractive(m_initialContentSize.height() != 0);
            setWebViewFrame(QRectF(frame.x(), headerBottom(), frame.width(), frame.height()));
        } else if (isBodyLoaded()) {
            // The strip's height comes off the body. Of 387 points a phone keeps 322 for the body;
            // the strip then runs from 402 to 467, where the list begins.
            const double height = space - readMoreHeight();
            setWebViewFrame(QRectF(frame.x(), headerBottom(), frame.width(), height));
            // A cut body does not scroll; the link in the strip is the way to the rest.
            setWebViewInteractive(false);
            readMoreController()->showInView(
                view(), QRectF(0, headerBottom() + height, view()->frame().width(), readMoreHeight()));
        } else {
            setWebViewFrame(QRectF(frame.x(), headerBottom(), frame.width(), frame.height()));
        }
    } else if (isListInWebScrollView() && !m_shouldLayoutContent) {
        const QSizeF contentSize = m_webScrollView->contentSize();
        // The noted size includes the list. webViewContentSizeChanged sets the scroll view back to
        // the body's size alone, and that difference brings the layout in here; without one there
        // is nothing to do.
        if (contentSize != m_currentContentSize) {
            platform::ui::View *listView = list->view();
            const double growth = contentSize.height() - m_initialContentSize.height();
            // The list moves by as much as the body has grown since it was put in. If it went in
            // at 1000 with a body of 1000 and the body is now 1100, it goes to 1100.
            const double listTop = std::round(m_initialAttachmentOffset + growth);
            list->setTopOffset(listTop);
            const QRectF frame = listView->frame();
            listView->setFrame(QRectF(frame.x(), listTop, contentSize.width(), frame.height()));
            double offset = m_webScrollView->contentOffset().y();
            if (offset < m_currentScrollViewOffset)
                offset = m_currentScrollViewOffset;
            m_currentScrollViewOffset = offset;
            // The content must reach the list's bottom, or its last rows could not be scrolled to:
            // a list of 133 at 1100 gives 1233.
            m_webScrollView->setContentSize(QSizeF(contentSize.width(), listView->frame().bottom()));
            m_webScrollView->setContentOffset(QPointF(m_webScrollView->contentOffset().x(), offset));
            m_currentContentSize = m_webScrollView->contentSize();
            m_currentAttachmentOffset = list->topOffset();
        }
    } else {
        const double h = m_webView->contentSize().height();
        setWebViewInteractive(true);
        readMoreController()->dismiss();
        // addToView ignores a list that already has a superview, so it must leave its old place
        // first.
        list->removeFromView();
        // Asked without a real limit, so all rows get their height and the scroll view does the
        // scrolling instead of the table.
        const double fitting = list->sizeThatFits(QSizeF(R.width(), QWIDGETSIZE_MAX)).height();
        setWebViewFrame(QRectF(0, headerBottom(), R.width(), R.height() - headerHeight));
        list->addToView(m_webScrollView, h);
        // addToView pins the list to the bottom of its host, which is wrong for a scroll view's
        // content; this places it directly under the body at its full height.
        list->view()->setFrame(QRectF(0, h, R.width(), fitting));
        // The starting point for measuring growth is taken only while the noted size is zero by
        // zero, and before the list's height is added to the content.
        if (m_currentContentSize.isNull()) {
            m_initialContentSize = m_webScrollView->contentSize();
            m_initialAttachmentOffset = list->topOffset();
        }
        m_webScrollView->setContentSize(QSizeF(m_webScrollView->contentSize().width(), list->view()->frame().bottom()));
        m_currentContentSize = m_webScrollView->contentSize();
        m_currentAttachmentOffset = list->topOffset();
    }
    // The request for a full layout is used up. Tracking resumes only after the last size has been
    // set.
    m_shouldLayoutContent = false;
    startContentSizeTracking();
}

void KRMessageViewController::setupPrintButton()
{
    if (isPad())
        return;
    const KRMessageAttachmentList rows = attachments();
    qsizetype count = 0;
    for (const KRMessageAttachmentPtr &row : rows)
        count += row && row->isSelected() ? 1 : 0;
    // A message without attachments counts as one thing to print, which enables the button but
    // keeps the title without a number. With rows, the count is that of the selected ones, and two
    // of three selected gives the title with 2.
    if (isBodyLoaded() && rows.isEmpty())
        count = 1;
    // Nothing can be printed before the body is there, whatever is selected.
    if (!isBodyLoaded())
        count = 0;
    const QString title = count > 0 && !rows.isEmpty()
        ? platform::localizedString(QStringLiteral("cPrintNumber")).arg(quint64(count))
        : platform::localizedString(QStringLiteral("cPrint"));
    platform::ui::NavigationItem *item = navigationItem();
    auto button = item->rightBarButtonItem();
    if (button) {
        setBarItemTitle(button.get(), title);
    } else {
        // The button is held by a shared pointer and may outlive the screen; the guard is then
        // null and a press does nothing.
        QPointer<KRMessageViewController> guard(this);
        button = std::make_shared<platform::ui::BarButtonItem>(
            title, platform::ui::BarButtonItem::Style::Done, [guard](platform::ui::BarButtonItem *) {
                if (guard)
                    guard->printAll();
            });
        // The builder may return a different item from the one it was given, so its result is the
        // one kept.
        if (const auto builder = UIBuilderOrPlain(this))
            button = builder->setupNavigationBarButtonItem(button, MPUIBuilder::PositionRight);
        item->setRightBarButtonItem(button);
    }
    setBarItemEnabled(button.get(), isBodyLoaded() && count > 0);
}

void KRMessageViewController::tap()
{
    // Each tap starts the wait of 100 milliseconds again. A navigation request within that time
    // cancels it, so a tap that turns out to follow a link does not print.
    cancelPendingPrintContent();
    m_pendingPrintContent = platform::Scheduler::current().schedule(std::chrono::milliseconds(100), this, [this] {
        m_pendingPrintContent = 0;
        printContent();
    });
}

void KRMessageViewController::cancelPendingPrintContent()
{
    if (m_pendingPrintContent)
        platform::Scheduler::current().cancel(std::exchange(m_pendingPrintContent, 0));
}

void KRMessageViewController::messageDescriptionViewWantsToPrint(KRMessageDescriptionView *)
{
    printAll();
}

void KRMessageViewController::messageReadMoreViewControllerShouldExpand(KRMessageReadMoreViewController *)
{
    // The controller already counts as expanded here, so with attachments layoutViews moves the
    // list from the root view into the scroll view.
    readMoreController()->dismiss();
    setWebViewInteractive(true);
    layoutViews();
}

void KRMessageViewController::webViewDidFinishLoad(KRWebView *)
{
    if (m_activityView) {
        m_activityView->stopActivity();
        m_activityView->removeFromSuperview();
    }
    // The hook runs before the layout, so what it changes is included when the body is measured.
    didDisplayContent();
    layoutContent();
}

QString KRMessageViewController::bodyFolder() const
{
    const QUrl document = m_webView ? m_webView->request() : QUrl();
    if (!document.isLocalFile())
        return {};
    // The canonical path has links and dot parts resolved, so it can be compared with another
    // canonical path. For /a/b/mail.html the result is /a/b. The root folder counts as no folder,
    // since every local path would lie inside it.
    const QFileInfo info(document.toLocalFile());
    const QString folder = info.isDir() ? info.canonicalFilePath() : info.dir().canonicalPath();
    return folder == QLatin1String("/") ? QString() : folder;
}

std::optional<bool> KRMessageViewController::webViewShouldStartLoadWithRequest(
    KRWebView *, const QUrl &URL, platform::WebViewNavigationType type)
{
    // Any request, even one refused below, means the tap was meant for the page, so a waiting
    // print is dropped.
    cancelPendingPrintContent();
    if (URL.toString() == QLatin1String("about:blank"))
        return true;
    // A body given as text reaches the engine as inline data; a link never loads it.
    if (URL.scheme() == QLatin1String("data"))
        return type == platform::WebViewNavigationType::Other;
    if (URL.isLocalFile()) {
        // Only the item's own files: a body must not open any other local file.
        const QString folder = bodyFolder();
        // Empty for a file that does not exist, which is refused. The slash added in the test
        // below keeps /a/bc from passing as part of /a/b.
        const QString path = QFileInfo(URL.toLocalFile()).canonicalFilePath();
        return !folder.isEmpty() && !path.isEmpty() && (path == folder || path.startsWith(folder + QLatin1Char('/')));
    }
    // Only a link the user followed opens outside: frames and refreshes of the page itself never do.
    if (type != platform::WebViewNavigationType::Other && isTopOfContainer())
        platform::ui::Application::shared().openURL(URL);
    // The body's own view stays on its document even when the link was opened outside. A screen
    // covered by another opens nothing.
    return false;
}

bool KRMessageViewController::isTopOfContainer()
{
    if (isPad()) {
        KRColumnViewController *column = ViewControllerFinderAdditions::columnViewController(this);
        // The column's top is compared with the child found for this screen, not with the screen
        // itself. Without a column the answer is no.
        return column && column->topViewController() == ViewControllerFinderAdditions::columnChildViewController(this);
    }
    platform::ui::NavigationController *navigation = navigationController();
    return navigation && navigation->topViewController() == this;
}

void KRMessageViewController::observeValueForKeyPath(
    const QString &keyPath, QObject *object, const QVariantMap &, void *)
{
    if (keyPath == ContentSizeKeyPath && object == m_webScrollView)
        layoutViews();
}

void KRMessageViewController::startContentSizeTracking()
{
    // A plain flag, not a count: one start ends any number of stops. layoutContent relies on this
    // when it starts tracking and then calls layoutViews, which stops and starts it again.
    m_subscribedToContentSizeTracking = true;
}

void KRMessageViewController::stopContentSizeTracking()
{
    m_subscribedToContentSizeTracking = false;
}

void KRMessageViewController::webViewContentSizeChanged()
{
    // The web view is kept as tall as its content; the scroll view shows it.
    const QSizeF body = m_webView->contentSize();
    const QSizeF old = m_webScrollView->contentSize();
    const QSizeF size(m_webScrollView->frame().width(), body.height());
    // The height is kept at one point or more, so an empty body does not shrink the web view to
    // nothing.
    m_webView->setFrame(QRectF(0, 0, size.width(), std::max(1.0, size.height())));
    m_webScrollView->setContentSize(size);
    // The engine measures the page after it has loaded: a size that arrives later is still the
    // loaded body's, which the collapsed form compares with its space.
    if (m_bodyMeasured && !readMoreController()->isExpanded())
        m_initialContentSize = size;
    // The sizes above are applied even with tracking off; only the call for a new layout is
    // skipped. An unchanged size needs none.
    if (!m_subscribedToContentSizeTracking || size == old)
        return;
    QVariantMap change;
    change.insert(platform::KeyValueObserving::ChangeKindKey, platform::KeyValueObserving::ChangeSetting);
    change.insert(platform::KeyValueObserving::ChangeNewKey, size);
    change.insert(platform::KeyValueObserving::ChangeOldKey, old);
    observeValueForKeyPath(ContentSizeKeyPath, m_webScrollView, change, nullptr);
}

void KRMessageViewController::setWebViewInteractive(bool interactive)
{
    if (m_webView)
        m_webView->setUserInteractionEnabled(interactive);
    if (m_webScrollView)
        m_webScrollView->setUserInteractionEnabled(interactive);
}

void KRMessageViewController::setWebViewFrame(const QRectF &frame)
{
    m_webScrollView->setFrame(frame);
    const QRectF inner = m_webView->frame();
    // Only the width is passed on to the web view. Its height follows its content, not the visible
    // frame.
    if (inner.width() != frame.width())
        m_webView->setFrame(QRectF(0, 0, frame.width(), inner.height()));
    const QSizeF content = m_webScrollView->contentSize();
    // The content is kept as wide as the frame, so the body does not scroll sideways after a
    // change of width.
    if (content.width() != frame.width())
        m_webScrollView->setContentSize(QSizeF(frame.width(), content.height()));
}

double KRMessageViewController::headerTop()
{
    KRMessageDescriptionView *header = descriptionView();
    return header ? header->frame().top() : 0;
}

double KRMessageViewController::headerBottom()
{
    KRMessageDescriptionView *header = descriptionView();
    // Zero without a header, so the body then starts at the top of the view.
    return header ? header->frame().bottom() : 0;
}

bool KRMessageViewController::isListInWebScrollView()
{
    // isViewLoaded is asked before view(), so that a mere question does not load the list's view.
    return m_attachmentsController && m_attachmentsController->isViewLoaded()
        && m_attachmentsController->view()->superview() == m_webScrollView;
}

bool KRMessageViewController::isListInRootView()
{
    return m_attachmentsController && m_attachmentsController->isViewLoaded() && isViewLoaded()
        && m_attachmentsController->view()->superview() == view();
}
