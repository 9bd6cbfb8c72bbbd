/*
 * Runs the top-level print settings bar: it creates the setting groups, shows the available ones
 * as tab items and keeps track of which is open. A tap closes the current group, makes the chosen
 * one current and tells the delegate that editing starts. Clearing the current group reports a
 * finish, with a flag that is true when it came through done(). The Done button's visibility
 * changes the bar's item list, so update() and childIndexForItem() must agree on the number of
 * leading spaces.
 */
#include "KRPrintConfigurationRootController.h"

#include "KRPrintConfigurationButtonTabBarItem.h"
#include "KRPrintConfigurationNumberOfCopiesController.h"
#include "KRPrintConfigurationSettingGroups.h"
#include "KRPrintConfigurationTabBar.h"

#include "Sources/ui/MPUIBuilder.h"
#include "Spoolcraft/PrintService/core/GBPrinterKinds.h"
#include "platform/NamedImageCache.h"
#include "platform/ui/ImageView.h"

KRPrintConfigurationRootController::ChildMakers &KRPrintConfigurationRootController::childMakers()
{
    // Created on first use, so other source files can fill their slots during static
    // initialisation in any order.
    static ChildMakers makers;
    return makers;
}

KRPrintConfigurationRootController::~KRPrintConfigurationRootController()
{
    // An item outside any view is deleted here. One that still has a superview is left there, with
    // its kept mark cleared.
    if (m_doneItem && !m_doneItem->superview())
        delete m_doneItem.data();
    else if (m_doneItem)
        m_doneItem->setKeptByOwner(false);
}

bool KRPrintConfigurationRootController::isAvailable() const
{
    const GBPrinter::Ptr current = printer();
    if (!current || !current->isAvailable())
        return false;
    // No answer from the data source counts as valid content.
    if (dataSource() && !dataSource()->isContentValid().value_or(true))
        return false;
    return GBPrinterKinds::isCloudPrintPrinter(*current) || GBPrinterKinds::isWiFiPrinter(*current)
        || (GBPrinterKinds::isMSVPrinter(*current) && !previewImage().isNull());
}

void KRPrintConfigurationRootController::setup()
{
    KRPrintConfigurationGroupController::setup();
    KRPrintConfigurationTabBar *bar = toolbar();
    bar->setContentInsets({});
    // QMarginsF takes left, top, right, bottom. A 10 × 10 image gets caps of 1, 2, 8 and 7, which
    // leaves one column and one row to stretch. The lower limit of 0 covers images smaller than
    // that.
    const QImage background = platform::NamedImageCache::imageNamed(QStringLiteral("print-settings-background"));
    // Stretched between a left cap of 1 and a top cap of 2.
    const QMarginsF caps = background.isNull()
        ? QMarginsF()
        : QMarginsF(1, 2, std::max(0.0, background.deviceIndependentSize().width() - 2),
            std::max(0.0, background.deviceIndependentSize().height() - 3));
    auto *backgroundView = new platform::ui::ImageView(platform::ResizableImage { background, caps });
    backgroundView->setFrame(bar->bounds());
    backgroundView->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
    // Index 0 places the image behind the bar's other subviews.
    bar->insertSubview(backgroundView, 0);

    const std::shared_ptr<GBPrintInfo> info = printInfo();
    const ChildMakers &makers = childMakers();
    // An empty slot gives a null child, which add() skips, so a tool that was not registered is
    // absent from the bar.
    const auto made = [&info](const Maker &maker) { return maker ? maker(info) : nullptr; };
    QList<KRPrintConfigurationController::Ptr> children;
    // Returns a plain pointer for later comparison; the list holds the shared ownership.
    const auto add = [&children](const KRPrintConfigurationController::Ptr &child) {
        if (child)
            children << child;
        return child.get();
    };
    // The order of these calls is the order of the tabs.
    m_numberOfCopies = add(create<KRPrintConfigurationNumberOfCopiesController>(info));
    m_numberOfImages = add(made(makers.numberOfImages));
    add(create<KRPrintConfigurationColorAndQualityController>(info));
    add(create<KRPrintConfigurationPaperController>(info));
    add(create<KRPrintConfigurationLayoutController>(info));
    add(made(makers.pageRange));
    add(made(makers.photoCrop));
    add(made(makers.photoAdjust));
    add(made(makers.move));
    add(made(makers.resize));
    add(made(makers.contacts));
    setConfigurationControllers(children);
}

KRPrintConfigurationDoneTabBarItem *KRPrintConfigurationRootController::doneItem()
{
    if (!m_doneItem) {
        m_doneItem = KRPrintConfigurationTabBarItem::tabBarItem<KRPrintConfigurationDoneTabBarItem>();
        // The same item is reused each time the bar is rebuilt, so it is marked as kept by this
        // controller.
        m_doneItem->setKeptByOwner(true);
        m_doneItem->setContentInsets(QMarginsF(14, 0, 14, 0));
        if (platform::ui::Button *button = m_doneItem->button())
            button->addTarget([this](platform::ui::Control *) { done(); }, platform::ui::Control::TouchUpInside);
    }
    return m_doneItem;
}

void KRPrintConfigurationRootController::setShouldShowDoneButton(bool show)
{
    // An unchanged value returns early and avoids rebuilding the bar.
    if (show == m_shouldShowDoneButton)
        return;
    m_shouldShowDoneButton = show;
    update();
}

// Rebuilds the bar as flexible space, available tabs, flexible space. With the Done button it
// becomes fixed space, flexible space, tabs, flexible space, Done. Any change to the leading
// spaces must be matched in childIndexForItem().
void KRPrintConfigurationRootController::update()
{
    KRPrintConfigurationGroupController::update();
    std::vector<KRTabBarItem *> items { KRPrintConfigurationTabBarItem::flexibleSpaceTabBarItem() };
    const bool tablet = MPUIBuilder::isTablet();
    for (const auto &child : availableConfiqurationControllers()) {
        KRPrintConfigurationTabBarItem *item = child->tabBarItem();
        if (!item)
            continue;
        if (!tablet)
            item->setWidth(75);
        items.push_back(item);
    }
    items.push_back(KRPrintConfigurationTabBarItem::flexibleSpaceTabBarItem());
    // The two flexible spaces are always in the list, so more than two items means at least one
    // tab. Without a tab there is no Done button either.
    if (m_shouldShowDoneButton && items.size() > 2) {
        KRPrintConfigurationDoneTabBarItem *done = doneItem();
        items.push_back(done);
        // Sized before its width is read: the fixed space on the left gets the same width, which
        // keeps the tabs centred.
        done->sizeToFit();
        KRPrintConfigurationTabBarItem *fixed = KRPrintConfigurationTabBarItem::fixedSpaceTabBarItem();
        fixed->setWidth(done->frame().width());
        items.insert(items.begin(), fixed);
    }
    if (items.size() > 2) {
        toolbar()->setItems(items);
    } else {
        // Here the list holds just the two new spaces, which were not handed to the bar, so they
        // are deleted here.
        for (KRTabBarItem *space : items)
            delete space;
        toolbar()->setItems({});
    }
    toolbar()->layoutSubviews();
}

KRPrintConfigurationController *KRPrintConfigurationRootController::numberOfCopiesController() const
{
    return m_numberOfCopies;
}

KRPrintConfigurationController *KRPrintConfigurationRootController::numberOfImagesController() const
{
    // Null when no maker was registered for the number of images.
    return m_numberOfImages;
}

bool KRPrintConfigurationRootController::isNumberList(const KRPrintConfigurationController *controller) const
{
    // The null check matters because m_numberOfImages can itself be null, and a null controller
    // would then count as a list.
    return controller && (controller == m_numberOfCopies || controller == m_numberOfImages);
}

void KRPrintConfigurationRootController::setCurrentController(const KRPrintConfigurationController::Ptr &controller)
{
    setCurrentController(controller, false);
}

void KRPrintConfigurationRootController::setCurrentController(
    const KRPrintConfigurationController::Ptr &controller, bool doneButtonPressed)
{
    // Worked out before the base call changes the current controller. Going from an open child to
    // none is a finish; switching between children, or clearing twice, is not.
    const bool finishing = currentController() && !controller;
    KRPrintConfigurationGroupController::setCurrentController(controller);
    if (finishing)
        notifyDelegateDidFinishSuccessfully(doneButtonPressed);
    // The lists leave the Done button as it was.
    if (isNumberList(controller.get()))
        setShouldShowDoneButton(m_shouldShowDoneButton || controller->shouldShowDoneButton());
    else
        setShouldShowDoneButton(controller ? controller->shouldShowDoneButton() : false);
}

void KRPrintConfigurationRootController::done()
{
    setShouldShowDoneButton(false);
    toolbar()->setSelectedItem(nullptr);
    // The child closes while it is still current and before the finish is reported. The crop
    // group, for instance, stores its area on closing, so the delegate hears of the finish after
    // that.
    if (const auto current = currentController())
        current->disapearAnimated(true);
    setCurrentController(nullptr, true);
    toolbar()->layoutSubviews();
}

void KRPrintConfigurationRootController::printConfigurationControllerWantsDisappear(
    KRPrintConfigurationController *controller)
{
    controller->disapearAnimated(true);
    toolbar()->setSelectedItem(nullptr);
    // A number list opened without a Done button has no other way to confirm, so closing it counts
    // as done. Otherwise the child is closed and deselected here without a finish being reported.
    if (isNumberList(controller) && !m_shouldShowDoneButton)
        done();
}

void KRPrintConfigurationRootController::disapearAnimated(bool animated)
{
    KRPrintConfigurationGroupController::disapearAnimated(animated);
    // Reports a finish for an open child with the flag false, whereas done() passes true.
    setCurrentController(nullptr);
}

int KRPrintConfigurationRootController::childIndexForItem(KRTabBar *tabBar, KRTabBarItem *item)
{
    const int index = KRPrintConfigurationGroupController::childIndexForItem(tabBar, item);
    // Takes off the leading spaces. In a bar of space, A, B, space, B is at 2 and gives 1; with
    // Done there are two leading spaces, so B is at 3 and again gives 1.
    return index < 0 ? -1 : index - (m_shouldShowDoneButton ? 2 : 1);
}

void KRPrintConfigurationRootController::tabBarDidSelectItem(KRTabBar *tabBar, KRTabBarItem *item)
{
    // Looked up before the current child changes, since that can show or hide Done and shift the
    // positions.
    const int index = childIndexForItem(tabBar, item);
    const auto available = availableConfiqurationControllers();
    // Leading spaces give a negative index, and the trailing space and Done give one past the last
    // child.
    if (index < 0 || index >= available.size())
        return;
    const KRPrintConfigurationController::Ptr chosen = available[index];
    // Read before the current child closes, so it tells whether a details bar was already up. In
    // that case the new child appears without animation.
    const bool detailsBarShown = appearance() && appearance()->detailsTabBar();
    if (const auto current = currentController())
        current->disapearAnimated(isNumberList(chosen.get()));
    setCurrentController(chosen);
    chosen->appearAnimated(!detailsBarShown);
    notifyDelegateWillStart();
}

void KRPrintConfigurationRootController::settingsChangeNotifierDidChangeSetting(
    MPSettingsChangeNotifier *, const QString &setting, const QVariant &, const QVariant &)
{
    // The photo tools depend on the images per sheet.
    if (setting == QLatin1String("numberOfImages"))
        update();
}

void KRPrintConfigurationRootController::notifyDelegateWillStart()
{
    // A delegate that is missing or does not implement the root's interface is passed over
    // silently.
    if (auto *listener = dynamic_cast<KRPrintConfigurationRootControllerDelegate *>(delegate()))
        listener->printConfigurationRootControllerWillStart(this);
}

void KRPrintConfigurationRootController::notifyDelegateDidFinishSuccessfully(bool applied)
{
    if (auto *listener = dynamic_cast<KRPrintConfigurationRootControllerDelegate *>(delegate()))
        listener->printConfigurationRootControllerDidFinish(this, applied);
}
