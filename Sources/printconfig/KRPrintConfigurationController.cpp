/*
 * Gives the nodes of the settings tree their shared base: it holds the print info and the bar
 * item, and passes requests up to the delegate. The delegate, data source and appearance are plain
 * pointers that the node does not own, so whoever sets them has to reset them before those objects
 * go away. Without a delegate the notifications do nothing, and without a print info or data
 * source the getters return empty values.
 */
#include "KRPrintConfigurationController.h"

#include "KRPrintConfigurationTabBarItem.h"

#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "Spoolcraft/PrintService/core/GBPrinterKinds.h"

KRPrintConfigurationController::KRPrintConfigurationController(const std::shared_ptr<GBPrintInfo> &printInfo)
    : m_printInfo(printInfo)
{ }

KRPrintConfigurationController::~KRPrintConfigurationController()
{
    // The guarded pointer becomes null when the item was already destroyed elsewhere, for example
    // together with its bar.
    if (!m_tabBarItem)
        return;
    // An item shown in a bar goes with the bar; one left out of every bar goes with its node.
    if (m_tabBarItem->superview())
        m_tabBarItem->setKeptByOwner(false);
    else
        delete m_tabBarItem.data();
}

void KRPrintConfigurationController::setTabBarItem(KRPrintConfigurationTabBarItem *item)
{
    // Setting the same item again must not reach the code below, which could delete the item being
    // kept.
    if (item == m_tabBarItem)
        return;
    // The old item follows the same rule as in the destructor: one shown in a bar is left to that
    // bar, a loose one is deleted here.
    if (m_tabBarItem) {
        if (m_tabBarItem->superview())
            m_tabBarItem->setKeptByOwner(false);
        else
            delete m_tabBarItem.data();
    }
    m_tabBarItem = item;
    if (item)
        item->setKeptByOwner(true);
}

GBPrinter::Ptr KRPrintConfigurationController::printer() const
{
    // The cast turns a binding of another type into null, so callers have one case to check.
    return m_printInfo ? std::dynamic_pointer_cast<GBPrinter>(m_printInfo->printer()) : nullptr;
}

QImage KRPrintConfigurationController::previewImage() const
{
    // No data source and an unanswered request both end as a null image.
    return m_dataSource ? m_dataSource->previewImage().value_or(QImage()) : QImage();
}

QString KRPrintConfigurationController::presetCategory() const
{
    return m_printInfo ? m_printInfo->originatedPresetCategory() : QString();
}

bool KRPrintConfigurationController::isMSVPrinter() const
{
    const GBPrinter::Ptr current = printer();
    return current && GBPrinterKinds::isMSVPrinter(*current);
}

void KRPrintConfigurationController::notifyDelegteWantsDisappear()
{
    if (m_delegate)
        m_delegate->printConfigurationControllerWantsDisappear(this);
}

void KRPrintConfigurationController::notifyDelegteDidDisapear()
{
    if (m_delegate)
        m_delegate->printConfigurationControllerDidDisapear(this);
}

void KRPrintConfigurationController::notifyDelegteRequiresPreviewForPrintInfo(
    const std::shared_ptr<GBPrintInfo> &printInfo)
{
    if (m_delegate)
        m_delegate->printConfigurationControllerRequiresPreviewForPrintInfo(this, printInfo);
}

void KRPrintConfigurationController::notifyDelegteRequiresEditMode(qint64 mode)
{
    if (m_delegate)
        m_delegate->printConfigurationControllerRequiresEditMode(this, mode);
}

void KRPrintConfigurationController::notifyDelegateDidChangeSetting(
    const QString &setting, const QVariant &from, const QVariant &to)
{
    // The delegate's declared type has no such method, so this looks for a second interface on the
    // same object. A null delegate, or one without that interface, gives null and the change goes
    // unreported.
    if (auto *listener = dynamic_cast<MPSettingsChangeNotifierDelegate *>(m_delegate))
        listener->settingsChangeNotifierDidChangeSetting(this, setting, from, to);
}
