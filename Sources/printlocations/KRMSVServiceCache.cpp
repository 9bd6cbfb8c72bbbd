/*
 * Keeps directories in a hash for lookup by ID and a list of IDs for their order, both replaced
 * under one mutex so that readers see a matching pair.
 */
#include "KRMSVServiceCache.h"

void KRMSVServiceCache::setDirectories(const QList<std::shared_ptr<OVDirectory>> &directories)
{
    QHash<QString, std::shared_ptr<OVDirectory>> holder;
    QList<QString> order;
    for (const auto &directory : directories) {
        if (!directory || directory->directoryId().isEmpty())
            continue;
        // A repeated ID keeps its first place but takes the last directory: A1, B, A2 is listed as
        // A2, B.
        if (!holder.contains(directory->directoryId()))
            order.append(directory->directoryId());
        holder.insert(directory->directoryId(), directory);
    }
    QMutexLocker lock(&m_mutex);
    m_directoriesHolder = std::move(holder);
    m_order = std::move(order);
}

QList<std::shared_ptr<OVDirectory>> KRMSVServiceCache::directories() const
{
    QMutexLocker lock(&m_mutex);
    QList<std::shared_ptr<OVDirectory>> all;
    for (const QString &id : m_order)
        all.append(m_directoriesHolder.value(id));
    return all;
}

std::shared_ptr<OVDirectory> KRMSVServiceCache::directoryWithID(const QString &directoryID) const
{
    if (directoryID.isEmpty())
        return nullptr;
    QMutexLocker lock(&m_mutex);
    return m_directoriesHolder.value(directoryID);
}
