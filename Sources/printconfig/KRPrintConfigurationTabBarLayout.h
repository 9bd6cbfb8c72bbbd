#pragma once

#include <QtCore/QList>
#include <QtCore/QRectF>

// The layout of the print-settings tab bar over plain item records, so the bar's view only measures and places.
namespace KRPrintConfigurationTabBarLayout {

enum class Kind { Setting, Flexible, FixedSpace, Done, Other };

struct Item
{
    Kind kind = Kind::Other;
    // The width the item took at its sizeToFit.
    qreal frameWidth = 0;
    // A setting item's natural width (sizeThatFits with no limit).
    qreal fitWidth = 0;
    // Out: the width the item applies at its next sizeToFit.
    qreal width = 0;
    // Out: where the item goes.
    QRectF frame;
};

// content: the bar's bounds inset by its content insets; boundsWidth: the bar's bounds width.
void layout(QList<Item> &items, const QRectF &content, qreal boundsWidth, bool constrainMaxItemWidth);

} // namespace KRPrintConfigurationTabBarLayout
