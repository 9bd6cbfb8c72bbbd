/*
 * Serves a file's thumbnails, made anew at each call or, when caching is on, kept in memory until
 * cleanUp or a reload request drops them.
 */
#include "MPCloudStorageFile.h"

#include "MPStorageThumbnailManager.h"

QImage MPCloudStorageFile::thumbnail()
{
    if (!shouldCacheThumbnail())
        return obtainThumbnail();
    // The flag is used up here, so one request gives one reload; the large thumbnail is not
    // affected.
    if (m_shouldReloadThumbnail) {
        m_thumbnail = QImage();
        m_shouldReloadThumbnail = false;
    }
    // A null result is not remembered: the next call tries again.
    if (m_thumbnail.isNull())
        m_thumbnail = obtainThumbnail();
    return m_thumbnail;
}

QImage MPCloudStorageFile::largeThumbnail()
{
    if (!shouldCacheThumbnail())
        return obtainLargeThumbnail();
    if (m_largeThumbnail.isNull())
        m_largeThumbnail = obtainLargeThumbnail();
    return m_largeThumbnail;
}

void MPCloudStorageFile::cleanUp()
{
    m_thumbnail = QImage();
    m_largeThumbnail = QImage();
    MPCloudStorageItem::cleanUp();
}

QImage MPCloudStorageFile::obtainThumbnail()
{
    if (!pathToThumbnailSource().isNull())
        return thumbnailFromFile();
    return MPStorageThumbnailManager::defaultManager().thumbnailForDocumentWithType(m_MIMEType);
}
