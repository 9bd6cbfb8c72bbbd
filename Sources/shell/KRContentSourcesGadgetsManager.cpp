/*
 * Turns fixed lists of class names into gadgets and hands them to a KRContentSourcesGadgetsHolder.
 * The registry supplies the source for each name, so the sources must be registered before a
 * holder is asked for.
 */
#include "KRContentSourcesGadgetsManager.h"

#include "KRContentSourceGadget.h"
#include "KRContentSourcesRegistry.h"

namespace {

// Keeps the order of the names. A name for which the registry answers null adds nothing, so the
// result can be shorter than the list and an index in one need not match the other.
KRGadgetsHolder::GadgetList newContentSourceGadgets(const QStringList &classNames)
{
    KRGadgetsHolder::GadgetList gadgets;
    for (const QString &className : classNames)
        if (auto source = KRContentSourcesRegistry::newContentSource(className))
            gadgets << KRContentSourceGadget::gadgetWithContentSource(source);
    return gadgets;
}

} // namespace

std::shared_ptr<KRContentSourcesGadgetsManager> KRContentSourcesGadgetsManager::gadgetsManager()
{
    return std::make_shared<KRContentSourcesGadgetsManager>();
}

QStringList KRContentSourcesGadgetsManager::UIEnabledContentSourceClasses()
{
    return { QStringLiteral("KRPhotosContentSource"), QStringLiteral("KREmailContentSource"),
        QStringLiteral("KRWebContentSource"), QStringLiteral("KRCloudContentSource") };
}

QString KRContentSourcesGadgetsManager::intentContentSourceClass()
{
    return QStringLiteral("KRIntentContentSource");
}

KRGadgetsHolder::GadgetList KRContentSourcesGadgetsManager::UIEnabledGadgets()
{
    return newContentSourceGadgets(UIEnabledContentSourceClasses());
}

std::shared_ptr<KRGadgetsHolder> KRContentSourcesGadgetsManager::gadgetsHolder()
{
    // The name is appended to a temporary list, so UIEnabledGadgets() still leaves the intent
    // source out.
    return KRContentSourcesGadgetsHolder::gadgetsHolderWithGadgets(
        newContentSourceGadgets(UIEnabledContentSourceClasses() << intentContentSourceClass()));
}

std::shared_ptr<KRGadgetsHolder> KRContentSourcesGadgetsManager::UIEnabledGadgetsHolder()
{
    return KRContentSourcesGadgetsHolder::gadgetsHolderWithGadgets(UIEnabledGadgets());
}
