/*
 * Presents the account's notebooks as the children of one root folder. The list is fixed at
 * construction, so a changed set needs a new object.
 */
#pragma once

#include "Sources/Controllers/ContentSources/Cloud/MPCloudStorageProtocols.h"
#include "platform/NoteStoreTypes.h"

// The account's notebooks: the root's listing.
class KREvernoteRootMetadata : public KRCloudStorageItemMetadata
{
public:
    explicit KREvernoteRootMetadata(QList<platform::notes::Notebook> notebooks) : m_notebooks(std::move(notebooks)) { }

    const QList<platform::notes::Notebook> &notebooks() const { return m_notebooks; }

    bool isDirectory() const override { return true; }
    // A fixed id that KREvernoteNotebookMetadata::parentID() repeats; the two have to change
    // together.
    QString itemID() const override { return QStringLiteral("root"); }
    // One notebook metadata per notebook, in list order.
    std::optional<QList<KRCloudStorageItemMetadataPtr>> childrenMetadata() const override;

private:
    const QList<platform::notes::Notebook> m_notebooks;
};

using KREvernoteRootMetadataPtr = std::shared_ptr<KREvernoteRootMetadata>;
