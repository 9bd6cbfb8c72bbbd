#pragma once

#include "documents/DocumentInfos/KRDocumentAsset.h"
#include "platform/photos/PhotoLibrary.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtGui/QTransform>

#include <memory>
#include <mutex>
#include <optional>

class KRAsset;
using KRAssetPtr = std::shared_ptr<KRAsset>;

// One photo of the library: its identity (the URL of its stored form), and what is read of it.
// Valid until its album no longer lists it. Values other than identity and metadata are read
// from the store on each call. Made and changed on the main thread; the images may be read from
// any thread.
class KRAsset : public QObject, public KRDocumentAsset
{
    Q_OBJECT
    Q_PROPERTY(bool valid READ isValid NOTIFY validChanged)

public:
    // Null when the store's photo has no identifier.
    static KRAssetPtr create(const platform::PhotoAssetPtr &asset);
    // The identifier of a store's photo: its stored form's URL; empty when it has none.
    static QString identifier(const platform::PhotoAssetPtr &asset);

    explicit KRAsset(const platform::PhotoAssetPtr &asset, const QString &identifier);

    platform::PhotoAssetPtr asset() const;
    const QString &identifier() const { return m_identifier; }

    // Takes the store's photo when it has this photo's identifier.
    bool updateWithALAsset(const platform::PhotoAssetPtr &asset);
    // Clears valid and drops the store's photo.
    void invalidate();

    bool isValid() const override;
    QString UTI() const override;
    QDateTime creationDate() const;
    QImage thumbnail() const;
    QImage fullScreenImage() const override;
    QImage fullResolutionImage() const override;
    QSizeF dimensions() const override;
    int orientation() const override;
    QSizeF DPI() const override;
    // Read once and kept.
    QVariantMap metadata() const override;
    QString filename() const override;
    // The stored bytes, read in pieces; empty on a read error.
    std::optional<QByteArray> imageDataFromRepresentation(const platform::PhotoRepresentationPtr &representation) const;

    // What turns stored pixels of an image orientation code upright (identity for unknown codes).
    static QTransform orientationTransform(int orientation);

    static constexpr qint64 ReadPieceSize = 131072;

signals:
    void validChanged();

private:
    platform::PhotoRepresentationPtr representation() const;
    QSizeF fullResolutionImageSize() const;

    mutable std::mutex m_mutex;
    platform::PhotoAssetPtr m_asset;
    const QString m_identifier;
    bool m_valid = true;
    mutable std::optional<QVariantMap> m_metadata;
};

Q_DECLARE_METATYPE(KRAssetPtr)
