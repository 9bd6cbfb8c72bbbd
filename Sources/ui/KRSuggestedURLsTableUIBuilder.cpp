/*
 * Paints the holder view in the builder's light grey, ignoring null.
 */
#include "KRSuggestedURLsTableUIBuilder.h"

#include "platform/ui/View.h"



using namespace platform::ui;

void KRSuggestedURLsTableUIBuilder::setupHolderView(View *view)
{
    if (view)
        view->setBackgroundColor(lightGreyBackgroundColor());
}
