/*
 * Runs the phone's print preview screen: a holder's content between a navigation bar and a bottom
 * toolbar, with settings, printer, editing and progress screens opened from it. Holder callbacks
 * decide whether printing is enabled and keep an open settings screen in step. Full screen mode is
 * read from the toolbar's alpha, and layoutPreviewHolder() derives the holder's frame from that,
 * the bars and the toolbar's hidden flag, so it has to run after any of them changes.
 * viewWillAppear() changes the bar and window looks, and viewWillDisappear() puts the saved ones
 * back. A static initialiser at the end registers the class with the preview factory.
 */
#include "KRiPhoneContentPreviewController.h"

#include "KRContentPreviewUIBuilder.h"
#include "KRPreviewSpoolCacheKeeper.h"
#include "KRiPhoneContentPreviewToolbarController.h"

#include "ApplicationAdditions.h"
#include "KRCoachMarkHintTextBubble.h"
#include "KRHintController.h"
#include "KRInterfaceConditions.h"
#include "KRNavigationController.h"
#include "KRUIBuilder.h"
#include "MPUIManager.h"
#include "Sources/jobs/KRiPhonePrintProgressController.h"
#include "Sources/printconfig/KRiPhonePhotoEditViewController.h"
#include "Sources/printconfig/KRiPhonePrintConfigurationViewController.h"
#include "Sources/printers/KRPrintersViewController.h"
#include "Sources/shell/KRPrintJobProgressNotifications.h"
#include "foundation/GBSystemVersion.h"
#include "foundation/KRGATracker.h"
#include "platform/Application.h"
#include "platform/Bundle.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <algorithm>

using namespace platform::ui;

namespace {

// The system's duration for showing and hiding the navigation bar.
constexpr double kPhonePreviewBarsDuration = 0.2;

// Room kept at the bar's left edge for the back button, and the height of a second line of a hint.
constexpr double BackButtonRoom = 48;
constexpr double EditHintSecondLine = 24;

// Gates two things: the clipping change in toggleFullScreen(), made below this version, and the
// saving and restoring of the window colour, done from it upwards.
bool phonePreviewModernSystem()
{
    return GBSystemVersion::version() >= 70000;
}

} // namespace

KRiPhoneContentPreviewController::KRiPhoneContentPreviewController(
    const QList<KRDocumentInfoPtr> &documentInfos, const GBPrintInfo::Ptr &printInfo)
    : KRContentPreviewControllerBase(documentInfos, printInfo)
{
    // The builder is registered under this class's meta-object before any view exists, so the
    // later lookups with UIBuilderOrPlain(this) can find it while the bar and the buttons are
    // built.
    registerUIBuilder();
}

// The child controllers are shared and may outlive this object, so each one's delegate is cleared
// to stop callbacks into a destroyed screen. The progress screen is asked for through
// existingPrintProgressController(), because printProgressController() could make a new one during
// destruction.
KRiPhoneContentPreviewController::~KRiPhoneContentPreviewController()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    cancelFullScreenTimer();
    if (const auto progress = existingPrintProgressController())
        progress->setDelegate(nullptr);
    if (m_configurationController)
        m_configurationController->setDelegate(nullptr);
    if (m_toolbarController)
        m_toolbarController->setDelegate(nullptr);
}

void KRiPhoneContentPreviewController::registerUIBuilder()
{
    MPUIManager::sharedManager().setUIBuilder(KRUIBuilder::initForDeviceIdiom<KRContentPreviewUIBuilder>(0),
        &KRiPhoneContentPreviewController::staticMetaObject);
}

// Made on first use and then kept, so each call returns the same object, which this class owns.
// The delegate is set at once, before the toolbar's view is asked for in viewDidLoad().
KRContentPreviewToolbarController *KRiPhoneContentPreviewController::toolbarController()
{
    if (!m_toolbarController) {
        m_toolbarController = std::make_shared<KRiPhoneContentPreviewToolbarController>();
        m_toolbarController->setDelegate(this);
    }
    return m_toolbarController.get();
}

void KRiPhoneContentPreviewController::setToolbar(View *toolbar, bool animated)
{
    // Setting the current toolbar again does nothing, so it is neither removed and added again nor
    // animated.
    if (toolbar == m_toolbar)
        return;
    // The old toolbar leaves its superview before the member changes. The new one keeps its own
    // height and sits on the bottom edge: a height of 60 in a view 568 high gives y = 508. Its
    // flexible top margin holds it there when the view's height changes. Before the view loads
    // only the member is set.
    const auto swap = [this, toolbar] {
        if (m_toolbar)
            m_toolbar->removeFromSuperview();
        m_toolbar = toolbar;
        if (toolbar && isViewLoaded()) {
            const QRectF bounds = view()->bounds();
            toolbar->setFrame(QRectF(0, bounds.height() - toolbar->frame().height(), bounds.width(),
                toolbar->frame().height()));
            toolbar->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
            view()->addSubview(toolbar);
        }
    };
    if (!animated) {
        swap();
        layoutPreviewHolder();
        return;
    }
    // The animated path lays out with the old toolbar, swaps, then animates the layout with the
    // new one. The swap lambda holds a plain this, so the guard has to be tested before it is
    // called: the completion can run after the screen is destroyed.
    QPointer<KRiPhoneContentPreviewController> guard(this);
    Animation::animate(0.3, [this] { layoutPreviewHolder(); }, [guard, swap](bool) {
        if (!guard)
            return;
        swap();
        Animation::animate(0.3, [guard] {
            if (guard)
                guard->layoutPreviewHolder();
        });
    });
}

void KRiPhoneContentPreviewController::setToolbarHidden(bool hidden)
{
    // A hidden toolbar stays in the view hierarchy. The layout moves it just past the bottom edge
    // and gives its room to the holder, unlike full screen mode, which fades it and leaves its
    // frame in place.
    m_toolbarHidden = hidden;
    layoutPreviewHolder();
}

std::shared_ptr<KRPrintProgressController> KRiPhoneContentPreviewController::printProgressController()
{
    // Supplies only the phone's kind of progress screen; the base decides when the maker is used.
    // Code that must not cause a screen to be made uses existingPrintProgressController() instead.
    return printProgressControllerMadeBy([](const QList<KRDocumentInfoBindingPtr> &documents, const GBPrintInfo::Ptr &info) {
        return std::make_shared<KRiPhonePrintProgressController>(documents, info);
    });
}

// The top of the navigation stack may be a screen pushed over this one, such as the settings, so a
// modal screen is presented from what the user sees. Without a navigation controller, or with an
// empty stack, this screen itself is the answer.
ViewController *KRiPhoneContentPreviewController::mainViewController()
{
    if (auto *navigation = previewNavigationController())
        if (auto *top = navigation->topViewController())
            return top;
    return this;
}

bool KRiPhoneContentPreviewController::isFullScreenMode() const
{
    // There is no separate flag for the mode: an alpha of 0 on the current toolbar means full
    // screen. Other code that changes this alpha therefore changes the mode as well, and without a
    // toolbar the answer is false.
    return m_toolbar && qFuzzyIsNull(m_toolbar->alpha());
}

bool KRiPhoneContentPreviewController::IsEditingEnabled() const
{
    const auto info = printInfo();
    // Editing needs a printer, enabled printing and exactly one image; a print info with 0 or 2
    // images turns it off. The result depends on isPrintEnabled(), so updateEditItem() has to
    // follow each change of that.
    return printer() && isPrintEnabled() && info && info->numberOfImages() == 1;
}

unsigned KRiPhoneContentPreviewController::supportedInterfaceOrientations() const
{
    // Portrait only: the content turns through the holder's rotation instead.
    return 1u << 1;
}

QSizeF KRiPhoneContentPreviewController::suggestionHintContentSize() const
{
    // Answers with a height of 0 before the view is loaded, so that asking for the size does not
    // load the view.
    if (!isViewLoaded())
        return QSizeF(SuggestionHintWidth, 0);
    qreal barBottom = 0;
    if (auto *navigation = previewNavigationController())
        barBottom = navigation->navigationBar()->frame().bottom();
    const qreal toolbarHeight = m_toolbar ? m_toolbar->frame().height() : 0;
    const qreal height = const_cast<KRiPhoneContentPreviewController *>(this)->view()->bounds().height();
    // The height is what remains between the bar and the toolbar: a view 568 high, a toolbar of 60
    // and a bar ending at 64 leave 444. A missing bar or toolbar counts as 0.
    return QSizeF(SuggestionHintWidth, height - toolbarHeight - barBottom);
}

bool KRiPhoneContentPreviewController::canSwipeBack() const
{
    // Asked before the back swipe starts; it never makes a progress screen.
    if (const auto progress = std::dynamic_pointer_cast<KRiPhonePrintProgressController>(existingPrintProgressController());
        progress && !progress->canSwipeBack())
        return false;
    if (auto *navigation = previewNavigationController()) {
        const auto stack = navigation->viewControllers();
        if (stack.size() >= 2) {
            // The screen just below this one on the stack decides, if it has the navigation hooks.
            // The search starts at 1 because the root has nothing below it: in a stack of home and
            // this screen, i = 1 asks home. If this screen is the root or not on the stack, the
            // swipe is allowed.
            for (size_t i = 1; i < stack.size(); ++i) {
                if (stack[i].get() == this) {
                    if (auto *hooks = dynamic_cast<KRNavigationAdditionsHooks *>(stack[i - 1].get()))
                        return hooks->canSwipeBack();
                    return true;
                }
            }
        }
    }
    return true;
}

void KRiPhoneContentPreviewController::setPrintEnabled(bool enabled)
{
    // An unchanged value returns here without touching the toolbar or the edit item, so a caller
    // that changed something else editing depends on must call updateEditItem() itself.
    if (enabled == isPrintEnabled())
        return;
    // The base takes the new value first, because updateEditItem() below reads it back through
    // isPrintEnabled().
    KRContentPreviewControllerBase::setPrintEnabled(enabled);
    if (auto *toolbar = toolbarController()) {
        toolbar->setPrintEnabled(enabled);
        toolbar->updateWithPrinter(printer());
    }
    updateEditItem();
}

void KRiPhoneContentPreviewController::update()
{
    if (const auto holder = previewHolderController())
        holder->applyPrintInfo(printInfo());
    KRContentPreviewControllerBase::update();
    setupToolbar();
    updateEditItem();
}

// The bar item and the full screen button follow the same editing test. The settings item needs
// only valid content, so it can stay enabled without a printer or with several images.
void KRiPhoneContentPreviewController::updateEditItem()
{
    const auto holder = previewHolderController();
    if (holder && holder->isEditingSupported()) {
        const bool enabled = IsEditingEnabled();
        if (m_editItem)
            m_editItem->setEnabled(enabled);
        if (m_fullScreenEditButton)
            m_fullScreenEditButton->setEnabled(enabled);
    }
    if (m_settingsItem)
        m_settingsItem->setEnabled(isContentValid());
}

void KRiPhoneContentPreviewController::setupToolbar()
{
    if (auto *toolbar = toolbarController())
        toolbar->setPrintButtonTitle(printButtonTitle());
}

// Runs when the view loads and again for each holder shown after that, because the edit item
// depends on whether the holder supports editing. The new items replace the whole right side of
// the bar.
void KRiPhoneContentPreviewController::setupNavigationBar()
{
    setTitle(platform::localizedString(QStringLiteral("cPreview")));
    const auto builder = UIBuilderOrPlain(this);
    auto settings = std::make_shared<BarButtonItem>(KRUIBuilder::image(QStringLiteral("print_settings")),
        BarButtonItem::Style::Bordered, [this](BarButtonItem *) { printSettings(); });
    settings = builder->setupNavigationBarButtonItem(settings, MPUIBuilder::PositionRight);
    m_settingsItem = settings.get();
    std::vector<std::shared_ptr<BarButtonItem>> items { settings };
    const auto holder = previewHolderController();
    if (holder && holder->isEditingSupported()) {
        auto editItem = std::make_shared<BarButtonItem>(KRUIBuilder::image(QStringLiteral("header-setting-icon-adjust")),
            BarButtonItem::Style::Bordered, [this](BarButtonItem *) { edit(); });
        // The overload that takes an offset belongs to KRUIBuilder, so with a plain builder the
        // edit item keeps its default look.
        if (auto *styled = dynamic_cast<KRUIBuilder *>(builder.get()))
            editItem = styled->setupNavigationBarButtonItem(editItem, QPointF(-11, 0));
        m_editItem = editItem.get();
        items.push_back(editItem);
    } else {
        // Cleared so that updateEditItem() does not reach for an item made for an earlier holder.
        m_editItem = nullptr;
    }
    navigationItem()->setRightBarButtonItems(items);
    updateEditItem();
}

void KRiPhoneContentPreviewController::showPrintProgress()
{
    const auto progress = printProgressController();
    if (!progress)
        return;
    ViewController *from = previewNavigationController();
    progress->presentAnimated(true, from ? from : this);
}

void KRiPhoneContentPreviewController::showSugestionHintController()
{
    KRContentPreviewControllerBase::showSugestionHintController();
    if (!isViewLoaded() || !m_toolbar)
        return;
    // The hint points at the toolbar's frame moved 13 points down: a toolbar at y = 508 is passed
    // as y = 521.
    if (auto *hint = suggestionHintController())
        hint->presentHintFromRect(m_toolbar->frame().translated(0, 13), view(), true);
}

void KRiPhoneContentPreviewController::printSettings()
{
    auto settings = std::make_shared<KRiPhonePrintConfigurationViewController>(configurationPrintInfo());
    settings->setConfigurationOptions(configurationOptions());
    settings->setDelegate(this);
    // An earlier settings screen loses its delegate before it is replaced, so only the newest one
    // can report changes here. The member keeps the new one until viewDidAppear(), and
    // refreshConfigurationController() updates it in the meantime.
    if (m_configurationController)
        m_configurationController->setDelegate(nullptr);
    m_configurationController = settings;
    pushViewController(settings);
    // The bar turns opaque for the settings screen; viewWillAppear() makes it translucent again
    // when the preview comes back.
    if (auto *navigation = previewNavigationController())
        navigation->navigationBar()->setTranslucent(false);
}

void KRiPhoneContentPreviewController::edit()
{
    // Has to be set before the push, since viewWillDisappear() reads it and then keeps full screen
    // mode while the editor is open. viewDidAppear() clears it on return.
    m_editControllerPresent = true;
    const auto holder = previewHolderController();
    const auto editor = holder ? holder->editController() : nullptr;
    if (!editor)
        return;
    if (auto *navigation = previewNavigationController())
        navigation->pushViewController(editor, true);
}

void KRiPhoneContentPreviewController::close()
{
    notifyShouldClose();
}

// The settings, the printer list and the screens a holder asks for come through here; the editor
// is pushed directly by edit(). The base is told before the push, and the new view takes this
// view's frame so that it starts at the right size. A null controller is ignored.
void KRiPhoneContentPreviewController::pushViewController(const std::shared_ptr<ViewController> &controller)
{
    if (!controller)
        return;
    notifyWillShowController(controller);
    if (isViewLoaded())
        controller->view()->setFrame(view()->frame());
    if (auto *navigation = previewNavigationController())
        navigation->pushViewController(controller, true);
}

void KRiPhoneContentPreviewController::showDisclaimerViewController(
    const std::shared_ptr<KRDisclaimerToPrintViewController> &disclaimer)
{
    KRContentPreviewControllerBase::showDisclaimerViewController(disclaimer);
    if (!disclaimer)
        return;
    // The disclaimer gets a navigation controller of its own with an opaque bar and is shown
    // modally, so it does not join the preview's stack.
    auto navigation = std::make_shared<KRNavigationController>(disclaimer);
    navigation->navigationBar()->setTranslucent(false);
    mainViewController()->presentViewController(navigation, true);
}

void KRiPhoneContentPreviewController::dismissDisclaimerViewControllerIsCancelled(bool cancelled)
{
    // The screen's navigation was presented from the top of the main controller's parents, which
    // keeps the presentation: it is asked of the screen's own navigation.
    ViewController *main = mainViewController();
    // The disclaimer's own navigation is looked up before the base call at the end, which hears of
    // the result once the dismissal has been asked for. If that navigation is not being presented,
    // whatever the main controller presents is dismissed instead.
    ViewController *shown = disclaimerViewController() ? disclaimerViewController()->navigationController() : nullptr;
    if (shown && shown->presentingViewController())
        shown->dismissViewControllerAnimated(false);
    else if (main->presentedViewController())
        main->dismissViewControllerAnimated(false);
    KRContentPreviewControllerBase::dismissDisclaimerViewControllerIsCancelled(cancelled);
}

void KRiPhoneContentPreviewController::handleTap(GestureRecognizer *)
{
    setupToggleFullScreenTimer();
}

// A value of 0 also means that no switch is pending, which setupToggleFullScreenTimer() relies on.
// Calling this with no timer running is harmless.
void KRiPhoneContentPreviewController::cancelFullScreenTimer()
{
    if (m_toggleFullScreenTimer)
        platform::Scheduler::current().cancel(m_toggleFullScreenTimer);
    m_toggleFullScreenTimer = 0;
}

void KRiPhoneContentPreviewController::setupToggleFullScreenTimer()
{
    // A second tap within the delay cancels the switch, so a double tap never toggles.
    if (m_toggleFullScreenTimer) {
        cancelFullScreenTimer();
        return;
    }
    m_toggleFullScreenTimer = platform::Scheduler::current().schedule(FullScreenToggleDelay, this, [this] {
        // The timer has fired, so its id is cleared before the toggle; otherwise the next tap
        // would be taken for the second of a double tap.
        m_toggleFullScreenTimer = 0;
        toggleFullScreen();
    });
}

void KRiPhoneContentPreviewController::toggleFullScreen()
{
    // The toggle is also called directly, when the screen disappears or the application goes to
    // the background. A tap still waiting then must not switch the mode back afterwards.
    cancelFullScreenTimer();
    // Read before the animation block changes the toolbar's alpha, since that alpha is the mode.
    const bool entering = !isFullScreenMode();
    if (entering)
        KRGATracker::trackScreen(QStringLiteral("/preview/zoom"));
    NavigationController *navigation = previewNavigationController();
    // On older systems the navigation view's first subview stops clipping in full screen, so that
    // the holder can be drawn outside it, and clips again on leaving.
    if (!phonePreviewModernSystem() && navigation && !navigation->view()->subviews().empty())
        navigation->view()->subviews().front()->setClipsToBounds(!entering);
    // The navigation controller keeps this view below its bar: the band the faded bar leaves takes
    // the preview's colour.
    if (navigation && isViewLoaded()) {
        if (entering) {
            m_savedNavigationBackground = navigation->view()->backgroundColor();
            navigation->view()->setBackgroundColor(view()->backgroundColor());
        } else if (m_savedNavigationBackground) {
            // The colour was stored on entering and is dropped after use, so leaving restores it
            // once and the next entry stores the current one afresh.
            navigation->view()->setBackgroundColor(*m_savedNavigationBackground);
            m_savedNavigationBackground.reset();
        }
    }
    const auto holder = previewHolderController();
    Animation::animate(kPhonePreviewBarsDuration, [this, entering, holder, navigation] {
        if (holder)
            holder->goToFullScreenMode(entering);
        const qreal alpha = entering ? 0 : 1;
        if (m_toolbar)
            m_toolbar->setAlpha(alpha);
        if (navigation)
            navigation->navigationBar()->setAlpha(alpha);
        if (entering)
            showFullScreenEditButtonIfNeeded();
        else
            hideFullScreenEditButtonIfNeeded();
        // The layout comes after the alpha changes because it asks isFullScreenMode(): on entering
        // the holder grows to the window, on leaving it returns to its normal frame, both within
        // the same animation.
        layoutPreviewHolder();
    });
}

void KRiPhoneContentPreviewController::showFullScreenEditButtonIfNeeded()
{
    const auto holder = previewHolderController();
    if (!holder || !holder->isEditingSupported() || m_fullScreenEditButton || !isViewLoaded())
        return;
    // This is called from inside the toggle's animation block. Without this wrapper the new
    // button's frame would be animated from its starting values instead of appearing in place.
    Animation::performWithoutAnimation([this] {
        const QRectF bounds = view()->bounds();
        // The button spans the width between the margins at the bottom edge. With a margin of 10
        // and a height of 44, for example, a view of 320 by 568 would give x = 10, y = 514 and a
        // width of 300.
        auto *button = new Button(Button::Type::Custom,
            QRectF(FullScreenEditButtonMargin, bounds.height() - FullScreenEditButtonMargin - FullScreenEditButtonHeight,
                bounds.width() - 2 * FullScreenEditButtonMargin, FullScreenEditButtonHeight));
        const auto builder = UIBuilderOrPlain(this);
        if (auto *styled = dynamic_cast<KRUIBuilder *>(builder.get()))
            styled->setupButton(button, 1);
        else
            builder->setupButton(button);
        button->setTitle(platform::localizedString(QStringLiteral("cEditThisPhoto")));
        button->setEnabled(IsEditingEnabled());
        button->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
        button->addTarget([this](Control *) { edit(); }, Control::TouchUpInside);
        view()->addSubview(button);
        m_fullScreenEditButton = button;
    });
}

void KRiPhoneContentPreviewController::hideFullScreenEditButtonIfNeeded()
{
    if (!m_fullScreenEditButton)
        return;
    // The view owns the button.
    m_fullScreenEditButton->removeFromSuperview();
    // Deletion waits for the event loop, so a button that is still handling an event is not
    // destroyed under its own call. Clearing the member lets the next entry into full screen make
    // a new button.
    m_fullScreenEditButton->deleteLater();
    m_fullScreenEditButton = nullptr;
}

void KRiPhoneContentPreviewController::applicationDidEnterBackground()
{
    if (isFullScreenMode())
        toggleFullScreen();
}

void KRiPhoneContentPreviewController::showPreviewHolder(KRPreviewHolderControllerPtr holder)
{
    KRContentPreviewControllerBase::showPreviewHolder(std::move(holder));
    // A holder can arrive before the view is loaded; the base keeps it and viewDidLoad() installs
    // it then.
    if (!isViewLoaded())
        return;
    installHolderView();
    setupNavigationBar();
    layoutPreviewHolder();
}

void KRiPhoneContentPreviewController::installHolderView()
{
    const auto shown = previewHolderController();
    if (!shown || !isViewLoaded())
        return;
    shown->view()->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    // The holder goes under the toolbar so that the toolbar stays visible and can be touched where
    // the two overlap. This needs the toolbar to be in the view already; otherwise the holder is
    // simply added on top.
    if (m_toolbar && m_toolbar->superview() == view())
        view()->insertSubviewBelow(shown->view(), m_toolbar);
    else
        view()->addSubview(shown->view());
}

// Places the toolbar first, since the holder's frame may depend on its top edge. It can be called
// at any time: it returns early without a view and places only the toolbar without a holder.
void KRiPhoneContentPreviewController::layoutPreviewHolder()
{
    if (!isViewLoaded())
        return;
    const QRectF bounds = view()->bounds();
    qreal toolbarTop = bounds.bottom();
    if (m_toolbar) {
        const QSizeF size = m_toolbar->frame().size();
        toolbarTop = m_toolbarHidden ? bounds.bottom() : bounds.bottom() - size.height();
        m_toolbar->setFrame(QRectF(QPointF(m_toolbar->frame().x(), toolbarTop), size));
    }
    const auto holder = previewHolderController();
    if (!holder)
        return;
    QRectF frame;
    if (isFullScreenMode()) {
        // The window's bounds are converted into this view's coordinates, so the holder covers the
        // area behind the bar too. If the view starts 64 points below the window's top, the frame
        // starts at y = -64.
        Window *window = view()->window();
        frame = window ? view()->convertRectFromView(window->bounds(), window) : bounds;
    } else if (holder->canBeOverlapped()) {
        // A photo's sheet may lie under the bars.
        frame = bounds;
    } else {
        // The holder gets the space between the bars. In a view 568 high, a bar reaching down to
        // 64 and a toolbar of 60 give y = 64 and a height of 508 - 64 = 444; with the toolbar
        // hidden it is 504. A bar that ends above the view gives a top of 0, and the height never
        // goes below 0.
        qreal top = 0;
        if (auto *navigation = previewNavigationController()) {
            NavigationBar *bar = navigation->navigationBar();
            if (!bar->isHidden())
                top = qMax<qreal>(0, bar->convertRectToView(bar->bounds(), view()).bottom());
        }
        frame = QRectF(0, top, bounds.width(), qMax<qreal>(0, toolbarTop - top));
    }
    holder->view()->setFrame(frame);
    // Sets the mask afresh, which also takes away the flexible top margin that viewWillDisappear()
    // adds.
    holder->view()->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
}

void KRiPhoneContentPreviewController::viewDidLoad()
{
    KRContentPreviewControllerBase::viewDidLoad();
    m_toolbarHidden = false;
    // The toolbar is added before the holder, so that installHolderView() can insert the holder
    // below it.
    if (auto *toolbar = toolbarController())
        setToolbar(toolbar->view(), false);
    // A holder given before the view loaded.
    installHolderView();
    setupNavigationBar();
    auto *tap = new TapGestureRecognizer([this](GestureRecognizer *recognizer) { handleTap(recognizer); });
    // As the recognizer's delegate, this class can refuse a tap in gestureRecognizerShouldBegin()
    // before it starts the full screen timer.
    tap->setDelegate(this);
    view()->addGestureRecognizer(tap);
    m_tapRecognizer = tap;
    QObject::connect(platform::Application::shared(), &platform::Application::didEnterBackground, this,
        [this] { applicationDidEnterBackground(); });
}

void KRiPhoneContentPreviewController::viewWillAppear(bool animated)
{
    // Set while the navigation view is taken out and put back further down. That can send
    // appearance calls to this screen again, and they must not repeat the work here or in the
    // other three appearance methods.
    if (m_blockingViewAppear)
        return;
    KRContentPreviewControllerBase::viewWillAppear(animated);
    NavigationController *navigation = previewNavigationController();
    Window *window = ApplicationAdditions::keyNormalWindow();
    // The bar's translucency is read on the first appearance only, before this screen changes it.
    // On later ones the bar may carry the opaque look given to the settings or the printer list.
    if (!m_didSaveNavigationBar) {
        m_didSaveNavigationBar = true;
        if (navigation)
            m_savedNavigationBarTranslucent = navigation->navigationBar()->isTranslucent();
        if (phonePreviewModernSystem() && window)
            m_savedWindowColor = window->backgroundColor();
    }
    if (window)
        window->setBackgroundColor(view()->backgroundColor());
    if (navigation)
        navigation->navigationBar()->setTranslucent(true);
    layoutPreviewHolder();
    // A container turned to landscape lays itself out again in portrait.
    if (navigation && navigation->view()->superview()) {
        const int orientation = platform::ui::Application::shared().statusBarOrientation();
        if (orientation == 3 || orientation == 4) {
            m_blockingViewAppear = true;
            // Interface rotation is switched off during the move and switched on again only if it
            // was on before, so a setting made elsewhere survives.
            const bool rotation = !disableUIRotation();
            setDisableUIRotation(true);
            View *container = navigation->view()->superview();
            navigation->view()->removeFromSuperview();
            container->addSubview(navigation->view());
            if (rotation)
                setDisableUIRotation(false);
            m_blockingViewAppear = false;
        }
    }
}

void KRiPhoneContentPreviewController::viewDidAppear(bool animated)
{
    if (m_blockingViewAppear)
        return;
    // The preview is on top again, so a settings screen opened from it is finished: its delegate
    // is cleared and it is released. From here on the holder callbacks have no settings to
    // refresh.
    if (m_configurationController) {
        m_configurationController->setDelegate(nullptr);
        m_configurationController.reset();
    }
    m_editControllerPresent = false;
    KRContentPreviewControllerBase::viewDidAppear(animated);
}

// The counterpart of the changes in viewWillAppear(). The window colour is dropped once restored,
// so a second call leaves the window alone.
void KRiPhoneContentPreviewController::restoreBarsState()
{
    if (auto *navigation = previewNavigationController())
        navigation->navigationBar()->setTranslucent(m_savedNavigationBarTranslucent);
    if (phonePreviewModernSystem() && m_savedWindowColor) {
        if (Window *window = ApplicationAdditions::keyNormalWindow())
            window->setBackgroundColor(*m_savedWindowColor);
        m_savedWindowColor.reset();
    }
}

void KRiPhoneContentPreviewController::viewWillDisappear(bool animated)
{
    if (m_blockingViewAppear)
        return;
    // A tap still waiting for its delay would otherwise switch the mode after the screen has gone.
    cancelFullScreenTimer();
    // Full screen ends with the screen, so the next one does not inherit a faded bar. The editor
    // is the exception, through the flag that edit() sets.
    if (isFullScreenMode() && !m_editControllerPresent)
        toggleFullScreen();
    if (const auto holder = previewHolderController())
        holder->view()->setAutoresizingMask(holder->view()->autoresizingMask() | FlexibleTopMargin);
    restoreBarsState();
    KRContentPreviewControllerBase::viewWillDisappear(animated);
}

void KRiPhoneContentPreviewController::viewDidDisappear(bool animated)
{
    if (m_blockingViewAppear)
        return;
    KRContentPreviewControllerBase::viewDidDisappear(animated);
}

void KRiPhoneContentPreviewController::contentPreviewToolbarControllerRequiresPrint(KRContentPreviewToolbarController *)
{
    print();
}

void KRiPhoneContentPreviewController::contentPreviewToolbarControllerRequiresPrinterSelection(
    KRContentPreviewToolbarController *)
{
    pushViewController(KRPrintersViewController::printersViewController());
    if (auto *navigation = previewNavigationController())
        navigation->navigationBar()->setTranslucent(false);
}

void KRiPhoneContentPreviewController::printConfigurationViewControllerRequiresAttributesUpdate(
    KRPrintConfigurationViewController *)
{
    updateEditItem();
    if (const auto holder = previewHolderController())
        holder->update();
}

void KRiPhoneContentPreviewController::printProgressControllerWillStart(KRPrintProgressController *)
{
    platform::NotificationCenter::defaultCenter().postNotificationName(KRPrintJobProgressWillStartNotification);
}

void KRiPhoneContentPreviewController::printProgressControllerDidFinish(
    KRPrintProgressController *controller, const QVariantMap &resultInfo)
{
    if (!controller)
        return;
    // A missing success key reads as false, so the print then counts as failed.
    const bool success = resultInfo.value(KRPrintJobProgressFinishingResultInfo::SuccessKey).toBool();
    // Only the key's presence counts, not its value. A result that closes the progress screen
    // posts no finish notification.
    const bool closing = resultInfo.contains(KRPrintJobProgressFinishingResultInfo::CloseKey);
    QPointer<KRiPhoneContentPreviewController> guard(this);
    // The shared pointer keeps the progress screen alive until the dismissal ends. It also
    // identifies it there: if another progress screen has been set by then, that one is left in
    // place.
    const auto finishing = controller->weak_from_this().lock();
    controller->dismissAnimated(true, [guard, finishing, success, closing] {
        // Also when this screen went first: a drop of the spools may have waited on the progress screen.
        KRPreviewSpoolCacheKeeper::printProgressDidEnd();
        if (!guard)
            return;
        if (!closing) {
            platform::NotificationCenter::defaultCenter().postNotificationName(KRPrintJobProgressDidFinishNotification,
                nullptr, QVariantMap { { KRPrintJobProgressDidFinishNotificationSuccessKey, success } });
        }
        // An observer of the end may have closed this screen (the home screen does after a success).
        if (guard && guard->existingPrintProgressController() == finishing)
            guard->setPrintProgressController(nullptr);
    });
}

bool KRiPhoneContentPreviewController::holderCurrentDocumentIsValid() const
{
    const auto holder = previewHolderController();
    const auto current = holder ? holder->currentDocumentInfo() : nullptr;
    // False without a holder or a current document, so printing stays off while nothing is shown.
    return current && current->isValid();
}

// An open settings screen holds its own print info and options, so both are handed over again when
// the holder loads content or the document's type changes. With no settings screen this does
// nothing.
void KRiPhoneContentPreviewController::refreshConfigurationController()
{
    if (!m_configurationController)
        return;
    m_configurationController->setPrintInfo(configurationPrintInfo());
    m_configurationController->setConfigurationOptions(configurationOptions());
}

void KRiPhoneContentPreviewController::previewHolderControllerWillLoadContent(KRPreviewHolderController *holder)
{
    KRContentPreviewControllerBase::previewHolderControllerWillLoadContent(holder);
    refreshConfigurationController();
    // Printing is off from the start of a load; previewHolderControllerDidLoadContent() turns it
    // on again if the content proves valid.
    setPrintEnabled(false);
}

void KRiPhoneContentPreviewController::previewHolderControllerDidLoadContent(KRPreviewHolderController *holder)
{
    KRContentPreviewControllerBase::previewHolderControllerDidLoadContent(holder);
    refreshConfigurationController();
    // Both tests are needed: the document on show has to be valid, and so does the content as a
    // whole. The settings are refreshed whatever the outcome.
    setPrintEnabled(holderCurrentDocumentIsValid() && isContentValid());
}

void KRiPhoneContentPreviewController::previewHolderControllerDidFailLoadContent(
    KRPreviewHolderController *holder, const platform::ErrorPtr &error)
{
    KRContentPreviewControllerBase::previewHolderControllerDidFailLoadContent(holder, error);
    NavigationController *navigation = previewNavigationController();
    // Only a photo editor on top of the stack is closed when its content fails to load; other
    // screens stay open.
    if (navigation && dynamic_cast<KRiPhonePhotoEditViewController *>(navigation->topViewController()))
        navigation->popViewControllerAnimated(true);
}

void KRiPhoneContentPreviewController::previewHolderControllerDidChangeContent(KRPreviewHolderController *holder)
{
    KRContentPreviewControllerBase::previewHolderControllerDidChangeContent(holder);
    setupToolbar();
}

void KRiPhoneContentPreviewController::previewHolderControllerDocumentTypeDidChange(
    KRPreviewHolderController *holder, const KRDocumentInfoPtr &documentInfo)
{
    KRContentPreviewControllerBase::previewHolderControllerDocumentTypeDidChange(holder, documentInfo);
    refreshConfigurationController();
}

void KRiPhoneContentPreviewController::previewHolderControllerDidChangeAttributes(KRPreviewHolderController *holder)
{
    KRContentPreviewControllerBase::previewHolderControllerDidChangeAttributes(holder);
    // The settings screen keeps the print info it has and only updates from it, where
    // refreshConfigurationController() would replace it.
    if (m_configurationController)
        m_configurationController->updateConfiguration();
    setPrintEnabled(holderCurrentDocumentIsValid() && isContentValid());
}

void KRiPhoneContentPreviewController::previewHolderControllerShouldClose(KRPreviewHolderController *)
{
    if (auto *navigation = previewNavigationController())
        navigation->popViewControllerAnimated(true);
}

void KRiPhoneContentPreviewController::previewHolderControllerWantToShowController(
    KRPreviewHolderController *, const std::shared_ptr<ViewController> &controller)
{
    pushViewController(controller);
}

std::optional<bool> KRiPhoneContentPreviewController::gestureRecognizerShouldBegin(GestureRecognizer *recognizer)
{
    // The order of the tests matters. A visible hint or a holder that refuses full screen blocks
    // the tap. Full screen is tested before the toolbar because a faded toolbar keeps its frame,
    // and a tap there must still lead out of the mode. Otherwise taps on the toolbar are left to
    // its own controls.
    if (isSuggestionHintVisible())
        return false;
    const auto holder = previewHolderController();
    if (holder && !holder->canGoToFullScreen())
        return false;
    if (isFullScreenMode())
        return true;
    if (m_toolbar && recognizer && m_toolbar->frame().contains(recognizer->locationInView(view())))
        return false;
    return true;
}

std::optional<bool> KRiPhoneContentPreviewController::gestureRecognizerShouldRecognizeSimultaneously(
    GestureRecognizer *, GestureRecognizer *)
{
    // The tap runs alongside the preview's other gestures; the timer, not the recognizer, tells a
    // single tap from a double one.
    return true;
}

// Builds the list anew on each call from the current toolbar, bar, coach mark id and holder state,
// which is what makes reloadHints() useful after a change. Anchor points are fractions of the view
// concerned: 0.475 across a toolbar 320 wide is x = 152.
std::vector<std::shared_ptr<KRCoachMarkHint>> KRiPhoneContentPreviewController::hintsForCoachMarkViewController(
    KRCoachMarkViewController *)
{
    std::vector<std::shared_ptr<KRCoachMarkHint>> hints;
    const auto text = [](const char *key) { return QStringList { platform::localizedString(QString::fromLatin1(key)) }; };
    View *navigationBar = previewNavigationController() ? previewNavigationController()->navigationBar() : nullptr;

    if (m_toolbar) {
        auto printerHint = std::make_shared<KRCoachMarkHintTextBubble>(text("cSelectOtherPrinterNearYou"), m_toolbar);
        printerHint->setRelatedViewAnchorPoint(QPointF(0.475, 0));
        printerHint->setTextAnchorPoint(QPointF(0.5, 1));
        printerHint->setTextOffset(QPointF(0, -18));
        printerHint->setPreferredWidth(195);
        printerHint->setMaxTextSize(QSizeF(245, 50));
        const QMarginsF insets = printerHint->textBackgroundImageInsets();
        // The bubble's background insets shrink by 4 at the top and at the bottom, so 12 becomes
        // 8; the sides are unchanged.
        printerHint->setTextBackgroundImageInsets(
            QMarginsF(insets.left(), insets.top() - 4, insets.right(), insets.bottom() - 4));
        hints.push_back(printerHint);
    }
    const QString identifier = coachMarkID();
    // The photo's edit hint sits in the bar beside the item it points at, in two lines that keep
    // clear of the back button; the settings hint then starts below it.
    const bool editHintShown = identifier == ImageCoachMarkID && navigationBar;
    if (navigationBar) {
        auto settingsHint = std::make_shared<KRCoachMarkHintTextBubble>(text("cChangePrintSettingsOnly"), navigationBar);
        settingsHint->setRelatedViewAnchorPoint(QPointF(0.9, 0.5));
        settingsHint->setTextAnchorPoint(QPointF(1, 0));
        // With the edit hint shown the offset is 39 + 24 = 63, otherwise 39.
        settingsHint->setTextOffset(QPointF(-4, editHintShown ? 39 + EditHintSecondLine : 39));
        settingsHint->setPreferredWidth(215);
        settingsHint->setMaxTextSize(QSizeF(245, 70));
        settingsHint->setTailOffset(3);
        hints.push_back(settingsHint);
    }
    // A document that could not be drawn has nothing to zoom: its message stays uncovered.
    const auto holder = previewHolderController();
    if (identifier == DocumentCoachMarkID && !(holder && holder->isErrorViewInstalled())) {
        auto zoomHint = std::make_shared<KRCoachMarkHintTextBubble>(text("cDoubleTapToZoom"), view());
        zoomHint->setRelatedViewAnchorPoint(QPointF(0.516, 0.54));
        zoomHint->setTextAnchorPoint(QPointF(0, 1));
        zoomHint->setPointImage(KRUIBuilder::image(QStringLiteral("Coachmark_Circle")));
        zoomHint->setTextOffset(QPointF(-96, -67));
        zoomHint->setMinTextWidth(81);
        zoomHint->setPreferredWidth(230);
        zoomHint->setTailOffset(83);
        hints.push_back(zoomHint);
    }
    if (identifier == ImageCoachMarkID && navigationBar) {
        auto editHint = std::make_shared<KRCoachMarkHintTextBubble>(text("cEditYourPhotos"), navigationBar);
        editHint->setRelatedViewAnchorPoint(QPointF(0.75, 0.5));
        editHint->setTextAnchorPoint(QPointF(1, 0));
        editHint->setTextOffset(QPointF(-40, -5));
        // The room runs from the back button to 40 points left of the anchor at three quarters of
        // the bar. A bar 320 wide gives 240 - 40 - 48 = 152, used as it is; 260 gives 107, raised
        // to 120; 768 gives 488, cut to 250.
        const double room = navigationBar->bounds().width() * 0.75 - 40 - BackButtonRoom;
        editHint->setPreferredWidth(std::clamp(room, 120.0, 250.0));
        editHint->setTailOffset(10);
        hints.push_back(editHint);
    }
    return hints;
}

void KRiPhoneContentPreviewController::shouldUpdateCoachMark()
{
    // The holder's content changed (an error message came or went): the hints that fit it now.
    if (KRCoachMarkViewController *coachMark = coachMarkController())
        coachMark->reloadHints();
}

namespace {

// The constant exists for its initialiser, which registers the maker when the program's static
// objects are set up, before any preview is requested by class name. The maker returns null for an
// empty document list, so its callers have to allow for that.
const bool kiPhoneContentPreviewRegistered = [] {
    KRContentPreviewController::registerPreviewClass(KRContentPreviewController::iPhoneClassName,
        [](const QList<KRDocumentInfoPtr> &documents, int, const GBPrintInfo::Ptr &printInfo)
            -> KRContentPreviewControllerPtr {
            if (documents.isEmpty())
                return nullptr;
            return std::make_shared<KRiPhoneContentPreviewController>(documents, printInfo);
        });
    return true;
}();

} // namespace
