#pragma once

#include "MPCloudStorageItem.h"

#include <functional>
#include <limits>

// One pass over an item and its visible descendants, pre-order, depth first. Single use.
class KRStorageItemEnumerator
{
    struct Passkey
    {
    };

public:
    static constexpr qsizetype Exhausted = std::numeric_limits<qsizetype>::max();

    // Null for a null item.
    static std::unique_ptr<KRStorageItemEnumerator> create(const MPCloudStorageItemPtr &rootItem);
    KRStorageItemEnumerator(Passkey, const MPCloudStorageItemPtr &rootItem) : m_rootItem(rootItem) { }

    // The next item; null once past the end, and from then on.
    MPCloudStorageItemPtr nextItem();
    // Calls the block for each remaining item with its index in the whole list; the block may set
    // stop, leaving the enumerator at the next item.
    void enumerateObjectsUsingBlock(const std::function<void(const MPCloudStorageItemPtr &, qsizetype, bool *)> &block);

    const QList<MPCloudStorageItemPtr> &enumerationList();
    static QList<MPCloudStorageItemPtr> enumerationListForItem(const MPCloudStorageItemPtr &item);
    const MPCloudStorageItemPtr &rootItem() const { return m_rootItem; }
    qsizetype currentItemIndex() const { return m_currentItemIndex; }

private:
    void exhaust();

    MPCloudStorageItemPtr m_rootItem;
    std::optional<QList<MPCloudStorageItemPtr>> m_enumerationList;
    qsizetype m_currentItemIndex = 0;
};
