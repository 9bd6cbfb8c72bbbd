/*
 * Colours the tablet preview's holder view light grey, ignoring a null view, and registers the
 * builder under its class name during static initialisation.
 */
#include "KRiPadContentPreviewUIBuilder.h"

#include "platform/ui/View.h"

void KRiPadContentPreviewUIBuilder::setupHolderView(platform::ui::View *view)
{
    if (view)
        view->setBackgroundColor(lightGreyBackgroundColor());
}

namespace {

const bool kiPadContentPreviewUIBuilderRegistered = [] {
    KRUIBuilder::registerBuilderClass(QStringLiteral("KRiPadContentPreviewUIBuilder"),
        [] { return std::make_shared<KRiPadContentPreviewUIBuilder>(); });
    return true;
}();

} // namespace
