#pragma once

#include "CollectionView.h"
#include "ViewController.h"

namespace platform::ui {

// A controller whose view is a collection it serves as data source and delegate.
class CollectionViewController : public ViewController, public CollectionViewDataSource, public CollectionViewDelegate
{
    Q_OBJECT

public:
    CollectionViewController() = default;

    virtual CollectionView *collectionView();
    void loadView() override;

    int numberOfItemsInSection(CollectionView *, int) override { return 0; }
    CollectionViewCell *cellForItemAtIndexPath(CollectionView *, const IndexPath &) override { return nullptr; }
};

} // namespace platform::ui
