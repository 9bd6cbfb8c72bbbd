/*
 * Creates the child notebooks without a note list, so each of them reports its own children as not
 * listed yet.
 */
#include "KREvernoteRootMetadata.h"

#include "KREvernoteNotebookMetadata.h"

std::optional<QList<KRCloudStorageItemMetadataPtr>> KREvernoteRootMetadata::childrenMetadata() const
{
    QList<KRCloudStorageItemMetadataPtr> children;
    for (const platform::notes::Notebook &notebook : m_notebooks)
        children.append(std::make_shared<KREvernoteNotebookMetadata>(notebook));
    return children;
}
