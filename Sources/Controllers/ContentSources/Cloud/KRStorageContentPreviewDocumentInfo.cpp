/*
 * Answers a document's questions about a cloud file by asking the file on each call, so name, type
 * and load state follow the download without being updated here. The base class fills in the title
 * and type when the file gives none that can be used. The file pointer may be null, and each
 * getter that reads it copes with that.
 */
#include "KRStorageContentPreviewDocumentInfo.h"

KRStorageContentPreviewDocumentInfo::KRStorageContentPreviewDocumentInfo(const MPCloudStorageFilePtr &storageFile)
    : m_storageFile(storageFile)
{
    // Kept in the base class as a fallback: title() asks the current file first and uses this text
    // only when that name is empty.
    if (m_storageFile)
        setTitle(m_storageFile->humanReadableName());
}

KRUTIPtr KRStorageContentPreviewDocumentInfo::UTI() const
{
    if (m_storageFile && !m_storageFile->MIMEType().isEmpty()) {
        const KRUTIPtr type = KRUTI::UTIWithMIMEType(m_storageFile->MIMEType());
        if (type && type->isPrintableUTI())
            return type;
    }
    return KRFileDocumentInfo::UTI();
}

std::shared_ptr<KRFile> KRStorageContentPreviewDocumentInfo::file() const
{
    return m_storageFile ? m_storageFile->downloadedFile() : nullptr;
}

QString KRStorageContentPreviewDocumentInfo::title() const
{
    const QString name = m_storageFile ? m_storageFile->humanReadableName() : QString();
    return name.isEmpty() ? KRFileDocumentInfo::title() : name;
}

QUrl KRStorageContentPreviewDocumentInfo::documentURL() const
{
    const QUrl fileURL = m_storageFile ? m_storageFile->URL() : QUrl();
    if (fileURL.isEmpty())
        return {};
    // Scheme, host and path of the file's address; nothing else of it.
    QUrl URL = fileURL.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePort | QUrl::RemoveQuery | QUrl::RemoveFragment);
    URL.setScheme(CloudScheme);
    return URL;
}

bool KRStorageContentPreviewDocumentInfo::isLoaded() const
{
    return m_storageFile && m_storageFile->isDownloaded();
}

bool KRStorageContentPreviewDocumentInfo::isValid() const
{
    // A downloaded copy must pass the base check; a file with no local copy yet passes without
    // one.
    return KRFileDocumentInfo::isValid() || (m_storageFile && !m_storageFile->downloadedFile());
}

QVariantMap KRStorageContentPreviewDocumentInfo::fileAttributes() const
{
    return { { QStringLiteral("NSFileSize"), qint64(m_storageFile ? m_storageFile->size() : -1) } };
}
