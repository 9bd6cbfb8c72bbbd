#pragma once

#include "MPCloudStorageProtocols.h"

// One change of a storage item, made by a backend from its change stream. Immutable.
class KRCloudEvent
{
public:
    enum Type : quint32 {
        KRCloudEventTypeCreated = 0,
        KRCloudEventTypeUpdated = 1,
        KRCloudEventTypeDeleted = 2,
        KRCloudEventTypeMoved = 3,
        // New, updated or moved: the tree tells which.
        KRCloudEventTypeChanged = 4,
    };

    KRCloudEvent(const KRCloudStorageItemMetadataPtr &itemMetadata, quint32 eventType, const QString &itemID = {})
        : m_itemMetadata(itemMetadata)
        , m_eventType(eventType)
        , m_itemID(itemID)
    { }

    // The explicit ID, else the metadata's.
    QString itemID() const
    {
        if (!m_itemID.isNull())
            return m_itemID;
        return m_itemMetadata ? m_itemMetadata->itemID() : QString();
    }
    const KRCloudStorageItemMetadataPtr &itemMetadata() const { return m_itemMetadata; }
    quint32 eventType() const { return m_eventType; }

private:
    const KRCloudStorageItemMetadataPtr m_itemMetadata;
    const quint32 m_eventType;
    const QString m_itemID;
};

using KRCloudEventPtr = std::shared_ptr<KRCloudEvent>;
