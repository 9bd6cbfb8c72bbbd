/*
 * Builds a screen-sized collection as the controller's view and registers the controller for its
 * callbacks.
 */
#include "CollectionViewController.h"

#include "platform/Device.h"

namespace platform::ui {

// Null when the view is of another type.
CollectionView *CollectionViewController::collectionView()
{
    return dynamic_cast<CollectionView *>(view());
}

void CollectionViewController::loadView()
{
    auto *collection = new CollectionView(QRectF(QPointF(), Device::current().mainScreenSize()));
    collection->setDataSource(this);
    collection->setDelegate(this);
    setView(collection);
}

} // namespace platform::ui
