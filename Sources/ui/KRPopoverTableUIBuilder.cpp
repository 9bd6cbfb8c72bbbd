/*
 * Overrides the holder view's styling with an empty body, leaving the view untouched.
 */
#include "KRPopoverTableUIBuilder.h"

#include "platform/ui/View.h"



using namespace platform::ui;

void KRPopoverTableUIBuilder::setupHolderView(View *) {}
