#pragma once

#include "OVDirectory.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMutex>

#include <memory>

// The directories of one user, by ID, shared by the user's manager and its operations.
class KRMSVServiceCache
{
public:
    // Replaces every directory; those without an ID are skipped.
    void setDirectories(const QList<std::shared_ptr<OVDirectory>> &directories);
    QList<std::shared_ptr<OVDirectory>> directories() const;
    // Null for an unknown or empty ID.
    std::shared_ptr<OVDirectory> directoryWithID(const QString &directoryID) const;

private:
    mutable QMutex m_mutex;
    QHash<QString, std::shared_ptr<OVDirectory>> m_directoriesHolder;
    // Keeps the order the directories came in.
    QList<QString> m_order;
};
