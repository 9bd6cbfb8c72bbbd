#pragma once

#include "KRAssetsGroupViewController.h"

#include "Sources/ui/KRNavigationItem.h"
#include "Sources/ui/ViewControllerFinderAdditions.h"

// The tablet grid, in a column of the column container: its print button sits in the top bar of
// its column holder, shown while several photos may be ticked.
class KRiPadAssetsGroupViewController : public KRAssetsGroupViewController, public KRColumnAdditionsHooks
{
    Q_OBJECT

public:
    using KRAssetsGroupViewController::KRAssetsGroupViewController;
    ~KRiPadAssetsGroupViewController() override;

    KRNavigationItem *customTopNavigationItem() override;
    double controllerWidthInColumn() override { return 700.0; }
    double barItemsOffset() override { return 20.0; }
    double cachedContentInsetTopValue() const { return m_cachedContentInsetTopValue; }

    void setMultipleSelectionMode(bool multiple) override;
    std::shared_ptr<platform::ui::BarButtonItem> printButtonItem() override;
    void printPhotos() override;
    void reloadData() override;
    LayoutValues layoutValues() const override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void columnViewControllerDidChangeOffset() override;

protected:
    void setupNavigationItems() override;
    QColor suggestionBackgroundColor() const override;

private:
    // Lays the tiles out in the part of the column that shows: a column scrolled partly out of
    // the container (under the preview beside it) would otherwise show only empty grid.
    void fitTilesToVisibleColumn();

    std::unique_ptr<KRNavigationItem> m_customTopNavigationItem;
    double m_cachedContentInsetTopValue = 0;
};
