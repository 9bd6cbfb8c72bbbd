#pragma once

#include "Sources/Controllers/ContentSources/Cloud/MPCloudStorageProtocols.h"

#include <QtCore/QJsonObject>

// One JSON object of the social network's graph: a photo here, a listing or an album in the
// subclass.
class KRFacebookMetadata : public KRCloudStorageItemMetadata
{
public:
    static std::shared_ptr<KRFacebookMetadata> metadataWithGraphObject(const QJsonObject &graphObject);
    explicit KRFacebookMetadata(QJsonObject graphObject);

    const QJsonObject &graphObject() const { return m_graphObject; }
    QString name() const { return m_graphObject.value(QStringLiteral("name")).toString(); }
    bool hasChildrenInfo() const { return m_graphObject.contains(QStringLiteral("data")); }

    bool isDirectory() const override { return false; }
    QString itemID() const override;
    QDateTime lastModificationTime() const override;

    // The "source" of the image that best fits the size (see the .cpp); null without images.
    QString pathToImageWithPreferredSize(const QSizeF &size) const;

protected:
    static QString identifierOf(const QJsonObject &graphObject);

    QJsonObject m_graphObject;
    QString m_ID;
};

using KRFacebookMetadataPtr = std::shared_ptr<KRFacebookMetadata>;

// A listing ("data" of albums or photos) or an album's own object.
class KRFacebookAlbumsMetadata : public KRFacebookMetadata
{
public:
    using KRFacebookMetadata::KRFacebookMetadata;

    bool isDirectory() const override { return true; }
    // "count", 0 when absent.
    qint64 count() const;
    // An element with "type" is an album, any other a photo; made once.
    std::optional<QList<KRCloudStorageItemMetadataPtr>> childrenMetadata() const override;
    void removeAlbums();
    // This object's entries over the older one's; "data" is the older list followed by this one.
    void mergeWithMetadata(const KRFacebookAlbumsMetadata &older);

private:
    mutable std::optional<std::optional<QList<KRCloudStorageItemMetadataPtr>>> m_childrenMetadata;
};

using KRFacebookAlbumsMetadataPtr = std::shared_ptr<KRFacebookAlbumsMetadata>;
