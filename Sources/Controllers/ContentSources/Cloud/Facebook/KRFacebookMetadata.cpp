/*
 * Reads the JSON objects of the graph and gives the rest of the storage code their ids, times,
 * image addresses and child lists. The object itself stays in m_graphObject and values are looked
 * up on demand; the id and the child list alone are derived once and kept, so whatever changes the
 * object must bring both back in line. Listings arrive in pieces, and mergeWithMetadata() joins a
 * newer piece to an older one.
 */
#include "KRFacebookMetadata.h"

#include "foundation/DateExtension.h"

#include <QtCore/QJsonArray>

#include <cmath>

std::shared_ptr<KRFacebookMetadata> KRFacebookMetadata::metadataWithGraphObject(const QJsonObject &graphObject)
{
    return std::make_shared<KRFacebookMetadata>(graphObject);
}

KRFacebookMetadata::KRFacebookMetadata(QJsonObject graphObject)
    : m_graphObject(std::move(graphObject))
    , m_ID(identifierOf(m_graphObject))
{ }

QString KRFacebookMetadata::itemID() const
{
    return m_ID;
}

QString KRFacebookMetadata::identifierOf(const QJsonObject &graphObject)
{
    const QJsonValue id = graphObject.value(QStringLiteral("id"));
    // A text id is taken as it stands; a missing id ends here too and gives a null string.
    if (!id.isDouble())
        return id.toString();
    // A number names an item only where a 64-bit integer holds it.
    const double number = id.toDouble();
    // The bound is 2 to the power 63, because converting a double outside the range of qint64 is
    // undefined. So 12345.0 becomes "12345", while 1e19 gives a null id.
    return std::abs(number) < 0x1p63 ? QString::number(qint64(number)) : QString();
}

QDateTime KRFacebookMetadata::lastModificationTime() const
{
    const QString text = m_graphObject.value(QStringLiteral("updated_time")).toString();
    // An absent time gives an invalid QDateTime without going through the parser.
    return text.isEmpty() ? QDateTime() : MPExtension::dateFromISO8601String(text);
}

// Walks the images from the smallest (the list runs large to small) upwards, taking each one that
// fits the height, or else the width, and stops at the first that fits neither.
QString KRFacebookMetadata::pathToImageWithPreferredSize(const QSizeF &size) const
{
    QJsonObject object = m_graphObject;
    // An object that wraps its entries in "data" is represented by its last entry; an empty list
    // leaves no images and so a null result.
    if (object.contains(QStringLiteral("data"))) {
        const QJsonArray data = object.value(QStringLiteral("data")).toArray();
        object = data.isEmpty() ? QJsonObject() : data.last().toObject();
    }
    const QJsonArray images = object.value(QStringLiteral("images")).toArray();
    if (images.isEmpty())
        return {};
    QString taken;
    // With images of 960x640, 480x320 and 130x87 and a size of 200x320, the 87 high and then the
    // 320 high image fit by height, 960x640 fits neither way, and the source of 480x320 is
    // returned.
    for (qsizetype i = images.size() - 1; i >= 0; --i) {
        const QJsonObject image = images.at(i).toObject();
        if (image.value(QStringLiteral("height")).toInt() <= size.height()
            || image.value(QStringLiteral("width")).toInt() <= size.width())
            taken = image.value(QStringLiteral("source")).toString();
        else
            break;
    }
    // Nothing was taken when even the smallest image is too large both ways, so the smallest
    // serves as the fallback.
    if (taken.isEmpty())
        taken = images.last().toObject().value(QStringLiteral("source")).toString();
    return taken.isEmpty() ? QString() : taken;
}

qint64 KRFacebookAlbumsMetadata::count() const
{
    // Going through QVariant also accepts a count sent as text, such as "12".
    return m_graphObject.value(QStringLiteral("count")).toVariant().toLongLong();
}

std::optional<QList<KRCloudStorageItemMetadataPtr>> KRFacebookAlbumsMetadata::childrenMetadata() const
{
    // The outer optional tells whether the list was made, the inner one whether there is "data" at
    // all. A result without a value therefore means not listed yet, and an empty list means listed
    // with no entries.
    if (m_childrenMetadata)
        return *m_childrenMetadata;
    std::optional<QList<KRCloudStorageItemMetadataPtr>> made;
    if (m_graphObject.contains(QStringLiteral("data"))) {
        made.emplace();
        for (const QJsonValue &element : m_graphObject.value(QStringLiteral("data")).toArray()) {
            const QJsonObject object = element.toObject();
            if (object.contains(QStringLiteral("type")))
                made->append(std::make_shared<KRFacebookAlbumsMetadata>(object));
            else
                made->append(std::make_shared<KRFacebookMetadata>(object));
        }
    }
    m_childrenMetadata = made;
    return made;
}

void KRFacebookAlbumsMetadata::removeAlbums()
{
    m_graphObject.remove(QStringLiteral("data"));
    // The kept list was built from the removed entry and would otherwise still be returned.
    m_childrenMetadata.reset();
}

void KRFacebookAlbumsMetadata::mergeWithMetadata(const KRFacebookAlbumsMetadata &older)
{
    const QJsonObject &old = older.graphObject();
    QJsonObject merged = m_graphObject;
    for (auto it = old.begin(); it != old.end(); ++it) {
        if (!merged.contains(it.key()))
            merged.insert(it.key(), it.value());
    }
    const QString data = QStringLiteral("data");
    if (old.contains(data) || m_graphObject.contains(data)) {
        // Older entries come first: [a, b] there and [c] here give [a, b, c]. Entries present in
        // both lists are kept twice.
        QJsonArray list = old.value(data).toArray();
        for (const QJsonValue &element : m_graphObject.value(data).toArray())
            list.append(element);
        merged.insert(data, list);
    }
    m_graphObject = merged;
    // The id may have come in with the older object's entries, so it is read again.
    m_ID = identifierOf(m_graphObject);
    m_childrenMetadata.reset();
}
