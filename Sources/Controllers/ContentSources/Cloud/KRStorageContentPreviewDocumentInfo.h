#pragma once

#include "MPCloudStorageFile.h"

#include "documents/DocumentInfos/KRFileDocumentInfo.h"

// The document of one cloud file, before and after its download. Its document URL has the
// scheme "cloud", so the cloud document loader fetches it.
class KRStorageContentPreviewDocumentInfo : public KRFileDocumentInfo
{
public:
    static inline const QString CloudScheme = QStringLiteral("cloud");

    explicit KRStorageContentPreviewDocumentInfo(const MPCloudStorageFilePtr &storageFile);

    const MPCloudStorageFilePtr &storageFile() const { return m_storageFile; }
    void setStorageFile(const MPCloudStorageFilePtr &file) { m_storageFile = file; }

    // The type of the file's MIME type when printable, else the local copy's.
    KRUTIPtr UTI() const override;
    std::shared_ptr<KRFile> file() const override;
    QString title() const override;
    bool isRemoteDocumentInfo() const override { return true; }
    QUrl documentURL() const override;
    bool isLoaded() const override;
    // Also valid while waiting for the download.
    bool isValid() const override;
    // The file size the service gave (-1 when it gave none), under "NSFileSize".
    QVariantMap fileAttributes() const;

protected:
    KRStorageContentPreviewDocumentInfo(const KRStorageContentPreviewDocumentInfo &other) = default;
    KRDocumentInfoPtr makeCopy() const override
    {
        return KRDocumentInfoPtr(new KRStorageContentPreviewDocumentInfo(*this));
    }

private:
    MPCloudStorageFilePtr m_storageFile;
};
