/*
 * Insets section titles by 5 on tablets, 1 elsewhere.
 */
#include "KRModalTableViewUIBuilder.h"

#include "platform/ui/View.h"



using namespace platform::ui;

qreal KRModalTableViewUIBuilder::headerViewTextInset()
{
    return isTablet() ? 5 : 1;
}
