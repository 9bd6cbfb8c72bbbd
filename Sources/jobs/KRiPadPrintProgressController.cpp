/*
 * Runs the tablet print progress screen: an overlay on the root view controller with a bar at the
 * bottom for document, progress, buttons and result. KRiPadPrintProgressViewController forwards
 * view events to the screen object, and the first viewWillAppear() starts the print. The hooks
 * finishPrinting() and cancelPrinting() then choose what follows: history panel, redirect panel,
 * rate prompt or a direct end. These paths lead to notifyDidFinish(), which slides the bar out if
 * wanted and reports the result. Layout depends on shared flags for the slide and the redirect
 * panel.
 */
#include "KRiPadPrintProgressController.h"

#include "ApplicationAdditions.h"
#include "KRActivityViewController.h"
#include "KRAlertController.h"
#include "KRPrintProgressView.h"
#include "KRUIBuilder.h"
#include "KRiPadPrintJobHistoryHolderController.h"
#include "KRiPadRedirectPrintProgressHolderController.h"
#include "MPUIManager.h"

#include "documents/DocumentInfos/KRDocumentInfo.h"
#include "documents/Factory/KRDocumentInfoThumbnailFactory.h"
#include "foundation/GBSystemVersion.h"
#include "foundation/KRGATracker.h"
#include "platform/Bundle.h"
#include "platform/NamedImageCache.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

#include <algorithm>

using namespace platform::ui;

namespace {

// Names under which delayed calls are queued, so that a pending start or finish can be cancelled
// by name before a new one is queued.
const QString kTabletProgressStartKey = QStringLiteral("start");
const QString kTabletProgressFinishKey = QStringLiteral("notifyDidFinish");
const QString kTabletProgressRateKey = QStringLiteral("showRateApplicationDialogOrFinish");

QString tabletProgressText(const char *key)
{
    return platform::localizedString(QLatin1String(key));
}

} // namespace

// The view controller

KRiPadPrintProgressViewController::KRiPadPrintProgressViewController(KRiPadPrintProgressController *screen)
    : m_screen(screen)
{ }

// Like the other overrides here, this runs the base handler first and then passes the event to the
// screen, which holds the actual logic.
void KRiPadPrintProgressViewController::viewDidLoad()
{
    KRViewController::viewDidLoad();
    m_screen->viewDidLoad();
}

void KRiPadPrintProgressViewController::viewWillAppear(bool animated)
{
    KRViewController::viewWillAppear(animated);
    m_screen->viewWillAppear(animated);
}

void KRiPadPrintProgressViewController::viewDidAppear(bool animated)
{
    KRViewController::viewDidAppear(animated);
    m_screen->viewDidAppear(animated);
}

void KRiPadPrintProgressViewController::viewDidDisappear(bool animated)
{
    KRViewController::viewDidDisappear(animated);
    m_screen->viewDidDisappear(animated);
}

void KRiPadPrintProgressViewController::viewDidLayoutSubviews()
{
    KRViewController::viewDidLayoutSubviews();
    m_screen->layoutViews();
}

void KRiPadPrintProgressViewController::willRotateToInterfaceOrientation(int toOrientation, double duration)
{
    KRViewController::willRotateToInterfaceOrientation(toOrientation, duration);
    m_screen->willRotateToInterfaceOrientation(toOrientation, duration);
}

// Goes to the same screen method as the event before the rotation, so frames and fonts are worked
// out again at this later point.
void KRiPadPrintProgressViewController::willAnimateRotationToInterfaceOrientation(int toOrientation, double duration)
{
    KRViewController::willAnimateRotationToInterfaceOrientation(toOrientation, duration);
    m_screen->willRotateToInterfaceOrientation(toOrientation, duration);
}

// The screen

KRiPadPrintProgressController::KRiPadPrintProgressController(
    const QList<KRDocumentInfoBindingPtr> &documentInfos, const GBPrintInfo::Ptr &printInfo)
    : KRPrintProgressControllerBase(documentInfos, printInfo)
    , m_viewController(std::make_shared<KRiPadPrintProgressViewController>(this))
{
    m_viewController->setTitle(title());
    // Asking for the view loads it, and loading runs the screen's viewDidLoad() through the
    // forwarding controller. The bar and its labels therefore exist once the constructor is done.
    m_viewController->view();
}

KRiPadPrintProgressController::~KRiPadPrintProgressController()
{
    // The queued calls capture this, so they are dropped before anything is torn down.
    cancelAllDelayedCalls();
    // Clears the delegate only while it is still this screen, so that one set by somebody else
    // stays in place.
    if (KRRateApplicationManager *rate = KRRateApplicationManager::sharedRateAppManager();
        rate && rate->delegate() == this)
        rate->setDelegate(nullptr);
    closeAllAlerts();
    // The holder is shared and may outlive this screen, so it must not keep a pointer to it.
    if (m_printProgressHolderController)
        m_printProgressHolderController->setDelegate(nullptr);
    // The panel takes its own view down before the screen's views go.
    hideJobHistoryHolderController();
    // Buttons out of the bar have no parent to delete them.
    for (Button *button : { m_printInBackgroundButton.data(), m_doneButton.data(), m_stopButton.data() })
        if (button && !button->superview())
            delete button;
    // The view may still be in its host if the screen goes away without a finished dismissal.
    if (m_viewController->isViewLoaded())
        m_viewController->view()->removeFromSuperview();
    m_viewController->removeFromParentViewController();
}

View *KRiPadPrintProgressController::view() const
{
    return m_viewController->view();
}

bool KRiPadPrintProgressController::isPresented() const
{
    // Checks isViewLoaded() first, so that the question does not itself load the view.
    return m_viewController->isViewLoaded() && m_viewController->view()->superview();
}

QColor KRiPadPrintProgressController::progressHolderViewBackgroundColor() const
{
    return QColor::fromRgbF(249 / 255.0f, 249 / 255.0f, 249 / 255.0f, 1);
}

QColor KRiPadPrintProgressController::textColor() const
{
    return QColor(95, 94, 95);
}

QColor KRiPadPrintProgressController::dimmingBackgroundViewColor() const
{
    return QColor::fromRgbF(0, 0, 0, 0.5f);
}

QColor KRiPadPrintProgressController::defaultBackgroundViewColor() const
{
    return Qt::transparent;
}

ViewController *KRiPadPrintProgressController::rootViewController() const
{
    Window *window = ApplicationAdditions::keyNormalWindow();
    return window ? window->rootViewController() : nullptr;
}

QRectF KRiPadPrintProgressController::adjustedContentFrame() const
{
    // From version value 70000 on, the top 20 points are kept out: bounds of 1024 by 768 give a
    // content area 748 high, starting at 20.
    QRectF frame = view()->bounds();
    if (GBSystemVersion::version() >= 70000)
        frame.adjust(0, 20, 0, 0);
    return frame;
}

// Views

void KRiPadPrintProgressController::viewDidLoad()
{
    View *root = view();
    root->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    root->setBackgroundColor(defaultBackgroundViewColor());

    // Added before the bar, so the bar lies on top where the two overlap.
    m_crossPromoHolderView = new View(QRectF(QPointF(), CrossPromoSize));
    m_crossPromoHolderView->setBackgroundColor(Qt::transparent);
    root->addSubview(m_crossPromoHolderView);

    const QRectF bounds = root->bounds();
    m_progressHolderView = new View(QRectF(0, bounds.height() - ProgressHolderHeight, bounds.width(), ProgressHolderHeight));
    m_progressHolderView->setBackgroundColor(progressHolderViewBackgroundColor());
    m_progressHolderView->setOpaque(true);
    root->addSubview(m_progressHolderView);

    // The labels get their colours here but no fonts; setupFonts() sets those when the screen
    // appears and again on rotation.
    m_titleLabel = new Label();
    m_titleLabel->setNumberOfLines(0);
    m_titleLabel->setBackgroundColor(Qt::transparent);
    m_titleLabel->setTextColor(textColor());
    m_progressHolderView->addSubview(m_titleLabel);

    m_documentNameLabel = new Label();
    m_documentNameLabel->setNumberOfLines(0);
    m_documentNameLabel->setBackgroundColor(Qt::transparent);
    m_documentNameLabel->setTextColor(textColor());
    m_documentNameLabel->setText(title());
    m_progressHolderView->addSubview(m_documentNameLabel);

    m_printProgressView = new KRPrintProgressView();
    m_printProgressView->setBackgroundColor(Qt::transparent);
    m_printProgressView->statusLabel()->setTextColor(textColor());
    m_printProgressView->progressLabel()->setTextColor(textColor());
    m_progressHolderView->addSubview(m_printProgressView);
}

// Made on first use and added to the bar, so the bar must exist by then. The picture is the
// thumbnail of the last document; an empty list, another kind of document info or a null thumbnail
// falls back to the generic icon.
ImageView *KRiPadPrintProgressController::iconView()
{
    if (!m_iconView) {
        QImage icon;
        const auto infos = documentInfos();
        if (!infos.isEmpty())
            if (const auto *document = dynamic_cast<const KRDocumentInfo *>(infos.last().get()))
                icon = KRDocumentInfoThumbnailFactory::imageForDocumentInfo(*document, 2);
        if (icon.isNull())
            icon = platform::NamedImageCache::imageNamed(QStringLiteral("generic_document_icon"));
        m_iconView = new ImageView();
        m_iconView->setImage(icon);
        m_iconView->setContentMode(ContentMode::ScaleAspectFit);
        m_iconView->setBackgroundColor(Qt::transparent);
        m_progressHolderView->addSubview(m_iconView);
    }
    return m_iconView;
}

// Created on first use and without a parent. It enters the bar through start() or setButton(), and
// the destructor deletes it if it is outside the bar at that time.
Button *KRiPadPrintProgressController::printInBackgroundButton()
{
    if (!m_printInBackgroundButton) {
        auto *button = new Button(Button::Type::Custom);
        button->setTitle(tabletProgressText("cPrintingInBackground"));
        // The button style is reached only through KRUIBuilder; with another kind of builder the
        // button keeps its default look.
        if (auto *builder = dynamic_cast<KRUIBuilder *>(UIBuilderOrPlain(m_viewController.get()).get()))
            builder->setupButton(button, 3);
        button->titleLabel()->setAdjustsFontSizeToFitWidth(true);
        // A long translation may shrink to half the font size to fit the button.
        button->titleLabel()->setMinimumScaleFactor(0.5);
        button->addTarget([this](Control *) { printInBackground(); }, Control::TouchUpInside);
        m_printInBackgroundButton = button;
    }
    return m_printInBackgroundButton;
}

// Has no parent at first either and gets into the bar through setButton().
Button *KRiPadPrintProgressController::doneButton()
{
    if (!m_doneButton) {
        auto *button = new Button(Button::Type::System);
        button->setTitle(tabletProgressText("cDone"));
        if (auto *builder = dynamic_cast<KRUIBuilder *>(UIBuilderOrPlain(m_viewController.get()).get()))
            builder->setupButton(button, 1);
        button->addTarget([this](Control *) { done(); }, Control::TouchUpInside);
        m_doneButton = button;
    }
    return m_doneButton;
}

// Joins the bar as soon as it is made, unlike the other two, and stands beside whichever button
// setButton() shows.
Button *KRiPadPrintProgressController::stopButton()
{
    if (!m_stopButton) {
        auto *button = new Button(Button::Type::Custom);
        const QImage image = platform::NamedImageCache::imageNamed(QStringLiteral("Stop-printing"));
        button->setImage(image);
        // Without an image the button still gets a frame of 30 by 30, so that it can be tapped.
        button->setFrame(QRectF(QPointF(), image.isNull() ? QSizeF(30, 30) : QSizeF(image.size())));
        button->addTarget([this](Control *) { stop(); }, Control::TouchUpInside);
        m_stopButton = button;
        m_progressHolderView->addSubview(button);
    }
    return m_stopButton;
}

// Swaps the main button of the bar. The old one is only taken out, not deleted, because its getter
// hands out the same object again; null leaves the bar without a main button.
void KRiPadPrintProgressController::setButton(Button *button)
{
    if (button == m_button)
        return;
    if (m_button)
        m_button->removeFromSuperview();
    m_button = button;
    if (button) {
        m_progressHolderView->addSubview(button);
        // The font is set again for each new button, since setupFonts() reaches only the button
        // that is current when it runs.
        setupButtonFont();
    }
    layoutViews();
}

void KRiPadPrintProgressController::setupFonts()
{
    const auto builder = UIBuilderOrPlain(m_viewController.get());
    m_printProgressView->statusLabel()->setFont(builder->boldListFontOfSize(13));
    m_titleLabel->setFont(builder->listFontOfSize(14));
    m_documentNameLabel->setFont(builder->boldListFontOfSize(14));
    setupButtonFont();
}

void KRiPadPrintProgressController::setupButtonFont()
{
    if (!m_button || !m_button->titleLabel())
        return;
    const auto builder = UIBuilderOrPlain(m_viewController.get());
    // Keeps the title's point size and changes only the typeface, so repeated calls do not alter
    // the size.
    m_button->titleLabel()->setFont(builder->boldDefaultFontOfSize(Font::pointSize(m_button->titleLabel()->font())));
}

void KRiPadPrintProgressController::setPrintProgressHolderController(
    const std::shared_ptr<KRPrintProgressHolderController> &holder)
{
    if (holder == m_printProgressHolderController)
        return;
    // The old holder loses its delegate before it is replaced, so a late answer from it does not
    // reach this screen.
    if (m_printProgressHolderController)
        m_printProgressHolderController->setDelegate(nullptr);
    m_printProgressHolderController = holder;
    if (holder)
        holder->setDelegate(this);
}

// Presentation

void KRiPadPrintProgressController::presentAnimated(bool animated, std::function<void()> completion)
{
    presentAnimated(animated, rootViewController(), std::move(completion));
}

void KRiPadPrintProgressController::presentAnimated(
    bool animated, ViewController *fromController, std::function<void()> completion)
{
    // The base gets an empty completion, because the real one runs at the end of the animation
    // below.
    KRPrintProgressControllerBase::presentAnimated(animated, fromController, {});
    if (isPresented() || !fromController)
        return;
    // The print starts inside this method, through viewWillAppear(), and an early end may make the
    // owner release the screen. The local strong pointer keeps it alive until the method returns.
    const auto keep = weak_from_this().lock();
    View *host = fromController->view();
    View *root = view();
    root->setFrame(host->bounds());
    root->setBackgroundColor(defaultBackgroundViewColor());
    fromController->addChildViewController(m_viewController);
    // This sends viewWillAppear(), which parks the bar below the lower edge and starts the print.
    // The matching endAppearanceTransition() comes after the animation and sends viewDidAppear(),
    // which slides the bar in.
    m_viewController->beginAppearanceTransition(true, animated);
    host->addSubview(root);
    m_viewController->didMoveToParentViewController(fromController);
    const std::weak_ptr<KRPrintProgressController> weakSelf = weak_from_this();
    Animation::animate(
        animated ? DimDuration : 0.0, [this, root] { root->setBackgroundColor(dimmingBackgroundViewColor()); },
        [this, weakSelf, completion = std::move(completion)](bool) {
            // The weak pointer tells whether the screen still exists; without this check the lines
            // below could use a deleted object.
            if (!weakSelf.lock())
                return;
            m_viewController->endAppearanceTransition();
            if (completion)
                completion();
        });
}

void KRiPadPrintProgressController::dismissAnimated(bool animated, std::function<void()> completion)
{
    KRPrintProgressControllerBase::dismissAnimated(animated, {});
    if (!isPresented())
        return;
    m_viewController->beginAppearanceTransition(false, animated);
    // The callbacks do not capture this. A view deleted before the animation ends reads as null
    // through the QPointer and is skipped.
    QPointer<View> root = view();
    const std::shared_ptr<KRiPadPrintProgressViewController> screen = m_viewController;
    const QColor clear = defaultBackgroundViewColor();
    Animation::animate(
        animated ? DimDuration : 0.0,
        [root, clear] {
            if (root)
                root->setBackgroundColor(clear);
        },
        [screen, root, completion = std::move(completion)](bool) {
            if (root)
                root->removeFromSuperview();
            screen->removeFromParentViewController();
            screen->endAppearanceTransition();
            if (completion)
                completion();
        });
}

void KRiPadPrintProgressController::viewWillAppear(bool animated)
{
    KRPrintProgressControllerBase::viewWillAppear(animated);
    layoutViews();
    setupFonts();
    // Parks the bar just below the visible area: in a view 768 high its top goes to 768, from
    // where viewDidAppear() slides it up.
    QRectF bar = m_progressHolderView->frame();
    bar.moveTop(view()->bounds().height());
    m_progressHolderView->setFrame(bar);
    // While this is set, layoutViews() keeps the bar's current top. Otherwise the layouts that
    // start() triggers would put the bar in its final place before the slide.
    m_slidingAnimationInProgress = true;
    // Only the first appearance starts the print; a later one just lays out and parks the bar
    // again.
    if (m_printStarted)
        return;
    m_printStarted = true;
    start();
}

void KRiPadPrintProgressController::viewDidAppear(bool animated)
{
    Q_UNUSED(animated);
    m_slidingAnimationInProgress = false;
    QRectF bar = m_progressHolderView->frame();
    // The slide ends at the same place layoutViews() gives the bar once the flag is cleared, so a
    // layout afterwards does not move it.
    bar.moveTop(view()->bounds().height() - ProgressHolderHeight);
    QPointer<View> holder = m_progressHolderView;
    Animation::animate(SlideDuration, [holder, bar] {
        if (holder)
            holder->setFrame(bar);
    });
}

void KRiPadPrintProgressController::viewDidDisappear(bool animated)
{
    Q_UNUSED(animated);
    // A slide that was under way must not leave later layouts holding on to an old top.
    m_slidingAnimationInProgress = false;
}

void KRiPadPrintProgressController::willRotateToInterfaceOrientation(int toOrientation, double duration)
{
    Q_UNUSED(toOrientation);
    Q_UNUSED(duration);
    // The overlay covers its parent fully, so it takes the parent's current bounds before anything
    // inside it is placed.
    if (ViewController *parent = m_viewController->parentViewController(); parent && parent->isViewLoaded())
        view()->setFrame(parent->view()->bounds());
    // Fonts come before the layout, because the layout measures the labels with them.
    setupFonts();
    layoutViews();
}

// Layout

bool KRiPadPrintProgressController::isPortrait() const
{
    // The values 1 and 2 select layoutPortrait(); other values select layoutLandscape().
    const int orientation = platform::ui::Application::shared().statusBarOrientation();
    return orientation == 1 || orientation == 2;
}

// Centres a panel across the view and, in height, within the adjusted content area, then lifts it
// by PanelRaise. A panel of 540 by 400 in a view of 768 by 1024 with content from 20 to 1024 gets
// left 114 and top 322 less PanelRaise.
QRectF KRiPadPrintProgressController::centredPanelFrame(const QSizeF &panel) const
{
    const QRectF content = adjustedContentFrame();
    const QRectF bounds = view()->bounds();
    // Never wider than the window, which on a small screen is narrower than the panel.
    const QSizeF size(std::min(panel.width(), bounds.width()), panel.height());
    return QRectF((bounds.width() - size.width()) / 2,
        content.top() + content.height() / 2 - PanelRaise - size.height() / 2, size.width(), size.height());
}

void KRiPadPrintProgressController::layoutViews()
{
    // Layout requests that arrive before viewDidLoad() has made the bar do nothing.
    if (!m_progressHolderView)
        return;
    View *root = view();
    root->setBackgroundColor(dimmingBackgroundViewColor());
    iconView()->setHidden(false);
    m_documentNameLabel->setHidden(false);
    m_documentNameLabel->setText(title());
    m_titleLabel->setText(tabletProgressText("cYouArePrinting"));

    m_crossPromoHolderView->setFrame(centredPanelFrame(CrossPromoSize));
    // Asks isViewLoaded() first, so that a layout does not load the panel's view as a side effect.
    if (m_jobHistoryHolderController && m_jobHistoryHolderController->isViewLoaded())
        m_jobHistoryHolderController->view()->setFrame(centredPanelFrame(JobHistoryPanelSize));

    const QRectF bounds = root->bounds();
    QRectF bar = m_progressHolderView->frame();
    // During a slide only the top is kept; left edge, width and height are renewed in both cases,
    // so a change of width still reaches the bar.
    const qreal top = m_slidingAnimationInProgress ? bar.top() : bounds.height() - ProgressHolderHeight;
    bar = QRectF(0, top, bounds.width(), ProgressHolderHeight);
    m_progressHolderView->setFrame(bar);

    // The two layouts below place their views in the bar's own coordinates, hence a rectangle that
    // starts at 0, 0.
    const QRectF inner(QPointF(), bar.size());
    if (isPortrait())
        layoutPortrait(inner);
    else
        layoutLandscape(inner);
}

void KRiPadPrintProgressController::layoutPortrait(const QRectF &bar)
{
    ImageView *icon = iconView();
    icon->setFrame(QRectF(34, 26, 48, 62));
    const qreal textLeft = icon->frame().right() + 14;
    // The text column ends 14 points before 34 percent of the bar's width. At 768 that is 247.12;
    // the text starts at 96, so 151.12 points are available. A very narrow bar gives 0 instead of
    // a negative width.
    const qreal limit = bar.width() * 0.34 - 14;
    const qreal available = std::max<qreal>(limit - textLeft, 0);
    const QSizeF titleSize = m_titleLabel->sizeThatFits(QSizeF(available, bar.height()));
    const QSizeF nameSize = m_documentNameLabel->sizeThatFits(QSizeF(available, bar.height()));
    // A label may need more than the width offered. The larger overhang of the two is kept here
    // and widens the progress block below.
    const qreal excess = std::max<qreal>(std::max(titleSize.width(), nameSize.width()) - available, 0);
    // Title and name meet at the middle line of the bar: the title ends there and the name begins
    // there.
    m_titleLabel->setFrame(QRectF(textLeft, bar.height() / 2 - titleSize.height(),
        std::max(titleSize.width(), available), titleSize.height()));
    m_documentNameLabel->setFrame(
        QRectF(textLeft, m_titleLabel->frame().bottom(), std::max(nameSize.width(), available), nameSize.height()));

    m_printProgressView->setShouldCenterContent(false);
    const qreal progressWidth = bar.width() / 4 + excess;
    m_printProgressView->setFrame(QRectF(0, 0, progressWidth, bar.height()));
    // Used for the height only; the width is set back to progressWidth right after.
    m_printProgressView->sizeToFit();
    QRectF progress = m_printProgressView->frame();
    progress.setWidth(progressWidth);
    // Without a result image the block is raised by half the status font's point size, so a 13
    // point font gives 6.5.
    const qreal raise = m_printProgressView->showsResultImage()
        ? 0
        : Font::pointSize(m_printProgressView->statusLabel()->font()) / 2;
    // The two excess terms cancel out. At a width of 768 the left edge stays at 288 whatever the
    // excess, and only the right edge moves out from 480.
    progress.moveLeft((bar.width() - progressWidth) / 2 + excess / 2);
    progress.moveTop((bar.height() - progress.height()) / 2 - raise);
    m_printProgressView->setFrame(progress);

    if (m_button)
        m_button->setFrame(QRectF(bar.width() - 36 - ButtonSize.width(), (bar.height() - ButtonSize.height()) / 2,
            ButtonSize.width(), ButtonSize.height()));
    if (m_stopButton && !m_stopButton->isHidden()) {
        QRectF stop = m_stopButton->frame();
        stop.moveLeft(progress.right() + 8);
        stop.moveTop((bar.height() - stop.height()) / 2);
        m_stopButton->setFrame(stop);
    }
    // Must come after the labels and the button are placed, because it reads their frames and
    // replaces the progress frame set above.
    if (m_redirectControllerShown || m_printProgressView->showsResultImage())
        layoutResult(bar, true);
}

void KRiPadPrintProgressController::layoutLandscape(const QRectF &bar)
{
    ImageView *icon = iconView();
    icon->setFrame(QRectF(68, 26, 48, 62));
    m_printProgressView->setShouldCenterContent(!m_redirectControllerShown);
    // Here the progress block is placed first and the text gets the room left of it. At a width of
    // 1024 the block spans 384 to 640; the text starts at 130 and ends 14 points before the block,
    // which leaves 240 points.
    const qreal progressWidth = bar.width() / 4;
    m_printProgressView->setFrame(QRectF(0, 0, progressWidth, bar.height()));
    m_printProgressView->sizeToFit();
    QRectF progress = m_printProgressView->frame();
    progress.setWidth(progressWidth);
    progress.moveLeft((bar.width() - progressWidth) / 2);
    progress.moveTop((bar.height() - progress.height()) / 2);
    m_printProgressView->setFrame(progress);

    const qreal textLeft = icon->frame().right() + 14;
    const qreal width = std::max<qreal>(progress.left() - 14 - textLeft, 0);
    const QSizeF titleSize = m_titleLabel->sizeThatFits(QSizeF(width, bar.height()));
    const QSizeF nameSize = m_documentNameLabel->sizeThatFits(QSizeF(width, bar.height()));
    m_titleLabel->setFrame(QRectF(textLeft, bar.height() / 2 - titleSize.height(), width, titleSize.height()));
    m_documentNameLabel->setFrame(QRectF(textLeft, m_titleLabel->frame().bottom(), width, nameSize.height()));

    // Both the background button and the current main button take this one frame, 36 points from
    // the right edge.
    const QRectF buttonFrame(bar.width() - 36 - ButtonSize.width(), (bar.height() - ButtonSize.height()) / 2,
        ButtonSize.width(), ButtonSize.height());
    if (m_printInBackgroundButton && !m_printInBackgroundButton->isHidden())
        m_printInBackgroundButton->setFrame(buttonFrame);
    if (m_button)
        m_button->setFrame(buttonFrame);
    if (m_stopButton && !m_stopButton->isHidden()) {
        QRectF stop = m_stopButton->frame();
        stop.moveLeft(progress.right() + 8);
        // Puts the centre of the stop button 8 points above the lower end of the progress block,
        // whatever the button's height.
        stop.moveTop(progress.bottom() - 8 - stop.height() / 2);
        m_stopButton->setFrame(stop);
    }
    if (m_redirectControllerShown)
        layoutResult(bar, false);
}

// Places the result between the document text on the left and the nearest thing on the right: the
// redirect panel's return button, else the main button, else the end of the bar.
void KRiPadPrintProgressController::layoutResult(const QRectF &bar, bool portrait)
{
    m_printProgressView->statusLabel()->setTextAlignment(TextAlignment::Left);
    const qreal columnRight = portrait
        ? std::max(m_titleLabel->frame().right(), m_documentNameLabel->frame().right())
        : m_documentNameLabel->frame().right();
    qreal rightEdge = bar.width();
    auto *redirect = dynamic_cast<KRiPadRedirectPrintProgressHolderController *>(m_printProgressHolderController.get());
    // The return button belongs to the redirect panel's view, so its bounds are converted to the
    // bar's coordinates before its left edge is used.
    if (m_redirectControllerShown && redirect && redirect->returnToPreviewButton())
        rightEdge = redirect->returnToPreviewButton()->convertRectToView(
                                                         redirect->returnToPreviewButton()->bounds(), m_progressHolderView)
                        .left();
    else if (m_button)
        rightEdge = m_button->frame().left();
    // With the text ending at 250 and the right limit at 600, 330 points are free and portrait
    // uses at most 310 of them. A result 200 wide then starts at 250 + 65 = 315.
    const qreal freeWidth = std::max<qreal>(rightEdge - columnRight - 20, 0);
    const qreal maxWidth = portrait ? std::max<qreal>(freeWidth - 20, 0) : freeWidth;
    m_printProgressView->setFrame(QRectF(0, 0, maxWidth, bar.height()));
    m_printProgressView->sizeToFit();
    QRectF progress = m_printProgressView->frame();
    // The fitted width is capped, so that the block cannot run into the button on its right.
    progress.setWidth(std::min(progress.width(), maxWidth));
    progress.moveLeft(columnRight + (freeWidth - progress.width()) / 2);
    progress.moveTop(m_titleLabel->frame().top());
    m_printProgressView->setFrame(progress);
}

// Hooks of the request logic

void KRiPadPrintProgressController::start()
{
    // The bar is put into its running state before the base begins, because the hooks of the run
    // switch the background button off and on.
    Button *background = printInBackgroundButton();
    // setButton() returns at once for a button that is already current, so its place in the bar is
    // made sure of here.
    if (background->superview() != m_progressHolderView)
        m_progressHolderView->addSubview(background);
    setButton(background);
    stopButton()->setHidden(false);
    // Takes back the disabling that stopThePrint() may have done in an earlier run.
    stopButton()->setEnabled(true);
    KRPrintProgressControllerBase::start();
}

void KRiPadPrintProgressController::willStartDocumentsLoading()
{
    // Going to the background is not offered while documents load; willStartPrinting() enables the
    // button again.
    printInBackgroundButton()->setEnabled(false);
}

void KRiPadPrintProgressController::willStartPrinting()
{
    printInBackgroundButton()->setEnabled(true);
}

void KRiPadPrintProgressController::updateWithStatus(const QString &status)
{
    // Only a null text is ignored; an empty one that is not null is passed on.
    if (status.isNull())
        return;
    m_printProgressView->setStatusMessage(status);
    // The new text can change the size of the progress block, so the bar is laid out again.
    layoutViews();
}

void KRiPadPrintProgressController::updateWithStatus(const QString &status, double progress)
{
    // Progress without a text keeps the text shown and moves the bar.
    updateWithStatus(status);
    m_printProgressView->setProgress(float(progress));
}

void KRiPadPrintProgressController::setupCrossPromoController(const KRCrossPromoViewControllerBindingPtr &controller)
{
    KRPrintProgressControllerBase::setupCrossPromoController(controller);
    View *panel = controller ? controller->view() : nullptr;
    if (!panel || !m_crossPromoHolderView)
        return;
    // The panel fills the holder and follows its size through the mask, so layoutViews() has to
    // place only the holder.
    panel->setFrame(m_crossPromoHolderView->bounds());
    panel->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    panel->setCornerRadius(5);
    panel->setBackgroundColor(Qt::transparent);
    m_crossPromoHolderView->addSubview(panel);
}

// Alerts

void KRiPadPrintProgressController::showErrorWithTitle(
    const QString &title, const QString &message, const QString &actionButtonTitle)
{
    showErrorAlert(this, title, message, actionButtonTitle);
}

void KRiPadPrintProgressController::showWarningWithWarningInfo(const KRPrintProgressWarningInfoPtr &info)
{
    showWarningAlert(this, info);
}

void KRiPadPrintProgressController::hideWarning()
{
    closeWarningAlert();
    KRPrintProgressControllerBase::hideWarning();
}

void KRiPadPrintProgressController::hideError()
{
    KRPrintProgressControllerBase::hideError();
    closeErrorAlert();
}

void KRiPadPrintProgressController::stop()
{
    // This only asks. The print is stopped by stopThePrint() when the alert comes back with
    // StopConfirmed.
    showStopJobAlert(this);
}

void KRiPadPrintProgressController::stopThePrint()
{
    // Both buttons are disabled first, so that they cannot be tapped again while the run is being
    // stopped.
    if (m_stopButton)
        m_stopButton->setEnabled(false);
    if (m_printInBackgroundButton)
        m_printInBackgroundButton->setEnabled(false);
    // The base version has to be named here; a plain stop() would open the question again.
    KRPrintProgressControllerBase::stop();
}

void KRiPadPrintProgressController::alertViewDidDismissWithButtonIndex(AlertView *alert, int buttonIndex)
{
    // An answer can end the print and make the owner release the screen, so a strong pointer holds
    // it until the method returns.
    const auto keep = weak_from_this().lock();
    switch (takeAlertAnswer(alert, buttonIndex)) {
    case AlertAnswer::StopConfirmed:
    // Cancelling a warning counts as the wish to stop, the same as confirming the stop question.
    case AlertAnswer::WarningCancelled:
        stopThePrint();
        break;
    case AlertAnswer::ErrorAction:
        // The stop of an unfinished run and the new start go together on the next turn, so
        // that nothing the stopped run reports is taken as the end of the print.
        cancelDelayedCalls(kTabletProgressStartKey);
        performAfterDelay(kTabletProgressStartKey, std::chrono::milliseconds(0), [this] { retry(); });
        break;
    case AlertAnswer::ErrorCancelled:
        // Closing an error without its action sets the rate prompt's counter back, so this run
        // does not bring the prompt nearer.
        if (KRRateApplicationManager *rate = KRRateApplicationManager::sharedRateAppManager())
            rate->resetCounter();
        // A completed print gets the Done button and goes straight to cancelPrinting(), while an
        // unfinished one still has to be stopped through the base.
        if (isPrintingCompleted()) {
            setButton(doneButton());
            stopButton()->setHidden(true);
            cancelPrinting();
        } else {
            stopThePrint();
        }
        break;
    case AlertAnswer::WarningAction:
        didResolveWarning();
        break;
    case AlertAnswer::StopDeclined:
    case AlertAnswer::None:
        break;
    }
}

// The two ends

void KRiPadPrintProgressController::showResultInBar(bool statusHidden, const char *messageKey)
{
    // Shared by success and cancellation. The progress label carries the message in bold and the
    // status line, if shown, turns plain, which reverses the weight setupFonts() gives the status
    // line.
    const auto builder = UIBuilderOrPlain(m_viewController.get());
    Label *progressLabel = m_printProgressView->progressLabel();
    progressLabel->setNumberOfLines(0);
    progressLabel->setTextAlignment(TextAlignment::Left);
    progressLabel->setFont(builder->boldListFontOfSize(13));
    m_printProgressView->statusLabel()->setFont(builder->listFontOfSize(13));
    m_printProgressView->setStatusLabelHidden(statusHidden);
    m_printProgressView->setProgressMessage(tabletProgressText(messageKey));
    m_printProgressView->setProgressImage(platform::NamedImageCache::imageNamed(QStringLiteral("printing-success")));
    // Done goes in after the texts and image are set, so that the layout setButton() triggers
    // already measures them.
    setButton(doneButton());
    stopButton()->setHidden(true);
}

void KRiPadPrintProgressController::finishPrinting()
{
    // Kept for notifyDidFinish(), which reports it at the very end, possibly well after this
    // method.
    m_didFinishSuccessfully = true;
    // Open questions about stopping or warnings no longer apply once the print has succeeded.
    hideStopJob();
    closeWarningAlert();
    showResultInBar(false, "cPrintingSuccess");

    const auto promotion = crossPromoController();
    if (historyJobToShow()) {
        // The panel must be up before the rate check: with it open no timed end is queued, and the
        // screen ends when the panel reports that it is finished. A history record also takes
        // precedence over a pending promotion.
        showJobHistoryHolderController();
        showRateApplicationDialogOrFinish();
    } else if (promotion && promotion->hasPendingAction()) {
        // An action that needs the app closed is announced in the redirect panel first; another
        // one runs at once, and the screen ends when it completes.
        if (promotion->shouldCloseAppForAction()) {
            showRedirectController();
        } else {
            const std::weak_ptr<KRPrintProgressController> weakSelf = weak_from_this();
            promotion->performPendingActionWithCompletion([this, weakSelf] {
                if (weakSelf.lock())
                    notifyDidFinish();
            });
        }
    } else {
        showRateApplicationDialogOrFinish();
    }
    layoutViews();
}

void KRiPadPrintProgressController::cancelPrinting()
{
    KRPrintProgressControllerBase::cancelPrinting();
    // notifyDidFinish() may make the owner drop the screen, and layoutViews() still runs after it.
    const auto keep = weak_from_this().lock();
    const auto promotion = crossPromoController();
    // A pending promotion keeps the screen open with the redirect panel. Without one, a brief
    // message appears and the screen normally ends.
    if (promotion && promotion->hasPendingAction()) {
        showRedirectController();
        showResultInBar(true, "cPrintJobCancelled");
        setButton(doneButton());
    } else {
        m_printProgressView->progressLabel()->setFont(UIBuilderOrPlain(m_viewController.get())->listFontOfSize(13));
        KRActivityViewController::showCompletitionViewWithMessage(tabletProgressText("cPrintJobCancelled"));
        // While error details are set, the screen is not ended here and stays open.
        if (errorInfo().isEmpty())
            notifyDidFinish();
    }
    layoutViews();
}

// The end and what may come before it

void KRiPadPrintProgressController::printInBackground()
{
    // Ends only the screen; nothing here stops the print. The result reported is false unless
    // finishPrinting() has already run.
    notifyDidFinish();
}

void KRiPadPrintProgressController::done()
{
    const auto promotion = crossPromoController();
    // A pending promotion is carried out first and the screen ends on its completion. Once the
    // rate prompt or the closed redirect panel has made the promotion unavailable, Done ends the
    // screen directly.
    if (promotion && promotion->isAvailable() && promotion->hasPendingAction()) {
        const std::weak_ptr<KRPrintProgressController> weakSelf = weak_from_this();
        promotion->performPendingActionWithCompletion([this, weakSelf] {
            if (weakSelf.lock())
                notifyDidFinish();
        });
        return;
    }
    notifyDidFinish();
}

void KRiPadPrintProgressController::printProgressHolderControllerWantToRedirect(KRPrintProgressHolderController *)
{
    const std::weak_ptr<KRPrintProgressController> weakSelf = weak_from_this();
    // Runs when the promotion's action completes, or at once if there is no promotion. The rate
    // check waits one more second after the redirect panel has gone.
    auto after = [this, weakSelf] {
        if (!weakSelf.lock())
            return;
        hideRedirectController();
        performAfterDelay(kTabletProgressRateKey, std::chrono::seconds(1), [this] { showRateApplicationDialogOrFinish(); });
    };
    if (const auto promotion = crossPromoController())
        promotion->performPendingActionWithCompletion(after);
    else
        after();
}

void KRiPadPrintProgressController::printProgressHolderControllerWantToClose(KRPrintProgressHolderController *)
{
    // Closing the panel turns the promotion down, so done() will not perform it later.
    if (const auto promotion = crossPromoController())
        promotion->setAvailable(false);
    hideRedirectController();
    // A timeout of 0 means no further wait, unless the rate prompt comes up or the history panel
    // is open.
    showRateApplicationDialogOrFinishWithTimeout(0);
}

std::optional<bool> KRiPadPrintProgressController::printJobHistoryHolderControllertDidFinish(
    KRPrintJobHistoryHolderController *)
{
    const auto keep = weak_from_this().lock();
    hideJobHistoryHolderController();
    notifyDidFinish();
    return true;
}

void KRiPadPrintProgressController::rateApplicationpManagerDidComplete(KRRateApplicationManager *, int state)
{
    // State 1 is the one recorded as a success and answered with thanks; the steps after it are
    // the same for other states.
    if (state == 1) {
        KRGATracker::trackScreen(QStringLiteral("/app-rate/success"));
        KRActivityViewController::showCompletitionViewWithMessage(tabletProgressText("cThanksForYourSupport"));
    }
    // With the history panel open, the screen ends through the panel and not through a timer.
    if (m_jobHistoryHolderController)
        return;
    // Replaces a finish that is already queued, so the screen ends EndDelay from now and not at an
    // earlier time.
    cancelDelayedCalls(kTabletProgressFinishKey);
    performAfterDelay(kTabletProgressFinishKey, EndDelay, [this] { notifyDidFinish(); });
}

void KRiPadPrintProgressController::showRateApplicationDialogOrFinish()
{
    showRateApplicationDialogOrFinishWithTimeout(3.0);
}

void KRiPadPrintProgressController::showRateApplicationDialogOrFinishWithTimeout(double seconds)
{
    if (KRRateApplicationManager *rate = KRRateApplicationManager::sharedRateAppManager()) {
        // The counter goes up before the question, so the current print is already included when
        // the manager decides.
        rate->incrementCounter();
        if (rate->showRateApplicationDialogIfRequired(this)) {
            // One thing at a time over the finished print: the rate prompt, not the promotion.
            if (const auto promotion = crossPromoController())
                promotion->setAvailable(false);
            if (m_crossPromoHolderView)
                m_crossPromoHolderView->setHidden(true);
            // No finish is queued here; it follows from rateApplicationpManagerDidComplete() once
            // the prompt is answered.
            return;
        }
    }
    if (m_jobHistoryHolderController)
        return;
    cancelDelayedCalls(kTabletProgressFinishKey);
    // Seconds are turned into whole milliseconds, so 3.0 becomes 3000. The call is queued under
    // the finish key, which a later request uses to replace it.
    performAfterDelay(kTabletProgressFinishKey, std::chrono::milliseconds(qint64(seconds * 1000)),
        [this] { notifyDidFinish(); });
}

void KRiPadPrintProgressController::showRedirectController()
{
    auto holder = std::make_shared<KRiPadRedirectPrintProgressHolderController>();
    // The setter also makes this screen the delegate, so the panel's redirect and close requests
    // arrive here.
    setPrintProgressHolderController(holder);
    View *panel = holder->view();
    panel->setFrame(m_progressHolderView->bounds());
    panel->setAutoresizingMask(FlexibleWidth | FlexibleBottomMargin);
    holder->beginAppearanceTransition(true, false);
    m_progressHolderView->addSubview(panel);
    holder->endAppearanceTransition();
    // The panel covers the bar, so the bar's own buttons are hidden; hideRedirectController()
    // shows the current main button again.
    printInBackgroundButton()->setHidden(true);
    stopButton()->setHidden(true);
    doneButton()->setHidden(true);
    // Set before the layout, which uses the flag to place the result beside the panel's return
    // button.
    m_redirectControllerShown = true;
    layoutViews();
}

void KRiPadPrintProgressController::hideRedirectController()
{
    // Cleared before the final layout, so that the result no longer makes room for a panel that is
    // gone.
    m_redirectControllerShown = false;
    if (m_printProgressHolderController) {
        m_printProgressHolderController->setDelegate(nullptr);
        if (m_printProgressHolderController->isViewLoaded())
            m_printProgressHolderController->view()->removeFromSuperview();
        m_printProgressHolderController.reset();
    }
    if (m_button)
        m_button->setHidden(false);
    layoutViews();
}

void KRiPadPrintProgressController::showJobHistoryHolderController()
{
    // Without a record no panel is made and the member stays null, which the finish logic reads as
    // no panel being open.
    const auto job = historyJobToShow();
    if (!job)
        return;
    m_jobHistoryHolderController = std::make_shared<KRiPadPrintJobHistoryHolderController>(job);
    m_jobHistoryHolderController->setDelegate(this);
    View *panel = m_jobHistoryHolderController->view();
    panel->setFrame(centredPanelFrame(JobHistoryPanelSize));
    panel->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    // The panel is added straight to the view and not as a child controller, so its appearance
    // events are sent by hand around addSubview().
    m_jobHistoryHolderController->beginAppearanceTransition(true, false);
    view()->addSubview(panel);
    m_jobHistoryHolderController->endAppearanceTransition();
    layoutViews();
}

void KRiPadPrintProgressController::hideJobHistoryHolderController()
{
    if (!m_jobHistoryHolderController)
        return;
    // The member is emptied before the panel is taken down, so code that runs during the removal
    // already sees no open panel. The local pointer keeps the holder alive until its view is out.
    const auto holder = std::exchange(m_jobHistoryHolderController, nullptr);
    holder->setDelegate(nullptr);
    if (holder->isViewLoaded()) {
        holder->beginAppearanceTransition(false, false);
        holder->view()->removeFromSuperview();
        holder->endAppearanceTransition();
    }
}

void KRiPadPrintProgressController::notifyDidFinish()
{
    // Reporting the end may make the owner release the screen, so it is held until the method
    // returns.
    const auto keep = weak_from_this().lock();
    cancelAllDelayedCalls();
    // Several paths can lead here, for example a tap on Done shortly before a timed finish. Only
    // the first goes on; without the flag the end would be reported twice.
    if (m_leaving)
        return;
    m_leaving = true;
    willBeDissmissed();
    // Without a slide the end is reported at once.
    if (!shouldSlidePrintProgressView()) {
        notifyDidFinishSuccessfully(m_didFinishSuccessfully);
        return;
    }
    // Keeps a layout during the slide from pulling the bar back to its resting place.
    m_slidingAnimationInProgress = true;
    QRectF bar = m_progressHolderView->frame();
    bar.moveTop(view()->bounds().height());
    QPointer<View> holder = m_progressHolderView;
    const std::weak_ptr<KRPrintProgressController> weakSelf = weak_from_this();
    Animation::animate(
        SlideDuration,
        [holder, bar] {
            if (holder)
                holder->setFrame(bar);
        },
        [this, weakSelf](bool) {
            // The end is reported only after the slide, while the bar is out of sight; if the
            // screen has been destroyed in the meantime, nothing is reported.
            if (weakSelf.lock())
                notifyDidFinishSuccessfully(m_didFinishSuccessfully);
        });
}
