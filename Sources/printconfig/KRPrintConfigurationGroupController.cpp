/*
 * Keeps a set of child controllers in step and lets a tab bar switch between them. Options,
 * appearance, data source and print info set on the group are passed down to its children, while
 * requests for a preview or an edit mode travel up from the children to the group's own delegate.
 * The update rebuilds the bar from the children available at that moment, and a selection is
 * turned back into a child by its position. The group is the delegate of its current child alone.
 */
#include "KRPrintConfigurationGroupController.h"

#include "KRPrintConfigurationTabBar.h"
#include "KRPrintConfigurationTabBarItem.h"

KRPrintConfigurationGroupController::~KRPrintConfigurationGroupController()
{
    // The child is shared and may outlive the group, so its pointer back is cleared, but only if
    // it still points here.
    if (m_current && m_current->delegate() == this)
        m_current->setDelegate(nullptr);
}

void KRPrintConfigurationGroupController::setConfigurationControllers(
    const QList<KRPrintConfigurationController::Ptr> &children)
{
    m_children = children;
    for (const auto &child : m_children) {
        // Children start with the group's present options, appearance and data source; the print
        // info is passed on by onNewPrintInfo().
        child->setConfigurationOptions(configurationOptions());
        child->setAppearance(appearance());
        child->setDataSource(dataSource());
    }
}

void KRPrintConfigurationGroupController::setCurrentController(const KRPrintConfigurationController::Ptr &controller)
{
    if (m_current && m_current->delegate() == this)
        m_current->setDelegate(nullptr);
    // The old child is released before this assignment, since afterwards the group may hold no
    // pointer to it. A null controller leaves the group with no current child.
    m_current = controller;
    if (m_current)
        m_current->setDelegate(this);
}

// This query also changes state: available children get the group's appearance and the others lose
// theirs.
QList<KRPrintConfigurationController::Ptr> KRPrintConfigurationGroupController::availableConfiqurationControllers()
{
    QList<KRPrintConfigurationController::Ptr> available;
    for (const auto &child : m_children) {
        if (child->isAvailable()) {
            available << child;
            child->setAppearance(appearance());
        } else {
            // Closing comes before the appearance is taken away, because a details child needs it
            // both to tell that it is open and to hide its view.
            if (child->isPresented())
                child->disapearAnimated(false);
            child->setAppearance(nullptr);
        }
    }
    return available;
}

void KRPrintConfigurationGroupController::didRotateFromInterfaceOrientation(int fromOrientation)
{
    if (m_current)
        m_current->didRotateFromInterfaceOrientation(fromOrientation);
}

void KRPrintConfigurationGroupController::setDataSource(KRPrintConfigurationControllerDataSource *dataSource)
{
    KRPrintConfigurationToolbarController::setDataSource(dataSource);
    for (const auto &child : m_children)
        child->setDataSource(dataSource);
}

void KRPrintConfigurationGroupController::setPrintInfo(const std::shared_ptr<GBPrintInfo> &printInfo)
{
    KRPrintConfigurationToolbarController::setPrintInfo(printInfo);
    onNewPrintInfo(printInfo);
}

// Passes on the stored print info, not the argument, so setPrintInfo() calls the inherited setter
// first.
void KRPrintConfigurationGroupController::onNewPrintInfo(const std::shared_ptr<GBPrintInfo> &)
{
    for (const auto &child : m_children)
        child->setPrintInfo(printInfo());
}

void KRPrintConfigurationGroupController::update()
{
    KRPrintConfigurationToolbarController::update();
    std::vector<KRTabBarItem *> items;
    for (const auto &child : availableConfiqurationControllers())
        if (child->tabBarItem())
            items.push_back(child->tabBarItem());
    toolbar()->setItems(items);
    // Updates unavailable children too, although they have no item in the bar.
    for (const auto &child : m_children)
        child->update();
}

void KRPrintConfigurationGroupController::appearAnimated(bool animated)
{
    // Tested before the inherited call, so a group that is already open keeps its selection when
    // it is shown again.
    if (isPresented() || !m_shouldAutoselectFirstItem) {
        KRPrintConfigurationToolbarController::appearAnimated(animated);
        return;
    }
    KRPrintConfigurationToolbarController::appearAnimated(animated);
    // With no available child the bar is empty and there is no index 0 to select.
    if (!toolbar()->items().empty())
        toolbar()->selectItemAtIndex(0);
}

void KRPrintConfigurationGroupController::disapearAnimated(bool animated)
{
    KRPrintConfigurationToolbarController::disapearAnimated(animated);
    if (m_current)
        m_current->disapearAnimated(animated);
}

void KRPrintConfigurationGroupController::setAppearance(KRPrintConfigurationControllerAppearance *appearance)
{
    KRPrintConfigurationToolbarController::setAppearance(appearance);
    for (const auto &child : m_children)
        child->setAppearance(appearance);
}

void KRPrintConfigurationGroupController::setConfigurationOptions(quint64 options)
{
    KRPrintConfigurationToolbarController::setConfigurationOptions(options);
    // Reads the options back through the getter, so children receive what the inherited setter
    // stored.
    for (const auto &child : m_children)
        child->setConfigurationOptions(configurationOptions());
}

int KRPrintConfigurationGroupController::childIndexForItem(KRTabBar *tabBar, KRTabBarItem *item)
{
    const auto &items = tabBar->items();
    const auto it = std::find(items.begin(), items.end(), item);
    return it == items.end() ? -1 : int(it - items.begin());
}

void KRPrintConfigurationGroupController::tabBarDidSelectItem(KRTabBar *tabBar, KRTabBarItem *item)
{
    const int index = childIndexForItem(tabBar, item);
    const auto available = availableConfiqurationControllers();
    if (index >= 0 && index < available.size()) {
        // The old child closes while the group is still its delegate, and only then is the new one
        // installed. Choosing the current item again therefore closes and reopens its child.
        if (m_current)
            m_current->disapearAnimated(false);
        setCurrentController(available[index]);
    }
    // An item not found gives -1 and skips the switch, but a current child is still asked to
    // appear.
    if (m_current)
        m_current->appearAnimated(true);
}

void KRPrintConfigurationGroupController::printConfigurationControllerRequiresPreviewForPrintInfo(
    KRPrintConfigurationController *, const std::shared_ptr<GBPrintInfo> &printInfo)
{
    notifyDelegteRequiresPreviewForPrintInfo(printInfo);
}

void KRPrintConfigurationGroupController::printConfigurationControllerDidDisapear(KRPrintConfigurationController *)
{
    // Clears both the child and the bar's selection, so no item stays marked for a child that has
    // closed itself.
    setCurrentController(nullptr);
    toolbar()->setSelectedItem(nullptr);
}

void KRPrintConfigurationGroupController::printConfigurationControllerRequiresEditMode(
    KRPrintConfigurationController *, qint64 mode)
{
    notifyDelegteRequiresEditMode(mode);
}

void KRPrintConfigurationGroupController::settingsChangeNotifierDidChangeSetting(
    MPSettingsChangeNotifier *, const QString &, const QVariant &, const QVariant &)
{
    // The values live in the shared print info already; a group has nothing to redo.
}
