/*
 * Chooses the default side inset of tables by device type.
 */
#include "KRTableView.h"

#include "MPUIBuilder.h"

qreal KRTableView::defaultCellOffset()
{
    return MPUIBuilder::isTablet() ? 30 : 9;
}
