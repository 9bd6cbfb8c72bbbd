#pragma once

#include <QtGui/QColor>

namespace platform::ui {
class ViewController;
}

class KRColumnHolderViewController;
class KRColumnViewController;
class KRNavigationItem;

// What a controller may answer about itself as a column of a KRColumnViewController or the
// content of a KRColumnHolderViewController; a controller that does not adopt it gets the defaults.
class KRColumnAdditionsHooks
{
public:
    // The width meaning "fill the container's width minus its left strip".
    static constexpr double FillWidth = 1.7976931348623157e308;

    virtual ~KRColumnAdditionsHooks() = default;
    virtual double controllerWidthInColumn() { return 320.0; }
    // Invalid means "the builder's blurred white".
    virtual QColor prefferedColumnBackgroundColor() { return QColor(); }
    // Told whenever the column container scrolls horizontally.
    virtual void columnViewControllerDidChangeOffset() { }
    // A navigation item for a top bar in the holder; null for none.
    virtual KRNavigationItem *customTopNavigationItem() { return nullptr; }
    virtual double barItemsOffset() { return 8.0; }
};

// Column lookups and answers for any controller.
namespace ViewControllerFinderAdditions {

double controllerWidthInColumn(platform::ui::ViewController *controller);
QColor prefferedColumnBackgroundColor(platform::ui::ViewController *controller);
void columnViewControllerDidChangeOffset(platform::ui::ViewController *controller);
// The receiver or its nearest ancestor whose parent is a column container; null when none.
platform::ui::ViewController *columnChildViewController(platform::ui::ViewController *controller);
KRColumnViewController *columnViewController(platform::ui::ViewController *controller);

} // namespace ViewControllerFinderAdditions

namespace ViewControllerColumnHolderAdditions {

// The parent when it is a holder, else null.
KRColumnHolderViewController *columnHolderViewController(platform::ui::ViewController *controller);
KRNavigationItem *customTopNavigationItem(platform::ui::ViewController *controller);
double barItemsOffset(platform::ui::ViewController *controller);

} // namespace ViewControllerColumnHolderAdditions
