/*
 * Turns a Drive record into the size, MIME type and download address of a cloud file.
 * updateWithMetadata has to run first: the base class takes the metadata, then the record is read
 * back through driveFile(). The MIME type it sets is also the key by which downloadURL picks an
 * export link.
 */
#include "MPGoogleDocsCloudStorageFile.h"

#include "foundation/MIMETypeStringExtension.h"

QString MPGoogleDocsCloudStorageFile::exportExtensionForMIMEType(const QString &MIMEType, const QString &fileExtension)
{
    static const QHash<QString, QString> exports {
        { QStringLiteral("application/vnd.google-apps.document"), QStringLiteral("pdf") },
        { QStringLiteral("application/vnd.google-apps.spreadsheet"), QStringLiteral("xls") },
        { QStringLiteral("application/vnd.google-apps.presentation"), QStringLiteral("ppt") },
        { QStringLiteral("application/vnd.google-apps.drawing"), QStringLiteral("png") },
    };
    if (MIMEType == QLatin1String("application/x-123"))
        return fileExtension.isEmpty() ? QString() : fileExtension;
    // An unlisted type gives a null string, and updateWithMetadata then keeps the record's own
    // type.
    return exports.value(MIMEType);
}

QUrl MPGoogleDocsCloudStorageFile::downloadURL() const
{
    const std::optional<QJsonObject> record = driveFile();
    if (!record)
        return {};
    const QString direct = record->value(QStringLiteral("downloadUrl")).toString();
    if (!direct.isEmpty())
        return QUrl(direct);
    // Reached when "downloadUrl" is missing, empty or not a string.
    const QString link = record->value(QStringLiteral("exportLinks")).toObject().value(MIMEType()).toString();
    return link.isEmpty() ? QUrl() : QUrl(link);
}

bool MPGoogleDocsCloudStorageFile::updateWithMetadata(
    const KRCloudStorageItemMetadataPtr &metadata, platform::ErrorPtr *error)
{
    if (!MPCloudStorageFile::updateWithMetadata(metadata, error))
        return false;
    const std::optional<QJsonObject> record = driveFile();
    const QJsonValue quota = record ? record->value(QStringLiteral("quotaBytesUsed")) : QJsonValue();
    // The service writes 64-bit numbers as decimal text.
    bool numeric = quota.isDouble();
    // A number with a fraction, such as 12.5, also falls back to -1.
    qint64 size = numeric ? quota.toInteger(-1) : -1;
    // The text "2048" gives 2048; text that is no number or overflows clears numeric, so the size
    // becomes -1.
    if (quota.isString())
        size = quota.toString().toLongLong(&numeric);
    setSize(numeric && size >= 0 ? size : -1);
    const KRGoogleDocsMetadataPtr adapter = googleDocsMetadata();
    const QString type = adapter ? adapter->MIMEType() : QString();
    setMIMEType(type);
    const QString extension = exportExtensionForMIMEType(
        type, record ? record->value(QStringLiteral("fileExtension")).toString() : QString());
    // For the name "Plan" and the extension "pdf" the type is looked up from "Plan.pdf".
    if (!extension.isEmpty())
        setMIMEType(MPMIMETypeStringExtension::MIMETypeFromPathExtension(name() + QLatin1Char('.') + extension));
    return true;
}
