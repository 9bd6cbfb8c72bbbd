/*
 * Runs the tablet preview screen, where print settings, the preview holder and the printer toolbar
 * share one view. The settings controller supplies an area view; the toolbar and the holder's view
 * are placed in it and laid out by hand whenever its size changes. Holder callbacks pass print
 * info to the settings, and the settings send back edit modes and requests for a new preview.
 * viewDidLoad creates the settings controller, so code that can run earlier checks it for null.
 * Coach marks, the printer sheet and the print progress screen are also driven from here.
 */
#include "KRiPadContentPreviewController.h"

#include "GBImagePreviewView.h"
#include "KRContentPreviewUIBuilder.h"
#include "KRPreviewHolderImageController.h"
#include "KRPreviewHolderImageListController.h"
#include "KRPreviewSpoolCacheKeeper.h"
#include "KRiPadContentPreviewPrinterButton.h"
#include "KRiPadContentPreviewToolbarController.h"

#include "ApplicationAdditions.h"
#include "KRCoachMarkHintTextBubble.h"
#include "KRNavigationController.h"
#include "KRUIBuilder.h"
#include "MPUIManager.h"
#include "Sources/jobs/KRiPadPrintProgressController.h"
#include "Sources/printconfig/KRPrintConfigurationTabBar.h"
#include "Sources/printers/KRiPadPrintersViewController.h"
#include "documents/DocumentInfos/KRAssetDocumentInfo.h"
#include "platform/Bundle.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

using namespace platform::ui;

// The settings screen's questions, answered from the preview and its holder.
class KRiPadContentPreviewController::SettingsDataSource : public KRPrintConfigurationViewControllerDataSource
{
public:
    // A plain pointer is enough, because the preview owns this object and clears it from the
    // settings controller in its destructor.
    explicit SettingsDataSource(KRiPadContentPreviewController *preview)
        : m_preview(preview)
    { }
    std::optional<QList<std::shared_ptr<KRDocumentInfo>>> documentInfos() override
    {
        // The qualified name calls the base's version directly, without virtual dispatch.
        return m_preview->KRContentPreviewControllerBase::documentInfos();
    }
    // With no holder this gives an optional that holds a null image, not an empty optional.
    std::optional<QImage> previewImage() override { return m_preview->settingsPreviewImage(); }
    std::optional<QTransform> previewTransform() override { return m_preview->settingsPreviewTransform(); }
    std::optional<bool> isContentValid() override { return m_preview->KRContentPreviewControllerBase::isContentValid(); }

private:
    KRiPadContentPreviewController *m_preview;
};

int KRiPadContentPreviewController::holderEditModeForSettingsEditMode(qint64 settingsEditMode)
{
    // The settings number their modes differently from the preview view, so the values are mapped
    // one by one: 3 becomes EditModeResize, while 0, 7 or a negative number becomes EditModeNone.
    switch (settingsEditMode) {
    case 1:
        return GBImagePreviewView::EditModeMove;
    case 2:
        return GBImagePreviewView::EditModeFit;
    case 3:
        return GBImagePreviewView::EditModeResize;
    case 4:
        return GBImagePreviewView::EditModeOriginalSize;
    default:
        return GBImagePreviewView::EditModeNone;
    }
}

QSet<QString> KRiPadContentPreviewController::hintNamesFor(
    bool printingPhotos, bool canSwipePages, bool settingsTabBarPresented)
{
    // The printer hint is in every result. For example (false, true, true) gives all three names,
    // while (true, true, false) gives the printer hint alone, because photos get no swipe hint.
    QSet<QString> names { PrinterSelectionHintName };
    if (!printingPhotos && canSwipePages)
        names.insert(SwipePagesHintName);
    if (settingsTabBarPresented)
        names.insert(PrintSettingsHintName);
    return names;
}

KRiPadContentPreviewController::KRiPadContentPreviewController(
    const QList<KRDocumentInfoPtr> &documentInfos, const GBPrintInfo::Ptr &printInfo)
    : KRContentPreviewControllerBase(documentInfos, printInfo)
    , m_settingsDataSource(std::make_unique<SettingsDataSource>(this))
{
    // Set for the class rather than the instance, so each construction sets it again.
    MPUIManager::sharedManager().setUIBuilder(KRUIBuilder::initForDeviceIdiom<KRContentPreviewUIBuilder>(1),
        &KRiPadContentPreviewController::staticMetaObject);
}

KRiPadContentPreviewController::~KRiPadContentPreviewController()
{
    // Cut by hand at the start: Qt would drop the connection only in the QObject destructor, when
    // the members that holderAreaFrameChanged uses are already gone.
    QObject::disconnect(m_holderAreaObservation);
    // The controllers are shared and may outlive this object, so their plain pointers back to it,
    // and to the data source it owns, are cleared here.
    if (m_configurationController) {
        m_configurationController->setDelegate(nullptr);
        m_configurationController->setDataSource(nullptr);
    }
    if (m_toolbarController)
        m_toolbarController->setDelegate(nullptr);
    // Asks for the existing screen, so that destruction does not create a progress screen.
    if (const auto progress = existingPrintProgressController())
        progress->setDelegate(nullptr);
}

KRContentPreviewToolbarController *KRiPadContentPreviewController::toolbarController()
{
    return iPadToolbarController();
}

KRiPadContentPreviewToolbarController *KRiPadContentPreviewController::iPadToolbarController()
{
    // Created on first use and kept, so a caller can reach the toolbar before viewDidLoad puts it
    // into the holder area.
    if (!m_toolbarController) {
        m_toolbarController = std::make_shared<KRiPadContentPreviewToolbarController>();
        m_toolbarController->setDelegate(this);
        m_toolbarController->view()->setAutoresizingMask(FlexibleWidth);
    }
    return m_toolbarController.get();
}

std::shared_ptr<KRPrintProgressController> KRiPadContentPreviewController::printProgressController()
{
    return printProgressControllerMadeBy([](const QList<KRDocumentInfoBindingPtr> &documents, const GBPrintInfo::Ptr &info) {
        return std::make_shared<KRiPadPrintProgressController>(documents, info);
    });
}

ViewController *KRiPadContentPreviewController::mainViewController() const
{
    // The window's root controller presents the disclaimer. It is null when there is no key
    // window, and callers must check for that.
    Window *window = ApplicationAdditions::keyNormalWindow();
    return window ? window->rootViewController() : nullptr;
}

bool KRiPadContentPreviewController::hasInvalidDocumentInfos() const
{
    for (const auto &document : KRContentPreviewControllerBase::documentInfos()) {
        // Only an asset document counts here; an invalid document of another kind does not turn
        // printing off. A null entry fails the cast and is skipped.
        if (std::dynamic_pointer_cast<KRAssetDocumentInfo>(document) && !document->isValid())
            return true;
    }
    return false;
}

void KRiPadContentPreviewController::setPrintEnabled(bool enabled)
{
    // update() asks for false on each run while a photo is invalid; the repeats end here without
    // touching the toolbar.
    if (enabled == isPrintEnabled())
        return;
    KRContentPreviewControllerBase::setPrintEnabled(enabled);
    if (auto *toolbar = toolbarController()) {
        toolbar->setPrintEnabled(enabled);
        toolbar->updateWithPrinter(printer());
    }
}

void KRiPadContentPreviewController::update()
{
    KRContentPreviewControllerBase::update();
    if (auto *toolbar = toolbarController())
        toolbar->setPrintButtonTitle(printButtonTitle());
    // Comes after the base's update so that an invalid photo has the last word. It only turns
    // printing off; previewHolderControllerDidLoadContent is where it is turned on again.
    if (hasInvalidDocumentInfos())
        setPrintEnabled(false);
}

void KRiPadContentPreviewController::showPrintProgress()
{
    const auto progress = printProgressController();
    if (!progress)
        return;
    // Set only once there is a progress screen, because that screen's finish report is what clears
    // the flag.
    m_printing = true;
    progress->presentAnimated(true);
}

void KRiPadContentPreviewController::stopPrinting()
{
    // Uses the existing screen, so stopping when nothing was started does not create one.
    if (const auto progress = existingPrintProgressController())
        progress->stop();
}

void KRiPadContentPreviewController::showPreviewHolder(KRPreviewHolderControllerPtr holder)
{
    // The old view has to go before the base swaps the holders, since previewHolderController() is
    // then expected to give the new one. The isViewLoaded() check avoids loading a view just to
    // remove it.
    if (const auto shown = previewHolderController(); shown && shown->isViewLoaded())
        shown->view()->removeFromSuperview();
    KRContentPreviewControllerBase::showPreviewHolder(std::move(holder));
    installHolderView();
}

void KRiPadContentPreviewController::dismissPreviewHolder()
{
    // Removed while the holder can still be reached, before the base lets it go.
    if (const auto shown = previewHolderController(); shown && shown->isViewLoaded())
        shown->view()->removeFromSuperview();
    KRContentPreviewControllerBase::dismissPreviewHolder();
}

void KRiPadContentPreviewController::installHolderView()
{
    const auto holder = previewHolderController();
    // A holder can arrive before the view and the settings exist. Nothing happens then, and
    // viewDidLoad or viewWillAppear calls this method again.
    if (!holder || !isViewLoaded() || !m_configurationController)
        return;
    View *area = m_configurationController->holderView();
    if (!area)
        return;
    View *holderView = holder->view();
    holderView->setFrame(area->bounds());
    holderView->setAutoresizingMask(FlexibleWidth);
    View *toolbar = m_toolbarController && m_toolbarController->isViewLoaded() ? m_toolbarController->view() : nullptr;
    // The toolbar must stay above the holder's view. Inserting below it works only when it is
    // already in this area, so otherwise the holder is simply added.
    if (toolbar && toolbar->superview() == area)
        area->insertSubviewBelow(holderView, toolbar);
    else
        area->addSubview(holderView);
    const QColor grey = UIBuilderOrPlain(this)->lightGreyBackgroundColor();
    holderView->setBackgroundColor(grey);
    view()->setBackgroundColor(grey);
    // The frame set above covers the whole area; this takes the toolbar's strip off it.
    layoutPreviewHolder();
}

void KRiPadContentPreviewController::layoutViews()
{
    KRContentPreviewControllerBase::layoutViews();
    layoutPreviewHolder();
}

void KRiPadContentPreviewController::layoutPreviewHolder()
{
    if (!isViewLoaded() || !m_configurationController)
        return;
    View *area = m_configurationController->holderView();
    if (!area)
        return;
    const QRectF bounds = area->bounds();
    // An area without a size has not been laid out yet. The views keep their frames until
    // holderAreaFrameChanged reports a real size.
    if (bounds.isEmpty())
        return;
    // Starts at the bottom edge, so without a loaded toolbar the holder gets the full height. In
    // an area 700 high, a toolbar height of 50 would move this to 650 and leave the holder 650.
    qreal toolbarTop = bounds.bottom();
    if (m_toolbarController && m_toolbarController->isViewLoaded()) {
        View *toolbar = m_toolbarController->view();
        // With the settings' details bar open the toolbar steps aside and the holder takes it all.
        if (m_configurationController->isDetailsTabBarPresented()) {
            toolbar->setAlpha(0);
        } else {
            toolbar->setAlpha(1);
            toolbarTop = bounds.bottom() - ToolbarHeight;
        }
        // With the details bar open toolbarTop is still the bottom edge, so the transparent
        // toolbar also lies just outside the area instead of over the holder.
        toolbar->setFrame(QRectF(bounds.left(), toolbarTop, bounds.width(), ToolbarHeight));
        m_toolbarController->layoutViews();
    }
    // The lower bound matters in an area shorter than the toolbar: with a height of 30 and a
    // toolbar of 50 the difference is -20, and the holder gets height 0.
    if (const auto holder = previewHolderController())
        holder->view()->setFrame(QRectF(bounds.left(), bounds.top(), bounds.width(), qMax<qreal>(0, toolbarTop - bounds.top())));
}

void KRiPadContentPreviewController::holderAreaFrameChanged(const QRectF &frame)
{
    // A move without a new size needs no layout, because the toolbar and the holder are placed in
    // the area's own bounds.
    if (frame.size() == m_holderAreaSize)
        return;
    m_holderAreaSize = frame.size();
    layoutPreviewHolder();
}

void KRiPadContentPreviewController::showDisclaimerViewController(
    const std::shared_ptr<KRDisclaimerToPrintViewController> &disclaimer)
{
    // The base learns of the disclaimer even if there is no window to present it in.
    KRContentPreviewControllerBase::showDisclaimerViewController(disclaimer);
    ViewController *main = mainViewController();
    if (!disclaimer || !main)
        return;
    auto navigation = std::make_shared<KRNavigationController>(disclaimer);
    navigation->navigationBar()->setTranslucent(false);
    navigation->setModalPresentationStyle(ViewController::ModalPresentationStyle::FormSheet);
    main->presentViewController(navigation, true);
}

void KRiPadContentPreviewController::dismissDisclaimerViewControllerIsCancelled(bool cancelled)
{
    // Taken down without animation before the base goes on, so the form sheet is not still sliding
    // away while the base handles the answer.
    if (ViewController *main = mainViewController(); main && main->presentedViewController())
        main->dismissViewControllerAnimated(false);
    KRContentPreviewControllerBase::dismissDisclaimerViewControllerIsCancelled(cancelled);
}

void KRiPadContentPreviewController::updateCurrentHints()
{
    const auto holder = previewHolderController();
    // The settings hint depends on the tab bar being presented, and the swipe hint on a holder
    // that can swipe; with no holder there is no swipe hint.
    const bool tabBar = m_configurationController && m_configurationController->isTabBarPresented();
    m_currentHintNames = hintNamesFor(isPrintingPhotos(), holder && holder->canSwipePages(), tabBar);
}

void KRiPadContentPreviewController::showCoachMarksIfNeeded()
{
    // shouldShowCoachMark and hintsForCoachMarkViewController read the stored names instead of
    // working them out, so the names are refreshed before the base runs.
    updateCurrentHints();
    KRContentPreviewControllerBase::showCoachMarksIfNeeded();
}

bool KRiPadContentPreviewController::shouldShowCoachMark() const
{
    // No stored record means no coach mark. An empty set is different: every current hint is then
    // still unseen, and the loop returns true.
    const auto shown = KRCoachMarkViewController::shownHintsForCoachMark(coachMarkID());
    if (!shown)
        return false;
    // One unseen hint is enough. If only the printer hint was shown before and the swipe hint now
    // applies as well, the coach mark appears again.
    for (const QString &name : m_currentHintNames) {
        if (!shown->contains(name))
            return true;
    }
    return false;
}

void KRiPadContentPreviewController::shouldUpdateCoachMark()
{
    // A coach mark already on screen gets its hints replaced; otherwise the change may be the
    // reason to show one.
    if (coachMarkController())
        updateCoachMark();
    else
        showCoachMarksIfNeeded();
}

void KRiPadContentPreviewController::updateCoachMark()
{
    const QSet<QString> before = m_currentHintNames;
    updateCurrentHints();
    // Hints are reloaded only when the set of names differs, so repeated tab bar updates leave the
    // visible coach mark alone.
    if (before != m_currentHintNames) {
        if (auto *coachMark = coachMarkController())
            coachMark->reloadHints();
    }
}

void KRiPadContentPreviewController::didShowCoachMark()
{
    KRContentPreviewControllerBase::didShowCoachMark();
    const QString identifier = coachMarkID();
    // Adds to the earlier names instead of replacing them. If printer and swipe were shown before
    // and printer and settings are shown now, all three are stored, and the swipe hint does not
    // count as new again.
    KRCoachMarkViewController::setShownHints(
        KRCoachMarkViewController::shownHintsForCoachMark(identifier).value_or(QSet<QString>()) | m_currentHintNames,
        identifier);
}

std::vector<std::shared_ptr<KRCoachMarkHint>> KRiPadContentPreviewController::hintsForCoachMarkViewController(
    KRCoachMarkViewController *)
{
    std::vector<std::shared_ptr<KRCoachMarkHint>> hints;
    const auto text = [](const char *key) { return QStringList { platform::localizedString(QString::fromLatin1(key)) }; };
    // This hint depends on the toolbar's view alone and not on the names, since hintNamesFor
    // includes the printer hint in every set.
    if (m_toolbarController && m_toolbarController->isViewLoaded()) {
        auto printerHint
            = std::make_shared<KRCoachMarkHintTextBubble>(text("cSelectOtherPrinterNearYou"), m_toolbarController->view());
        printerHint->setTextOffset(QPointF(0, -5));
        printerHint->setTextAnchorPoint(QPointF(0.5, 1));
        printerHint->setPreferredWidth(230);
        printerHint->setRelatedViewAnchorPoint(QPointF(0.54, 0));
        hints.push_back(printerHint);
    }
    if (m_currentHintNames.contains(SwipePagesHintName) && isViewLoaded()) {
        auto swipeHint = std::make_shared<KRCoachMarkHintTextBubble>(text("cSwipeBetweenPages"), view());
        swipeHint->setTextOffset(QPointF(-25, 0));
        swipeHint->setTextAnchorPoint(QPointF(1, 0));
        swipeHint->setPreferredWidth(500);
        swipeHint->setRelatedViewAnchorPoint(QPointF(0.9, 0.34));
        swipeHint->setTailOffset(7);
        hints.push_back(swipeHint);
    }
    if (m_currentHintNames.contains(PrintSettingsHintName) && m_configurationController) {
        // The name says the tab bar was presented when the hints were last updated; the view
        // itself is checked again, as the bubble needs one to point at.
        if (View *tabBar = m_configurationController->tabBar()) {
            auto settingsHint = std::make_shared<KRCoachMarkHintTextBubble>(text("cChangeSettingsPrint"), tabBar);
            settingsHint->setTextOffset(QPointF(0, 21));
            settingsHint->setTextAnchorPoint(QPointF(0.5, 0));
            settingsHint->setPreferredWidth(500);
            settingsHint->setRelatedViewAnchorPoint(QPointF(0.58, 1));
            hints.push_back(settingsHint);
        }
    }
    return hints;
}

void KRiPadContentPreviewController::viewDidLoad()
{
    KRContentPreviewControllerBase::viewDidLoad();
    View *root = view();
    root->setBackgroundColor(Qt::white);
    m_configurationController = std::make_shared<KRiPadPrintConfigurationViewController>(configurationPrintInfo());
    // Delegate and data source are set before view() is called, because loading the settings' view
    // may already put questions to them.
    m_configurationController->setDelegate(this);
    m_configurationController->setDataSource(m_settingsDataSource.get());
    View *settings = m_configurationController->view();
    settings->setFrame(root->bounds());
    settings->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    root->addSubview(settings);
    View *area = m_configurationController->holderView();
    // The toolbar goes into the area before the holder does, which lets installHolderView at the
    // end slip the holder's view in beneath it.
    if (auto *toolbar = iPadToolbarController(); toolbar && area)
        area->addSubview(toolbar->view());
    m_configurationController->updateConfiguration();
    if (area) {
        // The size is stored before connecting, so a first report of the same size causes no extra
        // layout. The connection is kept for the destructor.
        m_holderAreaSize = area->frame().size();
        m_holderAreaObservation = QObject::connect(
            area, &View::frameChanged, this, [this](const QRectF &frame) { holderAreaFrameChanged(frame); });
    }
    // A holder given before the view loaded.
    installHolderView();
}

void KRiPadContentPreviewController::viewWillAppear(bool animated)
{
    KRContentPreviewControllerBase::viewWillAppear(animated);
    // The settings' view was added as a plain subview, so this class passes appearance and
    // rotation calls on itself.
    if (m_configurationController)
        m_configurationController->viewWillAppear(animated);
    const auto info = printInfo();
    // The toolbar gets null when there is no print info, or when its printer is not a GBPrinter.
    if (auto *toolbar = toolbarController())
        toolbar->updateWithPrinter(info ? std::dynamic_pointer_cast<GBPrinter>(info->printer()) : nullptr);
    installHolderView();
}

void KRiPadContentPreviewController::viewWillDisappear(bool animated)
{
    KRContentPreviewControllerBase::viewWillDisappear(animated);
    // A sheet still open is closed at once, without animation, so that it does not stay behind
    // after this screen has gone.
    if (KRPseudoModalViewControllerAdditions::presentingPseudoViewController())
        KRPseudoModalViewControllerAdditions::dismissPseudoModalViewControllerAnimated(false);
}

void KRiPadContentPreviewController::didRotateFromInterfaceOrientation(int fromOrientation)
{
    KRContentPreviewControllerBase::didRotateFromInterfaceOrientation(fromOrientation);
    if (m_configurationController)
        m_configurationController->didRotateFromInterfaceOrientation(fromOrientation);
}

View *KRiPadContentPreviewController::presentingViewForPseudoModalViewController()
{
    auto *toolbar = iPadToolbarController();
    return toolbar ? toolbar->presentingViewForPseudoModalViewController() : nullptr;
}

void KRiPadContentPreviewController::columnViewControllerDidChangeOffset()
{
    // Scrolling the columns moves the toolbar that the sheet is attached to, so an open sheet has
    // to work out its position again.
    if (auto *sheet = KRPseudoModalViewControllerAdditions::presentingPseudoViewController())
        sheet->updateContentPosition();
}

KRPrintConfigurationViewControllerDataSource *KRiPadContentPreviewController::settingsDataSource() const
{
    return m_settingsDataSource.get();
}

QTransform KRiPadContentPreviewController::settingsPreviewTransform() const
{
    const auto holder = previewHolderController();
    // Without a holder the settings get the identity transform, which leaves coordinates
    // unchanged.
    return holder ? holder->previewTransform() : QTransform();
}

QImage KRiPadContentPreviewController::settingsPreviewImage() const
{
    const auto holder = previewHolderController();
    return holder ? holder->previewImage() : QImage();
}

void KRiPadContentPreviewController::giveSettingsPrintInfo(const GBPrintInfo::Ptr &printInfo)
{
    // Load callbacks can come before viewDidLoad has made the settings. The print info itself may
    // be null, as previewHolderControllerDidLoadContent passes null when it has none to give.
    if (!m_configurationController)
        return;
    m_configurationController->setPrintInfo(printInfo);
    m_configurationController->setConfigurationOptions(configurationOptions());
}

void KRiPadContentPreviewController::printConfigurationViewControllerWillStart(KRPrintConfigurationViewController *)
{
    if (const auto holder = previewHolderController())
        holder->willStartEditing();
}

void KRiPadContentPreviewController::printConfigurationViewControllerDidFinish(
    KRPrintConfigurationViewController *, bool applied)
{
    // The local pointer keeps this holder alive through all three steps. Editing ends first, so
    // the settings then receive print info that reflects the applied or dropped changes, and the
    // holder is redrawn last.
    const auto holder = previewHolderController();
    if (holder)
        holder->didFinishEditingSuccessfully(applied);
    if (m_configurationController)
        m_configurationController->setPrintInfo(configurationPrintInfo());
    if (holder)
        holder->update();
}

void KRiPadContentPreviewController::iPadPrintConfigurationViewControllerRequiresPreviewForPrintInfo(
    KRiPadPrintConfigurationViewController *, const std::shared_ptr<GBPrintInfo> &printInfo)
{
    updatePreviewWithPrintInfo(printInfo);
}

void KRiPadContentPreviewController::iPadPrintConfigurationViewControllerRequiresEditMode(
    KRiPadPrintConfigurationViewController *, qint64 mode)
{
    const auto holder = previewHolderController();
    const int holderMode = holderEditModeForSettingsEditMode(mode);
    // The photo holders take edit modes; others have no photo to place.
    if (auto *photo = dynamic_cast<KRPreviewHolderImageController *>(holder.get()))
        photo->setEditMode(holderMode);
    else if (auto *photos = dynamic_cast<KRPreviewHolderImageListController *>(holder.get()))
        photos->setEditMode(holderMode);
}

void KRiPadContentPreviewController::iPadPrintConfigurationViewControllerDidUpdateTabBar(
    KRiPadPrintConfigurationViewController *)
{
    // The settings hint applies only while the tab bar is presented, so a change of the bar can
    // add or remove a hint.
    shouldUpdateCoachMark();
}

void KRiPadContentPreviewController::contentPreviewToolbarControllerRequiresPrint(KRContentPreviewToolbarController *)
{
    print();
}

void KRiPadContentPreviewController::contentPreviewToolbarControllerRequiresPrinterSelection(
    KRContentPreviewToolbarController *)
{
    auto *toolbar = iPadToolbarController();
    auto printers = std::make_shared<KRiPadPrintersViewController>();
    toolbar->setHighlighted(true);
    const int mode = toolbar->gestureRecognizerInitiatedPrinterSelection() ? KRPseudoModalPresentByGesture
                                                                           : KRPseudoModalPresentAnimated;
    // The closure can run long after this method returns, when the toolbar may be gone; QPointer
    // turns null in that case.
    QPointer<KRiPadContentPreviewToolbarController> guard(toolbar);
    KRPseudoModalViewControllerAdditions::presentPseudoModalViewController(this, printers, mode, [guard](bool shown) {
        if (!shown && guard)
            guard->setHighlighted(false);
    });
    // Without a window to show it on there is no sheet to wait for.
    const auto *sheet = KRPseudoModalViewControllerAdditions::presentingPseudoViewController();
    if (!sheet || sheet->contentViewController() != printers)
        toolbar->setHighlighted(false);
}

void KRiPadContentPreviewController::printProgressControllerDidFinish(
    KRPrintProgressController *controller, const QVariantMap &)
{
    if (!controller)
        return;
    // The screen that reports may be the last owner of itself: it lives until it has gone.
    const auto finishing = controller->weak_from_this().lock();
    controller->dismissAnimated(true, [finishing] { KRPreviewSpoolCacheKeeper::printProgressDidEnd(); });
    // Only the screen that reported is forgotten. If another one has been stored since, it stays.
    if (existingPrintProgressController().get() == controller)
        setPrintProgressController(nullptr);
    m_printing = false;
}

void KRiPadContentPreviewController::previewHolderControllerWillLoadContent(KRPreviewHolderController *holder)
{
    KRContentPreviewControllerBase::previewHolderControllerWillLoadContent(holder);
    // While the content loads the settings work with the configuration's print info; a finished
    // load replaces it with the holder's own.
    giveSettingsPrintInfo(configurationPrintInfo());
}

void KRiPadContentPreviewController::previewHolderControllerDidLoadContent(KRPreviewHolderController *holder)
{
    KRContentPreviewControllerBase::previewHolderControllerDidLoadContent(holder);
    // After a load only a vanished photo stops printing; the print command refuses what the
    // printer cannot take. Decided first: the settings ask whether the content is valid.
    setPrintEnabled(!hasInvalidDocumentInfos());
    // The && binds tighter than the ?:, so the holder's print info is used only if both the
    // configuration info and the holder exist, and null is passed otherwise.
    giveSettingsPrintInfo(configurationPrintInfo() && holder ? holder->printInfo() : nullptr);
}

void KRiPadContentPreviewController::previewHolderControllerDidFailLoadContent(
    KRPreviewHolderController *holder, const platform::ErrorPtr &error)
{
    KRContentPreviewControllerBase::previewHolderControllerDidFailLoadContent(holder, error);
    // A failed load brings no new print info, so the settings are only asked to update with what
    // they have.
    if (m_configurationController)
        m_configurationController->updateConfiguration();
}

void KRiPadContentPreviewController::previewHolderControllerDocumentTypeDidChange(
    KRPreviewHolderController *holder, const KRDocumentInfoPtr &documentInfo)
{
    // The base may replace the holder while it handles the new type, yet the plain pointer is used
    // again below. The lock gives null if no shared pointer owns the holder.
    const auto keepAlive = holder ? holder->weak_from_this().lock() : nullptr;
    KRContentPreviewControllerBase::previewHolderControllerDocumentTypeDidChange(holder, documentInfo);
    if (!m_configurationController)
        return;
    const auto info = configurationPrintInfo();
    m_configurationController->setPrintInfo(info);
    // The holder that reported the change stays alive through keepAlive.
    if (info && holder) {
        // The page count is carried over from the reporting holder, so a 12-page document is known
        // as such before the options, attributes and configuration are refreshed.
        if (const auto reportedInfo = holder->printInfo())
            info->setDocumentPageCount(reportedInfo->documentPageCount());
    }
    m_configurationController->setConfigurationOptions(configurationOptions());
    m_configurationController->updateAttributes();
    m_configurationController->updateConfiguration();
}

void KRiPadContentPreviewController::previewHolderControllerDidChangeAttributes(KRPreviewHolderController *holder)
{
    KRContentPreviewControllerBase::previewHolderControllerDidChangeAttributes(holder);
    if (m_configurationController)
        m_configurationController->setPrintInfo(configurationPrintInfo());
}

void KRiPadContentPreviewController::previewHolderControllerDidChangeContent(KRPreviewHolderController *holder)
{
    KRContentPreviewControllerBase::previewHolderControllerDidChangeContent(holder);
}

void KRiPadContentPreviewController::previewHolderControllerShouldClose(KRPreviewHolderController *)
{
    // The delegate decides how to close the preview; without one the screen pops itself.
    if (auto *owner = delegate())
        owner->contentPreviewControllerShouldClose(this);
    else
        ViewControllerNavigationAdditions::popViewControllerAnimated(this, true);
}

void KRiPadContentPreviewController::previewHolderControllerWantToShowController(
    KRPreviewHolderController *, const std::shared_ptr<ViewController> &controller)
{
    if (controller)
        ViewControllerNavigationAdditions::pushViewController(this, controller, true);
}

namespace {

// Initialized at program start for the registration it performs. The unnamed int is the preview
// type, which plays no part in creating this screen.
const bool kiPadContentPreviewRegistered = [] {
    KRContentPreviewController::registerPreviewClass(KRContentPreviewController::iPadClassName,
        [](const QList<KRDocumentInfoPtr> &documents, int, const GBPrintInfo::Ptr &printInfo)
            -> KRContentPreviewControllerPtr {
            if (documents.isEmpty())
                return nullptr;
            return std::make_shared<KRiPadContentPreviewController>(documents, printInfo);
        });
    return true;
}();

} // namespace
