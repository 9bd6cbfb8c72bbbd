/*
 * Wraps one photo of the store and answers questions about it. Most getters copy the photo pointer
 * under the mutex, ask it for its stored form and return an empty value when either is gone. The
 * mutex also guards the valid flag and the cached metadata, but it is released before image reads
 * and before listeners are told. Size and full-resolution image go through the same orientation
 * transform, so both describe the upright photo.
 */
#include "KRAsset.h"

#include <QtCore/QBuffer>
#include <QtGui/QImageReader>

#include "platform/ImageLimit.h"

namespace {

// The stored bytes as a device read where its reader asks: an image's header comes without the
// rest of the file.
class RepresentationDevice : public QIODevice
{
public:
    explicit RepresentationDevice(platform::PhotoRepresentationPtr stored)
        : m_stored(std::move(stored))
    {
        // Unbuffered: every read is at the position seek() set.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    // A negative size from the store is reported as 0.
    qint64 size() const override { return qMax<qint64>(0, m_stored->size()); }
    bool seek(qint64 position) override
    {
        // The base class goes first because it checks the position and keeps its own. m_offset
        // follows only on success, so the two stay in step.
        if (!QIODevice::seek(position))
            return false;
        m_offset = position;
        return true;
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // Only a positive count moves the offset. Zero and negative results go to QIODevice
        // unchanged, and a negative one means an error there.
        const qint64 read = m_stored->getBytes(data, m_offset, maxSize);
        if (read > 0)
            m_offset += read;
        return read;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    platform::PhotoRepresentationPtr m_stored;
    qint64 m_offset = 0;
};

} // namespace

KRAssetPtr KRAsset::create(const platform::PhotoAssetPtr &asset)
{
    // Null is returned for a null photo too, since its identifier comes out empty.
    const QString ID = identifier(asset);
    if (ID.isEmpty())
        return nullptr;
    return std::make_shared<KRAsset>(asset, ID);
}

QString KRAsset::identifier(const platform::PhotoAssetPtr &asset)
{
    const auto representation = asset ? asset->defaultRepresentation() : nullptr;
    return representation ? representation->url().toString() : QString();
}

KRAsset::KRAsset(const platform::PhotoAssetPtr &asset, const QString &identifier)
    : m_asset(asset)
    , m_identifier(identifier)
{ }

platform::PhotoAssetPtr KRAsset::asset() const
{
    // The caller gets its own shared pointer, so the photo stays alive for it even if invalidate()
    // drops the member meanwhile.
    std::lock_guard lock(m_mutex);
    return m_asset;
}

bool KRAsset::updateWithALAsset(const platform::PhotoAssetPtr &asset)
{
    // m_identifier is const and can be compared without the lock. A match also brings an
    // invalidated asset back to valid.
    if (identifier(asset) != m_identifier)
        return false;
    bool became = false;
    {
        std::lock_guard lock(m_mutex);
        m_asset = asset;
        became = !m_valid;
        m_valid = true;
    }
    // Told only on the change from invalid to valid, and after the lock is released: a listener
    // that calls isValid() takes the same non-recursive mutex.
    if (became) {
        emit validChanged();
        notifyValidDidChange();
    }
    return true;
}

void KRAsset::invalidate()
{
    {
        std::lock_guard lock(m_mutex);
        // A second call ends here, so listeners hear of the loss once.
        if (!m_valid)
            return;
        m_valid = false;
        // From here the getters that read the store return empty values, while the identifier and
        // any metadata already cached remain.
        m_asset.reset();
    }
    emit validChanged();
    notifyValidDidChange();
}

bool KRAsset::isValid() const
{
    std::lock_guard lock(m_mutex);
    return m_valid;
}

platform::PhotoRepresentationPtr KRAsset::representation() const
{
    const auto photo = asset();
    return photo ? photo->defaultRepresentation() : nullptr;
}

QString KRAsset::UTI() const
{
    const auto stored = representation();
    return stored ? stored->UTI() : QString();
}

QDateTime KRAsset::creationDate() const
{
    const auto photo = asset();
    return photo ? photo->date() : QDateTime();
}

QImage KRAsset::thumbnail() const
{
    const auto photo = asset();
    return photo ? photo->aspectRatioThumbnail() : QImage();
}

QImage KRAsset::fullScreenImage() const
{
    const auto stored = representation();
    return stored ? stored->fullScreenImage() : QImage();
}

QTransform KRAsset::orientationTransform(int orientation)
{
    // Mirroring and turning can move pixels to negative coordinates. That does no harm, because
    // QImage::transformed shifts the result back and the size calculations use only the mapped
    // rectangle's size.
    switch (orientation) {
    case 1: // down
        return QTransform().rotate(180);
    case 2: // left: a quarter turn anticlockwise
        return QTransform().rotate(-90);
    case 3: // right: a quarter turn clockwise
        return QTransform().rotate(90);
    case 4: // up mirrored: mirrored left to right
        return QTransform::fromScale(-1, 1);
    case 5: // down mirrored: mirrored top to bottom
        return QTransform::fromScale(1, -1);
    case 6: // left mirrored: mirrored across the main diagonal
        // Swaps the axes: the point (3, 1) goes to (1, 3).
        return QTransform(0, 1, 1, 0, 0, 0);
    case 7: // right mirrored: mirrored across the other diagonal
        // Swaps and negates: the point (3, 1) goes to (-1, -3).
        return QTransform(0, -1, -1, 0, 0, 0);
    default:
        return QTransform();
    }
}

QImage KRAsset::fullResolutionImage() const
{
    const auto stored = representation();
    if (!stored)
        return {};
    QImage image;
    {
        // The raw bytes go as soon as they are decoded.
        std::optional<QByteArray> bytes = imageDataFromRepresentation(stored);
        if (!bytes)
            return {};
        // The buffer points at the bytes without copying them, so they must outlive the reader;
        // the block ends all three together.
        QBuffer buffer(&*bytes);
        QImageReader reader(&buffer);
        // The turn is made below from the store's orientation code. Letting the reader apply the
        // file's own orientation as well could turn the photo twice.
        reader.setAutoTransform(false);
        image = platform::readImageWithinLimit(reader);
    }
    if (image.isNull())
        return {};
    // Stored edits are not replayed here: a photo that has them has no full-resolution image.
    if (!metadata().value(platform::PhotoMetadata::AdjustmentXMPKey).toString().isEmpty())
        return {};
    const QTransform transform = orientationTransform(stored->orientation());
    if (!transform.isIdentity())
        image = image.transformed(transform);
    return image;
}

// The size of the full-resolution image, which is turned upright: the store and the metadata
// tell the stored size.
QSizeF KRAsset::dimensions() const
{
    const auto stored = representation();
    // For code 3 a stored 4000 by 3000 becomes 3000 by 4000; for code 1 it stays as it is. Without
    // a stored form there is no code and the size passes unchanged.
    const auto upright = [&](const QSizeF &size) {
        return stored ? orientationTransform(stored->orientation()).mapRect(QRectF(QPointF(0, 0), size)).size()
                      : size;
    };
    // The sources are tried from cheap to costly: the store's own size, then the metadata, and the
    // file's header only when neither gives one.
    if (stored) {
        const QSizeF own = stored->dimensions();
        if (own.width() > 0 && own.height() > 0)
            return upright(own);
    }
    const QVariantMap values = metadata();
    const QSizeF declared(values.value(platform::PhotoMetadata::PixelWidthKey).toDouble(),
        values.value(platform::PhotoMetadata::PixelHeightKey).toDouble());
    if (declared.width() != 0 || declared.height() != 0)
        return upright(declared);
    return fullResolutionImageSize();
}

// The size fullResolutionImage() would have, from the file's header: the photo is not decoded.
// Where the header tells no size within the limit the decode would refuse it as well.
QSizeF KRAsset::fullResolutionImageSize() const
{
    const auto stored = representation();
    if (!stored || !metadata().value(platform::PhotoMetadata::AdjustmentXMPKey).toString().isEmpty())
        return {};
    RepresentationDevice device(stored);
    QImageReader reader(&device);
    reader.setAutoTransform(false);
    const platform::DeclaredImageSize declared = platform::checkDeclaredImageSize(reader);
    if (declared.verdict != platform::DeclaredImageSize::Allowed)
        return {};
    const QRectF rect(0, 0, double(declared.width), double(declared.height));
    return orientationTransform(stored->orientation()).mapRect(rect).size();
}

int KRAsset::orientation() const
{
    const auto stored = representation();
    const int value = stored ? stored->orientation() : 0;
    // Codes outside 1 to 7 become 0, which orientationTransform treats as already upright.
    return value >= 1 && value <= 7 ? value : 0;
}

QSizeF KRAsset::DPI() const
{
    const QVariantMap values = metadata();
    const QVariant width = values.value(platform::PhotoMetadata::DPIWidthKey);
    const QVariant height = values.value(platform::PhotoMetadata::DPIHeightKey);
    // Both values are needed; with one missing the result is an invalid size and not a half-filled
    // one.
    if (!width.isValid() || !height.isValid())
        return {};
    return QSizeF(width.toFloat(), height.toFloat());
}

// The store is read between the two locks, so a slow read does not block other threads. Two
// threads may both read, but the first result stored is kept and returned to both. A missing
// stored form is not cached, so a later call tries again.
QVariantMap KRAsset::metadata() const
{
    {
        std::lock_guard lock(m_mutex);
        if (m_metadata)
            return *m_metadata;
    }
    const auto stored = representation();
    if (!stored)
        return {};
    const QVariantMap values = stored->metadata();
    std::lock_guard lock(m_mutex);
    if (!m_metadata)
        m_metadata = values;
    return *m_metadata;
}

QString KRAsset::filename() const
{
    const auto stored = representation();
    return stored ? stored->filename() : QString();
}

std::optional<QByteArray> KRAsset::imageDataFromRepresentation(const platform::PhotoRepresentationPtr &stored) const
{
    if (!stored)
        return std::nullopt;
    QByteArray data;
    QByteArray piece(ReadPieceSize, Qt::Uninitialized);
    qint64 offset = 0;
    // If each call fills its piece, 300000 bytes arrive as 131072, 131072 and 37856, and the next
    // read returns 0 and ends the loop. An error midway discards what was gathered, while an empty
    // file gives an empty array, not nullopt.
    for (;;) {
        const qint64 read = stored->getBytes(piece.data(), offset, ReadPieceSize);
        if (read < 0)
            return std::nullopt;
        if (read == 0)
            break;
        data.append(piece.constData(), qMin(read, ReadPieceSize));
        offset += read;
    }
    return data;
}
