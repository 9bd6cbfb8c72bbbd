/*
 * Gives a holder view its grey background and ignores null.
 */
#include "KRContentPreviewUIBuilder.h"

#include "platform/ui/View.h"

void KRContentPreviewUIBuilder::setupHolderView(platform::ui::View *view)
{
    if (view)
        view->setBackgroundColor(QColor(228, 228, 228));
}
