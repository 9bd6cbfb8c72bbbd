#pragma once

#include "MPCloudStorageItem.h"

// A document of a storage; its local copy is set by the backend once downloaded.
class MPCloudStorageFile : public MPCloudStorageItem
{
public:
    using MPCloudStorageItem::MPCloudStorageItem;

    MPCloudStorageFile *document() override { return this; }

    QImage thumbnail() override;
    QImage largeThumbnail() override;
    void cleanUp() override;
    bool isDownloaded() const override { return m_downloadedFile != nullptr; }

    // The downloaded thumbnail when the service gives one, else the icon of the MIME type.
    virtual QImage obtainThumbnail();
    virtual QImage obtainLargeThumbnail() { return {}; }

    // -1 when unknown.
    qint64 size() const { return m_size; }
    void setSize(qint64 size) { m_size = size; }
    const QString &MIMEType() const { return m_MIMEType; }
    void setMIMEType(const QString &MIMEType) { m_MIMEType = MIMEType; }
    bool shouldReloadThumbnail() const { return m_shouldReloadThumbnail; }
    void setShouldReloadThumbnail(bool reload) { m_shouldReloadThumbnail = reload; }
    const KRFilePtr &downloadedFile() const { return m_downloadedFile; }
    void setDownloadedFile(const KRFilePtr &file) { m_downloadedFile = file; }

private:
    QImage m_thumbnail;
    QImage m_largeThumbnail;
    bool m_shouldReloadThumbnail = false;
    qint64 m_size = -1;
    QString m_MIMEType;
    KRFilePtr m_downloadedFile;
};
