/*
 * Flattens an item tree into a list on first use and then walks it with one index. nextItem() and
 * the block enumeration share that index, so either can carry on where the other stopped. Running
 * past the end marks the enumerator as exhausted, and both then return at once.
 */
#include "KRStorageItemEnumerator.h"

#include "MPCloudStorageFolder.h"

std::unique_ptr<KRStorageItemEnumerator> KRStorageItemEnumerator::create(const MPCloudStorageItemPtr &rootItem)
{
    if (!rootItem)
        return nullptr;
    return std::make_unique<KRStorageItemEnumerator>(Passkey {}, rootItem);
}

QList<MPCloudStorageItemPtr> KRStorageItemEnumerator::enumerationListForItem(const MPCloudStorageItemPtr &item)
{
    QList<MPCloudStorageItemPtr> list;
    if (!item)
        return list;
    list.append(item);
    if (MPCloudStorageFolder *folder = item->container()) {
        // A root with visible children A (holding B) and C gives root, A, B, C.
        for (const MPCloudStorageItemPtr &child : folder->visibleChildren())
            list.append(enumerationListForItem(child));
    }
    return list;
}

const QList<MPCloudStorageItemPtr> &KRStorageItemEnumerator::enumerationList()
{
    // Built once, so items added to the tree later do not appear in this pass.
    if (!m_enumerationList)
        m_enumerationList = enumerationListForItem(m_rootItem);
    return *m_enumerationList;
}

void KRStorageItemEnumerator::exhaust()
{
    // An empty list is stored instead of none, because enumerationList() would otherwise build the
    // whole tree again.
    m_enumerationList = QList<MPCloudStorageItemPtr>();
    m_currentItemIndex = Exhausted;
}

MPCloudStorageItemPtr KRStorageItemEnumerator::nextItem()
{
    if (m_currentItemIndex == Exhausted)
        return nullptr;
    const QList<MPCloudStorageItemPtr> &list = enumerationList();
    if (m_currentItemIndex >= list.size()) {
        exhaust();
        return nullptr;
    }
    return list.at(m_currentItemIndex++);
}

void KRStorageItemEnumerator::enumerateObjectsUsingBlock(
    const std::function<void(const MPCloudStorageItemPtr &, qsizetype, bool *)> &block)
{
    if (m_currentItemIndex == Exhausted || !block)
        return;
    const QList<MPCloudStorageItemPtr> list = enumerationList();
    while (m_currentItemIndex < list.size()) {
        bool stop = false;
        const qsizetype index = m_currentItemIndex;
        block(list.at(index), index, &stop);
        // Moves on before stop is obeyed: stopping at index 2 leaves 3 as the next one.
        ++m_currentItemIndex;
        if (stop)
            return;
    }
    exhaust();
}
