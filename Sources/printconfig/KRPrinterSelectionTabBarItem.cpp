/*
 * Gives the item's title label the UI builder's bold list font at size 20.
 */
#include "KRPrinterSelectionTabBarItem.h"

#include "Sources/ui/MPUIManager.h"
#include "platform/ui/Label.h"

KRPrinterSelectionTabBarItem::KRPrinterSelectionTabBarItem(const QRectF &frame)
    : KRPrintSettingTabBarItemBase(frame)
{
    titleLabel()->setFont(UIBuilderOrPlain(this)->boldListFontOfSize(20));
}
