/*
 * Supplies the tablet bar buttons of the print settings, and registers the builder under its class
 * name so that it can be looked up by that name.
 */
#include "KRiPadPrintConfigurationUIBuilder.h"

#include "Sources/ui/KRBarButtonItem.h"

std::shared_ptr<KRBarButtonItem> KRiPadPrintConfigurationUIBuilder::barButtonItem()
{
    return std::shared_ptr<KRBarButtonItem>(KRBarButtonItem::barButtonItem<KRiPadBarButtonItem>());
}

std::shared_ptr<KRBarButtonItem> KRiPadPrintConfigurationUIBuilder::backBarButtonItem()
{
    return std::shared_ptr<KRBarButtonItem>(KRBarButtonItem::barButtonItem<KRiPadBackBarButtonItem>());
}

namespace {

// The constant exists so that its initialiser runs the registration when the program loads.
const bool kiPadPrintConfigurationUIBuilderRegistered = [] {
    KRUIBuilder::registerBuilderClass(QStringLiteral("KRiPadPrintConfigurationUIBuilder"),
        [] { return std::make_shared<KRiPadPrintConfigurationUIBuilder>(); });
    return true;
}();

} // namespace
